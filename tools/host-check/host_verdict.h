// What binding the host function table against a host gives: the rows that the library would
// fail to bind, and the ways host-check prints them.
#pragma once

#include <string>
#include <vector>

#include "tools/host-check/host_image.h"

struct MissingRow {
    int row;             // counted from 1, as in the table
    const char *name;    // the name looked up in this host's format
    const char *listed;  // the name that the failure text lists
    std::string why;     // the reason, when the name is there but the loader does not find it
};

// The rows that the loader does not find in `image`, in table order.
std::vector<MissingRow> missingHostRows(const HostImage &image);

// The failure box's text for these rows (header, then one listed name a line) and a count line,
// or the one line that says every row was found.
std::string verdictText(const std::vector<MissingRow> &missing);

// The lines that qualify the verdict, one per line: the reader's warnings (an unsorted table, a
// bad entry, a static program), then each found row whose export forwards to another module.
std::vector<std::string> verdictWarnings(const HostImage &image);

// The same verdict as one JSON object on one line: the format, the count of rows found, the
// missing rows and the warnings.
std::string verdictJson(const HostImage &image, const std::vector<MissingRow> &missing);
