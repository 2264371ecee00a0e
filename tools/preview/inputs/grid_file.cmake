# The --grid reader, a library of its own: surface-preview links it, and so does the grid reader's
# fuzzer (fuzz/), which builds without the rest of the tools. It parses CSV with libcsv: Debian's
# libcsv-dev on Linux, cross-built from Debian's source package for Windows
# (cmake/windows_dependencies.cmake).
if(TARGET preview_grid_file)
    return()
endif()
find_path(LIBCSV_INCLUDE_DIR csv.h)
find_library(LIBCSV_LIBRARY NAMES libcsv.a csv)
if(NOT LIBCSV_INCLUDE_DIR OR NOT LIBCSV_LIBRARY)
    message(FATAL_ERROR "surface-preview: libcsv (csv.h and the library: libcsv-dev) was not found")
endif()
add_library(preview_grid_file STATIC ${CMAKE_CURRENT_LIST_DIR}/grid_file.cpp)
target_include_directories(preview_grid_file SYSTEM PRIVATE ${LIBCSV_INCLUDE_DIR})
target_include_directories(preview_grid_file PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(preview_grid_file PRIVATE ${LIBCSV_LIBRARY})
project_warnings(preview_grid_file)
