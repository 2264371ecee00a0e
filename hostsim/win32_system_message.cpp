/*
 * Fetches the system's text for an error code into a fixed buffer, then copies it character by
 * character, replacing numbered inserts, and trims the end.
 */
#include "hostsim/win32_system_message.h"

#include <cctype>

std::string systemMessage(DWORD code, const std::string &file) {
    char text[512] = "";
    // The inserts are filled in here: FormatMessage would read them from an argument list whose
    // length it cannot know.
    FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                   text, sizeof text, nullptr);
    std::string message;
    for (const char *at = text; *at != '\0'; ++at) {
        if (at[0] != '%' || !std::isdigit(static_cast<unsigned char>(at[1]))) {
            message += *at;
            continue;
        }
        // The second digit test keeps %10 from passing for %1. The loop below stops on the
        // insert's last digit, which the for loop then steps past.
        if (at[1] == '1' && !std::isdigit(static_cast<unsigned char>(at[2])))
            message += "\"" + file + "\"";
        while (std::isdigit(static_cast<unsigned char>(at[1])))
            ++at;
    }
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' ||
                                message.back() == '.' || message.back() == ' '))
        message.pop_back();
    // A failed lookup leaves `text` empty and so ends here.
    return message.empty() ? "error " + std::to_string(code) : message;
}
