# host-check on files that it cannot check: each must give exit status 2, nothing on standard
# output and one line on standard error. The files are made in WORK_DIR: an empty file, a text
# file, and copies of each of HOSTS cut short at a few lengths (within the headers, half way, one
# byte short), removed again when all pass. NOT_PROGRAMS are complete executables of the right
# kind that are not programs (the plug-in itself). REFUSED are other files that must be refused
# (a segment 512 MiB into a file of 120 bytes).
#   cmake -DHOST_CHECK=... -DWORK_DIR=... -DHOSTS=a;b -DNOT_PROGRAMS=c;d -DREFUSED=e -P this
# HOST_CHECK_RUNNER in the environment: a command that host-check runs under (valgrind, in
# tools/run-valgrind.sh), split as a shell splits it.
separate_arguments(runner UNIX_COMMAND "$ENV{HOST_CHECK_RUNNER}")
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
file(WRITE "${WORK_DIR}/empty" "")
file(WRITE "${WORK_DIR}/text.exe" "This is not a program.\n")
set(cases "${WORK_DIR}/empty" "${WORK_DIR}/text.exe" ${NOT_PROGRAMS} ${REFUSED})
foreach(host IN LISTS HOSTS)
    file(SIZE "${host}" size)
    math(EXPR half "${size} / 2")
    math(EXPR short "${size} - 1")
    get_filename_component(name "${host}" NAME)
    foreach(length IN ITEMS 2 64 400 ${half} ${short})
        set(cut "${WORK_DIR}/${name}.${length}")
        execute_process(COMMAND head -c ${length} "${host}" OUTPUT_FILE "${cut}" RESULT_VARIABLE status)
        if(NOT status EQUAL 0)
            message(FATAL_ERROR "cannot cut ${host} to ${length} bytes")
        endif()
        list(APPEND cases "${cut}")
    endforeach()
endforeach()

set(failures "")
foreach(file IN LISTS cases)
    execute_process(COMMAND ${runner} "${HOST_CHECK}" "${file}"
                    RESULT_VARIABLE status OUTPUT_VARIABLE text ERROR_VARIABLE errors)
    if(NOT status STREQUAL 2 OR NOT text STREQUAL "" OR NOT errors MATCHES "^host-check: [^\n]+\n$")
        string(APPEND failures "${file}: exit ${status}, printed [${text}], standard error [${errors}]\n")
    endif()
endforeach()
if(failures)
    message(FATAL_ERROR "host-check accepted or mishandled a file it cannot check:\n${failures}")
endif()
file(REMOVE_RECURSE "${WORK_DIR}")  # the cut copies of large programs
