# kite_write_if_changed(PATH TEXT): writes TEXT to PATH unless PATH already holds
# exactly it, so an unchanged generated file keeps its time stamp and nothing
# that depends on it rebuilds.
function(kite_write_if_changed path text)
    set(previous "")
    if(EXISTS "${path}")
        file(READ "${path}" previous)
    endif()
    if(NOT previous STREQUAL text)
        file(WRITE "${path}" "${text}")
    endif()
endfunction()
