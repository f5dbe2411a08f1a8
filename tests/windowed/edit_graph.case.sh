# Case for standalone_window.sh: drags band 53 (A4, 440 Hz) on the graph from
# the 0 dB line up to the +6 dB line (graph at 63, 62, 1154 x 427: 440 Hz at
# x = 572.4, 0 dB at y = 275.5, +6 dB at y = 168.75); it must come back at
# 6 dB (within half a dB) and selected in the saved state.

close_with_button=1

interact() {
    mouse_drag 572 276 572 169
}

after_exit() {
    expect_saved_parameter band53 5.5 6.5
    expect_saved_parameter selectedBand 53 53
}
