// A watcher for the plug-in's load-failure message box in a Windows test host: a thread of its
// own finds each box by its caption "Error Loading DLL", reads its text, presses OK and keeps the
// text. The box is modal on the loading thread, so without the watcher a failed load never ends.
#pragma once

#include <string>
#include <vector>

void startBoxWatcher();

// Stops the watcher; returns the texts of the boxes it dismissed, in order.
std::vector<std::string> stopBoxWatcher();
