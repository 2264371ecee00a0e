"""Where the preview's camera puts the plot's model points, as the camera is described, computed
here on its own: the plate, axes and letters from the renderer's table, and the fitted scale."""

import math
import os
import re

from preview_program import fail


def plot_outline():
    """The plate's corners and the ends of the axes' and the letters' strokes, from the renderer's
    own table, which the preview's view frames too (plot/surface_geometry.h)."""
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..")
    with open(os.path.join(root, "plot", "surface_geometry.h")) as f:
        table = f.read()
    number = r"\s*(-?[0-9.e-]+)\s*"
    points = [tuple(float(v) for v in m)
              for m in re.findall("{%s,%s,%s}" % (number, number, number), table)]
    if len(points) != 24:
        fail("not the 4 corners and 10 segments in plot/surface_geometry.h: %s" % points)
    return points


def fitted_z_scale(low, high):
    """The preview's fitted scale: what is drawn, the surface with the plate, axes and letters,
    stands 1.3 plate sides high, as high as the axes and letters alone."""
    zs = [p[2] for p in FIXED_POINTS] + [low, high]
    return 1.3 / (max(zs) - min(zs))


FIXED_POINTS = plot_outline()


def camera(azimuth, elevation, z_scale, width, height, surface):
    """The picture position of plot-model points, as the preview's camera is described: it looks
    from the azimuth and elevation at the middle of what is drawn, from a distance at which a 30
    degree view takes it all in, and the picture is then panned and zoomed until the drawing's
    extent fills 90 % of it, centred. The plug-in puts model (x, y, z) at (x, z, 1 - y), and the
    frame scales that vertical axis."""
    def world(p):
        return (p[0], z_scale * p[2], 1.0 - p[1])

    def sub(a, b):
        return tuple(x - y for x, y in zip(a, b))

    def dot(a, b):
        return sum(x * y for x, y in zip(a, b))

    def cross(a, b):
        return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])

    def unit(a):
        n = math.sqrt(dot(a, a))
        return tuple(x / n for x in a)

    points = [world(p) for p in FIXED_POINTS + surface]
    low = [min(p[k] for p in points) for k in range(3)]
    high = [max(p[k] for p in points) for k in range(3)]
    centre = tuple((a + b) / 2 for a, b in zip(low, high))
    radius = max(math.sqrt(dot(sub(p, centre), sub(p, centre))) for p in points)
    az, el = math.radians(azimuth), math.radians(elevation)
    back = (math.sin(az) * math.cos(el), math.sin(el), math.cos(az) * math.cos(el))
    forward = tuple(-x for x in back)
    up0 = (-math.sin(az), 0.0, -math.cos(az)) if abs(back[1]) > 0.99999 else (0.0, 1.0, 0.0)
    right = unit(cross(forward, up0))
    up = cross(right, forward)
    half = math.radians(15.0)
    eye = tuple(c + radius / math.sin(half) * b for c, b in zip(centre, back))
    f, aspect = 1.0 / math.tan(half), width / height

    def plane(p):
        q = sub(p, eye)
        depth = dot(q, forward)
        return f / aspect * dot(q, right) / depth, f * dot(q, up) / depth

    flat = [plane(p) for p in points]
    xs, ys = [p[0] for p in flat], [p[1] for p in flat]
    zoom = 1.8 / max(max(xs) - min(xs), max(ys) - min(ys))
    pan = ((max(xs) + min(xs)) / 2, (max(ys) + min(ys)) / 2)

    def project(model):
        x, y = plane(world(model))
        return ((zoom * (x - pan[0]) + 1) * 0.5 * width,
                (1 - zoom * (y - pan[1])) * 0.5 * height)
    return project
