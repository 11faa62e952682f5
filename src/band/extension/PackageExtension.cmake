cmake_minimum_required(VERSION 3.25)
# Lays out the unpacked extension twice: for Chromium as written, and for
# Firefox with the manifest changes that browser needs (background scripts
# instead of a service worker, its add-on ID instead of the key).
set(build_only CMakeLists.txt EXTENSION_ID ExtensionId.h.in PackageExtension.cmake)

function(lay_out dest)
    file(REMOVE_RECURSE ${dest})
    file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*)
    foreach(f IN LISTS files)
        if(f IN_LIST build_only)
            continue()
        endif()
        get_filename_component(sub ${f} DIRECTORY)
        file(COPY ${SOURCE_DIR}/${f} DESTINATION ${dest}/${sub})
    endforeach()
    file(COPY ${HELP_DIR}/ DESTINATION ${dest}/help)
    foreach(icon IN LISTS ICONS)
        file(COPY ${ICON_DIR}/${icon}.svg DESTINATION ${dest}/icons)
    endforeach()
endfunction()

lay_out(${CHROMIUM_DIR})
lay_out(${FIREFOX_DIR})

file(READ ${SOURCE_DIR}/manifest.json manifest)
string(JSON manifest REMOVE "${manifest}" key)
string(JSON manifest REMOVE "${manifest}" minimum_chrome_version)
string(JSON manifest SET "${manifest}" background
       "{\"scripts\": [\"background.js\"], \"type\": \"module\"}")
string(JSON manifest SET "${manifest}" browser_specific_settings
       "{\"gecko\": {\"id\": \"${FIREFOX_ID}\", \"strict_min_version\": \"140.0\",
          \"data_collection_permissions\": {\"required\": [\"none\"]}},
        \"gecko_android\": {\"strict_min_version\": \"142.0\"}}")
file(WRITE ${FIREFOX_DIR}/manifest.json "${manifest}\n")
