// The stored PNG encoder of the Windows build, read back by libpng.
#include <png.h>

#include <gtest/gtest.h>

#include "hostsim/png_writer.h"

namespace {

Picture pattern(int width, int height) {
    Picture picture;
    picture.width = width;
    picture.height = height;
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column)
            picture.rgb.insert(picture.rgb.end(), {static_cast<unsigned char>(row * 7 + column),
                                                   static_cast<unsigned char>(column * 3),
                                                   static_cast<unsigned char>(255 - row)});
    return picture;
}

TEST(EncodeStoredPng, LibpngReadsBackEveryPixel) {
    // The smallest picture, one short block, exactly one and two full blocks (1456 x 15 is
    // 65535 bytes with the filter bytes), and several blocks.
    for (auto size : {std::pair<int, int>{1, 1}, {20, 11}, {1456, 15}, {1456, 30}, {300, 241}}) {
        SCOPED_TRACE(testing::Message() << size.first << " x " << size.second);
        const Picture picture = pattern(size.first, size.second);
        const std::vector<unsigned char> file = encodeStoredPng(picture);

        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        ASSERT_TRUE(png_image_begin_read_from_memory(&image, file.data(), file.size()))
            << image.message;
        EXPECT_EQ(image.width, static_cast<png_uint_32>(size.first));
        EXPECT_EQ(image.height, static_cast<png_uint_32>(size.second));
        EXPECT_EQ(image.format, static_cast<png_uint_32>(PNG_FORMAT_RGB));
        image.format = PNG_FORMAT_RGB;
        std::vector<unsigned char> pixels(PNG_IMAGE_SIZE(image));
        ASSERT_TRUE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr))
            << image.message;
        EXPECT_EQ(image.warning_or_error, 0u) << image.message;
        EXPECT_EQ(pixels, picture.rgb);
    }
}

}  // namespace
