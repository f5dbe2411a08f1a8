# JUCE compiles each module into every target that links it. The engine's
# modules (juce_core, juce_audio_basics and what juce_dsp needs: juce_audio_formats
# and juce_dsp) are compiled once here, into vela_juce_dsp, and every target
# that links one of them, directly or through a higher module, links that
# library instead of compiling the module again. The DSP library and its tests
# therefore need no GUI module, and the plug-in's shared code target, which
# compiles the higher modules, does not compile these a second time.
#
# Those modules do not read the settings of the higher ones (their code is the
# same whether a GUI module is present or not on Linux), so one copy serves
# every layer.

# The switches every copy of the JUCE code in this project is built with.
add_library(vela_juce_config INTERFACE)
target_compile_definitions(vela_juce_config INTERFACE
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_VST3_CAN_REPLACE_VST2=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0
    JUCE_USE_FLAC=0
    JUCE_USE_OGGVORBIS=0
    JUCE_USE_MP3AUDIOFORMAT=0
    JUCE_ALSA=1
    JUCE_JACK=1
    JUCE_MODAL_LOOPS_PERMITTED=1)
target_link_libraries(vela_juce_config INTERFACE juce::juce_recommended_config_flags)

set(VELA_JUCE_DSP_MODULES juce_core juce_audio_basics juce_audio_formats juce_dsp)

# Every library that ends up in a plug-in binary is compiled as JUCE compiles the
# plug-in's own code: position-independent, and with hidden symbols, so that a
# host with a JUCE of its own never binds the plug-in's calls to its copy.
function(vela_plugin_code_properties target)
    set_target_properties(${target} PROPERTIES
        POSITION_INDEPENDENT_CODE TRUE
        C_VISIBILITY_PRESET hidden
        CXX_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN TRUE)
endfunction()

add_library(vela_juce_dsp STATIC)
vela_plugin_code_properties(vela_juce_dsp)
target_link_libraries(vela_juce_dsp PUBLIC vela_juce_config)
foreach(module IN LISTS VELA_JUCE_DSP_MODULES)
    get_target_property(sources ${module} INTERFACE_SOURCES)
    target_sources(vela_juce_dsp PRIVATE ${sources})
    set_property(TARGET ${module} PROPERTY INTERFACE_SOURCES "")

    foreach(requirement INCLUDE_DIRECTORIES COMPILE_DEFINITIONS COMPILE_FEATURES)
        get_target_property(values ${module} INTERFACE_${requirement})
        if(values)
            set_property(TARGET vela_juce_dsp APPEND PROPERTY ${requirement} ${values})
        endif()
    endforeach()

    # The system libraries the module needs; its sibling modules are compiled here.
    get_target_property(links ${module} INTERFACE_LINK_LIBRARIES)
    list(REMOVE_ITEM links ${VELA_JUCE_DSP_MODULES})
    if(links)
        target_link_libraries(vela_juce_dsp PUBLIC ${links})
    endif()
endforeach()
set_property(TARGET juce_core APPEND PROPERTY INTERFACE_LINK_LIBRARIES vela_juce_dsp)
