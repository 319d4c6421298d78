# Fails when a program file defines a symbol that the fakes' library defines:
# the program (or the library it is made of) must not contain fake code, and a
# class made real must lose its fake.
#   cmake -DFAKES=<libob_gui_fakes.a> -DPROGRAM=<file> -DNM=<nm> -P checknofakes.cmake

cmake_minimum_required(VERSION 3.25)

function(defined_symbols file out)
    execute_process(COMMAND ${NM} --defined-only -g ${file}
                    OUTPUT_VARIABLE listing RESULT_VARIABLE rc ERROR_QUIET)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "${NM} cannot read ${file}")
    endif()
    # Strong definitions only: inline functions and templates are weak and
    # legitimately appear everywhere.
    string(REGEX MATCHALL "[^\n]* [TDBR] [^\n]*" lines "${listing}")
    set(symbols)
    foreach(line IN LISTS lines)
        string(REGEX REPLACE "^.* [TDBR] " "" symbol "${line}")
        list(APPEND symbols ${symbol})
    endforeach()
    list(REMOVE_DUPLICATES symbols)
    set(${out} ${symbols} PARENT_SCOPE)
endfunction()

defined_symbols(${FAKES} fakes)
list(FILTER fakes INCLUDE REGEX "^_ZN2OB")
list(LENGTH fakes count)
if(count EQUAL 0)
    message(FATAL_ERROR "no symbols of the project in ${FAKES}: the check would prove nothing")
endif()
defined_symbols(${PROGRAM} program)
set(both ${fakes})
list(FILTER both INCLUDE REGEX ".")
foreach(symbol IN LISTS fakes)
    if(NOT symbol IN_LIST program)
        list(REMOVE_ITEM both ${symbol})
    endif()
endforeach()
if(both)
    list(JOIN both "\n  " text)
    message(FATAL_ERROR "${PROGRAM} defines symbols of the fakes:\n  ${text}")
endif()
message(STATUS "${PROGRAM}: none of the ${count} symbols of the fakes")
