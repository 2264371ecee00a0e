// writePng through libpng, compressed.
#include <csetjmp>

#include <png.h>

#include "hostsim/png_writer.h"

namespace {

void onError(png_structp png, png_const_charp message) {
    *static_cast<std::string *>(png_get_error_ptr(png)) = message;
    png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp) {}

}  // namespace

bool writePng(std::FILE *file, const Picture &picture, std::string &error) {
    std::vector<png_bytep> rows(static_cast<size_t>(picture.height));
    for (int row = 0; row < picture.height; ++row)
        rows[static_cast<size_t>(row)] = const_cast<png_bytep>(
            &picture.rgb[static_cast<size_t>(row) * static_cast<size_t>(picture.width) * 3]);

    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, onError, onWarning);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        error = "out of memory";
        return false;
    }
    // Nothing with a destructor is made between here and the end of png's use.
    if (setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width),
                 static_cast<png_uint_32>(picture.height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    if (std::fflush(file) != 0) {
        error = "cannot write the file";
        return false;
    }
    return true;
}
