// The host function table: 977 rows in table order, each with the name looked up among the host's
// exports, the name listed for it in the failure text, and a slot for the address found. Only the
// binder writes slots; the library calls only the slots of _parval and nodefunction, through the
// two accessors at the end.
#pragma once

#include <atomic>
#include <cstddef>

#include "hostlink/host_interface.h"

struct HostRow {
    const char *name;    // the host's export, exactly as looked up (letter case counts)
    const char *listed;  // the slot's own name, written into the failure text
};

inline constexpr HostRow hostRows[] = {
#define HOST_ROW_AS(name, listed) {name, listed},
#include "hostlink/host_functions.def"
};

inline constexpr int hostRowCount = 977;

// Rows are counted from 1, as in the failure list; hostSlots[row - 1] is a row's slot.
inline constexpr int parvalRow = 653;
inline constexpr int nodefunctionRow = 701;

namespace host_table_detail {
constexpr bool sameText(const char *a, const char *b) {
    while (*a != '\0' && *a == *b) {
        ++a;
        ++b;
    }
    return *a == *b;
}
}  // namespace host_table_detail

static_assert(sizeof hostRows / sizeof hostRows[0] == hostRowCount,
              "the host function table has 977 rows");
static_assert(host_table_detail::sameText(hostRows[parvalRow - 1].name, "_parval") &&
                  host_table_detail::sameText(hostRows[parvalRow - 1].listed, "_parval"),
              "row 653 is _parval");
static_assert(host_table_detail::sameText(hostRows[nodefunctionRow - 1].name, "nodefunction") &&
                  host_table_detail::sameText(hostRows[nodefunctionRow - 1].listed,
                                              "importednodefunction"),
              "row 701 is nodefunction, listed as importednodefunction");

// One pointer-sized word per row, each written whole (relaxed order: the binder rewrites the
// addresses that a drawing thread may be reading). Null until the binder first runs.
extern std::atomic<void *> hostSlots[hostRowCount];

// The failure text starts with this header; each failed row adds its listed name and a line feed.
inline constexpr char bindingFailureHeader[] =
    "Velquin could not load a dll module correctly \n"
    "because some velquin functions could not be bound\n\n"
    "Unsuccessful Bindings:\n";
static_assert(sizeof bindingFailureHeader - 1 == 121, "the header has 121 characters");

// A lookup of one export by its exact name in the host's program: its address, or null.
using HostLookup = void *(*)(void *context, const char *name);

// Shows the failure text to the user and returns once the user has acknowledged it.
using HostReport = void (*)(const char *text);

// Runs one binding: looks every row up through `lookup` in table order, stores each result in its
// slot (null included), and when any lookup failed shows the failure text through `report`, once,
// after the last row. Returns 1 when every row was found, else 0. The text is built for the run
// and released before the return.
int bindHostTable(HostLookup lookup, void *context, HostReport report);

// True when the last run of bindHostTable found every row. Where the platform's loader cannot
// refuse a load, the plot checks it so that it never calls through a null slot.
bool hostFunctionsBound();

// The host's _parval, as bound in its slot (row 653). Called without a test: a library whose
// binding failed is never left able to draw (see hostFunctionsBound).
ParvalFunction boundParval();

// The library's forwarder to the host's nodefunction: passes all eleven arguments and the result
// unchanged through the slot listed as importednodefunction (row 701), without testing it.
double forwardToImportedNodefunction(linkedlist *node, double a1, double a2, double a3, double a4,
                                     double a5, double a6, double a7, double a8, double a9,
                                     double a10);
