// The slots of the host function table, the binding loop over its rows, and the library's two
// ways of calling into the host. Never calls through a null slot on behalf of the binder; the
// callers of boundParval and forwardToImportedNodefunction rely on a complete table (see
// hostFunctionsBound).
#include "hostlink/host_table.h"

#include <bitset>
#include <cstring>

#include "heap/heap.h"

std::atomic<void *> hostSlots[hostRowCount] = {};

namespace {

std::atomic<bool> lastBindingComplete{false};

// Shows the header followed by the listed name of each failed row, one per line, in table order.
// The text is one heap block, released once the report returns.
void reportFailures(const std::bitset<hostRowCount> &failed, size_t listedLength,
                    HostReport report) {
    const size_t headerLength = sizeof bindingFailureHeader - 1;
    char *text = static_cast<char *>(heapAllocate(headerLength + listedLength + 1));
    if (text == nullptr) {
        report(bindingFailureHeader);  // the load still fails; only the list is lost
        return;
    }
    std::memcpy(text, bindingFailureHeader, headerLength);
    char *end = text + headerLength;
    for (size_t i = 0; i < hostRowCount; ++i) {
        if (!failed[i]) continue;
        const size_t length = std::strlen(hostRows[i].listed);
        std::memcpy(end, hostRows[i].listed, length);
        end += length;
        *end++ = '\n';
    }
    *end = '\0';
    report(text);
    heapRelease(text);
}

}  // namespace

int bindHostTable(HostLookup lookup, void *context, HostReport report) {
    int success = 1;
    std::bitset<hostRowCount> failed;
    size_t listedLength = 0;  // the failed rows' listed names, each with its line feed
    for (size_t i = 0; i < hostRowCount; ++i) {
        void *address = lookup(context, hostRows[i].name);
        hostSlots[i].store(address, std::memory_order_relaxed);
        if (address == nullptr) {
            success = 0;
            failed[i] = true;
            listedLength += std::strlen(hostRows[i].listed) + 1;
        }
    }
    lastBindingComplete.store(success == 1, std::memory_order_relaxed);
    if (success == 0) reportFailures(failed, listedLength, report);
    return success;
}

bool hostFunctionsBound() {
    return lastBindingComplete.load(std::memory_order_relaxed);
}

ParvalFunction boundParval() {
    return reinterpret_cast<ParvalFunction>(
        hostSlots[parvalRow - 1].load(std::memory_order_relaxed));
}

double forwardToImportedNodefunction(linkedlist *node, double a1, double a2, double a3, double a4,
                                     double a5, double a6, double a7, double a8, double a9,
                                     double a10) {
    auto imported = reinterpret_cast<NodeFunction>(
        hostSlots[nodefunctionRow - 1].load(std::memory_order_relaxed));
    return imported(node, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10);
}
