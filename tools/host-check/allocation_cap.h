// A bound on the heap that reading one host file may take. LIEF sizes its buffers from counts and
// sizes in the file's headers, so a corrupt or hostile file could make it ask for gigabytes and
// touch them. This file replaces the program's operator new and delete (LIEF's calls from its
// shared library come here too), so that while an AllocationCap is in force a request beyond it
// throws AllocationCapExceeded, a std::bad_alloc. LIEF catches some of these and goes on with
// what it could read, so the cap also tells whether it refused anything.
#pragma once

#include <cstddef>
#include <new>

struct AllocationCapExceeded : std::bad_alloc {
    const char *what() const noexcept override {
        return "its headers claim more memory than the file could hold";
    }
};

// While alive, operator new refuses a single block larger than a cap, and any block that would
// make the bytes held through operator new grow by more than a budget since this object was made,
// both chosen from the size of the file being read. The nothrow forms give null instead.
class AllocationCap {
  public:
    explicit AllocationCap(size_t fileSize);
    ~AllocationCap();
    AllocationCap(const AllocationCap &) = delete;
    AllocationCap &operator=(const AllocationCap &) = delete;

    // Whether a request was refused since this cap was made, even if the caller caught it.
    bool refusedAny() const;

  private:
    size_t outerLargestBlock;
    size_t outerHeldLimit;
    size_t refusalsBefore;
};
