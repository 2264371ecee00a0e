# The third-party code that the Windows build links statically into the binaries it ships, and
# the notices that must go with it. Read by the build (cmake/release_package.cmake), by
# write_notices.cmake, which writes THIRD-PARTY-NOTICES.txt from the binaries' link maps, and by
# the release tests.
#
# Every input file of a link that is not the project's own must be listed here under the
# software it comes from: write_notices.cmake refuses to write notices for a link that took
# anything else, so a new static library, runtime object or import library cannot ship without
# its notice. Each software's notice is the copyright file of the Debian package that installs
# it (/usr/share/doc/<package>/copyright), copied here word for word, followed by the full text of
# each licence that it names by its file in /usr/share/common-licenses (copied into
# common-licenses/). Copy a package's file again when its version changes: the release tests
# compare the copies with the machine's files.
#
# third_party(<name> TITLE <what it is> PACKAGE <Debian package> COPYRIGHT <file here>
#             FILES <input file names, without folders>...)
set(THIRD_PARTY_NAMES "")
set(THIRD_PARTY_NOTICE_FILES "")
macro(third_party name)
    cmake_parse_arguments(third_party "" "TITLE;PACKAGE;COPYRIGHT" "FILES" ${ARGN})
    list(APPEND THIRD_PARTY_NAMES ${name})
    set(THIRD_PARTY_${name}_TITLE "${third_party_TITLE}")
    set(THIRD_PARTY_${name}_PACKAGE ${third_party_PACKAGE})
    set(THIRD_PARTY_${name}_COPYRIGHT ${CMAKE_CURRENT_LIST_DIR}/${third_party_COPYRIGHT})
    set(THIRD_PARTY_${name}_FILES ${third_party_FILES})
    list(APPEND THIRD_PARTY_NOTICE_FILES ${CMAKE_CURRENT_LIST_DIR}/${third_party_COPYRIGHT})
endmacro()

# GCC's own runtime: the compiler's helper routines, its start and end objects, exception
# handling, the C++ library.
third_party(gcc
    TITLE "GCC's runtime libraries (libgcc, libstdc++)"
    PACKAGE gcc-mingw-w64-base
    COPYRIGHT gcc-mingw-w64.copyright
    FILES crtbegin.o crtend.o crtfastmath.o libgcc.a libgcc_eh.a libstdc++.a libsupc++.a
          libssp.a libssp_nonshared.a libatomic.a libquadmath.a)

# MinGW-w64: the DLL's start-up code, its C runtime over msvcrt, winpthreads (libpthread.a is
# libwinpthread.a under the name that -pthread links) and the import libraries of the system
# DLLs that the binaries call.
third_party(mingw-w64
    TITLE "MinGW-w64's C runtime, winpthreads and import libraries"
    PACKAGE mingw-w64-common
    COPYRIGHT mingw-w64.copyright
    FILES dllcrt2.o crt2.o libmingw32.a libmingwex.a libmoldname.a libmsvcrt.a
          libpthread.a libwinpthread.a
          libkernel32.a libuser32.a libgdi32.a libopengl32.a libadvapi32.a libshell32.a
          libole32.a liboleaut32.a libuuid.a libcomdlg32.a libwinspool.a libversion.a)

# The licences that the copyright files name by their file in /usr/share/common-licenses, and
# the names that are links there to another.
set(THIRD_PARTY_LICENCE_ALIAS_GPL GPL-3)
set(THIRD_PARTY_LICENCE_ALIAS_LGPL LGPL-3)
set(THIRD_PARTY_LICENCE_DIR ${CMAKE_CURRENT_LIST_DIR}/common-licenses)
file(GLOB _third_party_licences ${THIRD_PARTY_LICENCE_DIR}/*)
list(APPEND THIRD_PARTY_NOTICE_FILES ${_third_party_licences})

# third_party_linked(<map> <output variable>)
# The file names (without folders) of what a link took from outside the project, read from its
# map (ld's -Map): the archives from which it took members (static libraries and import
# libraries alike) and the object files that it loaded, each by an absolute path (the project's
# own archives and objects come relative to the build folder). Sorted, each once.
function(third_party_linked map out)
    # "Archive member included to satisfy reference by file (symbol)": one line for each member
    # taken, archive(member) from its first column.
    file(STRINGS ${map} members REGEX "^/.*\\.a\\([^()]*\\)")
    file(STRINGS ${map} loaded REGEX "^LOAD /.*\\.(o|obj)$")
    set(linked "")
    foreach(line IN LISTS members)
        string(REGEX REPLACE "\\([^()]*\\).*$" "" archive "${line}")
        cmake_path(GET archive FILENAME name)
        list(APPEND linked ${name})
    endforeach()
    foreach(line IN LISTS loaded)
        string(REGEX REPLACE "^LOAD " "" object "${line}")
        cmake_path(GET object FILENAME name)
        list(APPEND linked ${name})
    endforeach()
    list(REMOVE_DUPLICATES linked)
    list(SORT linked)
    set(${out} ${linked} PARENT_SCOPE)
endfunction()

# third_party_owner(<file name> <output variable>): the name of the software that the table
# lists it under, or empty.
function(third_party_owner file out)
    set(${out} "" PARENT_SCOPE)
    foreach(name IN LISTS THIRD_PARTY_NAMES)
        if(file IN_LIST THIRD_PARTY_${name}_FILES)
            set(${out} ${name} PARENT_SCOPE)
            return()
        endif()
    endforeach()
endfunction()

# third_party_licences(<copyright file> <output variable>): the licence files in
# common-licenses/ that the copyright file names, each once, in the order it first names them.
function(third_party_licences copyright out)
    file(READ ${copyright} text)
    string(REGEX MATCHALL "/usr/share/common-licenses/[A-Za-z0-9+-]+(\\.[0-9]+)*" named "${text}")
    set(licences "")
    foreach(path IN LISTS named)
        string(REGEX REPLACE "^.*/" "" licence "${path}")
        if(DEFINED THIRD_PARTY_LICENCE_ALIAS_${licence})
            set(licence ${THIRD_PARTY_LICENCE_ALIAS_${licence}})
        endif()
        list(APPEND licences ${licence})
    endforeach()
    list(REMOVE_DUPLICATES licences)
    set(${out} ${licences} PARENT_SCOPE)
endfunction()
