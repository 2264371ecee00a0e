// The preview's picture, made and drawn once for both the headless run and the window.
#include "tools/preview/scene/preview_scene.h"

#include <chrono>
#include <cstdint>

PreviewScene makePreviewScene(const PreviewOptions &options, const SurfaceFunction &function) {
    PreviewScene scene;
    // The view frames what the plug-in will draw, found beforehand with the library's own
    // refinement; the fitted scale stands it up at a fixed height.
    scene.drawnSurface = findDrawnSurface(options, function);
    scene.zScale = options.zScale > 0.0
                       ? options.zScale
                       : fitZScale(scene.drawnSurface.low, scene.drawnSurface.high);
    scene.legend = legendContent(options, scene.drawnSurface);
    scene.plot = plotViewport(scene.legend, options.width, options.height, options.legend);
    scene.pluginFrame = measurePluginFrame();
    // Column-major: column 2 is what the value (model z) is multiplied by, row 2 the depth.
    scene.depthPerValue = scene.pluginFrame[2 * 4 + 2];
    scene.view = computeView({options.azimuth, options.elevation, scene.zScale, scene.plot.width,
                              scene.plot.height, drawnPoints(scene.drawnSurface)},
                             scene.pluginFrame);
    if (options.zoom != 1.0) zoomView(scene.view, options.zoom);
    return scene;
}

void zoomView(ViewMatrices &view, double zoom) {
    // The clip x and y rows of the projection: what lies at the picture's middle stays there.
    for (int column = 0; column < 4; ++column) {
        view.projection[column * 4 + 0] *= zoom;
        view.projection[column * 4 + 1] *= zoom;
    }
}

void setPreviewParameters(HostCall &call, const PreviewOptions &options) {
    // The node's handle is its address, as the host hands out its nodes.
    setPlotParameters(call, reinterpret_cast<uintptr_t>(&call.node), options.xMin, options.xMax,
                      options.samplesX, options.subdivisionsX, options.yMin, options.yMax,
                      options.samplesY, options.subdivisionsY);
}

double drawPreviewScene(const PreviewScene &scene, const PreviewOptions &options,
                        DrawSplineFunction draw, HostCall &call) {
    clearPicture(options.width, options.height);
    applyView(scene.view, scene.plot, true);
    const auto start = std::chrono::steady_clock::now();
    drawThroughPlugin(draw, call);
    const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
    drawLegend(scene.legend, scene.view, scene.plot, options.width, options.height);
    return seconds.count();
}
