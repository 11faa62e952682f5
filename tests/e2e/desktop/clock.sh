#!/usr/bin/env bash
# The talking clock's pop-up from the clock itself: no announcement while
# the interval is 0, one at the next tick once it is -1 (every minute), a
# 170 x 100 window in the corner of the screen that slides back after about
# four seconds; odd intervals are lived with. Runs inside scripts/with-xvfb.
set -uo pipefail
. "$(dirname "$0")/lib.sh"

write_conf '[Alarm]' 'EnableAlarm=1' 'Interval=0' 'EnablePopup=1' 'EnablePlayWav=1' 'AfterText=' \
    '[Clipboard]' 'Watch=0'
start_main || { fail "no main window"; finish; }

# The pop-up: a voxdesk window of its width and at most its height.
popup() {
    local id
    for id in $(visible '.*'); do
        read -r _ _ w h <<<"$(geometry "$id")"
        ((w >= 170 && w <= 180 && h <= 100)) && { echo "$id"; return 0; }
    done
    return 1
}
wait_popup() { # seconds
    local deadline=$(($(now_ms) + $1 * 1000))
    while (($(now_ms) < deadline)); do popup && return 0; sleep 0.05; done
    return 1
}

sleep 2.5
! popup >/dev/null && pass "Interval 0: no announcement" || fail "Interval 0 announced"

set_key Alarm Interval -1
t0=$(now_ms)
if id=$(wait_popup 3); then
    minute=$(date +%H:%M)
    pass "Interval -1: pop-up $(($(now_ms) - t0)) ms after the change"
    # It grows once the alarm sound has played.
    deadline=$(($(now_ms) + 5000))
    while (($(now_ms) < deadline)); do
        read -r x y w h <<<"$(geometry "$id")"
        ((h >= 100)) && break
        sleep 0.05
    done
    full=$(now_ms)
    shot clock_popup
    echo "pop-up at $x,$y size ${w}x$h"
    check "pop-up 170x100 in the bottom right corner" test "$x $y $w $h" = "1110 924 170 100"
    sleep 1
    shot clock_speaking
    # Measured from the moment it was fully out: the screenshots take time.
    deadline=$((full + 9000))
    while (($(now_ms) < deadline)) && mapped "$id"; do sleep 0.05; done
    stayed=$(($(now_ms) - full))
    echo "pop-up fully out for about ${stayed} ms"
    check "pop-up slid away after about 4 s (${stayed} ms)" test $((stayed > 3500 && stayed < 6000)) = 1
    sleep 1.5
    if [[ "$(date +%H:%M)" == "$minute" ]]; then
        ! popup >/dev/null && pass "one announcement in the minute" || fail "announced twice in $minute"
    fi
else
    fail "Interval -1: no pop-up"
fi

# Out of range: nothing to divide by, nothing to crash on.
for interval in 2147483647 -2147483648 99999999999 abc; do
    set_key Alarm Interval "$interval"
    sleep 1.5
    running && pass "Interval $interval: still running" || fail "Interval $interval: ended"
done

kill -TERM "$pid" 2>/dev/null
wait_exit 10
[[ "$rc" == 0 ]] && pass "ended (exit 0)" || fail "exit $rc"
finish
