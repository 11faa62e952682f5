#!/usr/bin/env bash
# voxdesk on a desktop without a notification area (no trayer): the close
# box minimises instead of hiding, "/minimize" starts minimised, and the
# window always comes back. Also: a file dropped on the window opens.
# Runs inside scripts/with-xvfb without TW_WITH_TRAY.
set -uo pipefail
. "$(dirname "$0")/lib.sh"

write_conf '[Clipboard]' 'Watch=0' '[Alarm]' 'EnableAlarm=0' '[%General]' 'ResidesTray=1'
iconic() { xprop -id "$1" WM_STATE 2>/dev/null | grep -q 'window state: Iconic'; }
wait_state() { # window iconic|shown seconds
    local deadline=$(($(now_ms) + $3 * 1000))
    while (($(now_ms) < deadline)); do
        if [[ $2 == iconic ]]; then iconic "$1" && return 0; else mapped "$1" && ! iconic "$1" && return 0; fi
        sleep 0.05
    done
    return 1
}
close_box() {
    local x y w h extents
    read -r x y w h <<<"$(geometry "$main")"
    extents=$(xprop -id "$main" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
    read -r _ right top _ <<<"$extents"
    xdotool mousemove $((x + w + right - 12)) $((y - top / 2 - 1)) click 1
}

start_main || { fail "no main window"; finish; }
[[ -z "$(tray_icon)" ]] && pass "no tray icon without a notification area" || fail "a tray icon without trayer?"

# ---- the close box minimises; the window comes back
xdotool windowactivate --sync "$main" 2>/dev/null
close_box
if wait_state "$main" iconic 3 && running; then
    pass "close box without a tray: minimised, running"
else
    fail "close box without a tray: $(xprop -id "$main" WM_STATE 2>/dev/null | tail -1)"
fi
shot notray_minimised
xdotool windowactivate "$main" 2>/dev/null
wait_state "$main" shown 3 && pass "the minimised window came back" || fail "the window did not come back"

# ---- a file dropped on the window opens
echo 'Dropped file text.' >"$TW_TEST_HOME/dropped.txt"
"$TW_BIN/../tests/tw_drag_source" "$TW_TEST_HOME/dropped.txt" >"$TW_TEST_HOME/drag.log" 2>&1 &
drag=$!
source_win=
for _ in $(seq 50); do source_win=$(xdotool search --onlyvisible --name '^drag source$' 2>/dev/null | head -n1); [[ -n "$source_win" ]] && break; sleep 0.1; done
if [[ -n "$source_win" ]]; then
    read -r sx sy sw sh <<<"$(geometry "$source_win")"
    read -r mx my mw mh <<<"$(geometry "$main")"
    xdotool mousemove $((sx + sw / 2)) $((sy + sh / 2)) mousedown 1
    sleep 0.3
    tx=$((mx + mw / 2)) ty=$((my + mh * 2 / 3))
    for step in 1 2 3 4 5 6 7 8 9 10; do
        xdotool mousemove $((sx + sw / 2 + (tx - sx - sw / 2) * step / 10)) $((sy + sh / 2 + (ty - sy - sh / 2) * step / 10))
        sleep 0.05
    done
    sleep 0.3
    xdotool mouseup 1
    sleep 1.5
    check "the drop was taken ($(cat "$TW_TEST_HOME/drag.log"))" grep -q copied "$TW_TEST_HOME/drag.log"
    check "the dropped file opened" grep -q 'Dropped file text' <<<"$(all_texts)"
else
    fail "no drag source window"
fi
kill "$drag" 2>/dev/null

# ---- "/minimize" without a tray starts minimised
keys_to "$main" ctrl+q
wait_exit 10
check "Ctrl+Q ended the program: exit $rc" test "$rc" = 0
start /minimize
main=
deadline=$((SECONDS + 15))
while ((SECONDS < deadline)) && [[ -z "$main" ]]; do
    for id in $(xdotool search --all --pid "$pid" --name '^Tellwick$' 2>/dev/null); do iconic "$id" && main=$id; done
    sleep 0.1
done
if [[ -n "$main" ]]; then
    pass "/minimize without a tray: a minimised window"
    xdotool windowactivate "$main" 2>/dev/null
    wait_state "$main" shown 3 && pass "it comes up when activated" || fail "it does not come up"
else
    fail "/minimize without a tray: no minimised window"
fi
keys_to "$main" ctrl+q
wait_exit 10
check "Ctrl+Q ended the program: exit $rc" test "$rc" = 0
finish
