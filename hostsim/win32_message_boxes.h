// The plug-in's message boxes, read and dismissed on Windows. Between the two calls a thread of
// this module watches for message boxes of this process, on whichever thread they open, keeps
// each one's caption, text, buttons and icon and presses its OK, so that nothing waits for a
// click. The plug-in shows its boxes from DllMain: on the thread that loads or unloads it, and on
// any thread that starts or ends while it is loaded.
#pragma once

#include <string>
#include <vector>

struct MessageBoxText {
    std::string caption;
    std::string text;
    std::vector<int> buttons;  // the ids of the buttons shown (IDOK, IDCANCEL ...), in order
    bool icon = false;         // an icon is shown beside the text
};

void beginReadingMessageBoxes();

// Stops the watching; returns the boxes that were dismissed, in order.
std::vector<MessageBoxText> endReadingMessageBoxes();
