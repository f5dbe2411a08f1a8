# Shared steps of the windowed checks: a private home and X server, the real
# standalone program in a window, the editor located inside it, pixels and
# mouse gestures in editor coordinates, a clean quit, and the state the
# standalone host saved on the way out. Sourced by the check scripts, which
# set $program, $outdir and $name first.
set -u

fail() { echo "FAIL: $*" >&2; exit 1; }

for tool in Xvfb xdotool import convert python3; do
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
settings="$HOME/.config/VELA EQ Iris.settings"

start_program() {
    # Xvfb picks a free display number itself and writes it to file descriptor 3.
    Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$scratch/display" >"$scratch/xvfb.log" 2>&1 &
    xvfb_pid=$!
    local display_number=""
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
    locate_editor
}

# The standalone window wraps the 1280 x 720 editor in a frame of equal width
# left, right and below, with its title bar and the "audio input is muted"
# notice above: the editor sits centred and at the bottom of the window.
locate_editor() {
    eval "$(xdotool getwindowgeometry --shell "$window")"
    echo "window $window at $X,$Y size ${WIDTH}x${HEIGHT}"
    [ "$WIDTH" -ge 1280 ] && [ "$HEIGHT" -ge 720 ] || fail "window ${WIDTH}x${HEIGHT} cannot hold a 1280x720 editor"
    local border=$(( (WIDTH - 1280) / 2 ))
    ex=$(( X + border ))
    ey=$(( Y + HEIGHT - border - 720 ))
    echo "editor at $ex,$ey"
}

screenshot() {
    import -display "$DISPLAY" -window root "$shot" || fail "screenshot failed"
}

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

expect_pixels() { # "x y hex" ...
    local spot px py hex got
    for spot in "$@"; do
        read -r px py hex <<<"$spot"
        got=$(pixel "$px" "$py")
        near "$got" "$hex" || fail "pixel ($px,$py) is [$got], expected #$hex"
    done
}

# Presses the left button at (x0,y0) and moves in small steps to (x1,y1)
# before releasing, all in editor coordinates.
mouse_drag() {
    local x0=$1 y0=$2 x1=$3 y1=$4 steps=12 i
    xdotool mousemove $(( ex + x0 )) $(( ey + y0 ))
    sleep 0.3
    xdotool mousedown 1
    sleep 0.2
    for i in $(seq 1 $steps); do
        xdotool mousemove $(( ex + x0 + (x1 - x0) * i / steps )) $(( ey + y0 + (y1 - y0) * i / steps ))
        sleep 0.05
    done
    sleep 0.2
    xdotool mouseup 1
    sleep 0.5
}

# A click on the close button at the right end of the standalone window's
# title bar: the host saves the plug-in state and quits.
close_window() {
    xdotool mousemove $(( X + WIDTH - 19 )) $(( Y + 12 ))
    sleep 0.3
    xdotool click 1
    wait_for_clean_exit
}

# SIGINT is the program's clean quit: JUCE's message loop turns it into a
# normal application shutdown, which closes the editor (without saving the
# plug-in state).
quit_program() {
    kill -INT "$app_pid"
    wait_for_clean_exit
}

wait_for_clean_exit() {
    local status=""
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
    local noise='^(Cannot connect to server|jack server is not running|JackShmReadWritePtr|Jack: |JackClient|connect\(2\) call to .* failed|attempt to connect to server failed)'
    local unexpected
    unexpected=$(grep -Ev "$noise" "$log" | grep -v '^[[:space:]]*$')
    [ -z "$unexpected" ] || fail "unexpected output: $unexpected"
    [ -f "$settings" ] && cp "$settings" "$outdir/$name.settings"
}

# The plain value of a parameter in the state the standalone host saved
# ("filterState": JUCE's own base64 of the XML-in-binary block).
saved_parameter() { # id
    python3 - "$settings" "$1" <<'PY'
import sys, xml.etree.ElementTree as ET
settings, wanted = sys.argv[1], sys.argv[2]
root = ET.parse(settings).getroot()
encoded = next(v.get("val") for v in root.iter("VALUE") if v.get("name") == "filterState")
size, chars = encoded.split(".", 1)
table = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"
bits = 0
for i, c in enumerate(chars):
    bits |= table.index(c) << (6 * i)
block = bits.to_bytes(len(chars) * 6 // 8 + 1, "little")[: int(size)]
length = int.from_bytes(block[4:8], "little")
state = ET.fromstring(block[8 : 8 + length].rstrip(b"\0"))
print(next(p.get("value") for p in state.iter("PARAM") if p.get("id") == wanted))
PY
}

in_range() { # value low high
    python3 -c "import sys; v, lo, hi = map(float, sys.argv[1:]); sys.exit(0 if lo <= v <= hi else 1)" "$@"
}
