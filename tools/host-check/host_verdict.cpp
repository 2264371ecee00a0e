// Binds the host function table against a host's lookups as the library's binder does: every row
// in table order, each looked up by its exact name in the host's format.
#include "tools/host-check/host_verdict.h"

#include "tools/host-check/checked_rows.h"

std::vector<MissingRow> missingHostRows(const HostImage &image) {
    std::vector<MissingRow> missing;
    for (int i = 0; i < hostRowCount; ++i) {
        const CheckedRow &row = checkedRows[i];
        const RowLookup &lookup = image.rows[static_cast<size_t>(i)];
        const char *name = image.format == HostFormat::pe32 ? row.windowsName : row.elfName;
        if (!lookup.found) missing.push_back({i + 1, name, row.listed, lookup.whyMissing});
    }
    return missing;
}

std::string verdictText(const std::vector<MissingRow> &missing) {
    const std::string rows = std::to_string(hostRowCount);
    if (missing.empty()) return "all " + rows + " host functions present\n";
    std::string text = bindingFailureHeader;
    for (const MissingRow &row : missing) {
        text += row.listed;
        text += '\n';
    }
    return text + std::to_string(missing.size()) + " of " + rows + " host functions missing\n";
}

std::vector<std::string> verdictWarnings(const HostImage &image) {
    std::vector<std::string> lines = image.warnings;
    for (int i = 0; i < hostRowCount; ++i) {
        const RowLookup &lookup = image.rows[static_cast<size_t>(i)];
        if (lookup.found && !lookup.forwardedTo.empty())
            lines.push_back(std::string(checkedRows[i].windowsName) + " is forwarded to " +
                            lookup.forwardedTo + ": found only if that module provides it");
    }
    return lines;
}

namespace {

// Names from a file may hold any byte: quotes, backslashes and control bytes are escaped, and
// bytes beyond ASCII are written as \u00XX, so the line stays valid JSON whatever the file holds.
void appendJsonString(std::string &json, const std::string &text) {
    static const char hex[] = "0123456789abcdef";
    json += '"';
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            json += '\\';
            json += c;
        } else if (byte < 0x20 || byte >= 0x7f) {
            json += "\\u00";
            json += hex[byte >> 4];
            json += hex[byte & 0xf];
        } else {
            json += c;
        }
    }
    json += '"';
}

}  // namespace

std::string verdictJson(const HostImage &image, const std::vector<MissingRow> &missing) {
    std::string json = "{\"format\":";
    appendJsonString(json, hostFormatName(image.format));
    json += ",\"present\":" + std::to_string(hostRowCount - static_cast<int>(missing.size()));
    json += ",\"missing\":[";
    for (size_t i = 0; i < missing.size(); ++i) {
        if (i > 0) json += ',';
        json += "{\"row\":" + std::to_string(missing[i].row) + ",\"name\":";
        appendJsonString(json, missing[i].name);
        json += ",\"listed\":";
        appendJsonString(json, missing[i].listed);
        if (!missing[i].why.empty()) {
            json += ",\"why\":";
            appendJsonString(json, missing[i].why);
        }
        json += '}';
    }
    json += "],\"warnings\":[";
    const std::vector<std::string> warnings = verdictWarnings(image);
    for (size_t i = 0; i < warnings.size(); ++i) {
        if (i > 0) json += ',';
        appendJsonString(json, warnings[i]);
    }
    json += "]}\n";
    return json;
}
