# The libraries that the Windows build takes from Debian, which ships them built for Linux only:
# muparser, libpng1.6 (against MinGW's zlib, libz-mingw-w64-dev), glfw3, libcsv and gl2ps. Does
# nothing for other targets.
#
# When the build folder is configured, each is fetched as Debian's source package with
# apt-get source (Debian's patches applied), cross-built as a static library with this build's
# toolchain and floating-point options, and installed into a prefix in the build folder. The
# usual find_package calls then give the same targets as on Linux:
#   find_package(muparser CONFIG REQUIRED)   muparser::muparser
#   find_package(PNG REQUIRED)               PNG::PNG (and ZLIB::ZLIB, the static libz.a)
#   find_package(glfw3 CONFIG REQUIRED)      glfw (the Win32 backend; the program links opengl32)
# gl2ps installs no package file either: the target gl2ps::gl2ps is made here from its static
# library and header, as tools/preview makes it from Debian's on Linux.
# libcsv builds with autotools and installs no CMake package: tools/preview finds its csv.h and
# libcsv.a (the static library alone) as it finds Debian's on Linux.
# A library already installed with the same build settings is not fetched or built again; a
# fresh build folder takes the newest version that the deb-src lists offer. A build of the module
# and its release alone (no tests, tools or benchmarks) needs none of them.
if(NOT WIN32 OR NOT (MYDLL_BUILD_TESTS OR MYDLL_BUILD_TOOLS OR MYDLL_BUILD_BENCHMARKS))
    return()
endif()

set(WINDOWS_DEPENDENCIES_PREFIX "${PROJECT_BINARY_DIR}/windows-dependencies")
set(_windows_dependencies_work "${PROJECT_BINARY_DIR}/windows-dependencies-build")

# The project's own options (cmake/compile_options.cmake): muparser's arithmetic must round as
# the project's does.
list(JOIN PROJECT_FLOAT_OPTIONS " " _windows_dependencies_flags)

# MinGW's zlib comes as libz.a and an import library; the programs link everything statically.
set(ZLIB_USE_STATIC_LIBS ON)

# _windows_dependency(<Debian source package> [CMAKE_ARGS <arguments of its configure>...])
# _windows_dependency(<Debian source package> AUTOTOOLS [CONFIGURE_ARGS <arguments>...]): a
# package that builds with its configure script, run for the MinGW host with this toolchain's C
# compiler.
function(_windows_dependency package)
    cmake_parse_arguments(arg "AUTOTOOLS" "" "CMAKE_ARGS;CONFIGURE_ARGS" ${ARGN})
    set(work "${_windows_dependencies_work}/${package}")
    set(stamp "${WINDOWS_DEPENDENCIES_PREFIX}/${package}.settings")
    set(settings
        -G "${CMAKE_GENERATOR}"
        -DCMAKE_MAKE_PROGRAM=${CMAKE_MAKE_PROGRAM}
        -DCMAKE_TOOLCHAIN_FILE=${CMAKE_TOOLCHAIN_FILE}
        -DCMAKE_BUILD_TYPE=Release
        "-DCMAKE_C_FLAGS=${_windows_dependencies_flags}"
        "-DCMAKE_CXX_FLAGS=${_windows_dependencies_flags}"
        -DCMAKE_INSTALL_PREFIX=${WINDOWS_DEPENDENCIES_PREFIX}
        -DCMAKE_INSTALL_LIBDIR=lib
        ${arg_CMAKE_ARGS})
    if(arg_AUTOTOOLS)
        # The build machine named outright: the configure scripts of older tarballs cannot guess
        # today's.
        set(settings
            --build=${CMAKE_HOST_SYSTEM_PROCESSOR}-pc-linux-gnu
            --host=i686-w64-mingw32
            CC=${CMAKE_C_COMPILER}
            "CFLAGS=-O2 ${_windows_dependencies_flags}"
            --prefix=${WINDOWS_DEPENDENCIES_PREFIX}
            --libdir=${WINDOWS_DEPENDENCIES_PREFIX}/lib
            ${arg_CONFIGURE_ARGS})
    endif()
    if(EXISTS "${stamp}")
        file(READ "${stamp}" built_with)
        if(built_with STREQUAL "${settings}")
            return()
        endif()
    endif()

    message(STATUS "Windows dependencies: fetching Debian's source package ${package}")
    file(REMOVE_RECURSE "${work}")
    file(MAKE_DIRECTORY "${work}")
    execute_process(
        COMMAND "${PROJECT_SOURCE_DIR}/cmake/fetch_debian_source.sh" ${package} "${work}/source"
        RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "Windows dependencies: could not fetch Debian's source package ${package}")
    endif()
    file(STRINGS "${work}/source/.debian-version" version)

    message(STATUS "Windows dependencies: cross-building ${package} ${version}")
    foreach(step IN ITEMS configure build)
        if(arg_AUTOTOOLS AND step STREQUAL "configure")
            file(MAKE_DIRECTORY "${work}/build")
            set(command "${CMAKE_COMMAND}" -E chdir "${work}/build"
                sh "${work}/source/configure" ${settings})
        elseif(arg_AUTOTOOLS)
            set(command "${CMAKE_COMMAND}" -E chdir "${work}/build" make install)
        elseif(step STREQUAL "configure")
            set(command "${CMAKE_COMMAND}" -S "${work}/source" -B "${work}/build" ${settings})
        else()
            set(command "${CMAKE_COMMAND}" --build "${work}/build" --target install)
        endif()
        execute_process(COMMAND ${command}
            OUTPUT_FILE "${work}/${step}.log" ERROR_FILE "${work}/${step}.log"
            RESULT_VARIABLE failed)
        if(failed)
            message(FATAL_ERROR "Windows dependencies: the ${step} step of ${package} failed; see ${work}/${step}.log")
        endif()
    endforeach()
    file(WRITE "${stamp}" "${settings}")
endfunction()

_windows_dependency(muparser CMAKE_ARGS
    -DBUILD_SHARED_LIBS=OFF -DENABLE_OPENMP=OFF -DENABLE_SAMPLES=OFF -DBUILD_TESTING=OFF)

find_package(ZLIB REQUIRED)
_windows_dependency(libpng1.6 CMAKE_ARGS
    -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_EXECUTABLES=OFF -DPNG_TESTS=OFF
    -DZLIB_LIBRARY=${ZLIB_LIBRARY} -DZLIB_INCLUDE_DIR=${ZLIB_INCLUDE_DIR})

# GLFW picks its Win32 backend by the target, and loads opengl32 itself when a window asks for a
# context.
_windows_dependency(glfw3 CMAKE_ARGS
    -DBUILD_SHARED_LIBS=OFF -DGLFW_BUILD_EXAMPLES=OFF -DGLFW_BUILD_TESTS=OFF -DGLFW_BUILD_DOCS=OFF)

# The --grid reader's CSV parser: one C file, built as a static library only.
_windows_dependency(libcsv AUTOTOOLS CONFIGURE_ARGS --disable-shared --enable-static)

# gl2ps, which writes the preview's vector pictures from GL's feedback, with zlib for compressed
# PDF (its build makes a DLL too, which nothing uses).
_windows_dependency(gl2ps CMAKE_ARGS
    -DENABLE_ZLIB=ON -DENABLE_PNG=OFF
    -DZLIB_LIBRARY=${ZLIB_LIBRARY} -DZLIB_INCLUDE_DIR=${ZLIB_INCLUDE_DIR})

# The prefix lies under a find root, so the toolchain's search (inside the MinGW root only)
# takes it as it is.
list(APPEND CMAKE_FIND_ROOT_PATH "${WINDOWS_DEPENDENCIES_PREFIX}")
list(APPEND CMAKE_PREFIX_PATH "${WINDOWS_DEPENDENCIES_PREFIX}")
find_package(muparser CONFIG REQUIRED)
find_package(PNG REQUIRED)
find_package(glfw3 CONFIG REQUIRED)
# gl2ps installs no package file: its static library by its whole name (beside it lies the DLL's
# import library), used through the same target as on Linux.
find_library(GL2PS_LIBRARY NAMES libgl2ps.a REQUIRED)
find_path(GL2PS_INCLUDE_DIR gl2ps.h REQUIRED)
add_library(gl2ps::gl2ps STATIC IMPORTED)
set_target_properties(gl2ps::gl2ps PROPERTIES IMPORTED_LOCATION "${GL2PS_LIBRARY}"
    INTERFACE_INCLUDE_DIRECTORIES "${GL2PS_INCLUDE_DIR}"
    INTERFACE_LINK_LIBRARIES "ZLIB::ZLIB;opengl32")
