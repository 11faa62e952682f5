find_package(Qt6 6.4 REQUIRED COMPONENTS Core Gui Widgets Network Svg Test DBus)
find_package(PkgConfig REQUIRED)

pkg_check_modules(ESPEAKNG REQUIRED IMPORTED_TARGET espeak-ng)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(SNDFILE REQUIRED IMPORTED_TARGET sndfile)
pkg_check_modules(SOXR REQUIRED IMPORTED_TARGET soxr)
pkg_check_modules(UCHARDET REQUIRED IMPORTED_TARGET uchardet)
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
# Its .pc file names the GFM extensions library (tables) too.
pkg_check_modules(CMARKGFM REQUIRED IMPORTED_TARGET libcmark-gfm)
# The X connection the skinned windows ask where the window manager put them.
pkg_check_modules(XCB REQUIRED IMPORTED_TARGET xcb)

# Debian's Flite ships no pkg-config file: find the core library and the
# voice libraries one by one.
find_path(FLITE_INCLUDE_DIR flite/flite.h REQUIRED)
find_library(FLITE_LIBRARY flite REQUIRED)
add_library(tw_flite INTERFACE)
target_include_directories(tw_flite INTERFACE ${FLITE_INCLUDE_DIR}/flite)
foreach(part flite_cmu_us_kal flite_cmu_us_kal16 flite_cmu_us_awb flite_cmu_us_rms
             flite_cmu_us_slt flite_cmu_time_awb flite_usenglish flite_cmulex)
    find_library(FLITE_${part}_LIBRARY ${part} REQUIRED)
    target_link_libraries(tw_flite INTERFACE ${FLITE_${part}_LIBRARY})
endforeach()
target_link_libraries(tw_flite INTERFACE ${FLITE_LIBRARY} m)

# LAME is loaded at run time; only its header is needed to build.
find_path(LAME_INCLUDE_DIR lame/lame.h REQUIRED)
