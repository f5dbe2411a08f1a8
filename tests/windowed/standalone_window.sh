#!/usr/bin/env bash
# Opens the real standalone program on a private X server, checks that its
# window holds the 1280 x 720 editor showing its hardware, header and graph,
# closes it and checks it exited cleanly without error output.
#
# usage: standalone_window.sh <standalone-binary> <output-folder> [name] [case-file]
# The screenshot and the program's log are kept in the output folder as
# <name>.png and <name>.log. KITEEQ_NO_GL and KITE_GL_VSYNC pass through from
# the caller's environment.
#
# A case file adds a scenario to these checks. It is sourced by this script
# and may define: prepare (runs before the program starts, with the private
# HOME set), interact (runs once the editor is found; ex, ey are its screen
# position, window its X window) and after_exit (runs after a clean exit).
# With close_with_button=1 the program is closed with its title bar's close
# button, which makes the standalone host save its state, instead of with
# SIGINT.
set -u
source "$(dirname "$0")/harness.sh"

begin_check standalone_window "$@"
case_file=${4:-}
shot="$outdir/$name.png"
log="$outdir/$name.log"
rm -f "$shot" "$log"

start_private_x
mark_tutorial_seen

here=$(cd "$(dirname "$0")" && pwd)
prepare() { :; }
interact() { :; }
after_exit() { :; }
close_with_button=""
if [ -n "$case_file" ]; then
    # shellcheck source=/dev/null
    . "$case_file" || fail "cannot read $case_file"
fi
prepare

launch_program "$log"

# Let the first frames (and the post-attach repaints) land.
sleep 2.5
take_shot "$shot"
locate_editor

# The seams beside the rack ears run the full height, the header is window
# coloured (#0D0711) between title and subtitle, and a flat graph shows its
# shade (#0A070C) between the grid lines.
expect_pixels "$shot" "47 5 050608" "47 710 050608" "1232 360 050608" \
              "700 5 0D0711" "700 40 0D0711" \
              "300 300 0A070C" "700 150 0A070C" "900 420 0A070C"

# A real editor draws knobs, text and buttons: many more than two colours.
colours=$(convert "$shot" -crop "1280x720+$ex+$ey" +repage -unique-colors -format "%w" info:)
[ "$colours" -ge 50 ] || fail "only $colours colours in the editor"

interact
quit_cleanly "$log" ${close_with_button:+button}
after_exit

echo "PASS: $shot"
