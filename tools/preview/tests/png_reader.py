"""PNG files read with Python's own zlib, not with the encoders that wrote them: 8-bit RGB pixels
and the text chunks."""

import struct
import zlib

from preview_program import fail


def read_png(path):
    """(width, height, rows): 8-bit RGB, rows of bytes, the top row first."""
    with open(path, "rb") as f:
        return read_png_data(f.read(), path)


def read_png_data(data, path):
    """read_png of the file's bytes; `path` names it in the messages."""
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        fail(path + " is not a PNG file")
    at, idat, header = 8, b"", None
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        crc, = struct.unpack(">I", data[at + 8 + length:at + 12 + length])
        if zlib.crc32(kind + body) != crc:
            fail("%s: bad CRC in chunk %s" % (path, kind))
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    width, height, depth, colour, _, _, interlace = header
    if (depth, colour, interlace) != (8, 2, 0):
        fail("%s: not 8-bit RGB without interlace: %s" % (path, header))
    raw = zlib.decompress(idat)  # checks the Adler-32 sum too
    stride = width * 3
    if len(raw) != height * (stride + 1):
        fail("%s: %d bytes of image data for %d x %d" % (path, len(raw), width, height))
    rows, previous = [], bytearray(stride)
    for r in range(height):
        kind = raw[r * (stride + 1)]
        line = bytearray(raw[r * (stride + 1) + 1:(r + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - 3] if i >= 3 else 0
            b = previous[i]
            c = previous[i - 3] if i >= 3 else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
            elif kind != 0:
                fail("%s: unknown filter %d" % (path, kind))
        rows.append(line)
        previous = line
    return width, height, rows


def png_texts(path):
    """The file's text chunks as a dict: tEXt (Latin-1) and iTXt (UTF-8, compressed or not)."""
    with open(path, "rb") as f:
        data = f.read()
    at, texts = 8, {}
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"tEXt":
            key, value = body.split(b"\0", 1)
            texts[key.decode("latin-1")] = value.decode("latin-1")
        elif kind == b"iTXt":
            # keyword, compression flag and method, language tag, translated keyword, text
            key, rest = body.split(b"\0", 1)
            compressed, method, rest = rest[0], rest[1], rest[2:]
            _, _, value = rest.split(b"\0", 2)
            if compressed and method != 0:
                fail("%s: iTXt chunk %r compressed by method %d" % (path, key, method))
            texts[key.decode("latin-1")] = (zlib.decompress(value) if compressed
                                            else value).decode("utf-8")
        at += 12 + length
    return texts


def pixel(rows, column, row):
    line = rows[row]
    return tuple(line[column * 3:column * 3 + 3])
