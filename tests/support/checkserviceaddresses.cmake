# Configuring refuses a maker's address that the program must not use: each row
# is a setting, a value and whether the configuration goes on with it.
set(cases
    "OB_HOME_PAGE_URL|https://ombrix.example.com|ok"
    "OB_HOME_PAGE_URL|https://ombrix.example.com:8443|ok"
    "OB_HOME_PAGE_URL|http://ombrix.example.com|refused"
    "OB_HOME_PAGE_URL|ftp://ombrix.example.com|refused"
    "OB_HOME_PAGE_URL|https://ombrix.example.com/|refused"
    "OB_HOME_PAGE_URL|https://ombrix.example.com/help|refused"
    "OB_HOME_PAGE_URL|https://user@ombrix.example.com|refused"
    "OB_HOME_PAGE_URL|https://ombrix.example.com?x=1|refused"
    "OB_REPORT_ISSUES_URL|https://issues.example.com/new?a=1&b=2|ok"
    "OB_REPORT_ISSUES_URL|mailto:x@example.com|refused"
    "OB_SUPPORT_EMAIL|support@example.com|ok"
    "OB_SUPPORT_EMAIL|support@example.com\"><b|refused"
    "OB_ORGANIZATION_DOMAIN|example.com|ok"
    "OB_ORGANIZATION_DOMAIN|https://example.com|refused")
set(failures 0)
foreach(row IN LISTS cases)
    string(REPLACE "|" ";" fields "${row}")
    list(GET fields 0 name)
    list(GET fields 1 value)
    list(GET fields 2 expected)
    execute_process(COMMAND ${CMAKE_COMMAND} "-D${name}=${value}" -P ${SCRIPT}
                    RESULT_VARIABLE result OUTPUT_QUIET ERROR_QUIET)
    if(result EQUAL 0)
        set(actual ok)
    else()
        set(actual refused)
    endif()
    if(NOT actual STREQUAL expected)
        message(SEND_ERROR "${name}=${value}: ${actual}, expected ${expected}")
        math(EXPR failures "${failures} + 1")
    endif()
endforeach()
if(failures GREATER 0)
    message(FATAL_ERROR "${failures} address checks went wrong")
endif()
