// The hook of win32_message_boxes.h: a CBT hook sees a dialog as it is activated, before it waits
// for input, on the very thread that opened it.
#include "hostsim/win32_message_boxes.h"

#include <windows.h>

namespace {

constexpr int kMessageBoxTextId = 0xFFFF;  // the static control that holds a message box's text

HHOOK hook = nullptr;
std::vector<MessageBoxText> boxes;

std::string windowText(HWND window) {
    std::vector<char> text(static_cast<size_t>(GetWindowTextLengthA(window)) + 1);
    GetWindowTextA(window, text.data(), static_cast<int>(text.size()));
    return text.data();
}

LRESULT CALLBACK readMessageBox(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_ACTIVATE) {
        HWND window = reinterpret_cast<HWND>(wParam);
        char windowClass[16] = "";
        GetClassNameA(window, windowClass, sizeof windowClass);
        if (lstrcmpA(windowClass, "#32770") == 0) {  // the dialog class of message boxes
            HWND message = GetDlgItem(window, kMessageBoxTextId);
            boxes.push_back({windowText(window), message != nullptr ? windowText(message) : ""});
            PostMessageA(window, WM_COMMAND, IDOK, 0);
        }
    }
    return CallNextHookEx(hook, code, wParam, lParam);
}

}  // namespace

void beginReadingMessageBoxes() {
    boxes.clear();
    hook = SetWindowsHookExA(WH_CBT, readMessageBox, nullptr, GetCurrentThreadId());
}

std::vector<MessageBoxText> endReadingMessageBoxes() {
    if (hook != nullptr) UnhookWindowsHookEx(hook);
    hook = nullptr;
    return boxes;
}
