# Fails when a shipped file (the program or a library it is made of) defines a
# symbol of the project that a test-support library defines: test code and
# test hooks stay out of what users run.
#   cmake -DNM=<nm> "-DTEST_CODE=<lib>;..." "-DSHIPPED=<file>;..." -P checknotestcode.cmake

cmake_minimum_required(VERSION 3.25)

function(defined_symbols file out)
    execute_process(COMMAND ${NM} --defined-only -g ${file}
                    OUTPUT_VARIABLE listing RESULT_VARIABLE rc ERROR_QUIET)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "${NM} cannot read ${file}")
    endif()
    # Strong definitions only: inline functions and templates are weak and
    # legitimately appear everywhere.
    string(REGEX MATCHALL "[^\n]* [TDBR] _ZN2OB[^\n]*" lines "${listing}")
    set(symbols)
    foreach(line IN LISTS lines)
        string(REGEX REPLACE "^.* [TDBR] " "" symbol "${line}")
        list(APPEND symbols ${symbol})
    endforeach()
    list(REMOVE_DUPLICATES symbols)
    set(${out} ${symbols} PARENT_SCOPE)
endfunction()

set(test_symbols)
foreach(file IN LISTS TEST_CODE)
    defined_symbols(${file} symbols)
    if(NOT symbols)
        message(FATAL_ERROR "no symbols of the project in ${file}: the check would prove nothing")
    endif()
    list(APPEND test_symbols ${symbols})
endforeach()
list(LENGTH test_symbols count)

set(found)
foreach(file IN LISTS SHIPPED)
    defined_symbols(${file} shipped)
    foreach(symbol IN LISTS shipped)
        if(symbol IN_LIST test_symbols)
            list(APPEND found "${file}: ${symbol}")
        endif()
    endforeach()
endforeach()
if(found)
    list(JOIN found "\n  " text)
    message(FATAL_ERROR "shipped files define symbols of the test code:\n  ${text}")
endif()
message(STATUS "none of the ${count} symbols of the test code in ${SHIPPED}")
