// writePng through libpng, compressed.
#include <algorithm>
#include <csetjmp>

#include <png.h>

#include "hostsim/png_writer.h"

namespace {

// The error pointer is the caller's `error` string, handed over in png_create_write_struct. The
// message is copied there before the jump, because libpng's error handler must not return and
// control resumes at the setjmp in writeWithLibpng.
void onError(png_structp png, png_const_charp message) {
    *static_cast<std::string *>(png_get_error_ptr(png)) = message;
    png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp) {}

// Decides between tEXt and iTXt in writePng. Newline is the one control character accepted, so a
// tab or a carriage return also sends the text to iTXt, as does "é" in UTF-8 (bytes 195 and 169).
// Empty text counts as ASCII.
bool isAscii(const std::string &text) {
    return std::all_of(text.begin(), text.end(), [](char character) {
        const auto c = static_cast<unsigned char>(character);
        return c <= 126 && (c >= 32 || c == '\n');
    });
}

// The writing itself, apart from the containers that it reads: setjmp's function makes no
// object with a destructor.
bool writeWithLibpng(std::FILE *file, const Picture &picture, png_bytep *rows, png_text *chunks,
                     int chunkCount, std::string &error) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, onError, onWarning);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        error = "out of memory";
        return false;
    }
    // libpng reports an error by a long jump back here, the way its interface prescribes.
    if (setjmp(png_jmpbuf(png)) != 0) {  // NOLINT(cert-err52-cpp)
        // `error` already holds libpng's message, stored by onError. `png` and `info` were set
        // before setjmp and not changed since, so their values are still defined after the jump.
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width),
                 static_cast<png_uint_32>(picture.height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (chunkCount > 0) png_set_text(png, info, chunks, chunkCount);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

bool writePng(std::FILE *file, const Picture &picture, std::string &error,
              const std::vector<PngText> &texts) {
    const auto height = static_cast<size_t>(picture.height);
    const auto rowBytes = static_cast<size_t>(picture.width) * 3;
    // The rows point into picture.rgb without copying: at width 4 a row takes 12 bytes, so row 2
    // starts at byte 24. The buffer must hold all height rows.
    std::vector<png_bytep> rows(height);
    for (size_t row = 0; row < height; ++row)
        rows[row] = const_cast<png_bytep>(&picture.rgb[row * rowBytes]);
    // Value-initialised, so the fields not set below are zero. The key and text pointers borrow
    // from `texts`.
    std::vector<png_text> chunks(texts.size());
    for (size_t i = 0; i < texts.size(); ++i) {
        chunks[i].compression =
            isAscii(texts[i].text) ? PNG_TEXT_COMPRESSION_NONE : PNG_ITXT_COMPRESSION_NONE;
        chunks[i].key = const_cast<png_charp>(texts[i].keyword.c_str());
        chunks[i].text = const_cast<png_charp>(texts[i].text.c_str());
    }
    if (!writeWithLibpng(file, picture, rows.data(), chunks.data(), static_cast<int>(chunks.size()),
                         error))
        return false;
    // Bytes may still wait in stdio's buffer, so a full disk may show only here. The file stays
    // open for the caller.
    if (std::fflush(file) != 0) {
        error = "cannot write the file";
        return false;
    }
    return true;
}
