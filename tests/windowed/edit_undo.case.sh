# Case for standalone_window.sh: turns the GAIN knob (centre 574, 617) and then
# the Q knob (centre 838, 617) up by 60 px each, presses Ctrl+Z twice and
# Ctrl+Shift+Z once, with no click in between: both turns are undone, the
# gain turn is redone. The saved state must hold band 60 boosted by 4 to 8 dB
# and its Q back at the default 4.318.

close_with_button=1

interact() {
    mouse_drag 574 617 574 557
    mouse_drag 838 617 838 557
    for keys in ctrl+z ctrl+z ctrl+shift+z; do
        xdotool key "$keys"
        sleep 0.3
    done
}

after_exit() {
    expect_saved_parameter band60 4 8
    expect_saved_parameter bandQ60 4.31 4.33
}
