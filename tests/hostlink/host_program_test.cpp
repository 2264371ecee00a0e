// Checks what a program made by add_host_program exports: every row's name for this platform, as
// the binder will look it up, with _parval and nodefunction reaching the program's own functions.
// Built three times: all rows (HOST_PROGRAM_VARIANT 0), some rows omitted (1), none exported (2).
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "hostlink/host_interface.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#include <link.h>

#include "tests/support/host_libm_probe.h"
#endif

extern "C" double hostParval(int index, void *callContext) {
    return index + (callContext != nullptr ? 0.5 : 0.0);
}

extern "C" double hostNodefunction(linkedlist *node, double a1, double a2, double a3, double a4,
                                   double a5, double a6, double a7, double a8, double a9,
                                   double a10) {
    return (node != nullptr ? 1000.0 : 0.0) + a1 + a2 + a3 + a4 + a5 + a6 + a7 + a8 + a9 + a10;
}

namespace {

const std::vector<std::string> &platformNames() {
    static const std::vector<std::string> names = {
#define HOST_ROW_AS(name, listed) name,
#include "hostlink/host_functions.def"
    };
    return names;
}

// The address that this program exports under `name`, or null.
void *ownExport(const char *name) {
#ifdef _WIN32
    return reinterpret_cast<void *>(GetProcAddress(GetModuleHandleA(nullptr), name));
#else
    void *self = dlopen(nullptr, RTLD_NOW);
    void *address = dlsym(self, name);
    link_map *selfMap = nullptr;
    dlinfo(self, RTLD_DI_LINKMAP, &selfMap);
    dlclose(self);
    Dl_info info;
    link_map *map = nullptr;
    if (address == nullptr ||
        dladdr1(address, &info, reinterpret_cast<void **>(&map), RTLD_DL_LINKMAP) == 0 ||
        map != selfMap) {
        return nullptr;  // not found, or found in another object of the process
    }
    return address;
#endif
}

std::set<std::string> omittedNames() {
#if HOST_PROGRAM_VARIANT == 1
#ifdef _WIN32
    return {"round", "?sorttable@@YANHH@Z", "nodefunction"};
#else
    return {"round", "_Z9sorttableii", "nodefunction"};
#endif
#else
    return {};
#endif
}

TEST(AddHostProgram, ExportsTheRowsAsked) {
    ASSERT_EQ(platformNames().size(), 977u);
    const std::set<std::string> omitted = omittedNames();
    for (const std::string &name : platformNames()) {
        const bool expected = HOST_PROGRAM_VARIANT != 2 && omitted.count(name) == 0;
        EXPECT_EQ(ownExport(name.c_str()) != nullptr, expected) << name;
    }
    EXPECT_EQ(ownExport("onclick"), nullptr);  // letter case counts: the row is OnClick
}

TEST(AddHostProgram, ParvalAndNodefunctionAreTheProgramsOwn) {
    auto parval = reinterpret_cast<ParvalFunction>(ownExport("_parval"));
    auto node = reinterpret_cast<NodeFunction>(ownExport("nodefunction"));
    if (HOST_PROGRAM_VARIANT == 2) {
        EXPECT_EQ(parval, nullptr);
        EXPECT_EQ(node, nullptr);
        return;
    }
    int context = 0;
    ASSERT_EQ(reinterpret_cast<void *>(parval), reinterpret_cast<void *>(&hostParval));
    EXPECT_EQ(parval(7, &context), 7.5);
    if (HOST_PROGRAM_VARIANT == 1) {
        EXPECT_EQ(node, nullptr);
    } else {
        ASSERT_EQ(reinterpret_cast<void *>(node), reinterpret_cast<void *>(&hostNodefunction));
        auto *handle = reinterpret_cast<linkedlist *>(&context);
        EXPECT_EQ(node(handle, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10), 1055.0);
    }
}

#ifndef _WIN32
TEST(AddHostProgram, LibrariesOfTheProcessKeepTheCLibrarysRoundAndTrunc) {
    volatile double half = 2.5;
    EXPECT_EQ(probeRound(half), 3.0);
    EXPECT_EQ(probeRound(-half), -3.0);
    EXPECT_EQ(probeTrunc(-half), -2.0);
}
#endif

}  // namespace
