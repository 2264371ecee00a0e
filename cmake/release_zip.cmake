# cpack's post-build script (cmake/release_package.cmake): writes the zip that cpack has just
# made, CPACK_PACKAGE_FILES, again with write_release_zip.py from the components that cpack
# staged, one folder, CPACK_PACKAGE_FILE_NAME, holding them all, and prints its SHA-256.
#
# The entries are dated SOURCE_DATE_EPOCH when it is set, or else the time of the source
# folder's commit (the last one, as git tells it); without either (no git, or not a checkout)
# the earliest date that a zip can hold. So the date is the commit's, never the clock's.
cmake_policy(VERSION 3.25)
list(LENGTH CPACK_PACKAGE_FILES count)
if(NOT count EQUAL 1)
    message(FATAL_ERROR "cpack made ${count} packages (${CPACK_PACKAGE_FILES}); the release is one zip")
endif()
set(top ${CPACK_TOPLEVEL_DIRECTORY}/release/${CPACK_PACKAGE_FILE_NAME})
file(REMOVE_RECURSE ${top})
file(MAKE_DIRECTORY ${top})
foreach(component IN LISTS CPACK_COMPONENTS_ALL)
    set(staged ${CPACK_TEMPORARY_DIRECTORY}/${component}/${CPACK_PACKAGE_FILE_NAME})
    if(NOT IS_DIRECTORY ${staged})
        message(FATAL_ERROR "cpack staged nothing for the component ${component}")
    endif()
    file(GLOB files LIST_DIRECTORIES true ${staged}/*)
    file(COPY ${files} DESTINATION ${top})
endforeach()

if(DEFINED ENV{SOURCE_DATE_EPOCH})
    set(epoch $ENV{SOURCE_DATE_EPOCH})
    set(origin "SOURCE_DATE_EPOCH")
else()
    set(epoch "")
    if(CPACK_MYDLL_GIT)
        execute_process(COMMAND ${CPACK_MYDLL_GIT} -C ${CPACK_MYDLL_SOURCE_DIR} log -1 --format=%ct
                        OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE
                        RESULT_VARIABLE failed ERROR_QUIET)
        if(failed)
            set(epoch "")
        endif()
    endif()
    set(origin "the commit's time")
    if(NOT epoch MATCHES "^[0-9]+$")
        set(epoch 315532800)
        set(origin "no commit found: the earliest date a zip holds")
    endif()
endif()
if(NOT epoch MATCHES "^[0-9]+$")
    message(FATAL_ERROR "SOURCE_DATE_EPOCH is \"${epoch}\", not a number of seconds")
endif()

set(zip ${CPACK_PACKAGE_FILES})
execute_process(COMMAND ${CPACK_MYDLL_PYTHON} ${CPACK_MYDLL_ZIP_WRITER} ${zip} ${top} ${epoch}
                COMMAND_ERROR_IS_FATAL ANY)
file(SHA256 ${zip} sha256)
# string(TIMESTAMP) tells the time of SOURCE_DATE_EPOCH when it is set.
set(ENV{SOURCE_DATE_EPOCH} ${epoch})
string(TIMESTAMP date "%Y-%m-%d %H:%M:%S UTC" UTC)
message(STATUS "${CPACK_PACKAGE_FILE_NAME}.zip: entries dated ${date} (${origin})")
message(STATUS "${CPACK_PACKAGE_FILE_NAME}.zip: SHA-256 ${sha256}")
