// surface-preview --window: the plug-in draws every frame into a window through the same host
// view, host calls and picture code as the headless run, and the user turns, zooms and refines it.
#pragma once

#include "tools/preview/inputs/surface_function.h"
#include "tools/preview/options/preview_options.h"

// Runs the window until q or Escape; returns the exit status. Prints the window's title at the
// start ("window: TITLE"), one line per change of the view or of the window's size once a frame
// that shows it is on the screen ("view: ...", the first for the first frame), and one per saved
// picture ("saved: FILE"), each flushed. Refuses -o - (exit 2): its pictures go to files.
int runPreviewWindow(const PreviewOptions &options, const SurfaceFunction &function, int argc,
                     char **argv);
