#!/usr/bin/env bash
# Saves a preset through the real standalone program: clicks the preset bar's
# save icon, types a name into the overlay's field, presses Return and checks
# the preset file that lands in the documents folder named by the private
# home's XDG user-dirs file (JUCE resolves the documents folder from there).
#
# usage: save_preset.sh <standalone-binary> <output-folder> [name]
# The screenshot of the open overlay, the program's log and the saved file are
# kept in the output folder.
set -u

source "$(dirname "$0")/harness.sh"

begin_check save_preset "$@"
shot="$outdir/$name.png"
log="$outdir/$name.log"
kept="$outdir/$name.kitepreset"
rm -f "$shot" "$log" "$kept"

start_private_x
mark_tutorial_seen

documents="$HOME/Paperwork"
mkdir -p "$HOME/.config" "$documents"
printf 'XDG_DOCUMENTS_DIR="$HOME/Paperwork"\n' > "$HOME/.config/user-dirs.dirs"
preset="$documents/KITE EQ/Presets/Windowed Save.kitepreset"

launch_program "$log"
sleep 2.5
take_shot "$shot"
locate_editor

# The preset bar sits at (976, 16) and is 244 x 20; its save icon fills the
# last 27 px.
xdotool mousemove "$(( ex + 976 + 230 ))" "$(( ey + 26 ))" click 1
sleep 0.8
take_shot "$shot"
# The veil darkens the header's window colour; the field (at 488, 251) is not.
near "$(pixel "$shot" 700 40)" 050306 || fail "no veil over the editor: [$(pixel "$shot" 700 40)]"

# The field opens empty (no preset loaded yet): Return alone must keep the
# overlay open with the focus in the field, so the name typed next lands there.
xdotool windowfocus --sync "$window" 2>/dev/null
xdotool key Return
sleep 0.5
take_shot "$shot"
near "$(pixel "$shot" 700 40)" 050306 || fail "a blank name closed the overlay: [$(pixel "$shot" 700 40)]"

xdotool type --delay 40 "Windowed Save"
xdotool key Return
for _ in $(seq 1 50); do
    [ -f "$preset" ] && break
    sleep 0.1
done
[ -f "$preset" ] || fail "no preset file at $preset: $(find "$HOME" -name '*.kitepreset')"
cp "$preset" "$kept"

# The editor always runs Master Tube (eqMode 5) at full mix; a fresh program
# has no shaped band.
grep -q '<KitePreset schema="1" name="Windowed Save" category="User">' "$preset" || fail "wrong root: $(cat "$preset")"
grep -q 'mix="1.0"' "$preset" && grep -q 'eqMode="5.0"' "$preset" || fail "wrong globals: $(cat "$preset")"
grep -q '<Band' "$preset" && fail "unexpected bands: $(cat "$preset")"

# The overlay closed: the window background is back to its own colour.
sleep 0.5
take_shot "$shot.closed.png"
near "$(pixel "$shot.closed.png" 700 40)" 0D0711 || fail "overlay still shown: [$(pixel "$shot.closed.png" 700 40)]"
rm -f "$shot.closed.png"

quit_cleanly "$log"
echo "PASS: $preset"
