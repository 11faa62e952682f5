#!/usr/bin/env bash
# Starts voxdesk the way a user does and checks what appears on the screen.
# Runs inside scripts/with-xvfb; TW_BIN, TW_TEST_HOME come from ctest.
set -uo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/../common.sh"
shot="$TW_TEST_HOME/startup.png"
start() { "$TW_BIN/voxdesk" "$@" >"$TW_TEST_HOME/voxdesk.log" 2>&1 & pid=$!; }

# ---- 1. A first start with no settings at all.
rm -rf "$XDG_CONFIG_HOME/Varrow"
start
if wait_window '^Tellwick starting$' 8 >/dev/null; then pass "splash shown"; else fail "no splash"; fi
main=$(wait_window '^Tellwick$' 15) && pass "main window shown" || fail "no window titled Tellwick"
# The splash goes by itself about four seconds after it appeared.
deadline=$((SECONDS + 7))
while ((SECONDS < deadline)) && [[ -n "$(visible '^Tellwick starting$')" ]]; do sleep 0.2; done
if [[ -z "$(visible '^Tellwick starting$')" ]]; then pass "splash closed"; else fail "splash stays"; fi
if [[ -n "$main" ]]; then
    sleep 0.5
    import -window root "$shot" && pass "screenshot $shot"
    geometry=$(xwininfo -id "$main" | awk '/Width:/{w=$2} /Height:/{h=$2} END{print w"x"h}')
    echo "main window $geometry"
    [[ "$geometry" == 642x546 ]] && pass "client size 642x546" || fail "client size $geometry"
    # Escape with the tab control focused ends the program. The key goes to
    # the focused window: aimed at a window that vanishes between press and
    # release, xdotool would stop half-way and leave the key held down.
    xdotool windowactivate --sync "$main" 2>/dev/null
    xdotool key Escape
    xdotool keyup Escape 2>/dev/null
fi
wait_exit 10
[[ "$rc" == 0 ]] && pass "Escape ended the program (exit 0)" || fail "after Escape: exit $rc"

# Every key of the first-run table with the value written.
expect_key() { # section key value
    local got
    got=$(awk -v s="[$1]" -v k="$2" '
        /^\[/ { in_s = ($0 == s); next }
        in_s { i = index($0, "="); if (i && substr($0, 1, i - 1) == k) { print substr($0, i + 1); exit } }
    ' "$conf" 2>/dev/null)
    if [[ "$got" == "$3" ]] && grep -q "^$2=" "$conf"; then pass "$1/$2=$3"; else fail "$1/$2 is '$got', expected '$3'"; fi
}
check_first_run_keys() {
    expect_key Clipboard Watch 1
    expect_key Clipboard IgnoreText 10
    expect_key Clipboard IgnoreChanged 1
    expect_key Clipboard IfPrompt 1
    expect_key Clipboard PromptSecond 10
    expect_key Clipboard Action 0
    expect_key Alarm EnableAlarm 1
    expect_key Alarm Interval 60
    expect_key Alarm AlarmText1 "The time is"
    expect_key Alarm AlarmText2 "o'clock"
    expect_key Alarm AlarmText3 Minute
    expect_key Alarm EnablePlayWav 1
    expect_key Alarm WavFile "$TW_BIN/ringout.wav"
    expect_key Alarm AfterText ""
    expect_key Alarm EnablePopup 1
    expect_key Font FontSize 120
    expect_key Font Height -16
    expect_key Font Underline 0
    expect_key Font Italic 0
    expect_key Font Bold 0
    expect_key Font StrikeOut 0
    expect_key Font FontColor 0
    expect_key Font CharSet 0
    expect_key Font FaceName Verdana
    expect_key Option SpeakType 0
}
[[ -f "$conf" ]] && pass "settings written" || fail "no $conf"
check_first_run_keys

# ---- 2. "/minimize", over a damaged settings file: nothing ever shows.
head -c 3000 /dev/urandom >"$conf"
printf '\n[Font\nFontSize=\x01\x02\n[Alarm]\nAlarmText1=\n' >>"$conf"
start /minimize
seen=
deadline=$((SECONDS + 6))
while ((SECONDS < deadline)); do
    kill -0 "$pid" 2>/dev/null || break
    [[ -n "$(xdotool search --all --onlyvisible --pid "$pid" 2>/dev/null)" ]] && { seen=1; break; }
    sleep 0.1
done
kill -0 "$pid" 2>/dev/null && pass "/minimize: running" || fail "/minimize: ended by itself"
[[ -z "$seen" ]] && pass "/minimize: no window became visible" || fail "/minimize: a window showed"
# A logout's SIGTERM ends it as Exit does.
kill -TERM "$pid"
wait_exit 10
[[ "$rc" == 0 ]] && pass "SIGTERM ended the hidden program (exit 0)" || fail "after SIGTERM: exit $rc"
check_first_run_keys

# ---- 3. Anything but the exact switch starts normally. The close box hides
# the window in the tray while General/ResidesTray is on (the default) and
# ends the program when it is off.
close_box() {
    xdotool windowactivate --sync "$1" 2>/dev/null
    xdotool key alt+F4
    xdotool keyup alt F4 2>/dev/null
}
start -minimize
main=$(wait_window '^Tellwick$' 10) && pass "-minimize: window shown" || fail "-minimize: no window"
if [[ -n "$main" ]]; then
    close_box "$main"
    sleep 1
    if kill -0 "$pid" 2>/dev/null && [[ -z "$(visible '^Tellwick$')" ]]; then
        pass "close box hid the window, the program runs on"
    else
        fail "close box with ResidesTray on did not just hide the window"
    fi
fi
kill -TERM "$pid" 2>/dev/null
wait_exit 10

printf '[%%General]\nResidesTray=0\n' >>"$conf"
start
main=$(wait_window '^Tellwick$' 15) || fail "no window with ResidesTray off"
[[ -n "$main" ]] && close_box "$main"
wait_exit 10
[[ "$rc" == 0 ]] && pass "close box ended the program (exit 0)" || fail "after the close box: exit $rc"

echo "$failures failure(s)"
exit $((failures > 0))
