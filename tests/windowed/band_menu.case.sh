# Case for standalone_window.sh: opens the band list on a state with band 60
# at +3 dB, right-clicks that row twice to bypass the band and then send it to
# the mid channel only (the menu answers the arrow keys and Return), closes
# the window and finds both in the state the standalone host saved.

close_with_button=1

prepare() {
    seed_saved_state '<PARAMETERS bandViewStyle="0"><PARAM id="band60" value="3.0"/></PARAMETERS>'
}

# Right-clicks the first list row, then picks the menu's nth item.
choose_from_band_menu() { # n
    # The list area starts at (380, 525) with an 18 px header; rows are 30 px.
    xdotool mousemove --sync $(( ex + 380 + 120 )) $(( ey + 525 + 18 + 15 )) click 3
    sleep 0.6
    local i
    for (( i = 0; i < $1; ++i )); do
        xdotool key Down
        sleep 0.1
    done
    xdotool key Return
    sleep 0.5
}

interact() {
    # LIST button (1010, 665, 119, 30).
    xdotool mousemove --sync $(( ex + 1069 )) $(( ey + 680 )) click 1
    sleep 0.5
    choose_from_band_menu 1 # "Bypass band"
    choose_from_band_menu 3 # "Mid only", after "Bypass band" and "Stereo"
    import -display "$DISPLAY" -window root "$outdir/${name}_routed.png" || true
}

saved_character() { # attribute band
    local text
    text=$(python3 "$here/standalone_state.py" attribute "$(standalone_settings)" "$1") || fail "cannot read the saved state"
    echo "${text:$2:1}"
}

after_exit() {
    expect_saved_parameter band60 2.95 3.05
    [ "$(saved_character bandBypass 60)" = 1 ] || fail "band 60 is not bypassed in the saved state"
    [ "$(saved_character bandChannel 60)" = 1 ] || fail "band 60 is not mid only in the saved state"
}
