# The release package that cpack makes: mydll-<version>-<system>.zip (win32 for the Windows
# build) with the module, INSTALL.txt (the README's section "Installing", taken from README.md
# when the build is configured, so that there is one text) and LICENSE.txt. The two text files
# are a component that `cmake --install` leaves out unless asked for it by name.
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
set(newline "\n")
if(WIN32)
    set(newline "\r\n")
endif()
string(REPLACE "\n" "${newline}" section "${section}${newline}")
file(WRITE ${PROJECT_BINARY_DIR}/INSTALL.txt "${section}")

install(FILES ${PROJECT_BINARY_DIR}/INSTALL.txt DESTINATION . COMPONENT package_docs
        EXCLUDE_FROM_ALL)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION . RENAME LICENSE.txt
        COMPONENT package_docs EXCLUDE_FROM_ALL)

set(CPACK_GENERATOR ZIP)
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
set(CPACK_COMPONENTS_ALL plugin package_docs)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY ON)
include(CPack)
