// What the binding tests expect the failure text to hold. Written out here rather than taken from
// the library, so that a changed byte of the library's text shows.
#pragma once

#include <string>

inline const std::string expectedFailureHeader =
    "Velquin could not load a dll module correctly \n"
    "because some velquin functions could not be bound\n\n"
    "Unsuccessful Bindings:\n";

// Every row's listed name and a line feed, in table order: the list of a binding that found none.
inline std::string allListedNames() {
    std::string list;
#define HOST_ROW_AS(name, listed) list += listed "\n";
#include "hostlink/host_functions.def"
    return list;
}
