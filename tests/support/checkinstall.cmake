# Installs the build into a fresh folder and starts the installed program as a
# user would, through the link on the command path.
#   cmake -DBUILD=<build folder> -DPREFIX=<empty folder> -P checkinstall.cmake

cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${PREFIX}
                RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "installing failed: ${rc}")
endif()

set(dir ${PREFIX}/lib/ombrix)
foreach(needed ${dir}/ombrix ${dir}/ombrix-pdf-preview ${dir}/7z ${dir}/icons/Ombrix.png
               ${dir}/translations/ombrix_de.qm)
    if(NOT EXISTS ${needed})
        message(FATAL_ERROR "not installed: ${needed}")
    endif()
endforeach()
file(GLOB icons ${dir}/icons/default/*.svg)
file(GLOB themes ${dir}/themes/*.json)
if(NOT icons OR NOT themes)
    message(FATAL_ERROR "icons or themes missing in ${dir}")
endif()
file(REAL_PATH ${PREFIX}/bin/ombrix program)
file(REAL_PATH ${dir}/ombrix installed)
if(NOT program STREQUAL installed)
    message(FATAL_ERROR "${PREFIX}/bin/ombrix does not lead to ${installed}")
endif()

# The archiver link answers as the archiver.
execute_process(COMMAND ${dir}/7z RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_QUIET)
if(NOT out MATCHES "7-Zip")
    message(FATAL_ERROR "the installed 7z link does not start the archiver: ${rc}")
endif()

set(ENV{HOME} ${PREFIX}/home)
set(ENV{XDG_CONFIG_HOME} ${PREFIX}/home/.config)
file(MAKE_DIRECTORY ${PREFIX}/home)
execute_process(COMMAND ${PREFIX}/bin/ombrix --no-gui RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the installed program did not start: ${rc}\n${err}")
endif()
file(REMOVE_RECURSE ${PREFIX})
