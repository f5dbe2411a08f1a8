# vela_precompile_juce(TARGET HEADER...): precompiles the given JUCE module
# headers (and the standard headers most files use) for the target's own
# sources. Sources with COMPILE_OPTIONS of their own skip it: a precompiled
# header must be used with the options it was built with (clang refuses one
# built for other target features), so those files parse the headers themselves.
function(vela_precompile_juce target)
    target_precompile_headers(${target} PRIVATE ${ARGN} <algorithm> <array> <atomic> <cmath> <memory> <vector>)
    get_target_property(sources ${target} SOURCES)
    foreach(source IN LISTS sources)
        get_source_file_property(options ${source} COMPILE_OPTIONS)
        if(options)
            set_source_files_properties(${source} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
        endif()
    endforeach()
endfunction()
