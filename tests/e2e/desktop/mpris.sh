#!/usr/bin/env bash
# voxdesk as the desktop's media player on a private session bus
# (dbus-run-session): playerctl starts, pauses, resumes and stops the
# reading and its status follows; F5, F6, F7 and the mnemonics do the same.
# Without a session bus the program starts as usual.
# Runs inside dbus-run-session and scripts/with-xvfb.
set -uo pipefail
. "$(dirname "$0")/lib.sh"

: "${DBUS_SESSION_BUS_ADDRESS:?needs a session bus}"
write_conf '[Clipboard]' 'Watch=0' '[Alarm]' 'EnableAlarm=0' '[Editor]' 'Highlite=1'
yes 'The desktop media controls pause and resume this reading.' | head -n 60 >"$TW_TEST_HOME/long.txt"
pc() { playerctl -p tellwick "$@" 2>&1; }
# Waits until the player's status is $1.
status_is() { # status seconds
    local deadline=$(($(now_ms) + ${2:-5} * 1000)) now
    while (($(now_ms) < deadline)); do now=$(pc status); [[ "$now" == "$1" ]] && return 0; sleep 0.1; done
    echo "status: $now"
    return 1
}
step() { # description status command...
    local what=$1 want=$2
    shift 2
    "$@"
    status_is "$want" 5 && pass "$what: $want" || fail "$what: not $want"
}

start_main "$TW_TEST_HOME/long.txt" || { fail "no main window"; finish; }
check "playerctl lists the player" grep -qx tellwick <<<"$(playerctl -l 2>&1)"
check "the title is the document's name ($(pc metadata xesam:title))" test "$(pc metadata xesam:title)" = long.txt
status_is Stopped 3 && pass "idle: Stopped" || fail "idle status"

step "playerctl play" Playing pc play
step "playerctl play-pause" Paused pc play-pause
step "playerctl play-pause again" Playing pc play-pause
step "playerctl pause" Paused pc pause
step "playerctl play resumes" Playing pc play
step "playerctl stop" Stopped pc stop

# The keys of the same commands.
step "F5 (Speak)" Playing keys_to "$main" F5
step "F6 (Pause)" Paused keys_to "$main" F6
step "Alt+R (Resume)" Playing keys_to "$main" alt+r
step "Alt+P (Pause)" Paused keys_to "$main" alt+p
step "F6 (Resume)" Playing keys_to "$main" F6
step "F7 (Stop)" Stopped keys_to "$main" F7
step "Alt+K (Speak)" Playing keys_to "$main" alt+k
step "Alt+T (Stop)" Stopped keys_to "$main" alt+t

pc play-pause >/dev/null
keys_to "$main" ctrl+q
wait_exit 10
check "Ctrl+Q during a reading ended the program: exit $rc" test "$rc" = 0

# ---- no session bus: the program starts all the same, without a player
bus=$DBUS_SESSION_BUS_ADDRESS
export DBUS_SESSION_BUS_ADDRESS=
start_main
export DBUS_SESSION_BUS_ADDRESS=$bus
if [[ -n "$main" ]]; then
    pass "without a session bus the window came up"
    check "no player is offered then" bash -c '! playerctl -l 2>/dev/null | grep -qx tellwick'
    check "the log says why" grep -q 'no media controls' "$TW_TEST_HOME/voxdesk.log"
    keys_to "$main" ctrl+q
    wait_exit 10
    check "Ctrl+Q ended it: exit $rc" test "$rc" = 0
else
    fail "without a session bus no window"
fi
finish
