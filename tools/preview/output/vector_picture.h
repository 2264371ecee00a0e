// A picture as a vector file: the whole frame drawn once with GL recording feedback, and gl2ps
// turning what GL recorded (the plug-in's polygons and lines as GL lit, clipped and projected
// them, the legend's boxes and bar) into SVG, compressed PDF or EPS, sorted back to front. The
// legend's text is written as text (output/vector_text.h).
#pragma once

#include <cstdio>
#include <functional>
#include <string>

enum class VectorFormat { svg, pdf, eps };

// The most cells of a drawn grid that a vector file takes: every cell is a polygon of the file,
// sorted in memory before a byte is written. Near the limit (495 x 495 cells) an SVG or EPS file
// is about 56 MB, a PDF 5 MB, and each takes some 3 seconds and 400 MB.
constexpr long long kMaxVectorCells = 250000;

// Draws `frame` (the whole width x height picture, in the current GL context) into a vector file
// of `format` written to `stream`, with `title` as the file's title. `expectedPolygons` sizes GL's
// feedback buffer (it is grown when too small). Returns false with `error` set to one line when GL
// or gl2ps cannot make the file.
bool writeVectorPicture(std::FILE *stream, VectorFormat format, int width, int height,
                        const std::function<void()> &frame, long long expectedPolygons,
                        const std::string &title, std::string &error);
