#!/usr/bin/env bash
# The first-run tour in the real standalone program on a private X server:
# a first start without the tutorial marker dims the editor around a
# spotlight on the graph; nine clicks outside the card walk through the nine
# steps (each click changes the picture, the ninth ends the tour) and the
# marker exists afterwards with its exact bytes; a second start shows no tour.
#
# usage: tutorial_tour.sh <standalone-binary> <output-folder> [name]
# Screenshots (<name>_stepN.png, <name>_after.png, <name>_second.png) and the
# program's logs stay in the output folder.
set -u
source "$(dirname "$0")/harness.sh"

begin_check tutorial_tour "$@"
rm -f "$outdir/$name"_*.png "$outdir/$name"_*.log

# The header's window colour (#0D0711) and the flat graph's shade (#0A070C)
# under the tour's black at 0.72.
dimmed=040205
dimmed_graph=030203

start_private_x
marker=$(tutorial_marker)
[ ! -e "$marker" ] || fail "marker present before the first start"

launch_program "$outdir/${name}_first.log"
sleep 2.5 # the tour starts 450 ms after the editor opens

# Everything left of x = 12 lies outside the card at every step, so a click
# there (in window coordinates, just inside the editor's left edge) advances.
for step in $(seq 1 9); do
    take_shot "$outdir/${name}_step$step.png"
    if [ "$step" -gt 1 ]; then
        changed=$(compare -metric AE "$outdir/${name}_step$(( step - 1 )).png" "$outdir/${name}_step$step.png" null: 2>&1)
        [ "${changed%% *}" != 0 ] || fail "the click before step $step changed nothing"
    fi
    [ ! -e "$marker" ] || fail "marker written before the tour ended (step $step)"
    xdotool mousemove "$(( X + 6 ))" "$(( Y + HEIGHT / 2 ))" click 1
    sleep 0.6
done
take_shot "$outdir/${name}_after.png"

# Located now that the dimming is gone; the window has not moved.
locate_editor
expect_pixels "$outdir/${name}_after.png" "700 40 0D0711" "300 300 0A070C" "700 150 0A070C"

# Step 1 spotlights the graph and dims the rest; step 9 still dims.
expect_pixels "$outdir/${name}_step1.png" "700 40 $dimmed" "700 5 $dimmed" "300 300 0A070C" "700 150 0A070C"
# Step 9 spotlights the header and dims the graph.
expect_pixels "$outdir/${name}_step9.png" "700 40 0D0711" "300 420 $dimmed_graph" "900 420 $dimmed_graph"

[ -f "$marker" ] || fail "no marker at $marker after the tour"
cmp -s "$marker" <(printf 'seen\r\n') || fail "marker holds [$(od -c "$marker")]"
quit_cleanly "$outdir/${name}_first.log"

launch_program "$outdir/${name}_second.log"
sleep 2.5
second="$outdir/${name}_second.png"
take_shot "$second"
locate_editor
# Undimmed header and graph: the tour did not start again.
expect_pixels "$second" "700 40 0D0711" "700 5 0D0711" "300 300 0A070C"
quit_cleanly "$outdir/${name}_second.log"

echo "PASS: $outdir/${name}_step1.png"
