#!/usr/bin/env bash
# One voxdesk per user, whatever is left at the socket's place: a crashed
# program's socket, a regular file, another user's socket. Each time the
# new start listens, answers the next start, and stays the only program.
# Runs inside scripts/with-xvfb.
set -uo pipefail
. "$(dirname "$0")/lib.sh"

sock="$XDG_RUNTIME_DIR/tellwick/voxdesk.sock"
docs="$TW_TEST_HOME/docs"
rm -rf "$docs"
mkdir -p "$docs" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
echo 'Alpha document text.' >"$docs/alpha.txt"
echo 'Bravo document text.' >"$docs/bravo.txt"
echo 'Dash document text.' >"$docs/-dash.txt"
echo 'Newline document text.' >"$docs/new"$'\n'"line.txt"

write_conf '[Clipboard]' 'Watch=1' 'IgnoreText=3' 'IgnoreChanged=0' 'IfPrompt=1' 'PromptSecond=30' 'Action=0' \
    '[Alarm]' 'EnableAlarm=0'

# A second start, timed; sets $rc and $ms.
second() {
    local t0
    t0=$(now_ms)
    timeout 20 "$TW_BIN/voxdesk" "$@" >>"$TW_TEST_HOME/second.log" 2>&1
    rc=$?
    ms=$(($(now_ms) - t0))
}
programs() { pgrep -x voxdesk -u "$(id -u)" | while read -r p; do [[ "$(readlink -f /proc/$p/exe)" == "$(readlink -f "$TW_BIN/voxdesk")" ]] && echo "$p"; done | wc -l; }

start_main || { fail "no main window"; finish; }
first=$pid
# ---- a crashed program's socket does not stop the next start
kill -KILL "$first"
wait "$first" 2>/dev/null
pid=
check "the killed program left its socket" test -S "$sock"
start_main && pass "started over a stale socket" || fail "no start over a stale socket"
second "$docs/alpha.txt"
check "the new program answers: exit $rc" test "$rc" = 0
check "one program runs" test "$(programs)" = 1

# ---- a regular file in the socket's place
kill -KILL "$pid"; wait "$pid" 2>/dev/null; pid=
rm -f "$sock"
echo 'not a socket' >"$sock"
start_main && pass "started over a regular file" || fail "no start over a regular file"
check "the socket is back" test -S "$sock"

# ---- a socket of another user in its place (only root can make one)
if [[ "$(id -u)" == 0 ]]; then
    kill -KILL "$pid"; wait "$pid" 2>/dev/null; pid=
    chown 65534:65534 "$sock"
    start_main && pass "started over another user's socket" || fail "no start over another user's socket"
    check "the socket is this user's again" test "$(stat -c %u "$sock")" = 0
    second "$docs/bravo.txt"
    check "and it answers: exit $rc" test "$rc" = 0
    check "one program runs" test "$(programs)" = 1
fi
keys_to "$main" ctrl+q
wait_exit 10
check "Ctrl+Q ended the program: exit $rc" test "$rc" = 0
finish
