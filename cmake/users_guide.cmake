# The user's guide, docs/users-guide.md, is the one text of the README's section for the plug-in's
# users and of the Windows release's guide. As a script it keeps the README's copy:
#   cmake -DMODE=update -P cmake/users_guide.cmake   copies the guide into README.md, between the
#                                                    two guide markers
#   cmake -DMODE=check -P cmake/users_guide.cmake    fails when the README's copy differs (the test
#                                                    users_guide_in_readme)
# Included, it defines users_guide_for_readme(), which the script uses.

set(users_guide_begin "<!-- The user's guide: docs/users-guide.md, copied here by `cmake -DMODE=update -P cmake/users_guide.cmake`; edit that file. -->")
set(users_guide_end "<!-- End of the user's guide -->")

# The guide as the README holds it: its links and pictures, relative to docs/, get that folder.
function(users_guide_for_readme guide_file out_var)
    file(READ "${guide_file}" text)
    string(REGEX REPLACE "\\]\\(([^):/#][^):#]*)\\)" "](docs/\\1)" text "${text}")
    set(${out_var} "${text}" PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
    get_filename_component(top "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
    if(NOT README)
        set(README "${top}/README.md")
    endif()
    if(NOT GUIDE)
        set(GUIDE "${top}/docs/users-guide.md")
    endif()
    users_guide_for_readme("${GUIDE}" guide)
    file(READ "${README}" readme)
    string(FIND "${readme}" "${users_guide_begin}\n" begin)
    string(FIND "${readme}" "${users_guide_end}\n" end)
    if(begin EQUAL -1 OR end EQUAL -1 OR end LESS begin)
        message(FATAL_ERROR "${README} has no user's guide between the lines \"${users_guide_begin}\" and \"${users_guide_end}\"")
    endif()
    string(LENGTH "${users_guide_begin}\n" marker_length)
    math(EXPR copy_begin "${begin} + ${marker_length}")
    math(EXPR copy_length "${end} - ${copy_begin}")
    string(SUBSTRING "${readme}" ${copy_begin} ${copy_length} copy)
    if(MODE STREQUAL "check")
        if(NOT copy STREQUAL guide)
            message(FATAL_ERROR "README.md's user's guide is not docs/users-guide.md: edit the guide and copy it with `cmake -DMODE=update -P cmake/users_guide.cmake`")
        endif()
    elseif(MODE STREQUAL "update")
        string(SUBSTRING "${readme}" 0 ${copy_begin} head)
        string(SUBSTRING "${readme}" ${end} -1 tail)
        file(WRITE "${README}" "${head}${guide}${tail}")
    else()
        message(FATAL_ERROR "MODE is check or update")
    endif()
endif()
