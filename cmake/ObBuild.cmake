# Build settings shared by every target of the project.

find_program(OB_CCACHE ccache)
if(OB_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
    # The base folder lets separate checkouts share cache entries; the sloppiness
    # keeps precompiled headers cacheable.
    set(CMAKE_CXX_COMPILER_LAUNCHER
        ${CMAKE_COMMAND} -E env
        CCACHE_BASEDIR=${CMAKE_SOURCE_DIR}
        CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
        ${OB_CCACHE})
endif()

if(OB_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
endif()

# Warnings are errors in the project's own code; Qt's headers come in as system headers.
function(ob_project_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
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
