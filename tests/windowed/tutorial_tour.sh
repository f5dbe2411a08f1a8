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

# The editor's window background (#0D0711) under the tour's black at 0.72.
dimmed=040205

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
expect_pixels "$outdir/${name}_after.png" "8 300 0D0711" "300 300 18121D" "1260 300 0D0711"

# Step 1 spotlights the graph and dims the rest; step 9 still dims.
expect_pixels "$outdir/${name}_step1.png" "8 300 $dimmed" "1260 300 $dimmed" "300 300 18121D" "700 150 18121D"
expect_pixels "$outdir/${name}_step9.png" "8 300 $dimmed" "300 300 $dimmed"

[ -f "$marker" ] || fail "no marker at $marker after the tour"
cmp -s "$marker" <(printf 'seen\r\n') || fail "marker holds [$(od -c "$marker")]"
quit_cleanly "$outdir/${name}_first.log"

launch_program "$outdir/${name}_second.log"
sleep 2.5
second="$outdir/${name}_second.png"
take_shot "$second"
read -r _ dim_run <<<"$(runs "$second" "1x${HEIGHT}+$(( X + 6 ))+$Y" "$dimmed")"
[ "$dim_run" -lt 100 ] || fail "the tour started again on the second start"
locate_editor
expect_pixels "$second" "8 300 0D0711" "1260 300 0D0711"
quit_cleanly "$outdir/${name}_second.log"

echo "PASS: $outdir/${name}_step1.png"
