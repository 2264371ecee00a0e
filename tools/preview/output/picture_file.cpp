// The picture files of every output: the headless picture, the window's saved views, the error
// map.
#include "tools/preview/output/picture_file.h"

#include <cctype>

#include "hostsim/framebuffer.h"
#include "hostsim/png_writer.h"
#include "tools/preview/output/vector_picture.h"

namespace {

// Puts pictures into pending files, choosing between PNG pixels and a vector format by the
// extension of the file's name when it draws the frame itself. The PNG paths share one helper, and
// a failed write puts the path before the writer's own message and discards the file. The
// functions that take a finished picture also commit it, while drawPictureFile leaves a good file
// open, so its caller must still commit it or the destructor drops the output.
bool endsWith(const std::string &path, const char *extension) {
    const std::string e = extension;
    if (path.size() < e.size()) return false;
    // Only the path's characters are lowered, so `extension` must be given in lower case:
    // "plot.SVG" is compared with ".svg" from index 4 on.
    for (size_t k = 0; k < e.size(); ++k)
        if (std::tolower(static_cast<unsigned char>(path[path.size() - e.size() + k])) != e[k])
            return false;
    return true;
}

bool writePngFile(PendingFile &file, const Picture &picture, const std::string &commandLine,
                  std::string &error) {
    if (writePng(file.file, picture, error, {{"Command line", commandLine}})) return true;
    error = "cannot write \"" + file.path + "\": " + error;
    discardPendingFile(file);
    return false;
}

}  // namespace

PictureFormat pictureFormatOf(const std::string &path) {
    if (endsWith(path, ".svg")) return PictureFormat::svg;
    if (endsWith(path, ".pdf")) return PictureFormat::pdf;
    if (endsWith(path, ".eps")) return PictureFormat::eps;
    return PictureFormat::png;
}

const char *pictureFormatName(PictureFormat format) {
    switch (format) {
        case PictureFormat::png:
            return "PNG";
        case PictureFormat::svg:
            return "SVG";
        case PictureFormat::pdf:
            return "PDF";
        case PictureFormat::eps:
            return "EPS";
    }
    // Reached only by a value outside the enumerators; without a default case, compilers can warn
    // when a new format is not listed above.
    return "PNG";
}

bool writePictureFile(PendingFile &file, const Picture &picture, const std::string &commandLine,
                      std::string &error) {
    // The order matters: a failed write has discarded the file and left its stream null, which the
    // commit would hand to fclose.
    return writePngFile(file, picture, commandLine, error) && commitPendingFile(file, error);
}

bool savePictureFile(const std::string &path, const Picture &picture,
                     const std::string &commandLine, std::string &error) {
    PendingFile file;
    return openPendingFile(path, file, error) &&
           writePictureFile(file, picture, commandLine, error);
}

bool drawPictureFile(PendingFile &file, int width, int height, const std::function<void()> &frame,
                     long long polygons, const std::string &commandLine, std::string &error) {
    const PictureFormat format = pictureFormatOf(file.path);
    if (format == PictureFormat::png) {
        Picture picture;
        return renderPicture(width, height, frame, picture, error) &&
               writePngFile(file, picture, commandLine, error);
    }
    // PNG has returned above, so EPS is what remains; a format added to PictureFormat would also
    // end up as EPS here unless it gets its own case.
    const VectorFormat vector = format == PictureFormat::svg   ? VectorFormat::svg
                                : format == PictureFormat::pdf ? VectorFormat::pdf
                                                               : VectorFormat::eps;
    if (writeVectorPicture(file.file, vector, width, height, frame, polygons, commandLine, error))
        return true;
    error = "cannot write \"" + file.path + "\": " + error;
    discardPendingFile(file);
    return false;
}
