// The watcher of win32_message_boxes.h. A box is modal on the thread that opened it, so only
// another thread can answer it; that thread polls the process's top-level windows.
#include "hostsim/win32_message_boxes.h"

#include <windows.h>

#include <atomic>
#include <thread>

namespace {

constexpr int kMessageBoxTextId = 0xFFFF;  // the static control that holds a message box's text

std::atomic<bool> watching{false};
std::atomic<bool> ready{false};
std::thread watcher;
std::vector<MessageBoxText> boxes;

std::string windowText(HWND window) {
    const int length = GetWindowTextLengthA(window);
    std::string text(static_cast<size_t>(length) + 1, '\0');
    const int copied = GetWindowTextA(window, &text[0], length + 1);
    text.resize(static_cast<size_t>(copied));
    return text;
}

bool isDialog(HWND window) {
    char windowClass[16] = "";
    GetClassNameA(window, windowClass, sizeof windowClass);
    return lstrcmpA(windowClass, "#32770") == 0;  // the dialog class of message boxes
}

bool hasClass(HWND window, const char *name) {
    char windowClass[16] = "";
    GetClassNameA(window, windowClass, sizeof windowClass);
    return lstrcmpiA(windowClass, name) == 0;
}

// Adds a shown control of the box to its record: a button's id, or whether an icon control holds
// an icon (a box without one may keep the control, empty or hidden).
BOOL CALLBACK recordControl(HWND control, LPARAM record) {
    auto *box = reinterpret_cast<MessageBoxText *>(record);
    if (!IsWindowVisible(control)) return TRUE;
    if (hasClass(control, "Button")) {
        box->buttons.push_back(GetDlgCtrlID(control));
    } else if (hasClass(control, "Static") &&
               (GetWindowLongA(control, GWL_STYLE) & SS_TYPEMASK) == SS_ICON &&
               SendMessageA(control, STM_GETICON, 0, 0) != 0) {
        box->icon = true;
    }
    return TRUE;
}

MessageBoxText readBox(HWND box) {
    MessageBoxText record;
    record.caption = windowText(box);
    record.text = windowText(GetDlgItem(box, kMessageBoxTextId));
    EnumChildWindows(box, recordControl, reinterpret_cast<LPARAM>(&record));
    return record;
}

BOOL CALLBACK matchOwnBox(HWND window, LPARAM found) {
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process != GetCurrentProcessId() || !IsWindowVisible(window) || !isDialog(window))
        return TRUE;
    *reinterpret_cast<HWND *>(found) = window;
    return FALSE;
}

// A visible box of this process, or null. Other programs' boxes, of tests that run at the same
// time on the same desktop, are theirs to dismiss.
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
    isDialog(nullptr);
    windowText(GetDlgItem(nullptr, kMessageBoxTextId));
    readBox(nullptr);
    ready.store(true);
    while (watching.load()) {
        HWND box = findOwnBox();
        if (box == nullptr) {
            Sleep(10);
            continue;
        }
        boxes.push_back(readBox(box));
        PostMessageA(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(box, IDOK)));
        while (IsWindow(box))
            Sleep(5);  // counted once: the next box is another window
    }
}

}  // namespace

void beginReadingMessageBoxes() {
    boxes.clear();
    watching.store(true);
    ready.store(false);
    watcher = std::thread(watch);
    while (!ready.load())
        Sleep(1);
}

std::vector<MessageBoxText> endReadingMessageBoxes() {
    watching.store(false);
    watcher.join();
    return boxes;
}
