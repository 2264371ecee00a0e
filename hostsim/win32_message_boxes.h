// The plug-in's message boxes, read and dismissed on Windows. Between the two calls, a hook on
// the calling thread sees each message box as it opens, keeps its caption and text and presses
// its OK, so that nothing waits for a click. The plug-in shows its boxes on the thread that loads
// or unloads it (from DllMain), which is the thread that calls these.
#pragma once

#include <string>
#include <vector>

struct MessageBoxText {
    std::string caption;
    std::string text;
};

void beginReadingMessageBoxes();

// Removes the hook; returns the boxes that it dismissed, in order.
std::vector<MessageBoxText> endReadingMessageBoxes();
