// writePng on a build without libpng: the stored encoder's file, written out whole.
#include <cerrno>
#include <cstring>

#include "hostsim/png_writer.h"

bool writePng(std::FILE *file, const Picture &picture, std::string &error,
              const std::vector<PngText> &) {
    const std::vector<unsigned char> png = encodeStoredPng(picture);
    if (std::fwrite(png.data(), 1, png.size(), file) != png.size() || std::fflush(file) != 0) {
        error = std::strerror(errno);
        return false;
    }
    return true;
}
