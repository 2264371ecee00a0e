# Checks the third-party notices against what the linker put into a release binary: run as
#   cmake -DMAP=<the binary's link map> -DBINARY=<its file name> -DSTARTUP=<its start-up object>
#         -DNOTICES=<THIRD-PARTY-NOTICES.txt> -DWORK=<scratch folder> -P notices_check.cmake
# - every file that the link took from the toolchain is listed in notices/third_party.cmake, and
#   the notices name it under its software, with that software's copyright file word for word and
#   the full text of each licence that the copyright file names;
# - the copies in notices/ are the files that this machine's Debian packages install;
# - a link that takes a library which the table does not list gets no notices, but an error that
#   names it.
cmake_policy(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../../notices/third_party.cmake)

third_party_linked(${MAP} linked)
# The start-up code (dllcrt2.o for a DLL, crt2.o for a program) comes from MinGW-w64 whatever the
# binary calls: a map read as naming nothing would let anything through.
if(NOT STARTUP IN_LIST linked)
    message(FATAL_ERROR "the link map ${MAP} names no ${STARTUP}; it was read as: ${linked}")
endif()

file(READ ${NOTICES} notices)
string(REPLACE "\r\n" "\n" notices "${notices}")
set(owners "")
foreach(file IN LISTS linked)
    third_party_owner(${file} owner)
    if(owner STREQUAL "")
        message(FATAL_ERROR "${BINARY} holds ${file}, which notices/third_party.cmake does not list")
    endif()
    list(APPEND owners ${owner})
    list(APPEND files_${owner} ${file})
endforeach()
list(REMOVE_DUPLICATES owners)
foreach(owner IN LISTS owners)
    list(JOIN files_${owner} ", " files)
    # The software's title, then one line for each binary that holds any of it.
    string(FIND "${notices}" "\n${THIRD_PARTY_${owner}_TITLE}\n" at)
    set(binaries "")
    if(NOT at EQUAL -1)
        string(SUBSTRING "${notices}" ${at} -1 binaries)
        string(REGEX MATCH "^\n[^\n]*\n(  in [^\n]*\n)*" binaries "${binaries}")
    endif()
    string(FIND "${binaries}" "\n  in ${BINARY}: ${files}\n" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "the notices do not list ${files} in ${BINARY} under "
                            "\"${THIRD_PARTY_${owner}_TITLE}\"")
    endif()
    file(READ ${THIRD_PARTY_${owner}_COPYRIGHT} copyright)
    string(FIND "${notices}" "${copyright}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "the notices lack the copyright file of ${owner}")
    endif()
    third_party_licences(${THIRD_PARTY_${owner}_COPYRIGHT} licences)
    foreach(licence IN LISTS licences)
        file(READ ${THIRD_PARTY_LICENCE_DIR}/${licence} licence_text)
        string(FIND "${notices}" "${licence_text}" at)
        if(at EQUAL -1)
            message(FATAL_ERROR "the notices lack the text of ${licence}, which ${owner}'s copyright file names")
        endif()
    endforeach()
endforeach()

# The copies against the machine's files, where the packages are installed.
set(compared "")
foreach(name IN LISTS THIRD_PARTY_NAMES)
    set(installed /usr/share/doc/${THIRD_PARTY_${name}_PACKAGE}/copyright)
    if(EXISTS ${installed})
        execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${installed}
                                ${THIRD_PARTY_${name}_COPYRIGHT} RESULT_VARIABLE differs)
        if(differs)
            message(FATAL_ERROR "${THIRD_PARTY_${name}_COPYRIGHT} is not ${installed}: copy it again")
        endif()
        list(APPEND compared ${installed})
    endif()
endforeach()
file(GLOB licences RELATIVE ${THIRD_PARTY_LICENCE_DIR} ${THIRD_PARTY_LICENCE_DIR}/*)
foreach(licence IN LISTS licences)
    set(installed /usr/share/common-licenses/${licence})
    if(EXISTS ${installed})
        execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${installed}
                                ${THIRD_PARTY_LICENCE_DIR}/${licence} RESULT_VARIABLE differs)
        if(differs)
            message(FATAL_ERROR "notices/common-licenses/${licence} is not ${installed}")
        endif()
        list(APPEND compared ${installed})
    endif()
endforeach()

# A static library of its own in the link: the map of the real link with one more member.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
file(READ ${MAP} map)
string(REPLACE "Archive member included to satisfy reference by file (symbol)\n\n"
    "Archive member included to satisfy reference by file (symbol)\n\n/usr/lib/libnew.a(new.o)\n                              CMakeFiles/x.obj (newFunction)\n"
    map "${map}")
file(WRITE ${WORK}/with_new_library.map "${map}")
execute_process(COMMAND ${CMAKE_COMMAND} -DMAPS=${BINARY}=${WORK}/with_new_library.map
                        -DOUTPUT=${WORK}/NOTICES.txt
                        -P ${CMAKE_CURRENT_LIST_DIR}/../../notices/write_notices.cmake
                RESULT_VARIABLE failed ERROR_VARIABLE error)
if(NOT failed OR EXISTS ${WORK}/NOTICES.txt OR NOT error MATCHES "linked without a notice: libnew\\.a \\(in ${BINARY}\\)")
    message(FATAL_ERROR "notices were written for a link with libnew.a, or the error did not name it:\n${error}")
endif()

list(JOIN linked ", " linked)
list(JOIN compared ", " compared)
message(STATUS "${BINARY}: ${linked}, each with its notice; the copies are ${compared}")
