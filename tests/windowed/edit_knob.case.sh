# Case for standalone_window.sh: turns the GAIN knob (520, 563, 108 x 108 in
# the 1280 x 720 layout) up by 60 px of vertical drag; the selected band (60,
# the default) must come back boosted by 4 to 8 dB in the saved state.

close_with_button=1

interact() {
    mouse_drag 574 617 574 557
}

after_exit() {
    expect_saved_parameter band60 4 8
}
