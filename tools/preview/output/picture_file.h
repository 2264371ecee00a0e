// The one way a picture becomes a file, in the format that the file's name asks for: a PNG that
// carries the command line that makes it again (its "Command line" text chunk), or a vector file
// (SVG, PDF, EPS: output/vector_picture.h) with the command line as its title; written whole or
// not at all through a pending file.
#pragma once

#include <functional>
#include <string>

#include "hostsim/picture.h"
#include "tools/preview/output/output_file.h"

enum class PictureFormat { png, svg, pdf, eps };

// By the name's extension, in any case: ".svg", ".pdf", ".eps"; any other name ("-" included)
// is a PNG.
PictureFormat pictureFormatOf(const std::string &path);
const char *pictureFormatName(PictureFormat format);  // "PNG", "SVG", ...

// Writes `picture` as a PNG with `commandLine` into `file` and commits it. Returns false with
// `error` set to one line naming the output when it cannot; the file is then discarded.
bool writePictureFile(PendingFile &file, const Picture &picture, const std::string &commandLine,
                      std::string &error);

// Opens `path` and writes the picture there as writePictureFile does.
bool savePictureFile(const std::string &path, const Picture &picture,
                     const std::string &commandLine, std::string &error);

// Draws `frame` (the whole width x height picture, in the current GL context) once and writes it
// into `file` in the format of the file's name, without committing it: a PNG from the pixels, a
// vector file from what GL recorded. `polygons` is about how many polygons the frame draws.
// Returns false with `error` set to one line naming the output when it cannot; the file is then
// discarded.
bool drawPictureFile(PendingFile &file, int width, int height, const std::function<void()> &frame,
                     long long polygons, const std::string &commandLine, std::string &error);
