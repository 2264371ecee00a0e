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

set(PROJECT_WARNINGS -Wall -Wextra)

# Applies the project's warnings to a target of its own (not to third-party code built beside it).
function(project_warnings target)
    target_compile_options(${target} PRIVATE "$<$<COMPILE_LANGUAGE:C,CXX>:${PROJECT_WARNINGS}>")
endfunction()
