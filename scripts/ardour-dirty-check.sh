#!/usr/bin/env bash
# By-hand check: does an LV2 plug-in leave an Ardour session marked modified after a save?
#
# Runs Ardour's headless Lua session tool (Dummy backend) under gdb: creates a session with one
# stereo track, inserts the plug-in, lets the engine run, saves three times (twice back to back,
# once after more running) and prints every caller of Session::set_dirty from the first save on.
# Ardour's Lua has no query for the dirty flag, so the breakpoint is the measurement: no caller
# after the first save means the session stayed clean. Also lists the plug-in's saved state
# folders (a new stateN per save means the plug-in's state differed between saves).
#
# Needs: apt-get install ardour ardour-lv2-plugins gdb (not part of the build or the tests).
# Usage: scripts/ardour-dirty-check.sh [PLUGIN_URI] [LV2_BUNDLE_PARENT_DIR]
#   default URI: this plug-in's; default bundle dir: the Release build's LV2 folder.
#   Control run with an Ardour plug-in: scripts/ardour-dirty-check.sh urn:ardour:a-delay
set -euo pipefail
cd "$(dirname "$0")/.."

uri=${1:-https://brellvane-audio.invalid/plugins/orvanel-delay}
bundles=${2:-$PWD/${BUILD_DIR:-build}/OrvanelDelay_artefacts/Release/LV2}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cat > "$work/check.lua" <<'EOF'
local s = create_session(os.getenv("SESS_DIR"), "sess", 48000)
assert(s, "could not create the session")
local tracks = Session:new_audio_track(2, 2, nil, 1, "T", ARDOUR.PresentationInfo.max_order,
                                       ARDOUR.TrackMode.Normal, true, false)
local p = ARDOUR.LuaAPI.new_plugin(Session, os.getenv("PLUGIN_URI"), ARDOUR.PluginType.LV2, "")
assert(not p:isnil(), "plug-in not found")
tracks:front():add_processor_by_index(p, 0, nil, true)
sleep(2)
io.open(os.getenv("MARK_FILE"), "w"):close()
Session:save_state("", false, false, false, false, false)
Session:save_state("", false, false, false, false, false)
sleep(2)
Session:save_state("", false, false, false, false, false)
sleep(2)
io.stderr:write("MARK end\n")
close_session()
EOF

# set_dirty is reported only once the script's first save begins (Lua leaves a mark file then):
# building the session before it sets the flag, and saves it too.
cat > "$work/gdb.cmd" <<EOF
set pagination off
set breakpoint pending on
handle SIG32 SIG33 SIG34 SIGPIPE nostop noprint pass
python
import os
class Saving(gdb.Function):
    def __init__(self):
        super().__init__("saving")
    def invoke(self):
        return 1 if os.path.exists("$work/mark") else 0
Saving()
end
break ARDOUR::Session::save_state
commands
silent
if \$saving()
printf "=== save_state\\n"
end
continue
end
break ARDOUR::Session::set_dirty
commands
silent
if \$saving()
printf "=== set_dirty after a save\\n"
bt 10
end
continue
end
run
quit
EOF

export LD_LIBRARY_PATH=/usr/lib/ardour7 ARDOUR_DATA_PATH=/usr/share/ardour7 ARDOUR_CONFIG_PATH=/etc/ardour7 \
       ARDOUR_DLL_PATH=/usr/lib/ardour7 VAMP_PATH=/usr/lib/ardour7/vamp
# A private HOME: the bundles are found in its ~/.lv2, and Ardour's own settings stay untouched.
mkdir -p "$work/.lv2"
cp -r "$bundles"/*.lv2 "$work/.lv2/" 2>/dev/null || true
HOME="$work" PLUGIN_URI="$uri" SESS_DIR="$work/session" MARK_FILE="$work/mark" \
    gdb -q -batch -x "$work/gdb.cmd" --args /usr/lib/ardour7/luasession "$work/check.lua" > "$work/log" 2>&1 || true

grep -q "MARK end" "$work/log" || { grep -v '^\[' "$work/log" | tail -20; echo "the Lua run did not finish"; exit 2; }
echo "saves by the check: $(grep -c '=== save_state' "$work/log")"
echo "state folders:      $(ls "$work/session/plugins/"*/ 2>/dev/null | tr '\n' ' ')"
hits=$(grep -c '=== set_dirty after a save' "$work/log" || true)
echo "set_dirty calls after the first save: $hits"
if [ "$hits" -gt 0 ]; then
    # Callers, without the PLT stubs' duplicate frames.
    grep -A10 '=== set_dirty after a save' "$work/log" | grep '^#' | grep -v '@plt' | sed 's/ (.*//' | sort | uniq -c | sort -rn | head -30
    exit 1
fi
