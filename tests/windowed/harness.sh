# Shared steps of the window checks, sourced by them: a private X server and
# home, the real standalone program in it, the editor found in a screenshot,
# pixel probes and a clean quit.
#
# The caller sets `program` and `outdir` before sourcing. After
# harness_launch: DISPLAY, app_pid, window and the window geometry (X, Y,
# WIDTH, HEIGHT); after harness_find_editor: ex, ey (the editor's top-left
# corner on the screen), width and height.

fail() { echo "FAIL: $*" >&2; exit 1; }

for tool in Xvfb xdotool import convert; do
    command -v "$tool" >/dev/null || fail "$tool is not installed"
done
[ -x "$program" ] || fail "no program at $program"
mkdir -p "$outdir" || fail "cannot create $outdir"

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

# Starts Xvfb and the program (output to $1), waits for its window and for the
# first frames (and the post-attach repaints) to land.
harness_launch() {
    local log=$1 display_number=""
    # Xvfb picks a free display number itself and writes it to descriptor 3.
    Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$scratch/display" >"$scratch/xvfb.log" 2>&1 &
    xvfb_pid=$!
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

    sleep 2.5
    eval "$(xdotool getwindowgeometry --shell "$window")"
    echo "window $window at $X,$Y size ${WIDTH}x${HEIGHT}"
}

screenshot() { # file
    import -display "$DISPLAY" -window root "$1" || fail "screenshot failed"
}

# The standalone window wraps the editor in its title bar, the "audio input is
# muted" notice and a one-pixel border, so the editor itself is found by its
# background colour (windowColour, #0D0711) in screenshot $1: the longest run
# of it in a column just inside the window's left edge gives the editor's top
# and height, the run along a row through the empty strip between graph and
# knobs its width.
harness_find_editor() {
    local shot=$1 top left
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
}

pixel() { # screenshot x y (editor coordinates) -> "r g b"
    convert "$1" -crop "1x1+$(( ex + $2 ))+$(( ey + $3 ))" +repage -depth 8 txt:- |
        awk 'NR == 2 { gsub (/[()]/, "", $2); split ($2, c, ","); print int (c[1]), int (c[2]), int (c[3]) }'
}

near() { # "r g b" expected-hex
    local r g b er eg eb
    read -r r g b <<<"$1"
    er=$(( 16#${2:0:2} )); eg=$(( 16#${2:2:2} )); eb=$(( 16#${2:4:2} ))
    [ $(( (r-er)*(r-er) + (g-eg)*(g-eg) + (b-eb)*(b-eb) )) -le 27 ]
}

# SIGINT is the program's clean quit: JUCE's message loop turns it into a
# normal application shutdown, which closes the editor. The exit status must
# be 0 and the log ($1) free of anything but JACK's connection noise.
harness_quit() {
    local log=$1 status="" noise unexpected
    kill -INT "$app_pid"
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

    # Without a JACK server JUCE reports its connection attempts; nothing
    # else may appear.
    noise='^(Cannot connect to server|jack server is not running|JackShmReadWritePtr|Jack: |JackClient|connect\(2\) call to .* failed|attempt to connect to server failed)'
    unexpected=$(grep -Ev "$noise" "$log" | grep -v '^[[:space:]]*$')
    [ -z "$unexpected" ] || fail "unexpected output: $unexpected"
}
