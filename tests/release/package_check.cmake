# Checks the release as a user gets it: run as
#   cmake -DBUILD=<build folder> -DMODULE=<built module> -DPACKAGE=<zip name without .zip>
#         -DREADME=<README.md> -DGUIDE=<docs/users-guide.md> -DLICENSE=<LICENSE> -DCPACK=<cpack>
#         -DWORK=<scratch folder> -DSOURCE=<source folder> -DWINDOWS=<bool>
#         [-DHOST_CHECK=<built host-check.exe> -DOBJDUMP=<objdump> -DADDR2LINE=<addr2line>]
#         -P package_check.cmake
# `cmake --install` puts the release binaries alone into the prefix: the module, and on Windows
# host-check.exe. cpack's zip holds one folder, PACKAGE, with those binaries (the built ones, byte
# for byte), LICENSE.txt (the licence), the guide and on Windows THIRD-PARTY-NOTICES.txt, its
# entries in order of their names and dated SOURCE_DATE_EPOCH. The guide is, on Windows,
# GUIDE.txt (the user's guide word for word) and its picture, and on Linux INSTALL.txt (the
# README's section "Installing", word for word). cpack prints its SHA-256 and writes it beside
# it. On Windows the zip's binaries have no debug sections, no time stamp and no path of the
# source or build folder in them, and the build's mydll.dll.debug, found through its debug link,
# resolves the address of its export to the export's source line.
cmake_policy(VERSION 3.25)
cmake_path(GET MODULE FILENAME module_name)
set(binaries ${MODULE})
set(binary_names ${module_name})
if(WINDOWS)
    cmake_path(GET HOST_CHECK FILENAME host_check_name)
    list(APPEND binaries ${HOST_CHECK})
    list(APPEND binary_names ${host_check_name})
endif()
set(sorted_names ${binary_names})
list(SORT sorted_names)
file(REMOVE_RECURSE ${WORK})

execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${WORK}/installed
                OUTPUT_QUIET ERROR_VARIABLE install_errors COMMAND_ERROR_IS_FATAL ANY)
if(NOT install_errors STREQUAL "")
    message(FATAL_ERROR "cmake --install wrote to standard error: ${install_errors}")
endif()
file(GLOB_RECURSE installed RELATIVE ${WORK}/installed ${WORK}/installed/*)
list(SORT installed)
if(NOT installed STREQUAL sorted_names)
    message(FATAL_ERROR "cmake --install put \"${installed}\" into the prefix (expected ${sorted_names} alone)")
endif()
foreach(binary name IN ZIP_LISTS binaries binary_names)
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${binary} ${WORK}/installed/${name}
                    COMMAND_ERROR_IS_FATAL ANY)
endforeach()

# 2023-11-14 22:13:20 UTC, which a zip's two-second steps hold exactly.
set(epoch 1700000000)
execute_process(COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${epoch}
                        ${CPACK} --config ${BUILD}/CPackConfig.cmake -B ${WORK}/package
                OUTPUT_VARIABLE cpack_output ERROR_VARIABLE cpack_errors COMMAND_ERROR_IS_FATAL ANY)
if(NOT cpack_errors STREQUAL "")
    message(FATAL_ERROR "cpack wrote to standard error: ${cpack_errors}")
endif()
set(zip ${WORK}/package/${PACKAGE}.zip)
if(NOT EXISTS ${zip})
    message(FATAL_ERROR "cpack made no ${PACKAGE}.zip")
endif()
file(SHA256 ${zip} sha256)
if(NOT cpack_output MATCHES "${PACKAGE}\\.zip: SHA-256 ${sha256}\n")
    message(FATAL_ERROR "cpack did not print the zip's SHA-256 ${sha256}:\n${cpack_output}")
endif()
file(READ ${zip}.sha256 checksum_file)
if(NOT checksum_file STREQUAL "${sha256}  ${PACKAGE}.zip\n")
    message(FATAL_ERROR "${PACKAGE}.zip.sha256 holds \"${checksum_file}\" (expected ${sha256})")
endif()

execute_process(COMMAND ${CMAKE_COMMAND} -E tar tvf ${zip} OUTPUT_VARIABLE listing
                COMMAND_ERROR_IS_FATAL ANY)
string(STRIP "${listing}" listing)
string(REPLACE "\n" ";" listing "${listing}")
set(entries "")
foreach(line IN LISTS listing)
    # "-rw-r--r--  0 0      0        2106 14 Nov  2023 mydll-1.0-win32/INSTALL.txt"
    if(NOT line MATCHES "^-rw-r--r-- .* 14 Nov +2023 ([^ ]+)$")
        message(FATAL_ERROR "a zip entry that is not a plain file of mode 644 dated from SOURCE_DATE_EPOCH: ${line}")
    endif()
    list(APPEND entries ${CMAKE_MATCH_1})
endforeach()
set(expected ${PACKAGE}/LICENSE.txt)
foreach(name IN LISTS binary_names)
    list(APPEND expected ${PACKAGE}/${name})
endforeach()
if(WINDOWS)
    list(APPEND expected ${PACKAGE}/THIRD-PARTY-NOTICES.txt ${PACKAGE}/GUIDE.txt
         ${PACKAGE}/users-guide-surface.png)
else()
    list(APPEND expected ${PACKAGE}/INSTALL.txt)
endif()
list(SORT expected)
if(NOT entries STREQUAL expected)
    message(FATAL_ERROR "the zip holds ${entries} (expected ${expected}, in this order)")
endif()

file(MAKE_DIRECTORY ${WORK}/unpacked)
execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf ${zip} WORKING_DIRECTORY ${WORK}/unpacked
                COMMAND_ERROR_IS_FATAL ANY)
set(unpacked ${WORK}/unpacked/${PACKAGE})
foreach(binary name IN ZIP_LISTS binaries binary_names)
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${binary} ${unpacked}/${name}
                    RESULT_VARIABLE differs)
    if(differs)
        message(FATAL_ERROR "the zip's ${name} is not the built one")
    endif()
endforeach()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files --ignore-eol ${LICENSE} ${unpacked}/LICENSE.txt
                RESULT_VARIABLE differs)
if(differs)
    message(FATAL_ERROR "the zip's LICENSE.txt is not the licence")
endif()
if(NOT WINDOWS)
    file(READ ${unpacked}/INSTALL.txt install_text)
    file(READ ${README} readme)
    # The whole section: from its heading to the next one, or to the end.
    string(FIND "${readme}\n## " "\n${install_text}\n## " at)
    if(NOT install_text MATCHES "^## Installing\n" OR at EQUAL -1)
        message(FATAL_ERROR "INSTALL.txt is not the README's section \"Installing\":\n${install_text}")
    endif()
    message(STATUS "${PACKAGE}.zip: ${module_name}, INSTALL.txt, LICENSE.txt; the prefix: ${module_name}")
    return()
endif()

# The guide: the user's guide with Windows line ends (compared as files: file(READ) drops
# carriage returns), and its picture.
file(READ ${GUIDE} guide)
string(REPLACE "\n" "\r\n" guide "${guide}")
file(WRITE ${WORK}/GUIDE.txt "${guide}")
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK}/GUIDE.txt ${unpacked}/GUIDE.txt
                RESULT_VARIABLE differs)
if(differs)
    message(FATAL_ERROR "the zip's GUIDE.txt is not docs/users-guide.md with Windows line ends")
endif()
cmake_path(GET GUIDE PARENT_PATH docs)
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${docs}/users-guide-surface.png
                        ${unpacked}/users-guide-surface.png RESULT_VARIABLE differs)
if(differs)
    message(FATAL_ERROR "the zip's users-guide-surface.png is not the guide's picture")
endif()

execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${BUILD}/THIRD-PARTY-NOTICES.txt
                        ${unpacked}/THIRD-PARTY-NOTICES.txt RESULT_VARIABLE differs)
if(differs)
    message(FATAL_ERROR "the zip's THIRD-PARTY-NOTICES.txt is not the build's")
endif()

# The shipped binaries: no debug sections and a debug link, no time stamp, and no folder of the
# build's in them nor in their debug information (as bytes anywhere in the files).
foreach(binary name IN ZIP_LISTS binaries binary_names)
    set(shipped ${unpacked}/${name})
    execute_process(COMMAND ${OBJDUMP} -h -p ${shipped} OUTPUT_VARIABLE dump
                    COMMAND_ERROR_IS_FATAL ANY)
    string(REGEX MATCHALL "\n +[0-9]+ \\.debug_[a-z_]+" debug_sections "${dump}")
    if(debug_sections)
        message(FATAL_ERROR "the zip's ${name} has debug sections:${debug_sections}")
    endif()
    if(NOT dump MATCHES "\n +[0-9]+ \\.gnu_debuglink ")
        message(FATAL_ERROR "the zip's ${name} has no debug link")
    endif()
    if(NOT dump MATCHES "\nTime/Date\t+Thu Jan  1 00:00:00 1970\n")
        message(FATAL_ERROR "the zip's ${name} carries a time stamp")
    endif()
    execute_process(COMMAND ${OBJDUMP} -s -j .gnu_debuglink ${shipped} OUTPUT_VARIABLE link
                    COMMAND_ERROR_IS_FATAL ANY)
    # The section's bytes from the dump's hex columns (a long name runs over several rows).
    string(REGEX MATCHALL "\n [0-9a-f]+ [0-9a-f ]+  " rows "${link}")
    set(link_bytes "")
    foreach(row IN LISTS rows)
        string(REGEX REPLACE "^\n [0-9a-f]+ " "" row "${row}")
        string(REPLACE " " "" row "${row}")
        string(APPEND link_bytes "${row}")
    endforeach()
    string(HEX "${name}.debug" debug_name)
    string(FIND "${link_bytes}" "${debug_name}00" at)
    if(NOT at EQUAL 0)
        message(FATAL_ERROR "the debug link does not name ${name}.debug:\n${link}")
    endif()
    foreach(file IN ITEMS ${shipped} ${binary}.debug)
        file(READ ${file} bytes HEX)
        foreach(folder IN ITEMS ${SOURCE} ${BUILD})
            string(HEX "${folder}" folder_bytes)
            string(FIND "${bytes}" "${folder_bytes}" at)
            if(NOT at EQUAL -1)
                message(FATAL_ERROR "${file} names the build's folder ${folder}")
            endif()
        endforeach()
    endforeach()
endforeach()

# A crash address: the export's, image base + its RVA, resolved as the README tells, with the
# debug file beside the shipped DLL.
set(dll ${unpacked}/${module_name})
execute_process(COMMAND ${OBJDUMP} -p ${dll} OUTPUT_VARIABLE dump COMMAND_ERROR_IS_FATAL ANY)
string(REGEX MATCH "\nImageBase\t+([0-9a-fA-F]+)\n" unused "${dump}")
set(image_base ${CMAKE_MATCH_1})
string(REGEX MATCH "\n\t\\[ *0\\] \\+base\\[ *1\\] ([0-9a-fA-F]+) Export RVA\n" unused "${dump}")
set(rva ${CMAKE_MATCH_1})
if(image_base STREQUAL "" OR rva STREQUAL "")
    message(FATAL_ERROR "no image base or export RVA in objdump's dump of the DLL")
endif()
math(EXPR address "0x${image_base} + 0x${rva}" OUTPUT_FORMAT HEXADECIMAL)
file(COPY ${MODULE}.debug DESTINATION ${unpacked})
execute_process(COMMAND ${ADDR2LINE} -f -e ${dll} ${address} OUTPUT_VARIABLE resolved
                COMMAND_ERROR_IS_FATAL ANY)
if(NOT resolved MATCHES "^drawSplineFunction\n\\./plot/plot_entry\\.cpp:[0-9]+\n$")
    message(FATAL_ERROR "addr2line resolved the export's address ${address} to:\n${resolved}")
endif()
string(STRIP "${resolved}" resolved)
string(REPLACE "\n" " at " resolved "${resolved}")
message(STATUS "${PACKAGE}.zip: ${module_name} (stripped; ${address} is ${resolved}), "
               "${host_check_name} (stripped), GUIDE.txt and its picture, LICENSE.txt, "
               "THIRD-PARTY-NOTICES.txt; the prefix: ${sorted_names}")
