// surface-preview's exit statuses, and what --help says about them.
#pragma once

#include <string>

constexpr int kExitSuccess = 0;
constexpr int kExitFailure = 1;  // any failure but those below
constexpr int kExitUsage = 2;    // a mistake in the options, the expression or the grid file
// The picture is written, but the plug-in drew no surface or the accuracy had no point to
// compare.
constexpr int kExitNothingDrawn = 3;

inline std::string exitStatusHelp() {
    return "\nExit status: 0 when the picture is written; 3 when it is written but the plug-in "
           "drew no surface\n(a warning says why) or the accuracy found no point to compare; 2 "
           "for a mistake in the\noptions, the expression or the grid file; 1 for any other "
           "failure.\n";
}
