#!/usr/bin/env bash
# Opens the real standalone program on a private X server, checks that its
# window comes up at 1280 x 720 showing the editor's own colours, closes it
# and checks it exited cleanly without error output.
#
# usage: standalone_window.sh <standalone-binary> <output-folder> [name]
# The screenshot and the program's log are kept in the output folder as
# <name>.png and <name>.log. KITEEQ_NO_GL and KITE_GL_VSYNC pass through from
# the caller's environment.
set -u
source "$(dirname "$0")/harness.sh"

begin_check standalone_window "$@"
shot="$outdir/$name.png"
log="$outdir/$name.log"
rm -f "$shot" "$log"

start_private_x
# The first-run tour must not cover the window being checked.
mkdir -p "$(dirname "$(tutorial_marker)")"
printf 'seen\r\n' > "$(tutorial_marker)"

launch_program "$log"

# Let the first frames (and the post-attach repaints) land.
sleep 2.5
take_shot "$shot"
locate_editor "$shot" 0D0711

# Window background beside the graph and the graph's own colour (#18121D)
# inside it, away from grid lines and knobs.
expect_pixels "$shot" "8 300 0D0711" "1260 300 0D0711" "30 600 0D0711" "300 300 18121D" "700 150 18121D"

# A real editor draws knobs, text and buttons: many more than two colours.
colours=$(convert "$shot" -crop "1280x720+$ex+$ey" +repage -unique-colors -format "%w" info:)
[ "$colours" -ge 50 ] || fail "only $colours colours in the editor"

quit_cleanly "$log"
echo "PASS: $shot"
