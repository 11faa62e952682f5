# tw_add_qtest(NAME SOURCES... LIBS ... [LABELS ...] [ENV ...] [TIMEOUT s])
# builds one QtTest executable and registers it with ctest. Every test runs
# with its own empty home and configuration folder, Qt's offscreen platform
# and SDL's dummy audio driver unless ENV says otherwise.
function(tw_add_qtest name)
    cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBS;LABELS;ENV" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE tw_compile_settings Qt6::Test ${ARG_LIBS})
    target_compile_definitions(${name} PRIVATE
        TW_TEST_DATA_DIR="${CMAKE_SOURCE_DIR}/tests/data"
        TW_BUILD_BIN_DIR="${CMAKE_BINARY_DIR}/bin")
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    add_test(NAME ${name} COMMAND ${name})
    set(home ${CMAKE_BINARY_DIR}/testhome/${name})
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 300)
    endif()
    set_tests_properties(${name} PROPERTIES
        TIMEOUT ${ARG_TIMEOUT}
        LABELS "${ARG_LABELS}"
        ENVIRONMENT "HOME=${home};XDG_CONFIG_HOME=${home}/.config;XDG_RUNTIME_DIR=${home}/run;XDG_DOCUMENTS_DIR=${home}/Documents;QT_QPA_PLATFORM=offscreen;SDL_AUDIODRIVER=dummy;${ARG_ENV}")
    file(MAKE_DIRECTORY ${home}/.config ${home}/run ${home}/Documents)
    file(CHMOD ${home}/run DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
endfunction()

# tw_add_script_test(NAME COMMAND... [LABELS ...] [TIMEOUT s]): a test driven
# by a script (end-to-end runs under Xvfb, browser runs).
function(tw_add_script_test name)
    cmake_parse_arguments(ARG "" "TIMEOUT" "COMMAND;LABELS;ENV" ${ARGN})
    add_test(NAME ${name} COMMAND ${ARG_COMMAND})
    set(home ${CMAKE_BINARY_DIR}/testhome/${name})
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 600)
    endif()
    file(MAKE_DIRECTORY ${home}/.config ${home}/run ${home}/Documents)
    file(CHMOD ${home}/run DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
    set_tests_properties(${name} PROPERTIES
        TIMEOUT ${ARG_TIMEOUT}
        LABELS "${ARG_LABELS}"
        ENVIRONMENT "TW_BIN=${CMAKE_BINARY_DIR}/bin;TW_SOURCE=${CMAKE_SOURCE_DIR};TW_TEST_HOME=${home};SDL_AUDIODRIVER=dummy;${ARG_ENV}")
endfunction()
