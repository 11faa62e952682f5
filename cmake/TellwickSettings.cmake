# One interface target carries the compile settings every target of the
# project shares; link it instead of repeating flags.
add_library(tw_compile_settings INTERFACE)
target_compile_features(tw_compile_settings INTERFACE cxx_std_20)
set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
target_compile_options(tw_compile_settings INTERFACE
    -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)
target_compile_definitions(tw_compile_settings INTERFACE
    QT_NO_CAST_FROM_ASCII
    QT_NO_CAST_TO_ASCII
    QT_NO_CONTEXTLESS_CONNECT
    QT_NO_KEYWORDS
    TW_VERSION_STRING="${PROJECT_VERSION}"
    TW_INSTALL_DATADIR="${CMAKE_INSTALL_FULL_DATADIR}/tellwick")
target_include_directories(tw_compile_settings INTERFACE ${CMAKE_SOURCE_DIR}/src)
# Relocations read-only and bound at start, as Debian builds its programs.
target_link_options(tw_compile_settings INTERFACE -Wl,-z,relro -Wl,-z,now)

set(CMAKE_AUTOMOC ON)
set(CMAKE_AUTORCC ON)
set(CMAKE_AUTOUIC OFF)

# tw_library(NAME SOURCES... [LIBS ...]): a static library of one folder.
function(tw_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    target_link_libraries(${name} PUBLIC tw_compile_settings ${ARG_LIBS})
    set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ON)
endfunction()

# Adds every immediate sub-folder of DIR that has a CMakeLists.txt, except
# those listed (relative to the source root) in TW_SKIP_FOLDERS, which lets
# a partial build leave out folders that are being reworked.
function(tw_add_subdirectories dir)
    file(GLOB children LIST_DIRECTORIES true RELATIVE ${dir} ${dir}/*)
    list(SORT children)
    foreach(child IN LISTS children)
        file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${dir}/${child})
        if(rel IN_LIST TW_SKIP_FOLDERS)
            continue()
        endif()
        if(IS_DIRECTORY ${dir}/${child} AND EXISTS ${dir}/${child}/CMakeLists.txt)
            add_subdirectory(${dir}/${child})
        endif()
    endforeach()
endfunction()
