// What the plug-in draws besides the surface, in the plot's model (x, y across the unit square,
// z the value): the plate's corners and the ends of the axes and of the letters' strokes. The
// host's view frames them together with the surface.
#pragma once

inline constexpr double kPlotOutline[][3] = {
    {0, 0, 0},        {1, 0, 0},        {0, 1, 0},       {1, 1, 0},        {0, 0, 1},
    {1.1, 0.1, 0},    {1.25, -0.1, 0},  {1.1, -0.1, 0},  {1.25, 0.1, 0},   {-0.075, 1.3, 0},
    {0, 1.2, 0},      {-0.075, 1.1, 0}, {0.075, 1.3, 0}, {-0.075, 0, 1.3}, {0.075, 0, 1.3},
    {-0.075, 0, 1.1}, {0.075, 0, 1.1},
};
