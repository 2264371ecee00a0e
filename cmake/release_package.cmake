# The release: the binaries that it ships (release_binary below), which `cmake --install` puts
# alone into the prefix, and cpack's zip, mydll-<version>-<system>.zip (win32 for the Windows
# build). The zip holds one folder of that name with the binaries, the guide, LICENSE.txt and, in
# the Windows build, THIRD-PARTY-NOTICES.txt (notices/). The Windows zip's guide is GUIDE.txt, the
# user's guide (docs/users-guide.md) with Windows line ends, and its picture; the Linux zip's is
# INSTALL.txt, the README's section "Installing". Both are taken from their source when the
# build is configured, so that each text has one source. The text files are a component that
# `cmake --install` leaves out unless asked for it by name.
#
# One commit gives the same zip, byte for byte, wherever and whenever it is built: the compilers
# write the source and build folders as "." (cmake/compile_options.cmake), the Windows binaries
# carry no time stamp, and release_zip.cmake writes the zip's entries sorted, with fixed modes and
# the commit's date. cpack prints the zip's SHA-256 and writes it beside the zip.
include(${PROJECT_SOURCE_DIR}/notices/third_party.cmake)

if(WIN32)
    set(guide ${PROJECT_SOURCE_DIR}/docs/users-guide.md)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${guide})
    file(READ ${guide} text)
    string(REPLACE "\n" "\r\n" text "${text}")
    file(WRITE ${PROJECT_BINARY_DIR}/GUIDE.txt "${text}")
    install(FILES ${PROJECT_BINARY_DIR}/GUIDE.txt ${PROJECT_SOURCE_DIR}/docs/users-guide-surface.png
            DESTINATION . COMPONENT package_docs EXCLUDE_FROM_ALL)
else()
    set(readme ${PROJECT_SOURCE_DIR}/README.md)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${readme})
    file(READ ${readme} text)
    string(FIND "${text}" "\n## Installing\n" start)
    if(start EQUAL -1)
        message(FATAL_ERROR "README.md has no section \"## Installing\"")
    endif()
    math(EXPR start "${start} + 1")
    string(SUBSTRING "${text}" ${start} -1 section)
    string(FIND "${section}" "\n## " end)
    if(NOT end EQUAL -1)
        string(SUBSTRING "${section}" 0 ${end} section)
    endif()
    string(STRIP "${section}" section)
    file(WRITE ${PROJECT_BINARY_DIR}/INSTALL.txt "${section}\n")
    install(FILES ${PROJECT_BINARY_DIR}/INSTALL.txt DESTINATION . COMPONENT package_docs
            EXCLUDE_FROM_ALL)
endif()
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION . RENAME LICENSE.txt
        COMPONENT package_docs EXCLUDE_FROM_ALL)

# release_binary(<target>)
# A binary that the release ships, installed into the prefix. In the Windows build it is linked
# with no time stamp and with a link map (<file>.map), and once linked its debug information
# moves to <file>.debug beside it: the shipped file keeps only a debug link to it (its name and
# checksum), through which gdb and addr2line find it. The link maps of all of them name the
# third-party code that the notices must cover.
function(release_binary target)
    install(TARGETS ${target} DESTINATION . COMPONENT binaries)
    if(NOT WIN32)
        return()
    endif()
    set(file $<TARGET_FILE:${target}>)
    target_link_options(${target} PRIVATE "LINKER:--no-insert-timestamp" "LINKER:-Map=${file}.map")
    # -p keeps the time stamp that ld wrote (none) instead of the time of the copy.
    add_custom_command(TARGET ${target} POST_BUILD
        COMMAND ${CMAKE_OBJCOPY} -p --only-keep-debug ${file} ${file}.debug
        COMMAND ${CMAKE_OBJCOPY} -p --strip-debug --add-gnu-debuglink=${file}.debug ${file}
        VERBATIM)
    set_property(GLOBAL APPEND PROPERTY MYDLL_RELEASE_BINARIES ${target})
endfunction()

# THIRD-PARTY-NOTICES.txt from the release binaries' link maps, once every binary is declared
# (at the end of the top folder's CMakeLists.txt).
function(_release_notices)
    get_property(targets GLOBAL PROPERTY MYDLL_RELEASE_BINARIES)
    if(NOT targets)
        return()
    endif()
    set(maps "")
    foreach(target IN LISTS targets)
        list(APPEND maps "$<TARGET_FILE_NAME:${target}>=$<TARGET_FILE:${target}>.map")
    endforeach()
    set(notices ${PROJECT_BINARY_DIR}/THIRD-PARTY-NOTICES.txt)
    add_custom_command(OUTPUT ${notices}
        COMMAND ${CMAKE_COMMAND} "-DMAPS=${maps}" -DOUTPUT=${notices} -DNEWLINE=CRLF
                -P ${PROJECT_SOURCE_DIR}/notices/write_notices.cmake
        DEPENDS ${targets} ${THIRD_PARTY_NOTICE_FILES}
                ${PROJECT_SOURCE_DIR}/notices/write_notices.cmake
                ${PROJECT_SOURCE_DIR}/notices/third_party.cmake
        COMMENT "Third-party notices of ${targets}"
        VERBATIM)
    add_custom_target(third_party_notices ALL DEPENDS ${notices})
endfunction()
if(WIN32)
    install(FILES ${PROJECT_BINARY_DIR}/THIRD-PARTY-NOTICES.txt DESTINATION .
            COMPONENT package_docs EXCLUDE_FROM_ALL)
    cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL _release_notices)
endif()

# The zip: cpack's ZIP generator stages the components and packs them, and release_zip.cmake,
# run before cpack copies the zip out and writes its checksum, writes it again from the staged
# files with write_release_zip.py (libarchive's zip, which cpack writes, holds the builder's
# owner, access times, permissions and time zone).
find_program(MYDLL_PYTHON NAMES python3 REQUIRED)
find_program(MYDLL_GIT NAMES git)
set(CPACK_GENERATOR ZIP)
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/release_zip.cmake)
set(CPACK_MYDLL_PYTHON ${MYDLL_PYTHON})
set(CPACK_MYDLL_GIT ${MYDLL_GIT})
set(CPACK_MYDLL_SOURCE_DIR ${PROJECT_SOURCE_DIR})
set(CPACK_MYDLL_ZIP_WRITER ${PROJECT_SOURCE_DIR}/cmake/write_release_zip.py)
set(CPACK_PACKAGE_CHECKSUM SHA256)
set(CPACK_PACKAGE_NAME mydll)
set(CPACK_PACKAGE_VENDOR "the mydll developers")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
if(WIN32)
    set(CPACK_SYSTEM_NAME win32)
else()
    set(CPACK_SYSTEM_NAME ${CMAKE_SYSTEM_NAME})
endif()
set(CPACK_PACKAGE_FILE_NAME ${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-${CPACK_SYSTEM_NAME})
# For the package test: include(CPack) ends by setting CPACK_PACKAGE_FILE_NAME to the name of the
# source package.
set(MYDLL_PACKAGE_NAME ${CPACK_PACKAGE_FILE_NAME})
set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL binaries package_docs)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY ON)
include(CPack)
