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

program=${1:?standalone binary}
outdir=${2:?output folder}
name=${3:-standalone_window}
[ -n "${KITEEQ_NO_GL+x}" ] && name="${name}_nogl"

source "$(dirname "$0")/harness.sh"
shot="$outdir/$name.png"
log="$outdir/$name.log"
rm -f "$shot" "$log"

harness_launch "$log"
screenshot "$shot"
harness_find_editor "$shot"

# Window background beside the graph and the graph's own colour (#18121D)
# inside it, away from grid lines and knobs.
for spot in "8 300 0D0711" "1260 300 0D0711" "30 600 0D0711" "300 300 18121D" "700 150 18121D"; do
    read -r px py hex <<<"$spot"
    got=$(pixel "$shot" "$px" "$py")
    near "$got" "$hex" || fail "pixel ($px,$py) is [$got], expected #$hex"
done

# A real editor draws knobs, text and buttons: many more than two colours.
colours=$(convert "$shot" -crop "1280x720+$ex+$ey" +repage -unique-colors -format "%w" info:)
[ "$colours" -ge 50 ] || fail "only $colours colours in the editor"

harness_quit "$log"
echo "PASS: $shot"
