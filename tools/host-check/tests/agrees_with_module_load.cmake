# Runs host-check on a host program and compares its verdict with what the library reported when a
# module-load test loaded the plug-in into that same program (REPORT: empty for a good load).
#   cmake -DHOST_CHECK=... -DHOST=... -DREPORT=... -DFORMAT=PE32|ELF64 [-DCAPTION=ON] -P this
# CAPTION: the report starts with the caption line, as the ELF build's report on standard error.
# HOST_CHECK_RUNNER in the environment: a command that host-check runs under (valgrind, in
# tools/run-valgrind.sh), split as a shell splits it.
separate_arguments(runner UNIX_COMMAND "$ENV{HOST_CHECK_RUNNER}")
file(READ "${REPORT}" report)
if(CAPTION AND NOT report STREQUAL "")
    string(FIND "${report}" "Error Loading DLL\n" at)
    if(NOT at EQUAL 0)
        message(FATAL_ERROR "the library's report does not start with its caption:\n${report}")
    endif()
    string(SUBSTRING "${report}" 18 -1 report)
endif()

execute_process(COMMAND ${runner} "${HOST_CHECK}" "${HOST}"
                RESULT_VARIABLE status OUTPUT_VARIABLE text ERROR_VARIABLE errors)
if(report STREQUAL "")
    set(expected_status 0)
    set(expected_text "all 977 host functions present\n")
else()
    # The failure text, then a count of its rows, which follow its four header lines.
    string(REGEX MATCHALL "\n" lines "${report}")
    list(LENGTH lines line_count)
    math(EXPR missing_count "${line_count} - 4")
    set(expected_status 1)
    set(expected_text "${report}${missing_count} of 977 host functions missing\n")
endif()
if(NOT status STREQUAL expected_status OR NOT text STREQUAL expected_text OR NOT errors STREQUAL "")
    message(FATAL_ERROR "host-check ${HOST}: exit ${status} (expected ${expected_status}), "
                        "printed:\n${text}\nstandard error:\n${errors}\n"
                        "the library reported:\n${report}")
endif()

# The same verdict as data: the format, the count found, the listed names in the same order.
execute_process(COMMAND ${runner} "${HOST_CHECK}" --json "${HOST}"
                RESULT_VARIABLE status OUTPUT_VARIABLE json ERROR_VARIABLE errors)
if(NOT status STREQUAL expected_status OR NOT errors STREQUAL "")
    message(FATAL_ERROR "host-check --json ${HOST}: exit ${status}, standard error:\n${errors}")
endif()
string(JSON format GET "${json}" format)
string(JSON present GET "${json}" present)
string(JSON count LENGTH "${json}" missing)
set(listed "")
if(count GREATER 0)
    math(EXPR last "${count} - 1")
    foreach(i RANGE ${last})
        string(JSON name GET "${json}" missing ${i} listed)
        string(APPEND listed "${name}\n")
    endforeach()
endif()
# The report's rows follow its four header lines.
string(REGEX MATCH "^[^\n]*\n[^\n]*\n[^\n]*\n[^\n]*\n" header "${report}")
string(LENGTH "${header}" header_length)
string(SUBSTRING "${report}" ${header_length} -1 reported_rows)
math(EXPR rows "${present} + ${count}")
if(NOT format STREQUAL FORMAT OR NOT rows EQUAL 977 OR NOT listed STREQUAL reported_rows)
    message(FATAL_ERROR "host-check --json ${HOST} disagrees with the library:\n${json}\n"
                        "the library reported:\n${report}")
endif()
