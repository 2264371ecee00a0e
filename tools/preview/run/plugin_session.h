// The plug-in as this program runs it, for the picture and the window alike: loaded once as the
// host loads it, handed the preview's plot parameters and node, drawn through the host's calls,
// and what it did told in one wording (it drew, it never bound, it made stray calls).
#pragma once

#include <functional>
#include <string>

#include "hostsim/host_calls.h"
#include "hostsim/offscreen_context.h"
#include "hostsim/picture.h"
#include "hostsim/plugin.h"
#include "tools/preview/inputs/surface_function.h"
#include "tools/preview/options/preview_options.h"
#include "tools/preview/scene/preview_scene.h"

// The off-screen GL context of a headless run, current on this thread while it lives.
class OffscreenGl {
  public:
    OffscreenGl() = default;
    OffscreenGl(const OffscreenGl &) = delete;
    OffscreenGl &operator=(const OffscreenGl &) = delete;
    ~OffscreenGl();

    // Makes the context. Returns false with `error` set to one line when there is none.
    bool create(std::string &error);

  private:
    OffscreenContext *context_ = nullptr;
};

class PluginSession {
  public:
    explicit PluginSession(const SurfaceFunction &function);
    PluginSession(const PluginSession &) = delete;
    PluginSession &operator=(const PluginSession &) = delete;
    ~PluginSession();  // unloads the plug-in

    // Loads the plug-in at `path` (empty: the one beside the program). Returns false with
    // `error` set to one line when it cannot be loaded.
    bool load(const std::string &path, std::string &error);

    // Draws `scene` for `options` through the plug-in into `picture`, in the GL context current
    // on this thread. Returns false with `error` set to one line when GL gave no picture or the
    // plug-in did not draw as a bound plug-in draws: it never asked for its parameters (it did
    // not bind), or it called the host with a context, index, node or argument that it was never
    // given.
    bool draw(const PreviewScene &scene, const PreviewOptions &options, Picture &picture,
              std::string &error);

    // Draws as above, the frame handed to `render`, which draws it (once) where it wants it (a
    // framebuffer, GL's feedback for a vector file) and returns false with `error` set when it
    // cannot.
    using FrameRenderer =
        std::function<bool(const std::function<void()> &frame, std::string &error)>;
    bool draw(const PreviewScene &scene, const PreviewOptions &options, const FrameRenderer &render,
              std::string &error);

    // The plug-in's time inside its last draw, seconds.
    [[nodiscard]] double drawSeconds() const { return drawSeconds_; }
    // What the plug-in reported while it loaded, one line, or empty.
    [[nodiscard]] const std::string &loadReport() const { return plugin_.report; }
    [[nodiscard]] const std::string &path() const { return plugin_.path; }

  private:
    Plugin plugin_;
    HostCall call_;
    double drawSeconds_ = 0.0;
};
