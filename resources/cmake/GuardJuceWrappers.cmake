# JUCE's LV2 and standalone wrappers decode stored state text with
# MemoryBlock::fromBase64Encoding, which allocates whatever size the text
# claims, and the standalone program parses its settings file with JUCE's
# recursive XML reader. The wrappers are therefore compiled from patched copies
# that first ask core/WrapperGuards.h whether the stored data is safe to read.
#
# Every patch names the exact JUCE text it replaces. If a JUCE update changes
# that text, configuring fails with a message instead of silently building the
# unguarded wrapper. The patched copies are rewritten only when their text
# changes, so configuring again recompiles no wrapper.

include(${CMAKE_CURRENT_LIST_DIR}/WriteIfChanged.cmake)

function(_vela_patch_text file_var original replacement what)
    string(FIND "${${file_var}}" "${original}" at)
    if(at LESS 0)
        message(FATAL_ERROR "JUCE wrapper source changed: cannot find the ${what} to guard. "
                            "Check the new JUCE code and update resources/cmake/GuardJuceWrappers.cmake.")
    endif()
    string(REPLACE "${original}" "${replacement}" patched "${${file_var}}")
    set(${file_var} "${patched}" PARENT_SCOPE)
endfunction()

# Reads a JUCE source into out_var; configuring again when it changes.
function(_vela_read_juce_source source out_var)
    file(READ "${source}" text)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${source}")
    set(${out_var} "${text}" PARENT_SCOPE)
endfunction()

function(vela_guard_juce_wrappers)
    get_target_property(module_path juce::juce_audio_plugin_client INTERFACE_JUCE_MODULE_PATH)
    set(client "${module_path}/juce_audio_plugin_client")
    set(out "${CMAKE_BINARY_DIR}/juce_guarded/juce_audio_plugin_client")

    # LV2: the state restore ignores text it cannot safely decode, which then
    # reaches setStateInformation as an empty block and changes nothing.
    _vela_read_juce_source("${client}/LV2/juce_LV2_Client.cpp" lv2)
    _vela_patch_text(lv2 "#include \"JuceLV2Defines.h\""
        "#include \"JuceLV2Defines.h\"\n#include \"core/WrapperGuards.h\"" "LV2 defines include")
    _vela_patch_text(lv2 "        block.fromBase64Encoding (text);\n"
        "        if (vela::isDecodableBase64Block (text))\n            block.fromBase64Encoding (text);\n"
        "LV2 state decoding")
    kite_write_if_changed("${out}/juce_audio_plugin_client_LV2.cpp" "${lv2}")
    set_property(TARGET juce_audio_plugin_client_LV2 PROPERTY INTERFACE_SOURCES "${out}/juce_audio_plugin_client_LV2.cpp")

    # Standalone: a mirror of the wrapper's folders, so its relative includes
    # resolve, with the saved "filterState" and the settings file guarded.
    file(GLOB utility_headers "${client}/utility/*.h")
    file(COPY ${utility_headers} DESTINATION "${out}/utility")
    file(COPY "${client}/juce_audio_plugin_client_Standalone.cpp" DESTINATION "${out}")

    _vela_read_juce_source("${client}/Standalone/juce_StandaloneFilterWindow.h" window)
    _vela_patch_text(window "            if (data.fromBase64Encoding (settings->getValue (\"filterState\")) && data.getSize() > 0)"
        "            if (vela::isDecodableBase64Block (settings->getValue (\"filterState\"))\n                && data.fromBase64Encoding (settings->getValue (\"filterState\")) && data.getSize() > 0)"
        "standalone filterState decoding")
    kite_write_if_changed("${out}/Standalone/juce_StandaloneFilterWindow.h" "${window}")

    _vela_read_juce_source("${client}/Standalone/juce_StandaloneFilterApp.cpp" app)
    _vela_patch_text(app "#include \"juce_StandaloneFilterWindow.h\""
        "#include \"core/WrapperGuards.h\"\n#include \"juce_StandaloneFilterWindow.h\"" "standalone window include")
    _vela_patch_text(app "        appProperties.setStorageParameters (options);"
        "        vela::discardOverNestedSettingsFile (options.getDefaultFile());\n        appProperties.setStorageParameters (options);"
        "standalone settings loading")
    kite_write_if_changed("${out}/Standalone/juce_StandaloneFilterApp.cpp" "${app}")

    set_property(TARGET juce_audio_plugin_client_Standalone PROPERTY INTERFACE_SOURCES
        "${out}/juce_audio_plugin_client_Standalone.cpp")
endfunction()
