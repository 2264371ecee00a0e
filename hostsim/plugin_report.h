// The plug-in's load-time report (its message box, or what it wrote on standard error) as one
// line of a host program's error.
#pragma once

#include <string>

// "caption: text", where the text's paragraphs are joined with "; " and the lines of a list that
// follows a line ending in ':' with ", ". Long lists are cut.
std::string oneLineReport(const std::string &caption, const std::string &text);
