# Writes the notices of the third-party code that the release binaries hold: run as
#   cmake "-DMAPS=<binary>=<its link map>;..." -DOUTPUT=<file> [-DNEWLINE=CRLF]
#         -P write_notices.cmake
# For each software of third_party.cmake that a link took anything from: which files of it went
# into which binary, then its copyright file and the licence texts that the file names. Fails,
# writing nothing, when a link took a file that third_party.cmake does not list.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/third_party.cmake)

set(rule "========================================================================")
set(used "")
set(unknown "")
foreach(pair IN LISTS MAPS)
    string(REGEX MATCH "^([^=]+)=(.+)$" matched "${pair}")
    set(binary ${CMAKE_MATCH_1})
    set(map ${CMAKE_MATCH_2})
    if(NOT EXISTS "${map}")
        message(FATAL_ERROR "no link map ${map} for ${binary}")
    endif()
    third_party_linked(${map} linked)
    if(NOT linked)
        message(FATAL_ERROR "the link map ${map} names nothing of the toolchain's")
    endif()
    foreach(file IN LISTS linked)
        third_party_owner(${file} owner)
        if(owner STREQUAL "")
            list(APPEND unknown "${file} (in ${binary})")
        else()
            list(APPEND used ${owner})
            list(APPEND in_${owner}_${binary} ${file})
            list(APPEND binaries_${owner} ${binary})
        endif()
    endforeach()
endforeach()
if(unknown)
    list(JOIN unknown ", " unknown)
    message(FATAL_ERROR "linked without a notice: ${unknown}. Add each to the software it comes "
                        "from in notices/third_party.cmake, with that software's copyright file.")
endif()

# In the table's order.
set(names "")
foreach(name IN LISTS THIRD_PARTY_NAMES)
    if(name IN_LIST used)
        list(APPEND names ${name})
    endif()
endforeach()

set(text "Third-party software in this release\n====================================\n\n")
string(APPEND text "The binaries of this release hold code of the following software, linked in "
    "statically\nwhen they were built. Each one's copyright and licence terms follow, as the "
    "Debian\npackage that the build took it from states them, and after them the full text of "
    "each\nlicence that those terms name by its file in /usr/share/common-licenses.\n")
set(licences "")
foreach(name IN LISTS names)
    string(APPEND text "\n${THIRD_PARTY_${name}_TITLE}\n")
    list(REMOVE_DUPLICATES binaries_${name})
    foreach(binary IN LISTS binaries_${name})
        list(JOIN in_${name}_${binary} ", " files)
        string(APPEND text "  in ${binary}: ${files}\n")
    endforeach()
    third_party_licences(${THIRD_PARTY_${name}_COPYRIGHT} named)
    list(APPEND licences ${named})
endforeach()
foreach(name IN LISTS names)
    file(READ ${THIRD_PARTY_${name}_COPYRIGHT} copyright)
    string(APPEND text "\n${rule}\n${THIRD_PARTY_${name}_TITLE}: the copyright file of "
        "Debian's package ${THIRD_PARTY_${name}_PACKAGE}\n${rule}\n\n${copyright}")
endforeach()
list(REMOVE_DUPLICATES licences)
foreach(licence IN LISTS licences)
    set(path ${THIRD_PARTY_LICENCE_DIR}/${licence})
    if(NOT EXISTS ${path})
        message(FATAL_ERROR "a copyright file names the licence ${licence}, which notices/common-licenses lacks")
    endif()
    file(READ ${path} licence_text)
    string(APPEND text "\n${rule}\nThe licence ${licence} (/usr/share/common-licenses/${licence})\n"
        "${rule}\n\n${licence_text}")
endforeach()

if(NEWLINE STREQUAL "CRLF")
    string(REPLACE "\n" "\r\n" text "${text}")
endif()
file(WRITE ${OUTPUT} "${text}")
