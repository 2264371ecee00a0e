# Compile options shared by every target of the project.
#
# Every double operation must round to double on every build: SSE2 arithmetic on i686 (x87's
# extended precision gives other bits), no FMA contraction, no fast-math anywhere.
add_compile_options(-ffp-contract=off -fno-fast-math)
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(i.86|x86)$")
    add_compile_options(-msse2 -mfpmath=sse)
endif()

set(PROJECT_WARNINGS -Wall -Wextra)

# Applies the project's warnings to a target of its own (not to third-party code built beside it).
function(project_warnings target)
    target_compile_options(${target} PRIVATE ${PROJECT_WARNINGS})
endfunction()
