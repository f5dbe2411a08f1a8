#!/usr/bin/env bash
# Opens the real standalone program on a private X server, checks that its
# window comes up at 1280 x 720 showing the editor's own colours, closes it
# and checks it exited cleanly without error output.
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
# The first-run tour must not cover the window being checked.
mkdir -p "$(dirname "$(tutorial_marker)")"
printf 'seen\r\n' > "$(tutorial_marker)"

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
locate_editor "$shot" 0D0711

# Window background beside the graph and the graph's own colour (#18121D)
# inside it, away from grid lines and knobs.
expect_pixels "$shot" "8 300 0D0711" "1260 300 0D0711" "30 600 0D0711" "300 300 18121D" "700 150 18121D"

# A real editor draws knobs, text and buttons: many more than two colours.
colours=$(convert "$shot" -crop "1280x720+$ex+$ey" +repage -unique-colors -format "%w" info:)
[ "$colours" -ge 50 ] || fail "only $colours colours in the editor"

interact
quit_cleanly "$log" ${close_with_button:+button}
after_exit

echo "PASS: $shot"
