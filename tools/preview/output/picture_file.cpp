// The picture files of every output: the headless picture, the window's saved views, the error
// map.
#include "tools/preview/output/picture_file.h"

#include "hostsim/png_writer.h"

bool writePictureFile(PendingFile &file, const Picture &picture, const std::string &commandLine,
                      std::string &error) {
    if (!writePng(file.file, picture, error, {{"Command line", commandLine}})) {
        error = "cannot write \"" + file.path + "\": " + error;
        discardPendingFile(file);
        return false;
    }
    return commitPendingFile(file, error);
}

bool savePictureFile(const std::string &path, const Picture &picture,
                     const std::string &commandLine, std::string &error) {
    PendingFile file;
    return openPendingFile(path, file, error) &&
           writePictureFile(file, picture, commandLine, error);
}
