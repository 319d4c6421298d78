# The maker's addresses are build settings; a wrong one stops the configuration
# instead of shipping a program that talks to the service in the clear. Empty
# means that there is no such service: a build from source has none, sends
# nothing anywhere and offers no page of it.
#
# Run as a script (cmake -DOB_HOME_PAGE_URL=... -P ObServiceAddresses.cmake) it
# checks the given values against the defaults for the others, which is how the
# tests try addresses without configuring a whole tree.
function(ob_check_service_addresses home issues email domain)
    # HTTPS only, a host with an optional port, no user, path, query or fragment.
    if(NOT home STREQUAL "" AND NOT home MATCHES "^https://[A-Za-z0-9.-]+(:[0-9]+)?$")
        message(FATAL_ERROR "OB_HOME_PAGE_URL must be an HTTPS address without a path: ${home}")
    endif()
    if(NOT issues STREQUAL "" AND NOT issues MATCHES "^https?://[^ ]+$")
        message(FATAL_ERROR "OB_REPORT_ISSUES_URL must be a web address: ${issues}")
    endif()
    if(NOT email STREQUAL "" AND NOT email MATCHES "^[^@<>\"' ]+@[^@<>\"' ]+$")
        message(FATAL_ERROR "OB_SUPPORT_EMAIL must be a plain mail address: ${email}")
    endif()
    if(NOT domain STREQUAL "" AND NOT domain MATCHES "^[A-Za-z0-9.-]+(:[0-9]+)?$")
        message(FATAL_ERROR "OB_ORGANIZATION_DOMAIN must be a host name: ${domain}")
    endif()
    # The service's program files lie on the organisation's host: one without
    # the other is half a service.
    if((home STREQUAL "") AND NOT (domain STREQUAL ""))
        message(FATAL_ERROR "OB_ORGANIZATION_DOMAIN needs OB_HOME_PAGE_URL as well")
    endif()
    if(NOT (home STREQUAL "") AND (domain STREQUAL ""))
        message(FATAL_ERROR "OB_HOME_PAGE_URL needs OB_ORGANIZATION_DOMAIN as well")
    endif()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
    foreach(name OB_HOME_PAGE_URL OB_REPORT_ISSUES_URL OB_SUPPORT_EMAIL OB_ORGANIZATION_DOMAIN)
        if(NOT DEFINED ${name})
            set(${name} "")
        endif()
    endforeach()
    ob_check_service_addresses("${OB_HOME_PAGE_URL}" "${OB_REPORT_ISSUES_URL}" "${OB_SUPPORT_EMAIL}"
                               "${OB_ORGANIZATION_DOMAIN}")
endif()
