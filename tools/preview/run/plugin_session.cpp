// One plug-in session: the load, the draws and the one diagnosis of what the plug-in did.
#include "tools/preview/run/plugin_session.h"

#include "hostsim/framebuffer.h"

// Holds the GL context and the plug-in for as long as their objects live, and judges each draw by
// what the plug-in called. A session takes its function when built, must load successfully before
// it draws, and passes the same call_ to every draw. The counters in call_ then tell a plug-in
// that drew from one that stayed inert or made stray calls.
OffscreenGl::~OffscreenGl() {
    if (context_ != nullptr) destroyOffscreenContext(context_);
}

bool OffscreenGl::create(std::string &error) {
    context_ = createOffscreenContext(error);
    return context_ != nullptr;
}

PluginSession::PluginSession(const SurfaceFunction &function) {
    call_.node = function;
}

PluginSession::~PluginSession() {
    if (plugin_.module != nullptr) unloadPlugin(plugin_);
}

bool PluginSession::load(const std::string &path, std::string &error) {
    // The path is kept even when loading fails; draw names it in its errors.
    plugin_.path = path.empty() ? defaultPluginPath() : path;
    return loadPlugin(plugin_, error);
}

bool PluginSession::draw(const PreviewScene &scene, const PreviewOptions &options, Picture &picture,
                         std::string &error) {
    // The picture form only supplies a renderer; the checks on the plug-in are in the other
    // overload.
    return draw(
        scene, options,
        [&](const std::function<void()> &frame, std::string &renderError) {
            return renderPicture(options.width, options.height, frame, picture, renderError);
        },
        error);
}

bool PluginSession::draw(const PreviewScene &scene, const PreviewOptions &options,
                         const FrameRenderer &render, std::string &error) {
    setPreviewParameters(call_, options);
    // call_ outlives a single draw, so its counters are compared with their values before this
    // one: a count of 40 that is still 40 afterwards means that the plug-in asked for nothing.
    const long parvalCallsBefore = call_.parvalCalls, strayCallsBefore = call_.strayCalls;
    // Cleared first, so that a renderer failing before it runs the frame does not leave the
    // previous draw's time.
    drawSeconds_ = 0.0;
    if (!render([&] { drawSeconds_ = drawPreviewScene(scene, options, plugin_.draw, call_); },
                error))
        return false;
    // The counters are read only after the renderer succeeds; if it fails, the frame may never
    // have run, and its own error stands.
    const std::string plugin = "the plug-in \"" + plugin_.path + "\" ";
    if (call_.parvalCalls == parvalCallsBefore) {
        // A plug-in that is loaded but did not bind stays inert: it never asks for a parameter.
        error =
            plugin + (plugin_.report.empty()
                          ? std::string("drew nothing: it never asked for its parameters")
                          : "could not bind to this program and drew nothing: " + plugin_.report);
        return false;
    }
    // A stray call fails the draw even though the renderer has succeeded by now.
    if (call_.strayCalls > strayCallsBefore) {
        error = plugin +
                "called _parval or nodefunction with a context, index, node or argument that it "
                "was never given";
        return false;
    }
    return true;
}
