#!/usr/bin/env bash
# Plays a test tone through the built LV2 and VST3 plug-ins in a headless
# Ardour session (Ardour's own dummy audio backend, no display needed) and
# checks the levels Ardour's meters read after each of them.
#
#   scripts/ardour_check.sh [BUILD_DIR]      (default: build/)
#
# Needs Debian's `ardour` package (ardour7-lua); installs it when run as root.
# Not part of ./test.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="$(cd "${1:-$root/build}" && pwd)"
lv2_dir="$build_dir/VelaEQIris_artefacts/Release/LV2"
vst3_bundle="$build_dir/VelaEQIris_artefacts/Release/VST3/VELA EQ Iris.vst3"
lv2_uri="https://vela-audio.example/plugins/vela-eq-iris"
ardour_libs=/usr/lib/ardour7

fail() { echo "ardour_check: $*" >&2; exit 1; }

[[ -d "$lv2_dir/VELA EQ Iris.lv2" ]] || fail "no LV2 bundle in $lv2_dir (build VelaEQIris_LV2 first)"
[[ -d "$vst3_bundle" ]] || fail "no VST3 bundle at $vst3_bundle (build VelaEQIris_VST3 first)"

if ! command -v ardour7-lua >/dev/null 2>&1; then
    [[ "$(id -u)" == 0 ]] || fail "ardour7-lua is missing: install Debian's 'ardour' package"
    DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends ardour >/dev/null
fi

# A private home: Ardour's settings, plug-in caches and the session stay out
# of the user's, and no installed copy of the plug-in is found instead.
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export HOME="$work/home"
mkdir -p "$HOME/.vst3"
ln -s "$vst3_bundle" "$HOME/.vst3/"
export LV2_PATH="$lv2_dir"
unset DISPLAY WAYLAND_DISPLAY

# Ardour only loads VST3 plug-ins its scanner has indexed.
LD_LIBRARY_PATH="$ardour_libs${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}" \
    "$ardour_libs/ardour-vst3-scanner" -q -f "$HOME/.vst3/VELA EQ Iris.vst3" \
    || fail "Ardour's VST3 scanner rejects the bundle"

cat > "$work/check.lua" <<'LUA'
-- Each bus makes a sine at the centre of band 60 (E5) and sends it through
-- the plug-ins under test; the post-fader peak meters are compared.
local tone_hz, tone_db = 659.2551, -18
local lv2_uri = os.getenv ("VELA_LV2_URI")

AudioEngine:set_backend ("None (Dummy)", "", "")
if not create_session (os.getenv ("VELA_SESSION_DIR"), "vela_check", 48000) then
	print ("FAIL cannot create a session on the dummy backend")
	return
end

local function set_by_label (proc, label, plain, lower, upper)
	local plugin = proc:to_insert ():plugin (0)
	local control = 0
	for j = 0, plugin:parameter_count () - 1 do
		if plugin:parameter_is_control (j) and plugin:parameter_is_input (j) then
			if plugin:parameter_label (j) == label then
				-- Ardour shows VST3 parameters normalised.
				local _, refs = plugin:get_parameter_descriptor (j, ARDOUR.ParameterDescriptor ())
				local pd = refs[2]
				local value = plain
				if pd.upper <= 1 and upper > 1 then value = (plain - lower) / (upper - lower) end
				return ARDOUR.LuaAPI.set_processor_param (proc, control, value)
			end
			control = control + 1
		end
	end
	return false
end

local function add (bus, proc, index)
	if proc:isnil () then return false end
	return bus:add_processor_by_index (proc, index, nil, true) == 0
end

local function new_bus (name, plugins)
	local bus = Session:new_audio_route (2, 2, nil, 1, name, ARDOUR.PresentationInfo.Flag.AudioBus,
	                                     ARDOUR.PresentationInfo.max_order):front ()
	local tone = ARDOUR.LuaAPI.new_plugin (Session, "SinGen", ARDOUR.PluginType.Lua, "")
	if not add (bus, tone, 0) then print ("FAIL " .. name .. ": no tone generator") end
	ARDOUR.LuaAPI.set_processor_param (tone, 0, tone_hz)
	ARDOUR.LuaAPI.set_processor_param (tone, 1, tone_db)
	for i, spec in ipairs (plugins) do
		local proc = ARDOUR.LuaAPI.new_plugin (Session, spec.id, spec.type, "")
		if not add (bus, proc, i) then print ("FAIL " .. name .. ": cannot load " .. spec.id) return bus end
		if spec.boost and not set_by_label (proc, "E5", spec.boost, -12, 12) then
			print ("FAIL " .. name .. ": no parameter E5")
		end
		print ("LATENCY " .. name .. " " .. proc:signal_latency ())
	end
	return bus
end

local lv2 = { id = lv2_uri, type = ARDOUR.PluginType.LV2 }
local vst3 = { id = "VELA EQ Iris", type = ARDOUR.PluginType.VST3 }
local vst3_boost = { id = "VELA EQ Iris", type = ARDOUR.PluginType.VST3, boost = 6 }
local buses = {
	{ "tone", new_bus ("tone", {}) },
	{ "lv2", new_bus ("lv2", { lv2 }) },
	{ "vst3", new_bus ("vst3", { vst3 }) },
	{ "vst3_boost", new_bus ("vst3_boost", { vst3_boost }) },
	{ "both_boost", new_bus ("both_boost", { lv2, vst3_boost }) },
}

-- Let the tone's level glide settle, then read fresh peaks.
ARDOUR.LuaAPI.usleep (1500000)
for _, entry in ipairs (buses) do entry[2]:peak_meter ():reset_max () end
ARDOUR.LuaAPI.usleep (1000000)
for _, entry in ipairs (buses) do
	for c = 0, 1 do
		print ("PEAK " .. entry[1] .. " " .. c .. " "
		       .. entry[2]:peak_meter ():meter_level (c, ARDOUR.MeterType.MeterMaxPeak))
	end
end
Session:save_state ("", false, false, false, false, false)
close_session ()
LUA

output="$(VELA_LV2_URI="$lv2_uri" VELA_SESSION_DIR="$work/session" \
          timeout 300 ardour7-lua "$work/check.lua" 2>&1)" || true
[[ -z "${VELA_ARDOUR_VERBOSE:-}" ]] || echo "$output"
if grep -q -E '^(FAIL|Error)' <<< "$output"; then
    echo "$output" >&2
    fail "the session could not be set up"
fi
grep -E '^(PEAK|LATENCY)' <<< "$output" || true

# Flat plug-ins leave the tone's level alone; a +6 dB bell at the tone's
# frequency raises it by 6 dB. The LV2 and VST3 latencies agree.
awk -v tone_db=-18 '
    $1 == "PEAK" { peak[$2, $3] = $4; seen[$2] = 1 }
    $1 == "LATENCY" { latency[$2] = latency[$2] " " $3 }
    function expect(bus, gain,    c, level) {
        if (!(bus in seen)) { printf "no level for bus %s\n", bus; bad = 1; return }
        for (c = 0; c < 2; ++c) {
            level = peak[bus, c] + 0
            if (peak[bus, c] ~ /nan|inf/ || level < tone_db + gain - 0.5 || level > tone_db + gain + 0.5) {
                printf "bus %s channel %d: %s dBFS, expected %.1f\n", bus, c, peak[bus, c], tone_db + gain; bad = 1
            }
        }
    }
    END {
        expect("tone", 0); expect("lv2", 0); expect("vst3", 0)
        expect("vst3_boost", 6); expect("both_boost", 6)
        if (latency["lv2"] != latency["vst3"]) { printf "latencies differ: LV2%s, VST3%s\n", latency["lv2"], latency["vst3"]; bad = 1 }
        exit bad
    }' <<< "$output" || fail "unexpected levels in Ardour"
echo "ardour_check: LV2 and VST3 pass the tone as expected in Ardour"
