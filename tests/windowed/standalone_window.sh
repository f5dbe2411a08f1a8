#!/usr/bin/env bash
# Opens the real standalone program on a private X server, checks that its
# window holds the 1280 x 720 editor showing its hardware, header and graph,
# closes it and checks it exited cleanly without error output.
#
# usage: standalone_window.sh <standalone-binary> <output-folder> [name]
# The screenshot and the program's log are kept in the output folder as
# <name>.png and <name>.log. KITEEQ_NO_GL and KITE_GL_VSYNC pass through from
# the caller's environment.
program=${1:?standalone binary}
outdir=${2:?output folder}
name=${3:-standalone_window}
[ -n "${KITEEQ_NO_GL+x}" ] && name="${name}_nogl"
. "$(dirname "$0")/harness.sh"

start_program
screenshot

# The seams beside the rack ears run the full height, the header is window
# coloured (#0D0711) between title and subtitle, and a flat graph shows its
# shade (#0A070C) between the grid lines.
expect_pixels "47 5 050608" "47 710 050608" "1232 360 050608" \
              "700 5 0D0711" "700 40 0D0711" \
              "300 300 0A070C" "700 150 0A070C" "900 420 0A070C"

# A real editor draws knobs, text and buttons: many more than two colours.
colours=$(convert "$shot" -crop "1280x720+$ex+$ey" +repage -unique-colors -format "%w" info:)
[ "$colours" -ge 50 ] || fail "only $colours colours in the editor"

quit_program
echo "PASS: $shot"
