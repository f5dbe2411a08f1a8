# Case for standalone_window.sh: opens the band list on a state with band 60
# at +3 dB, drags that row's GAIN up by 50 px (0.08 dB per pixel, so +4 dB),
# closes the window and finds the new gain in the state the standalone host
# saved.

close_with_button=1

prepare() {
    seed_saved_state '<PARAMETERS bandViewStyle="0"><PARAM id="band60" value="3.0"/></PARAMETERS>'
}

interact() {
    # LIST button (1010, 665, 119, 30); the list area starts at (380, 525)
    # with an 18 px header; GAIN spans x 231..317 of the first 30 px row.
    xdotool mousemove --sync $(( ex + 1069 )) $(( ey + 680 )) click 1
    sleep 0.5
    local x=$(( ex + 380 + 274 )) y=$(( ey + 525 + 18 + 15 ))
    xdotool mousemove --sync "$x" "$y" mousedown 1
    for dy in 5 15 30 45 50; do
        xdotool mousemove --sync "$x" $(( y - dy ))
        sleep 0.05
    done
    xdotool mouseup 1
    sleep 0.3
    import -display "$DISPLAY" -window root "$outdir/${name}_dragged.png" || true
}

after_exit() {
    expect_saved_parameter band60 6.85 7.15
}
