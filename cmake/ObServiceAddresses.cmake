# The maker's addresses are build settings; a wrong one stops the configuration
# instead of shipping a program that talks to the service in the clear.
#
# Run as a script (cmake -DOB_HOME_PAGE_URL=... -P ObServiceAddresses.cmake) it
# checks the given values against the defaults for the others, which is how the
# tests try addresses without configuring a whole tree.
function(ob_check_service_addresses home issues email domain)
    # HTTPS only, a host with an optional port, no user, path, query or fragment.
    if(NOT home MATCHES "^https://[A-Za-z0-9.-]+(:[0-9]+)?$")
        message(FATAL_ERROR "OB_HOME_PAGE_URL must be an HTTPS address without a path: ${home}")
    endif()
    if(NOT issues MATCHES "^https?://[^ ]+$")
        message(FATAL_ERROR "OB_REPORT_ISSUES_URL must be a web address: ${issues}")
    endif()
    if(NOT email MATCHES "^[^@<>\"' ]+@[^@<>\"' ]+$")
        message(FATAL_ERROR "OB_SUPPORT_EMAIL must be a plain mail address: ${email}")
    endif()
    if(NOT domain MATCHES "^[A-Za-z0-9.-]+(:[0-9]+)?$")
        message(FATAL_ERROR "OB_ORGANIZATION_DOMAIN must be a host name: ${domain}")
    endif()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
    foreach(pair "OB_HOME_PAGE_URL;https://ombrix.example.com"
                 "OB_REPORT_ISSUES_URL;https://issues.ombrix.example.com/new"
                 "OB_SUPPORT_EMAIL;support@ombrix.example.com"
                 "OB_ORGANIZATION_DOMAIN;ombrix.example.com")
        list(GET pair 0 name)
        list(GET pair 1 default)
        if(NOT DEFINED ${name})
            set(${name} ${default})
        endif()
    endforeach()
    ob_check_service_addresses("${OB_HOME_PAGE_URL}" "${OB_REPORT_ISSUES_URL}" "${OB_SUPPORT_EMAIL}"
                               "${OB_ORGANIZATION_DOMAIN}")
endif()
