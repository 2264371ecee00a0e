// muparser and libpng as cross-built for Windows: expressions evaluate with the program's own
// double arithmetic, errors arrive as exceptions, and PNGs are compressed and read back intact.
#include <gtest/gtest.h>

#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <string>
#include <vector>

#include <muParser.h>
#include <png.h>
#include <zlib.h>

namespace {

// Exercises the two libraries through their public interfaces and compares the results with values
// computed in the test itself. The parser's tests evaluate expressions over bound variables and
// inspect the exception of a malformed one. The PNG tests check that the linked libraries match
// their headers, then send a generated image through writeRgbPng and readPng by way of a temporary
// file. Both helpers turn libpng's error jumps into a false result.
TEST(CrossBuiltMuparser, EvaluatesWithTheSameDoubleArithmetic) {
    double x = 0;
    double y = 0;
    mu::Parser parser;
    parser.DefineVar("x", &x);
    parser.DefineVar("y", &y);
    parser.SetExpr("sin(x)*y + x^2");
    const double points[][2] = {{0, 0}, {0.5, -1.25}, {-2.75, 3.125}, {1e-3, 7e5}, {3.0, 0.1}};
    for (const auto &point : points) {
        // The parser holds the addresses of x and y, so assigning to them is enough for the next
        // Eval to see the new values.
        x = point[0];
        y = point[1];
        EXPECT_EQ(parser.Eval(), std::sin(x) * y + x * x) << "at x = " << x << ", y = " << y;
    }

    // A new expression keeps the variables already defined.
    parser.SetExpr("sqrt(x) / (1 + y)");
    x = 2;
    y = 0.5;
    EXPECT_EQ(parser.Eval(), std::sqrt(2.0) / 1.5);
    x = -1;
    // The square root of a negative number comes back as NaN, not as an exception.
    EXPECT_TRUE(std::isnan(parser.Eval()));
}

TEST(CrossBuiltMuparser, ReportsASyntaxErrorAsAnExceptionWithItsPosition) {
    mu::Parser parser;
    double x = 1;
    parser.DefineVar("x", &x);
    parser.SetExpr("x +* 2");
    try {
        // The syntax error is expected here, when the expression is evaluated, and FAIL is reached
        // only if nothing was thrown.
        parser.Eval();
        FAIL() << "the expression was accepted";
    } catch (const mu::Parser::exception_type &error) {
        EXPECT_EQ(error.GetCode(), mu::ecUNEXPECTED_OPERATOR);
        // Positions count from 0 and include the space: in "x +* 2" the x is at 0, the plus at 2
        // and the star at 3.
        EXPECT_EQ(error.GetPos(), 3u);
        EXPECT_EQ(error.GetToken(), "*");
    }
}

struct Image {
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    // No PNG colour type is -1, so an image that was never read cannot pass for a valid one.
    int colorType = -1;
    int bitDepth = 0;
    std::vector<png_byte> rgb;
};

// Both return false on an error of libpng's; nothing with a destructor lives across setjmp.
bool writeRgbPng(std::FILE *file, const Image &image) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    // A null `info` covers the failure of either creation, and it is tested first so that setjmp
    // never uses a null `png`. A later libpng error jumps back here with a nonzero value, and the
    // structures are then destroyed.
    if (info == nullptr || setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, image.width, image.height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Rows are packed without padding, three bytes to a pixel: at width 320, row 2 starts at byte
    // 1920.
    for (png_uint_32 row = 0; row < image.height; ++row)
        png_write_row(png, &image.rgb[static_cast<size_t>(row) * image.width * 3]);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

bool readPng(std::FILE *file, Image &image) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (info == nullptr || setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_init_io(png, file);
    png_read_info(png, info);
    image.width = png_get_image_width(png, info);
    image.height = png_get_image_height(png, info);
    image.colorType = png_get_color_type(png, info);
    image.bitDepth = png_get_bit_depth(png, info);
    // The row size comes from the file's own header. For 320 pixels of 8-bit RGB it is 960 bytes,
    // so 240 rows take 230,400.
    image.rgb.resize(png_get_rowbytes(png, info) * image.height);
    for (png_uint_32 row = 0; row < image.height; ++row)
        png_read_row(png, &image.rgb[row * png_get_rowbytes(png, info)], nullptr);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

TEST(CrossBuiltLibpng, LinksTheVersionOfItsHeaders) {
    EXPECT_EQ(png_access_version_number(), static_cast<png_uint_32>(PNG_LIBPNG_VER));
    EXPECT_STREQ(zlibVersion(), ZLIB_VERSION);
}

TEST(CrossBuiltLibpng, WritesACompressedPngAndReadsItBack) {
    Image smooth;
    smooth.width = 320;
    smooth.height = 240;
    for (png_uint_32 row = 0; row < smooth.height; ++row) {
        for (png_uint_32 column = 0; column < smooth.width; ++column) {
            // Scales the column to the full byte range: 0 gives 0 and 319 gives 255. The blue
            // value below peaks at (239 + 319) / 4 = 139, so no channel overflows.
            smooth.rgb.push_back(static_cast<png_byte>(column * 255 / (smooth.width - 1)));
            smooth.rgb.push_back(static_cast<png_byte>(row * 255 / (smooth.height - 1)));
            smooth.rgb.push_back(static_cast<png_byte>((row + column) / 4));
        }
    }

    std::FILE *file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    ASSERT_TRUE(writeRgbPng(file, smooth));
    // The position after the last write is the file's size, so it must be taken before the rewind.
    // It has to stay under 230,400 / 20 = 11,520 bytes.
    const long pngSize = std::ftell(file);
    std::rewind(file);
    Image read;
    // Kept in a variable so that the file is closed before the assertion, which leaves the test on
    // failure.
    const bool readOk = readPng(file, read);
    std::fclose(file);
    ASSERT_TRUE(readOk);

    // Stored without compression the file would exceed the raw pixels (230,400 bytes).
    EXPECT_LT(pngSize, static_cast<long>(smooth.rgb.size() / 20))
        << "PNG of " << pngSize << " bytes";
    EXPECT_EQ(read.width, smooth.width);
    EXPECT_EQ(read.height, smooth.height);
    EXPECT_EQ(read.colorType, PNG_COLOR_TYPE_RGB);
    EXPECT_EQ(read.bitDepth, 8);
    EXPECT_TRUE(read.rgb == smooth.rgb) << "the pixels read back differ from those written";
}

}  // namespace
