// Binds the host function table against a host's exports as the library's binder does: every row
// in table order, each looked up by its exact name in the host's format.
#include "tools/host-check/host_verdict.h"

#include "tools/host-check/checked_rows.h"

std::vector<MissingRow> missingHostRows(const HostImage &image) {
    std::vector<MissingRow> missing;
    for (int i = 0; i < hostRowCount; ++i) {
        const CheckedRow &row = checkedRows[i];
        const char *name = image.format == HostFormat::pe32 ? row.windowsName : row.elfName;
        if (image.exports.count(name) == 0) missing.push_back({i + 1, name, row.listed});
    }
    return missing;
}

std::string verdictText(const std::vector<MissingRow> &missing) {
    if (missing.empty()) return "all " + std::to_string(hostRowCount) + " host functions present\n";
    std::string text = bindingFailureHeader;
    for (const MissingRow &row : missing) {
        text += row.listed;
        text += '\n';
    }
    return text;
}

namespace {

// The table's names are ASCII without quotes or backslashes; escaped all the same.
void appendJsonString(std::string &json, const char *text) {
    json += '"';
    for (const char *c = text; *c != '\0'; ++c) {
        if (*c == '"' || *c == '\\') json += '\\';
        json += *c;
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
        json += '}';
    }
    json += "]}\n";
    return json;
}
