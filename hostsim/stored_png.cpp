// A PNG encoder that needs no compression library: zlib's stored blocks carry the filtered rows
// (filter type 0) as they are, framed by the zlib header and the Adler-32 sum, in IDAT chunks.
#include <cstddef>
#include <cstdint>

#include "hostsim/png_writer.h"

namespace {

// The CRC-32 of PNG chunks (polynomial 0xEDB88320, reflected).
uint32_t crc32(const unsigned char *data, size_t size, uint32_t crc = 0) {
    static uint32_t table[256];
    if (table[1] == 0) {
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            table[n] = c;
        }
    }
    crc = ~crc;
    for (size_t i = 0; i < size; ++i)
        crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

void putBigEndian(std::vector<unsigned char> &out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<unsigned char>(value >> shift));
}

void putChunk(std::vector<unsigned char> &out, const char type[4],
              const std::vector<unsigned char> &data) {
    putBigEndian(out, static_cast<uint32_t>(data.size()));
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    putBigEndian(out, crc32(&out[start], out.size() - start));
}

}  // namespace

std::vector<unsigned char> encodeStoredPng(const Picture &picture) {
    std::vector<unsigned char> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

    std::vector<unsigned char> header;
    putBigEndian(header, static_cast<uint32_t>(picture.width));
    putBigEndian(header, static_cast<uint32_t>(picture.height));
    header.insert(header.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, adaptive, no interlace
    putChunk(png, "IHDR", header);

    // The filtered image: each row is a filter byte (0, none) and then its pixels.
    const size_t rowSize = static_cast<size_t>(picture.width) * 3;
    std::vector<unsigned char> raw;
    raw.reserve((rowSize + 1) * static_cast<size_t>(picture.height));
    for (int row = 0; row < picture.height; ++row) {
        raw.push_back(0);
        const unsigned char *pixels = &picture.rgb[static_cast<size_t>(row) * rowSize];
        raw.insert(raw.end(), pixels, pixels + rowSize);
    }

    std::vector<unsigned char> zlib = {0x78, 0x01};  // deflate, 32 KiB window, no dictionary
    constexpr size_t kBlock = 65535;
    for (size_t at = 0; at < raw.size() || at == 0; at += kBlock) {
        const size_t size = raw.size() - at < kBlock ? raw.size() - at : kBlock;
        const bool last = at + size >= raw.size();
        zlib.push_back(last ? 1 : 0);  // BFINAL, BTYPE 00 (stored)
        zlib.push_back(static_cast<unsigned char>(size));
        zlib.push_back(static_cast<unsigned char>(size >> 8));
        zlib.push_back(static_cast<unsigned char>(~size));
        zlib.push_back(static_cast<unsigned char>(~size >> 8));
        zlib.insert(zlib.end(), raw.begin() + static_cast<std::ptrdiff_t>(at),
                    raw.begin() + static_cast<std::ptrdiff_t>(at + size));
        if (last) break;
    }
    uint32_t a = 1, b = 0;  // Adler-32 of the uncompressed data
    for (unsigned char byte : raw) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    putBigEndian(zlib, (b << 16) | a);

    putChunk(png, "IDAT", zlib);
    putChunk(png, "IEND", {});
    return png;
}
