// The plug-in's load-time report turned into one line of a host program's error.
#include <vector>

#include "hostsim/plugin_report.h"

namespace {

constexpr size_t kListedItems = 8;

std::string trimmed(const std::string &line) {
    const std::string::size_type first = line.find_first_not_of(" \t\r");
    if (first == std::string::npos) return {};
    return line.substr(first, line.find_last_not_of(" \t\r") - first + 1);
}

// The text's paragraphs, each its trimmed lines that are not blank.
std::vector<std::vector<std::string>> paragraphsOf(const std::string &text) {
    std::vector<std::vector<std::string>> paragraphs(1);
    std::string::size_type start = 0;
    while (start <= text.size()) {
        std::string::size_type end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = trimmed(text.substr(start, end - start));
        if (line.empty()) {
            if (!paragraphs.back().empty()) paragraphs.emplace_back();
        } else {
            paragraphs.back().push_back(line);
        }
        start = end + 1;
    }
    if (paragraphs.back().empty()) paragraphs.pop_back();
    return paragraphs;
}

// One paragraph's lines joined with spaces; the lines after one that ends in ':' are a list,
// joined with ", " and cut after kListedItems.
std::string joinedParagraph(const std::vector<std::string> &lines) {
    std::string joined;
    bool listing = false;
    size_t items = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (listing) {
            if (items < kListedItems) joined += (items == 0 ? " " : ", ") + lines[i];
            ++items;
            continue;
        }
        if (i > 0) joined += " ";
        joined += lines[i];
        listing = lines[i].back() == ':';
    }
    if (items > kListedItems) joined += " and " + std::to_string(items - kListedItems) + " more";
    return joined;
}

}  // namespace

std::string oneLineReport(const std::string &caption, const std::string &text) {
    std::string joined;
    for (const std::vector<std::string> &lines : paragraphsOf(text)) {
        if (!joined.empty()) joined += "; ";
        joined += joinedParagraph(lines);
    }
    if (caption.empty()) return joined;
    return joined.empty() ? caption : caption + ": " + joined;
}
