# Checks the release as a user gets it: run as
#   cmake -DBUILD=<build folder> -DMODULE=<built module> -DPACKAGE=<zip name without .zip>
#         -DREADME=<README.md> -DLICENSE=<LICENSE> -DCPACK=<cpack> -DWORK=<scratch folder>
#         -P package_check.cmake
# `cmake --install` puts the module alone into the prefix. cpack's zip holds one folder, PACKAGE,
# with the module (the built one, byte for byte), LICENSE.txt (the licence) and INSTALL.txt (the
# README's section "Installing", word for word).
cmake_path(GET MODULE FILENAME module_name)
file(REMOVE_RECURSE ${WORK})

execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${WORK}/installed
                OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
file(GLOB_RECURSE installed RELATIVE ${WORK}/installed ${WORK}/installed/*)
if(NOT installed STREQUAL module_name)
    message(FATAL_ERROR "cmake --install put \"${installed}\" into the prefix (expected ${module_name} alone)")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${MODULE} ${WORK}/installed/${module_name}
                COMMAND_ERROR_IS_FATAL ANY)

execute_process(COMMAND ${CPACK} --config ${BUILD}/CPackConfig.cmake -B ${WORK}/package
                OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
set(zip ${WORK}/package/${PACKAGE}.zip)
if(NOT EXISTS ${zip})
    message(FATAL_ERROR "cpack made no ${PACKAGE}.zip")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E tar tf ${zip} OUTPUT_VARIABLE entries
                COMMAND_ERROR_IS_FATAL ANY)
string(STRIP "${entries}" entries)
string(REPLACE "\n" ";" entries "${entries}")
list(SORT entries)
set(expected ${PACKAGE}/INSTALL.txt ${PACKAGE}/LICENSE.txt ${PACKAGE}/${module_name})
list(SORT expected)
if(NOT entries STREQUAL expected)
    message(FATAL_ERROR "the zip holds ${entries} (expected ${expected})")
endif()

file(MAKE_DIRECTORY ${WORK}/unpacked)
execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf ${zip} WORKING_DIRECTORY ${WORK}/unpacked
                COMMAND_ERROR_IS_FATAL ANY)
set(unpacked ${WORK}/unpacked/${PACKAGE})
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${MODULE} ${unpacked}/${module_name}
                RESULT_VARIABLE differs)
if(differs)
    message(FATAL_ERROR "the zip's ${module_name} is not the built one")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files --ignore-eol ${LICENSE} ${unpacked}/LICENSE.txt
                RESULT_VARIABLE differs)
if(differs)
    message(FATAL_ERROR "the zip's LICENSE.txt is not the licence")
endif()
file(READ ${unpacked}/INSTALL.txt install_text)
string(REPLACE "\r\n" "\n" install_text "${install_text}")
file(READ ${README} readme)
# The whole section: from its heading to the next one, or to the end.
string(FIND "${readme}\n## " "\n${install_text}\n## " at)
if(NOT install_text MATCHES "^## Installing\n" OR at EQUAL -1)
    message(FATAL_ERROR "INSTALL.txt is not the README's section \"Installing\":\n${install_text}")
endif()
message(STATUS "${PACKAGE}.zip: ${module_name}, INSTALL.txt, LICENSE.txt; the prefix: ${module_name}")
