// What binding the host function table against a host's exports gives: the rows that the library
// would fail to bind, and the two ways host-check prints them.
#pragma once

#include <string>
#include <vector>

#include "tools/host-check/host_image.h"

struct MissingRow {
    int row;             // counted from 1, as in the table
    const char *name;    // the name looked up in this host's format
    const char *listed;  // the name that the failure text lists
};

// The rows whose names `image` does not export, in table order.
std::vector<MissingRow> missingHostRows(const HostImage &image);

// The failure box's text for these rows (header, then one listed name a line), or the one line
// that says every row was found.
std::string verdictText(const std::vector<MissingRow> &missing);

// The same verdict as one JSON object on one line, with the format and the count of rows found.
std::string verdictJson(const HostImage &image, const std::vector<MissingRow> &missing);
