#!/usr/bin/env bash
# Opens the real standalone program on a private X server, checks that its
# window comes up at 1280 x 720 showing the editor's own colours, closes it
# and checks it exited cleanly without error output.
#
# usage: standalone_window.sh <standalone-binary> <output-folder> [name] [case]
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

program=${1:?standalone binary}
outdir=${2:?output folder}
name=${3:-standalone_window}
case_file=${4:-}
[ -n "${KITEEQ_NO_GL+x}" ] && name="${name}_nogl"

fail() { echo "FAIL: $*" >&2; exit 1; }

for tool in Xvfb xdotool import convert; do
    command -v "$tool" >/dev/null || fail "$tool is not installed"
done
[ -x "$program" ] || fail "no program at $program"
mkdir -p "$outdir" || fail "cannot create $outdir"
shot="$outdir/$name.png"
log="$outdir/$name.log"
rm -f "$shot" "$log"

# A private home and configuration folder: the standalone host's settings and
# the tutorial marker of the person running the tests stay untouched, and the
# first-run tour does not cover the window being checked.
scratch=$(mktemp -d)
xvfb_pid=""
app_pid=""
cleanup() {
    [ -n "$app_pid" ] && kill -KILL "$app_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
    rm -rf "$scratch"
}
trap cleanup EXIT
export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/home/.config"
mkdir -p "$XDG_CONFIG_HOME/kiteeq"
printf 'seen\r\n' > "$XDG_CONFIG_HOME/kiteeq/tutorial.seen"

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

# Xvfb picks a free display number itself and writes it to file descriptor 3.
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$scratch/display" >"$scratch/xvfb.log" 2>&1 &
xvfb_pid=$!
display_number=""
for _ in $(seq 1 100); do
    display_number=$(tr -dc '0-9' <"$scratch/display")
    [ -n "$display_number" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.1
done
[ -n "$display_number" ] || fail "Xvfb did not start: $(cat "$scratch/xvfb.log")"
export DISPLAY=":$display_number"

"$program" >"$log" 2>&1 &
app_pid=$!

window=""
for _ in $(seq 1 150); do
    kill -0 "$app_pid" 2>/dev/null || fail "program exited before showing a window: $(cat "$log")"
    window=$(xdotool search --onlyvisible --name "VELA EQ Iris" 2>/dev/null | head -n 1)
    [ -n "$window" ] && break
    sleep 0.2
done
[ -n "$window" ] || fail "no window within 30 s"

# Let the first frames (and the post-attach repaints) land.
sleep 2.5
eval "$(xdotool getwindowgeometry --shell "$window")"
echo "window $window at $X,$Y size ${WIDTH}x${HEIGHT}"
import -display "$DISPLAY" -window root "$shot" || fail "screenshot failed"

# The standalone window wraps the editor in its title bar, the "audio input is
# muted" notice and a one-pixel border, so the editor itself is found by its
# background colour (windowColour, #0D0711): the longest run of it in a column
# just inside the window's left edge gives the editor's top and height, the
# run along a row through the empty strip between graph and knobs its width.
runs() { # crop geometry -> "start length" of the longest #0D0711 run
    convert "$shot" -crop "$1" +repage txt:- | awk '
        NR > 1 { split ($1, p, "[,:]"); i = (p[1] > p[2] ? p[1] : p[2]);
                 if ($3 == "#0D0711") { if (len == 0) s = i; len++; if (len > best) { best = len; bs = s } }
                 else len = 0 }
        END { print bs + 0, best + 0 }'
}
read -r top height <<<"$(runs "1x${HEIGHT}+$(( X + 6 ))+$Y")"
[ "$height" -gt 0 ] || fail "no editor background found in the window"
ey=$(( Y + top ))
read -r left width <<<"$(runs "${WIDTH}x1+$X+$(( ey + 510 ))")"
ex=$(( X + left ))
echo "editor at $ex,$ey size ${width}x${height}"
[ "$width" = 1280 ] && [ "$height" = 720 ] || fail "editor is ${width}x${height}, expected 1280x720"

pixel() { # x y (editor coordinates) -> "r g b"
    convert "$shot" -crop "1x1+$(( ex + $1 ))+$(( ey + $2 ))" +repage -depth 8 txt:- |
        awk 'NR == 2 { gsub (/[()]/, "", $2); split ($2, c, ","); print int (c[1]), int (c[2]), int (c[3]) }'
}
near() { # "r g b" expected-hex
    local r g b er eg eb
    read -r r g b <<<"$1"
    er=$(( 16#${2:0:2} )); eg=$(( 16#${2:2:2} )); eb=$(( 16#${2:4:2} ))
    [ $(( (r-er)*(r-er) + (g-eg)*(g-eg) + (b-eb)*(b-eb) )) -le 27 ]
}

# Window background beside the graph and the graph's own colour (#18121D)
# inside it, away from grid lines and knobs.
for spot in "8 300 0D0711" "1260 300 0D0711" "30 600 0D0711" "300 300 18121D" "700 150 18121D"; do
    read -r px py hex <<<"$spot"
    got=$(pixel "$px" "$py")
    near "$got" "$hex" || fail "pixel ($px,$py) is [$got], expected #$hex"
done

# A real editor draws knobs, text and buttons: many more than two colours.
colours=$(convert "$shot" -crop "1280x720+$ex+$ey" +repage -unique-colors -format "%w" info:)
[ "$colours" -ge 50 ] || fail "only $colours colours in the editor"

interact

# SIGINT is the program's clean quit: JUCE's message loop turns it into a
# normal application shutdown, which closes the editor without saving the
# state. The close button saves it first. There is no window manager, so the
# button is JUCE's own, 20 px wide at the right end of the 26 px title bar
# inside the window's one-pixel border.
if [ -n "$close_with_button" ]; then
    xdotool mousemove --sync $(( X + WIDTH - 16 )) $(( Y + 14 )) click 1 || fail "cannot click the close button"
else
    kill -INT "$app_pid"
fi
status=""
for _ in $(seq 1 100); do
    if ! kill -0 "$app_pid" 2>/dev/null; then
        wait "$app_pid"; status=$?
        break
    fi
    sleep 0.1
done
[ -n "$status" ] || fail "program did not exit within 10 s"
app_pid=""
[ "$status" -eq 0 ] || fail "program exited with status $status: $(cat "$log")"

# Without a JACK server JUCE reports its connection attempts; nothing else
# may appear.
noise='^(Cannot connect to server|jack server is not running|JackShmReadWritePtr|Jack: |JackClient|connect\(2\) call to .* failed|attempt to connect to server failed)'
unexpected=$(grep -Ev "$noise" "$log" | grep -v '^[[:space:]]*$')
[ -z "$unexpected" ] || fail "unexpected output: $unexpected"

after_exit

echo "PASS: $shot"
