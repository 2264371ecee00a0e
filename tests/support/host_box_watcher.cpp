// The watcher of host_box_watcher.h.
#include "tests/support/host_box_watcher.h"

#include <windows.h>

#include <atomic>
#include <thread>

namespace {

// The static control that holds a message box's text.
constexpr int messageBoxTextId = 0xFFFF;

std::atomic<bool> watching{false};
std::atomic<bool> ready{false};
std::thread watcher;
std::vector<std::string> texts;

std::string windowText(HWND window) {
    const int length = GetWindowTextLengthA(window);
    std::string text(static_cast<size_t>(length) + 1, '\0');
    const int copied = GetWindowTextA(window, &text[0], length + 1);
    text.resize(static_cast<size_t>(copied));
    return text;
}

BOOL CALLBACK matchOwnBox(HWND window, LPARAM found) {
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process != GetCurrentProcessId() || !IsWindowVisible(window) ||
        windowText(window) != "Error Loading DLL") {
        return TRUE;
    }
    *reinterpret_cast<HWND *>(found) = window;
    return FALSE;
}

// A visible box of this process with the caption, or null. Other programs' boxes, of tests that
// run at the same time on the same desktop, are theirs to dismiss.
HWND findOwnBox() {
    HWND found = nullptr;
    EnumWindows(matchOwnBox, reinterpret_cast<LPARAM>(&found));
    return found;
}

void watch() {
    // The box appears while the loading thread holds the loader's lock: every user32 call that
    // needs a first-time set-up (and the lock) is made once here, before the load starts.
    findOwnBox();
    IsWindowVisible(nullptr);
    IsWindow(nullptr);
    windowText(GetDlgItem(nullptr, messageBoxTextId));
    ready.store(true);
    while (watching.load()) {
        HWND box = findOwnBox();
        if (box == nullptr) {
            Sleep(10);
            continue;
        }
        texts.push_back(windowText(GetDlgItem(box, messageBoxTextId)));
        PostMessageA(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(box, IDOK)));
        while (IsWindow(box))
            Sleep(5);  // counted once: the next box is another window
    }
}

}  // namespace

void startBoxWatcher() {
    texts.clear();
    watching.store(true);
    ready.store(false);
    watcher = std::thread(watch);
    while (!ready.load())
        Sleep(1);
}

std::vector<std::string> stopBoxWatcher() {
    watching.store(false);
    watcher.join();
    return texts;
}
