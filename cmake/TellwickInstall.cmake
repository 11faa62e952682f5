# What an installed Tellwick looks like: the facts that the desktop
# metadata, the manual pages and the Debian package share, and helpers for
# the install rules of each folder.
set(TW_HOMEPAGE_URL "https://tellwick.varrow.example/")
set(TW_MAINTAINER "Varrow <support@varrow.example>")
set(TW_RELEASE_DATE 2026-12-15)

# tw_install_manual_page(SOURCE.1.in): the page configured for the prefix
# it is installed under (so `cmake --install --prefix` and the package name
# their real data folder) and compressed as Debian wants it. In the page,
# @TW_DATA_DIR@ is <prefix>/share/tellwick, @PROJECT_VERSION@ and
# @TW_MAN_DATE@ the release.
function(tw_install_manual_page source)
    get_filename_component(source ${source} ABSOLUTE)
    get_filename_component(page ${source} NAME_WLE)
    find_program(GZIP_EXECUTABLE gzip REQUIRED)
    install(CODE "
        set(PROJECT_VERSION \"${PROJECT_VERSION}\")
        set(TW_MAN_DATE \"${TW_RELEASE_DATE}\")
        set(TW_DATA_DIR \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/tellwick\")
        string(MD5 stage \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
        set(stage \"${CMAKE_BINARY_DIR}/man-staging/\${stage}\")
        configure_file(\"${source}\" \"\${stage}/${page}\" @ONLY)
        execute_process(COMMAND \"${GZIP_EXECUTABLE}\" -9 -n -f \"\${stage}/${page}\"
                        COMMAND_ERROR_IS_FATAL ANY)
        file(INSTALL \"\${stage}/${page}.gz\"
             DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_MANDIR}/man1\")
    ")
endfunction()

# Files installed under /etc: the Debian package lists them as its
# configuration files.
define_property(GLOBAL PROPERTY TW_DEB_CONFFILES
    BRIEF_DOCS "absolute paths of installed files under /etc"
    FULL_DOCS "Collected by tw_install_native_host_manifests for the package's conffiles.")

# ---------------------------------------------------------------------------
# Hook for the browser band: system-wide native-messaging host manifests.
#
#   tw_install_native_host_manifests(TARGET lumbra
#       NAME <host name, e.g. example.varrow.lumbra>
#       DESCRIPTION "<text>"
#       CHROMIUM_ORIGINS chrome-extension://<ID>/ ...
#       [FIREFOX_EXTENSIONS <add-on id> ...])
#
# Call it from the CMakeLists.txt that defines the host's target. At install
# time the manifests name the installed executable by its absolute path
# under the prefix being installed, and go where Debian's browsers look for
# them system-wide: Chromium (/etc/chromium/native-messaging-hosts), Google
# Chrome (/etc/opt/chrome/native-messaging-hosts) and, with
# FIREFOX_EXTENSIONS, Firefox (<prefix>/lib/mozilla/native-messaging-hosts).
# /etc is <prefix>/etc for any prefix other than /usr. The package's files
# under /etc become its conffiles.
function(tw_install_native_host_manifests)
    cmake_parse_arguments(ARG "" "TARGET;NAME;DESCRIPTION" "CHROMIUM_ORIGINS;FIREFOX_EXTENSIONS" ${ARGN})
    if(NOT ARG_TARGET OR NOT ARG_NAME OR NOT ARG_CHROMIUM_ORIGINS)
        message(FATAL_ERROR "tw_install_native_host_manifests needs TARGET, NAME and CHROMIUM_ORIGINS")
    endif()
    list(JOIN ARG_CHROMIUM_ORIGINS "\", \"" origins)
    list(JOIN ARG_FIREFOX_EXTENSIONS "\", \"" extensions)
    foreach(browser IN ITEMS chromium opt/chrome)
        set_property(GLOBAL APPEND PROPERTY TW_DEB_CONFFILES
                     /etc/${browser}/native-messaging-hosts/${ARG_NAME}.json)
    endforeach()
    install(CODE "
        set(host \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:${ARG_TARGET}>\")
        set(etc \"\${CMAKE_INSTALL_PREFIX}/etc\")
        if(CMAKE_INSTALL_PREFIX STREQUAL \"/usr\")
            set(etc /etc)
        endif()
        string(MD5 stage \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
        set(stage \"${CMAKE_BINARY_DIR}/native-messaging-hosts/\${stage}\")
        set(common \"  \\\"name\\\": \\\"${ARG_NAME}\\\",\\n  \\\"description\\\": \\\"${ARG_DESCRIPTION}\\\",\\n  \\\"path\\\": \\\"\${host}\\\",\\n  \\\"type\\\": \\\"stdio\\\",\\n\")
        file(WRITE \"\${stage}/chromium/${ARG_NAME}.json\"
             \"{\\n\${common}  \\\"allowed_origins\\\": [\\\"${origins}\\\"]\\n}\\n\")
        foreach(browser chromium opt/chrome)
            file(INSTALL \"\${stage}/chromium/${ARG_NAME}.json\"
                 DESTINATION \"\${etc}/\${browser}/native-messaging-hosts\")
        endforeach()
        if(NOT \"${extensions}\" STREQUAL \"\")
            file(WRITE \"\${stage}/firefox/${ARG_NAME}.json\"
                 \"{\\n\${common}  \\\"allowed_extensions\\\": [\\\"${extensions}\\\"]\\n}\\n\")
            file(INSTALL \"\${stage}/firefox/${ARG_NAME}.json\"
                 DESTINATION \"\${CMAKE_INSTALL_PREFIX}/lib/mozilla/native-messaging-hosts\")
        endif()
    ")
endfunction()
