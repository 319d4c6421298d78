# Build settings shared by every target of the project.

find_program(OB_CCACHE ccache)
if(OB_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
    # The base folder, with the build folder left out of the hash, lets separate
    # checkouts share cache entries; the sloppiness keeps precompiled headers
    # cacheable.
    set(CMAKE_CXX_COMPILER_LAUNCHER
        ${CMAKE_COMMAND} -E env
        CCACHE_BASEDIR=${CMAKE_SOURCE_DIR}
        CCACHE_NOHASHDIR=1
        CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
        ${OB_CCACHE})
endif()

# lld links the large test programs with their debug information several
# times faster than the default linker.
find_program(OB_LLD ld.lld)
if(OB_LLD)
    add_link_options(-fuse-ld=lld)
endif()

if(OB_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
endif()

# Warnings are errors in the project's own code; Qt's headers come in as system headers.
function(ob_project_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
    # In a unity batch every source but the first counts as included, so a
    # class of a source that holds a member of an unnamed-namespace type would
    # be taken for one of a header.
    if(OB_UNITY_BUILD)
        target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    endif()
endfunction()

# Headers that nearly every translation unit pulls in; kept small so that
# a change in one of them does not rebuild the world.
set(OB_CORE_PCH
    <QtCore/QString>
    <QtCore/QStringList>
    <QtCore/QList>
    <QtCore/QHash>
    <QtCore/QObject>
    <QtCore/QDateTime>
    <QtCore/QMutex>
    <QtCore/QThread>
    <memory>
    <functional>
    <vector>)

# The program runs the system's 7-Zip through a link named "7z" in its own
# folder. Found once at configure time; 7zz (the upstream build) is preferred.
find_program(OB_ARCHIVER_PROGRAM NAMES 7zz 7z DOC "The 7-Zip command-line program linked beside the executables")

# Puts the "7z" link into a folder of the build tree (an executable's runtime output folder).
function(ob_link_archiver folder)
    if(NOT OB_ARCHIVER_PROGRAM)
        message(WARNING "7zz or 7z not found: no archiver link in ${folder}; the program will look on PATH")
        return()
    endif()
    file(MAKE_DIRECTORY ${folder})
    file(CREATE_LINK ${OB_ARCHIVER_PROGRAM} ${folder}/7z SYMBOLIC)
endfunction()

# A link to the PDF preview program in `folder`, for executables built there
# that find it beside themselves; `target` is built after it.
function(ob_link_pdf_preview folder target)
    file(MAKE_DIRECTORY ${folder})
    file(CREATE_LINK ${OB_PDF_PREVIEW_PROGRAM} ${folder}/ombrix-pdf-preview SYMBOLIC)
    add_dependencies(${target} ombrix-pdf-preview)
endfunction()

# Installs the "7z" link beside an installed executable.
function(ob_install_archiver_link destination)
    if(OB_ARCHIVER_PROGRAM)
        install(CODE "file(CREATE_LINK \"${OB_ARCHIVER_PROGRAM}\" \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${destination}/7z\" SYMBOLIC)")
    endif()
endfunction()

# The GUI library's shared headers: the core's plus the widget basics.
set(OB_GUI_PCH
    ${OB_CORE_PCH}
    <QtGui/QIcon>
    <QtGui/QPixmap>
    <QtWidgets/QWidget>)

# A target that keeps a folder of the build tree supplied with resources/
# (icons/default, themes, and translations compiled from resources/translations/*.ts),
# as the program finds them beside itself. Copies again when a resource changes.
function(ob_add_resource_copy name folder)
    set(source ${PROJECT_SOURCE_DIR}/resources)
    file(GLOB_RECURSE resources CONFIGURE_DEPENDS ${source}/*)
    list(FILTER resources EXCLUDE REGEX "(/\\.gitkeep|\\.ts)$")
    set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${name}.stamp)
    set(commands)
    foreach(file IN LISTS resources)
        file(RELATIVE_PATH rel ${source} ${file})
        get_filename_component(reldir ${rel} DIRECTORY)
        list(APPEND commands
            COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}/${reldir}
            COMMAND ${CMAKE_COMMAND} -E copy_if_different ${file} ${folder}/${rel})
    endforeach()
    file(GLOB translations CONFIGURE_DEPENDS ${source}/translations/*.ts)
    foreach(ts IN LISTS translations)
        get_filename_component(stem ${ts} NAME_WE)
        list(APPEND commands
            COMMAND Qt6::lrelease -silent ${ts} -qm ${folder}/translations/${stem}.qm)
    endforeach()
    add_custom_command(OUTPUT ${stamp}
        COMMAND ${CMAKE_COMMAND} -E make_directory
            ${folder}/icons/default ${folder}/themes ${folder}/translations
        ${commands}
        COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
        DEPENDS ${resources} ${translations}
        VERBATIM)
    add_custom_target(${name} ALL DEPENDS ${stamp})
endfunction()

# One library per layer (a folder of core/ or gui/ with its sub-folders),
# linked to the layer below it only, so that a call up the order does not
# link: shared libraries refuse undefined symbols. The layers in order are
# collected in the global property OB_LAYER_LIBRARIES.
#   ob_add_layer_library(<target> <folder> BELOW <target or none> [PCH <headers...>]
#                        [PCH_FROM <target>] [EXCLUDE <regex>])
function(ob_add_layer_library target folder)
    cmake_parse_arguments(PARSE_ARGV 2 arg "" "BELOW;PCH_FROM;EXCLUDE" "PCH")
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${folder}/*.cpp ${folder}/*.h)
    if(arg_EXCLUDE)
        list(FILTER sources EXCLUDE REGEX "${arg_EXCLUDE}")
    endif()
    add_library(${target} ${OB_LIBRARY_TYPE} ${sources})
    if(arg_BELOW)
        target_link_libraries(${target} PUBLIC ${arg_BELOW})
    endif()
    if(arg_PCH)
        target_precompile_headers(${target} PRIVATE ${arg_PCH})
    elseif(arg_PCH_FROM)
        target_precompile_headers(${target} REUSE_FROM ${arg_PCH_FROM})
    endif()
    # Without the <target>_EXPORTS definition of shared libraries (the project
    # has no export macros), every layer can use the precompiled headers of
    # its lowest one.
    set_target_properties(${target} PROPERTIES DEFINE_SYMBOL ""
        UNITY_BUILD ${OB_UNITY_BUILD} UNITY_BUILD_BATCH_SIZE ${OB_UNITY_BATCH_SIZE})
    if(OB_SHARED_LIBRARIES)
        target_link_options(${target} PRIVATE LINKER:--no-undefined)
    endif()
    ob_project_warnings(${target})
    set_property(GLOBAL APPEND PROPERTY OB_LAYER_LIBRARIES ${target})
endfunction()

# moc follows every #include it can find along a target's include folders,
# and the standard library's headers, found through the compiler's own
# folders, are most of what it reads: they declare nothing for the
# meta-object system, and moc writes the same code without them several times
# faster. Called once every target exists: moc runs through a script that
# leaves those folders out.
function(ob_use_lean_moc)
    get_target_property(moc Qt6::moc LOCATION)
    set(folders ${CMAKE_CXX_IMPLICIT_INCLUDE_DIRECTORIES})
    if(NOT moc OR NOT folders)
        return()
    endif()
    list(TRANSFORM folders REPLACE "(.+)" "\"-I\\1\"")
    list(JOIN folders "|" patterns)
    set(script ${PROJECT_BINARY_DIR}/lean-moc)
    file(CONFIGURE OUTPUT ${script}.in @ONLY CONTENT [=[#!/bin/sh
# Written by CMake: moc without the compiler's own include folders.
for argument do
    shift
    case $argument in
        @patterns@) ;;
        *) set -- "$@" "$argument" ;;
    esac
done
exec "@moc@" "$@"
]=])
    file(COPY_FILE ${script}.in ${script} ONLY_IF_DIFFERENT)
    file(CHMOD ${script} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    ob_set_moc_below(${PROJECT_SOURCE_DIR} ${script})
endfunction()

function(ob_set_moc_below folder moc)
    get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
        get_target_property(automoc ${target} AUTOMOC)
        if(automoc)
            set_target_properties(${target} PROPERTIES AUTOMOC_EXECUTABLE ${moc})
        endif()
    endforeach()
    get_property(subfolders DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
    foreach(subfolder IN LISTS subfolders)
        ob_set_moc_below(${subfolder} ${moc})
    endforeach()
endfunction()
