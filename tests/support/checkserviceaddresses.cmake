# Configuring refuses a maker's address that the program must not use: each row
# is a list of settings (name=value, separated by "&&"; the others stay empty)
# and whether the configuration goes on with them.
set(domain "OB_ORGANIZATION_DOMAIN=ombrix.example.com")
set(cases
    "|ok"
    "OB_HOME_PAGE_URL=https://ombrix.example.com&&${domain}|ok"
    "OB_HOME_PAGE_URL=https://ombrix.example.com:8443&&${domain}|ok"
    "OB_HOME_PAGE_URL=http://ombrix.example.com&&${domain}|refused"
    "OB_HOME_PAGE_URL=ftp://ombrix.example.com&&${domain}|refused"
    "OB_HOME_PAGE_URL=https://ombrix.example.com/&&${domain}|refused"
    "OB_HOME_PAGE_URL=https://ombrix.example.com/help&&${domain}|refused"
    "OB_HOME_PAGE_URL=https://user@ombrix.example.com&&${domain}|refused"
    "OB_HOME_PAGE_URL=https://ombrix.example.com?x=1&&${domain}|refused"
    "OB_HOME_PAGE_URL=https://ombrix.example.com|refused"
    "${domain}|refused"
    "OB_REPORT_ISSUES_URL=https://issues.example.com/new?a=1&b=2|ok"
    "OB_REPORT_ISSUES_URL=mailto:x@example.com|refused"
    "OB_SUPPORT_EMAIL=support@example.com|ok"
    "OB_SUPPORT_EMAIL=support@example.com\"><b|refused"
    "OB_HOME_PAGE_URL=https://example.com&&OB_ORGANIZATION_DOMAIN=example.com|ok"
    "OB_HOME_PAGE_URL=https://example.com&&OB_ORGANIZATION_DOMAIN=https://example.com|refused")
set(failures 0)
foreach(row IN LISTS cases)
    string(FIND "${row}" "|" bar REVERSE)
    string(SUBSTRING "${row}" 0 ${bar} settings)
    math(EXPR after "${bar} + 1")
    string(SUBSTRING "${row}" ${after} -1 expected)
    set(definitions "")
    if(NOT settings STREQUAL "")
        string(REPLACE "&&" ";" settings "${settings}")
        foreach(setting IN LISTS settings)
            list(APPEND definitions "-D${setting}")
        endforeach()
    endif()
    execute_process(COMMAND ${CMAKE_COMMAND} ${definitions} -P ${SCRIPT}
                    RESULT_VARIABLE result OUTPUT_QUIET ERROR_QUIET)
    if(result EQUAL 0)
        set(actual ok)
    else()
        set(actual refused)
    endif()
    if(NOT actual STREQUAL expected)
        message(SEND_ERROR "${row}: ${actual}, expected ${expected}")
        math(EXPR failures "${failures} + 1")
    endif()
endforeach()
if(failures GREATER 0)
    message(FATAL_ERROR "${failures} address checks went wrong")
endif()
