#!/usr/bin/env bash
# Edits a band in the real standalone program with the mouse, closes its
# window and reads the edit back from the state the standalone host saved on
# the way out.
#
# usage: standalone_edit.sh <standalone-binary> <output-folder> knob|graph
#   knob:  turns the GAIN knob up by 60 px of vertical drag; the selected band
#          (60, the default) must come back boosted by 4 to 8 dB.
#   graph: drags band 53 (A4, 440 Hz) on the graph from the 0 dB line up to
#          the +6 dB line; it must come back at 6 dB (within half a dB) and
#          selected.
set -u
source "$(dirname "$0")/harness.sh"

mode=${3:?knob or graph}
begin_check "standalone_edit_$mode" "$1" "$2"
shot="$outdir/$name.png"
log="$outdir/$name.log"
rm -f "$shot" "$log"

start_private_x
# The first-run tour must not cover the window being edited.
mkdir -p "$(dirname "$(tutorial_marker)")"
printf 'seen\r\n' > "$(tutorial_marker)"

launch_program "$log"
sleep 2.5 # the first frames and the post-attach repaints
locate_editor
case "$mode" in
    knob)
        # GAIN knob: (520, 563, 108 x 108) in the 1280 x 720 layout.
        mouse_drag 574 617 574 557
        band=60 low=4 high=8 ;;
    graph)
        # Graph (63, 62, 1154 x 427) once painted: 440 Hz at x = 572.4,
        # 0 dB at y = 275.5, +6 dB at y = 168.75.
        mouse_drag 572 276 572 169
        band=53 low=5.5 high=6.5 ;;
    *) fail "unknown mode $mode" ;;
esac
take_shot "$shot"
quit_cleanly "$log" button

[ -f "$(standalone_settings)" ] || fail "the standalone host saved no settings"
cp "$(standalone_settings)" "$outdir/$name.settings"
gain=$(saved_parameter "band$band") || fail "no band$band in the saved state"
echo "band$band saved at $gain dB"
in_range "$gain" "$low" "$high" || fail "band$band is at $gain dB, expected $low..$high"
if [ "$mode" = graph ]; then
    selected=$(saved_parameter selectedBand)
    in_range "$selected" "$band" "$band" || fail "selected band is $selected, expected $band"
fi
echo "PASS: $shot"
