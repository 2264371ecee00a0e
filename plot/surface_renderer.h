// Draws a value grid into the current OpenGL context as a lit, height-coloured surface over the
// unit square, with a grey base plate, axes and axis letters.
#pragma once

// Draws `grid` (rows >= 2 rows of columns >= 2 values); only reads it. Leaves the caller's current
// matrix and every attribute group as it found them; draws nothing when its own working storage
// cannot be allocated. Calls no host function.
void drawSurface(double *const *grid, int rows, int columns);
