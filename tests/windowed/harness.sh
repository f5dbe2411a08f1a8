# Shared pieces of the windowed checks, sourced by each check script: a
# private X server and home folder, starting the standalone program and
# finding its editor on screen, reading pixels from screenshots, and a clean
# quit with a check of the program's output.
#
# Each script starts with begin_check.

fail() { echo "FAIL: $*" >&2; exit 1; }

# Reads the common arguments <standalone-binary> <output-folder> [name] into
# program, outdir and name (suffixed "_nogl" when KITEEQ_NO_GL is set) and
# checks the tools and the output folder.
begin_check() { # default-name "$@"
    local default_name=$1
    shift
    program=${1:?standalone binary}
    outdir=${2:?output folder}
    name=${3:-$default_name}
    [ -n "${KITEEQ_NO_GL+x}" ] && name="${name}_nogl"

    for tool in Xvfb xdotool import convert compare; do
        command -v "$tool" >/dev/null || fail "$tool is not installed"
    done
    [ -x "$program" ] || fail "no program at $program"
    mkdir -p "$outdir" || fail "cannot create $outdir"
}

# A private home and configuration folder, so the standalone host's settings
# and the tutorial marker of the person running the tests stay untouched,
# and an Xvfb display (1920 x 1080 unless a size is given). Everything goes
# away on exit.
start_private_x() { # [WIDTHxHEIGHT]
    local size=${1:-1920x1080}
    scratch=$(mktemp -d)
    xvfb_pid=""
    app_pid=""
    trap cleanup EXIT
    export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/home/.config"
    mkdir -p "$XDG_CONFIG_HOME"

    # Xvfb picks a free display number itself and writes it to file descriptor 3.
    Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp 3>"$scratch/display" >"$scratch/xvfb.log" 2>&1 &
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
}

cleanup() {
    [ -n "$app_pid" ] && kill -KILL "$app_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
    rm -rf "$scratch"
}

tutorial_marker() { echo "$XDG_CONFIG_HOME/kiteeq/tutorial.seen"; }

# Writes the marker the program leaves after the tour, so the first-run tour
# does not cover the window being checked.
mark_tutorial_seen() {
    mkdir -p "$(dirname "$(tutorial_marker)")"
    printf 'seen\r\n' > "$(tutorial_marker)"
}

# Starts the program with its output in the given log and waits for its
# window; sets app_pid and window.
launch_program() { # log
    "$program" >"$1" 2>&1 &
    app_pid=$!
    window=""
    for _ in $(seq 1 150); do
        kill -0 "$app_pid" 2>/dev/null || fail "program exited before showing a window: $(cat "$1")"
        window=$(xdotool search --onlyvisible --name "VELA EQ Iris" 2>/dev/null | head -n 1)
        [ -n "$window" ] && break
        sleep 0.2
    done
    [ -n "$window" ] || fail "no window within 30 s"
    eval "$(xdotool getwindowgeometry --shell "$window")"
    echo "window $window at $X,$Y size ${WIDTH}x${HEIGHT}"
}

take_shot() { # file
    import -display "$DISPLAY" -window root "$1" || fail "screenshot failed"
}

# The standalone window wraps the 1280 x 720 editor in a frame of equal width
# left, right and below, with its title bar and the "audio input is muted"
# notice above: the editor sits centred and at the bottom of the window.
# Sets ex, ey (the editor's top-left on screen).
locate_editor() {
    [ "$WIDTH" -ge 1280 ] && [ "$HEIGHT" -ge 720 ] || fail "window ${WIDTH}x${HEIGHT} cannot hold a 1280x720 editor"
    local border=$(( (WIDTH - 1280) / 2 ))
    ex=$(( X + border ))
    ey=$(( Y + HEIGHT - border - 720 ))
    echo "editor at $ex,$ey"
}

pixel() { # shot x y (editor coordinates) -> "r g b"
    convert "$1" -crop "1x1+$(( ex + $2 ))+$(( ey + $3 ))" +repage -depth 8 txt:- |
        awk 'NR == 2 { gsub (/[()]/, "", $2); split ($2, c, ","); print int (c[1]), int (c[2]), int (c[3]) }'
}

near() { # "r g b" expected-hex
    local r g b er eg eb
    read -r r g b <<<"$1"
    er=$(( 16#${2:0:2} )); eg=$(( 16#${2:2:2} )); eb=$(( 16#${2:4:2} ))
    [ $(( (r-er)*(r-er) + (g-eg)*(g-eg) + (b-eb)*(b-eb) )) -le 27 ]
}

expect_pixels() { # shot "x y hex"...
    local shot=$1 spot px py hex got
    shift
    for spot in "$@"; do
        read -r px py hex <<<"$spot"
        got=$(pixel "$shot" "$px" "$py")
        near "$got" "$hex" || fail "pixel ($px,$py) of $(basename "$shot") is [$got], expected #$hex"
    done
}

click_editor() { # x y (editor coordinates)
    xdotool mousemove --sync "$(( ex + $1 ))" "$(( ey + $2 ))" click 1
}

# SIGINT is the program's clean quit: JUCE's message loop turns it into a
# normal application shutdown, which closes the editor without saving the
# state. The close button ("button" as second argument) saves it first.
# There is no window manager, so the button is JUCE's own, 20 px wide at the
# right end of the 26 px title bar inside the window's one-pixel border.
# Without a JACK server JUCE reports its connection attempts; nothing else
# may appear.
quit_cleanly() { # log [button]
    if [ "${2:-}" = button ]; then
        xdotool mousemove --sync $(( X + WIDTH - 16 )) $(( Y + 14 )) click 1 || fail "cannot click the close button"
    else
        kill -INT "$app_pid"
    fi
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
    [ "$status" -eq 0 ] || fail "program exited with status $status: $(cat "$1")"

    local noise unexpected
    noise='^(Cannot connect to server|jack server is not running|JackShmReadWritePtr|Jack: |JackClient|connect\(2\) call to .* failed|attempt to connect to server failed)'
    unexpected=$(grep -Ev "$noise" "$1" | grep -v '^[[:space:]]*$')
    [ -z "$unexpected" ] || fail "unexpected output: $unexpected"
}

# Presses the left button at (x0,y0) and moves in small steps to (x1,y1)
# before releasing, all in editor coordinates.
mouse_drag() { # x0 y0 x1 y1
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

# The standalone host's settings file, and a parameter's plain value in the
# state it saved there ("filterState").
standalone_settings() { echo "$HOME/.config/VELA EQ Iris.settings"; }
# Seeds the state the standalone host restores at start.
seed_saved_state() { # state-xml
    local settings
    settings=$(standalone_settings)
    mkdir -p "$(dirname "$settings")"
    python3 "$(dirname "${BASH_SOURCE[0]}")/standalone_state.py" write "$settings" "$1" || fail "cannot seed $settings"
}
saved_parameter() { # id
    python3 "$(dirname "${BASH_SOURCE[0]}")/standalone_state.py" param "$(standalone_settings)" "$1"
}

# Fails unless the saved state holds the parameter within low..high.
expect_saved_parameter() { # id low high
    [ -f "$(standalone_settings)" ] || fail "the standalone host saved no settings"
    local value
    value=$(saved_parameter "$1") || fail "no $1 in the saved state"
    echo "saved $1: $value"
    python3 -c "import sys; v, lo, hi = map(float, sys.argv[1:]); sys.exit(0 if lo <= v <= hi else 1)" "$value" "$2" "$3" ||
        fail "$1 is $value, expected $2..$3"
}
