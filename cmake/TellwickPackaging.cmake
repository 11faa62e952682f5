# The parts of the install tree that belong to no single folder, and the
# Debian package built from that tree by CPack:
#   cmake --build build --target package     (or: make package)
# Included last, after every folder has defined its targets, so that parts
# which land later (lumbra, the browser extension, sample skins) are picked
# up as soon as they exist.

# The browser side: the native-messaging host with its manual page, and the
# unpacked extension that the build lays beside it.
if(TARGET lumbra)
    install(TARGETS lumbra RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    tw_install_manual_page(${CMAKE_SOURCE_DIR}/resources/man/lumbra.1.in)
endif()
foreach(part IN ITEMS extension skins)
    install(DIRECTORY ${TW_DATA_BUILD_DIR}/${part}/
            DESTINATION ${CMAKE_INSTALL_DATADIR}/tellwick/${part}
            OPTIONAL)
endforeach()

# What Debian wants beside every package's files.
set(TW_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/tellwick)
execute_process(COMMAND date -u -R -d "${TW_RELEASE_DATE}"
                OUTPUT_VARIABLE TW_CHANGELOG_DATE OUTPUT_STRIP_TRAILING_WHITESPACE)
configure_file(${CMAKE_SOURCE_DIR}/resources/package/changelog.in
               ${CMAKE_BINARY_DIR}/package/changelog @ONLY)
find_program(GZIP_EXECUTABLE gzip REQUIRED)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/package/changelog.gz
    COMMAND ${GZIP_EXECUTABLE} -9 -n -f -k ${CMAKE_BINARY_DIR}/package/changelog
    DEPENDS ${CMAKE_BINARY_DIR}/package/changelog)
add_custom_target(tw_package_changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/package/changelog.gz)
install(FILES ${CMAKE_SOURCE_DIR}/resources/package/copyright
              ${CMAKE_BINARY_DIR}/package/changelog.gz
        DESTINATION ${TW_DOC_DIR})
install(FILES ${CMAKE_SOURCE_DIR}/resources/package/lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME tellwick)

# ---- the Debian package
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tellwick)
set(CPACK_PACKAGE_VENDOR Varrow)
set(CPACK_PACKAGE_CONTACT "${TW_MAINTAINER}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_HOMEPAGE_URL "${TW_HOMEPAGE_URL}")
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES TRUE)

file(READ ${CMAKE_SOURCE_DIR}/resources/package/description.txt TW_DESCRIPTION)
string(STRIP "${TW_DESCRIPTION}" TW_DESCRIPTION)
if(TARGET lumbra)
    string(REPLACE "renderer tellwick, and the manual." "renderer tellwick, the\nbrowser extension with its helper lumbra, and the manual."
           TW_DESCRIPTION "${TW_DESCRIPTION}")
endif()
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "${TW_DESCRIPTION}")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TW_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${TW_HOMEPAGE_URL}")
# Libraries the programs link come from dpkg-shlibdeps. The rest is what
# they load or start at run time: the eSpeak NG voices, LAME (opened with
# dlopen), Qt's X11 platform plugin; PDF and word processor import.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "espeak-ng-data, libmp3lame0, qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "poppler-utils, libreoffice-writer-nogui")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)

get_property(TW_CONFFILES GLOBAL PROPERTY TW_DEB_CONFFILES)
if(TW_CONFFILES)
    list(JOIN TW_CONFFILES "\n" conffiles)
    file(WRITE ${CMAKE_BINARY_DIR}/package/control/conffiles "${conffiles}\n")
    set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_BINARY_DIR}/package/control/conffiles)
endif()

include(CPack)
