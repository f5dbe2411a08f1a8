# The LV2 bundle as hosts should see it: vela-lv2-bundle runs right after
# JUCE's TTL helper (whose POST_BUILD step juce_add_plugin registered first)
# and files the plug-in as an equalizer, drops the maintainer e-mail JUCE
# writes as a file path, and replaces JUCE's unnamed program preset with the
# factory presets. It fails the build if JUCE's TTL no longer looks as expected.
add_dependencies(VelaEQIris_LV2 vela-lv2-bundle)
add_custom_command(TARGET VelaEQIris_LV2 POST_BUILD
    COMMAND vela-lv2-bundle "$<TARGET_FILE_DIR:VelaEQIris_LV2>" "${VELA_LV2_URI}"
    VERBATIM)
# A changed tool must complete the bundle again, which only happens on a link.
set_property(TARGET VelaEQIris_LV2 APPEND PROPERTY LINK_DEPENDS "$<TARGET_FILE:vela-lv2-bundle>")
