// A 3D view set up the way the host sets one up before it asks the plug-in to draw: a perspective
// projection, a camera that looks at the plot's unit box from the front right and above, one white
// directional light with vertex colours tracked as material, depth testing, and the model-view
// matrix current. Used by the end-to-end programs and the benchmarks alike.
#pragma once

struct HostView {
    int viewport[4];
    double projection[16];  // column-major, as OpenGL keeps matrices
    double modelview[16];
};

// Sets the view up in the viewport (x, y, width, height) of the current context, clears that
// part of the framebuffer to white, and returns the matrices it set.
HostView setHostView(int x, int y, int width, int height);

// The window position of the point (x, y, z) of the frame that the host hands the plug-in.
// False when the point lies behind the camera.
bool projectToWindow(const HostView &view, double x, double y, double z, double *windowX,
                     double *windowY);

// The window position of the plot's model point (x, y, value): the plug-in puts it at
// (x, value, 1 - y) of the host's frame.
bool projectModelPoint(const HostView &view, double x, double y, double value, double *windowX,
                       double *windowY);
