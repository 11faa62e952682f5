#!/usr/bin/env bash
# One voxdesk per user: a second start hands its files to the running one
# over the hand-off socket and ends with 0; afterwards a copy still gives one
# prompt. Bad input: odd names, a thousand arguments. (What may be left at
# the socket's place: instance_recovery.sh.)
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
check "the first program listens at $sock" test -S "$sock"

# ---- two files from a second start
second "$docs/alpha.txt" "$docs/bravo.txt"
check "second start with two files ended with 0 after $ms ms" test "$rc" = 0
check "one program runs" test "$(programs)" = 1
sleep 1
texts=$(all_texts)
check "the first program opened alpha" grep -q 'Alpha document text' <<<"$texts"
check "the first program opened bravo" grep -q 'Bravo document text' <<<"$texts"

# ---- one prompt per copy afterwards
copy_text 'A copy made after the second start.'
sleep 1.5
n=$(xdotool search --all --onlyvisible --name "$prompt_title" 2>/dev/null | wc -l)
check "one clipboard prompt for one copy ($n)" test "$n" = 1
cancel_prompt

# ---- names with a leading dash and a line break, given relative to the
# second start's own folder
(cd "$docs" && second -dash.txt "new"$'\n'"line.txt")
check "relative odd names: exit $rc" test "$rc" = 0
sleep 1
texts=$(all_texts)
check "a leading '-' is a file name" grep -q 'Dash document text' <<<"$texts"
check "a name with a line break opened" grep -q 'Newline document text' <<<"$texts"

# ---- a thousand arguments: a prompt answer, one message in the first
args=()
for i in $(seq 1000); do args+=("$docs/absent-$i.txt"); done
second "${args[@]}"
check "a thousand arguments: exit $rc after $ms ms" test "$rc" = 0
if box=$(wait_window '^Open$' 10); then
    pass "one message about the files"
    shot thousand_arguments
    keys_to "$box" Return
    wait_gone '^Open$' 3 || fail "message stays"
else
    fail "no message about a thousand missing files"
fi
check "still one program" test "$(programs)" = 1

# ---- "/minimize" from a second start leaves the window as it is
second /minimize
check "second /minimize: exit $rc" test "$rc" = 0
check "the window is still shown" mapped "$main"

keys_to "$main" ctrl+q
wait_exit 10
check "Ctrl+Q ended the program: exit $rc" test "$rc" = 0
finish
