#!/usr/bin/env bash
# Measures what the standalone program's editor costs the machine, the way a
# user would feel it: the program runs on a private Xvfb display with the
# software renderer, and its own CPU time (user + system, from /proc/PID/stat)
# is read over a stretch of seconds.
#
# usage: editor_cpu.sh <standalone-binary> <scale> <rest|drag> [seconds] [gain]
#   rest  every band flat, no audio, no pointer: the window only sits there
#   drag  all 121 bands at <gain> dB (3 unless given), band 67 dragged up and
#         down on the graph with a motion event about every 16 ms. At +3 dB
#         the bands sum far above the graph's top, so the dragged band, whose
#         gain puts the summed curve under the pointer, stays at -12 dB; at
#         +0.5 dB it follows the pointer.
# Prints one line: "<mode> scale <s>: <percent> % of a core over <n> s (ticks:
# <percent> %)", the run time first, the tick-sampled figure after it.
# The machine's load average is printed too, as other work skews the figure.
# EDITOR_CPU_SHOT=<file.png> keeps a screenshot taken as the drag ends.
set -u
source "$(dirname "$0")/../tests/windowed/harness.sh"

program=${1:?standalone binary}
scale=${2:?interface scale (1 or 2)}
mode=${3:?rest or drag}
seconds=${4:-10}
gain=${5:-3.0}
case "$mode" in rest|drag) ;; *) fail "mode must be rest or drag" ;; esac
[ -x "$program" ] || fail "no program at $program"
for tool in Xvfb xdotool python3; do
    command -v "$tool" >/dev/null || fail "$tool is not installed"
done

# A display large enough that the editor keeps the asked scale (the editor
# shrinks itself to fit the display's user area).
screen_w=$(( 1280 * scale + 200 ))
screen_h=$(( 720 * scale + 260 ))

start_private_x "${screen_w}x${screen_h}"
export KITEEQ_NO_GL=1
mark_tutorial_seen

params=""
if [ "$mode" = drag ]; then
    for band in $(seq 0 120); do params+="<PARAM id=\"band$band\" value=\"$gain\"/>"; done
fi
seed_saved_state "<PARAMETERS guiScale=\"$scale\">$params</PARAMETERS>"

launch_program "$scratch/app.log"
border=$(( (WIDTH - 1280 * scale) / 2 ))
[ "$border" -ge 0 ] || fail "window ${WIDTH}x${HEIGHT} is narrower than the editor at scale $scale"
ex=$(( X + border ))
ey=$(( Y + HEIGHT - border - 720 * scale ))

# Park the pointer outside the window and let the first frames settle.
xdotool mousemove 0 0
sleep 4

# Two readings of the program's CPU time, summed over its threads:
# - run time: the scheduler's own count, in nanoseconds, of the time the
#   threads were on a CPU (first field of /proc/PID/task/*/schedstat);
# - ticks: utime + stime from /proc/PID/stat (fields 14 and 15, counted after
#   the command name in parentheses, which holds spaces here). The kernel
#   charges a whole tick to whatever runs when its tick fires, so a program
#   that wakes briefly and often, as a window at rest does, reads high or low
#   by chance; the run time is the figure to judge by.
run_ns() { cat /proc/"$app_pid"/task/*/schedstat 2>/dev/null | awk '{ s += $1 } END { printf "%.0f\n", s }'; }
cpu_ticks() { sed 's/.*) //' "/proc/$app_pid/stat" | awk '{ print $12 + $13 }'; }
hz=$(getconf CLK_TCK)
# EDITOR_CPU_PERF=<file> records a perf profile of the stretch into the file
# (perf's own sampling then raises the figure a little); EDITOR_CPU_PERF_ARGS
# adds options to perf record, such as "--call-graph dwarf".
perf_pid=""
if [ -n "${EDITOR_CPU_PERF:-}" ]; then
    perf record -F 2000 ${EDITOR_CPU_PERF_ARGS:-} -p "$app_pid" -o "$EDITOR_CPU_PERF" >/dev/null 2>&1 &
    perf_pid=$!
fi
start_run=$(run_ns)
start_ticks=$(cpu_ticks)
start_ns=$(date +%s%N)

if [ "$mode" = rest ]; then
    sleep "$seconds"
else
    # Band 67 sits at x = 705.5 of the 1280 x 720 editor; the drag swings
    # between the +6 and -6 dB lines (y 169 and 382) of the graph.
    x=$(( ex + 705 * scale ))
    top=$(( ey + 180 * scale )) bottom=$(( ey + 370 * scale ))
    xdotool mousemove "$x" "$(( (top + bottom) / 2 ))"
    sleep 0.2
    xdotool mousedown 1
    # One xdotool run for the whole drag, so its pacing does not depend on
    # how fast the shell can start processes.
    moves=()
    y=$top step=$(( 4 * scale ))
    for _ in $(seq 1 $(( seconds * 1000 / 16 ))); do
        moves+=(mousemove "$x" "$y" sleep 0.016)
        y=$(( y + step ))
        if [ "$y" -ge "$bottom" ] || [ "$y" -le "$top" ]; then step=$(( -step )); fi
    done
    xdotool "${moves[@]}"
    # EDITOR_CPU_SHOT names a screenshot of the screen as the drag ends,
    # to see that the band really followed the pointer.
    [ -n "${EDITOR_CPU_SHOT:-}" ] && import -display "$DISPLAY" -window root "$EDITOR_CPU_SHOT"
    xdotool mouseup 1
fi

end_run=$(run_ns)
if [ -n "$perf_pid" ]; then
    kill -INT "$perf_pid"
    wait "$perf_pid"
fi
end_ticks=$(cpu_ticks)
end_ns=$(date +%s%N)
python3 -c "import sys; r0, r1, t0, t1, hz, ns = map(float, sys.argv[1:]); print('%s scale %s: %.2f %% of a core over %.1f s (ticks: %.1f %%)' % ('$mode' + (' at $gain dB' if '$mode' == 'drag' else ''), '$scale', 100.0 * (r1 - r0) / ns, ns / 1e9, 100.0 * (t1 - t0) / hz / (ns / 1e9)))" \
    "$start_run" "$end_run" "$start_ticks" "$end_ticks" "$hz" "$(( end_ns - start_ns ))"
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
