"""What a picture shows: the colours of the surface, the plate, the axes and the legend, and how
far two pictures differ."""

import os

from png_reader import pixel, read_png
from preview_program import fail


def is_line_grey(p):  # the axes and letters: (0.4, 0.4, 0.4), unlit
    return max(p) - min(p) <= 10 and 75 <= p[0] <= 130


def near(rows, width, height, spot, accept, reach=2):
    """Whether some pixel within `reach` of the picture position `spot` passes `accept`."""
    column, row = int(spot[0]), int(spot[1])
    for r in range(max(0, row - reach), min(height, row + reach + 1)):
        for c in range(max(0, column - reach), min(width, column + reach + 1)):
            if accept(pixel(rows, c, r)):
                return True
    return False


def is_surface(p):  # lit (0, t^2, t) of the plug-in's ramp, or its dark end
    return p[0] <= 60 and (p[2] - p[0] >= 25 or max(p) <= 40)


def is_plate(p):  # the plate's grey, half over the background
    return max(p) - min(p) <= 3 and abs(p[0] - 173) <= 4


def is_ink(p):  # the legend's grey text (0.2), where its anti-aliasing covers half or more
    return max(p) <= 150 and max(p) - min(p) <= 12


def colour_bar(rows, width, height):
    """The length of the longest run down a column of the right quarter that is the renderer's
    ramp (0, t^2, t), cyan above black (0 when there is none), and the first column of the bar
    (the width when there is none)."""
    best, left = 0, width
    for c in range(width * 3 // 4, width):
        run, top = 0, None
        for r in range(height):
            p = pixel(rows, c, r)
            if p[0] <= 12 and p[2] + 12 >= p[1] and (top is None or p[2] <= top[2] + 4):
                run += 1
                top = top or p
                if top[2] > 220 and p[2] < 40:
                    best = max(best, run)
                    left = min(left, c) if run >= height // 2 else left
            else:
                run, top = 0, None
    return best, left


def surface_box(rows, width, height):
    """(surface pixels, their bounding box, surface pixels on the border rows and columns), left
    of the colour bar."""
    count, border, box = 0, 0, [width, height, -1, -1]
    _, bar = colour_bar(rows, width, height)
    for r in range(height):
        for c in range(bar - 4):
            if is_surface(pixel(rows, c, r)):
                count += 1
                border += r in (0, height - 1) or c in (0, width - 1)
                box = [min(box[0], c), min(box[1], r), max(box[2], c), max(box[3], r)]
    return count, box, border


def check_legend(label, rows, width, height, bar):
    """The caption's ink at the top left, and the colour bar when the surface has a scale."""
    ink = sum(is_ink(pixel(rows, c, r)) for r in range(height // 12) for c in range(width // 3))
    length, _ = colour_bar(rows, width, height)
    if ink < 30 or (length < height // 2) == bar:
        fail("%s: the legend: %d ink pixels in the caption, a colour bar of %d rows"
             % (label, ink, length))
    return "caption, %s" % ("colour bar of %d rows" % length if bar else "no colour bar")


def compare(first, second, mean_limit, most):
    """Fails unless the two pictures have the same size, their mean channel difference is at most
    `mean_limit` and no more than 0.1 % of the channels differ by more than `most`."""
    w1, h1, a = read_png(first)
    w2, h2, b = read_png(second)
    if (w1, h1) != (w2, h2):
        fail("%s is %d x %d, %s is %d x %d" % (first, w1, h1, second, w2, h2))
    total, far, largest = 0, 0, 0
    for line1, line2 in zip(a, b):
        for x, y in zip(line1, line2):
            d = abs(x - y)
            total += d
            far += d > most
            largest = max(largest, d)
    channels = w1 * h1 * 3
    print("     %s / %s: mean difference %.4f, %d channels over %d, largest %d"
          % (os.path.basename(first), os.path.basename(second), total / channels, far, most,
             largest))
    if total / channels > mean_limit or far > channels // 1000:
        fail("the pictures differ")
