# cmake --install: the LV2 and VST3 bundles and vela-render.
#
# Without a prefix, everything goes where Linux hosts and shells look for a
# single user: ~/.lv2, ~/.vst3 and ~/.local/bin. With a prefix given at
# configure time (-DCMAKE_INSTALL_PREFIX=/usr/local) or install time
# (--prefix /usr/local), the system layout is used below it: lib/lv2, lib/vst3
# and bin. The layout is chosen when installing, so --prefix alone is enough.

# Build folders configured before there were install rules (an existing cache
# without our marker) hold CMake's own default, /usr/local, without anyone
# having chosen it; they get the per-user default once, like a fresh folder.
if(CMAKE_INSTALL_PREFIX_INITIALIZED_TO_DEFAULT
   OR (DEFINED CMAKE_CACHEFILE_DIR AND NOT DEFINED VELA_INSTALL_PREFIX_CHOSEN AND CMAKE_INSTALL_PREFIX STREQUAL "/usr/local"))
    set(CMAKE_INSTALL_PREFIX "$ENV{HOME}" CACHE PATH "Install prefix; the default is the per-user layout" FORCE)
endif()
set(VELA_INSTALL_PREFIX_CHOSEN ON CACHE INTERNAL "The install prefix has been given its default")
set(VELA_USER_INSTALL_PREFIX "$ENV{HOME}")

install(CODE "
    if(CMAKE_INSTALL_PREFIX STREQUAL \"${VELA_USER_INSTALL_PREFIX}\")
        set(VELA_LV2_SUBDIR .lv2)
        set(VELA_VST3_SUBDIR .vst3)
        set(VELA_BIN_SUBDIR .local/bin)
    else()
        set(VELA_LV2_SUBDIR lib/lv2)
        set(VELA_VST3_SUBDIR lib/vst3)
        set(VELA_BIN_SUBDIR bin)
    endif()
")

get_target_property(VELA_LV2_BUNDLE_DIR VelaEQIris_LV2 JUCE_PLUGIN_ARTEFACT_FILE)
get_target_property(VELA_VST3_BUNDLE_DIR VelaEQIris_VST3 JUCE_PLUGIN_ARTEFACT_FILE)

install(DIRECTORY "${VELA_LV2_BUNDLE_DIR}" DESTINATION "\${VELA_LV2_SUBDIR}" USE_SOURCE_PERMISSIONS)
install(DIRECTORY "${VELA_VST3_BUNDLE_DIR}" DESTINATION "\${VELA_VST3_SUBDIR}" USE_SOURCE_PERMISSIONS)
install(TARGETS vela-render RUNTIME DESTINATION "\${VELA_BIN_SUBDIR}")
