# Compile options shared by every target of the project, for its C and C++ sources (the Windows
# module's version resource is compiled too, by windres, which takes none of them).
#
# Every double operation must round to double on every build: SSE2 arithmetic on i686 (x87's
# extended precision gives other bits), no FMA contraction, no fast-math anywhere.
# PROJECT_FLOAT_OPTIONS also goes to the libraries that the Windows build compiles from source.
set(PROJECT_FLOAT_OPTIONS -ffp-contract=off -fno-fast-math)
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(i.86|x86)$")
    list(APPEND PROJECT_FLOAT_OPTIONS -msse2 -mfpmath=sse)
endif()
add_compile_options("$<$<COMPILE_LANGUAGE:C,CXX>:${PROJECT_FLOAT_OPTIONS}>")

# What is built does not depend on where: debug information and __FILE__ name the sources by
# their path in the source folder (plot/plot_entry.cpp) and the build folder as ".", so two
# checkouts at different paths give the same bytes. Of the maps that match a path the last one
# given wins: the build folder's comes last, since it may lie inside the source folder.
add_compile_options(
    "$<$<COMPILE_LANGUAGE:C,CXX>:-ffile-prefix-map=${PROJECT_SOURCE_DIR}=.>"
    "$<$<COMPILE_LANGUAGE:C,CXX>:-ffile-prefix-map=${PROJECT_SOURCE_DIR}/=>"
    "$<$<COMPILE_LANGUAGE:C,CXX>:-ffile-prefix-map=${PROJECT_BINARY_DIR}=.>")

# The project's warnings, for its own code only: conversions that can change a value, names that
# hide others, casts that drop a qualifier or hide what they do, format strings, and the slips
# GCC and clang can see in control flow. Both compilers take every one of them.
set(PROJECT_WARNINGS
    -Wall -Wextra -Wpedantic
    -Wconversion -Wsign-conversion  # an int into a size, a double into an int, without a cast
    -Wdouble-promotion              # a float widened to double without saying so
    -Wshadow
    -Wcast-qual
    -Wformat=2
    -Wundef                         # an unknown macro in #if is a typo, not 0
    -Wnull-dereference
    -Wimplicit-fallthrough
    -Wextra-semi
    "$<$<COMPILE_LANGUAGE:CXX>:-Wold-style-cast>")

# MYDLL_WARNINGS_AS_ERRORS (the dev preset sets it): every warning of the project's code fails
# the build.
option(MYDLL_WARNINGS_AS_ERRORS "Fail the build on any warning in the project's own code" OFF)
if(MYDLL_WARNINGS_AS_ERRORS)
    list(APPEND PROJECT_WARNINGS -Werror)
endif()

# Applies the project's warnings to a target of its own (not to third-party code built beside it).
function(project_warnings target)
    target_compile_options(${target} PRIVATE "$<$<COMPILE_LANGUAGE:C,CXX>:${PROJECT_WARNINGS}>")
endfunction()
