# GoogleTest for the test programs and for the test heap, which reports through it. Included by
# the top folder: its targets and the discovery of cases (GoogleTest's module) serve every folder.
include(GoogleTest)
if(CMAKE_CROSSCOMPILING)
    # No prebuilt GoogleTest for MinGW: build Debian's sources, linked statically like everything.
    set(GOOGLETEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest's source tree")
    set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    add_subdirectory(${GOOGLETEST_SOURCE_DIR} ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
else()
    find_package(GTest REQUIRED GLOBAL)
endif()
