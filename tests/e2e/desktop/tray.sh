#!/usr/bin/env bash
# The tray icon and its menu, the settings dialog reached from it, and the
# close box, with trayer as the notification area (TW_WITH_TRAY=1). Menu
# items are told apart in screenshots: enabled text is black, greyed text
# light grey. Runs inside scripts/with-xvfb.
set -uo pipefail
. "$(dirname "$0")/lib.sh"

# Menu 131 in order: Show Main Window | Speak Entire Document, Speak from
# Current Cursor, Speak Selected Text, Pause, Stop | Convert to audio file |
# Watch clipboard, Read clipboard | Options | Quit.
ITEM_SHOW=1 ITEM_STOP=6 ITEM_WATCH=8 ITEM_READ_CLIP=9 ITEM_OPTIONS=10 ITEM_QUIT=11
IDLE=EEEEEEEEEEE
READING=EDDDEEDEDEE

# The clock is on (Test needs it) but never due; the prompt waits long.
write_conf '[Alarm]' 'EnableAlarm=1' 'Interval=0' 'EnablePopup=1' 'EnablePlayWav=1' \
    '[Clipboard]' 'Watch=1' 'IgnoreText=10' 'IgnoreChanged=1' 'IfPrompt=1' 'PromptSecond=30' 'Action=0' \
    '[%General]' 'ResidesTray=1' '[SysOption]' 'OptionTab=0'
start_main || { fail "no main window"; finish; }
deadline=$((SECONDS + 5))
until icon=$(tray_icon) || ((SECONDS > deadline)); do sleep 0.1; done
[[ -n "$icon" ]] && pass "tray icon $icon: $(geometry "$icon")" || { fail "no tray icon"; finish; }

wait_mapped() { # window yes|no seconds
    local deadline=$(($(now_ms) + $3 * 1000))
    while (($(now_ms) < deadline)); do
        if mapped "$1"; then [[ $2 == yes ]] && return 0; else [[ $2 == no ]] && return 0; fi
        sleep 0.05
    done
    return 1
}
# Opens the menu into $menu, keeps a screenshot and checks the item states.
menu_expect() { # name expected-states
    local states
    menu=$(open_tray_menu) || { fail "$1: no tray menu"; return 1; }
    sleep 0.3
    shot "$1"
    states=$(menu_states "$shots/$1.png" "$menu")
    check "$1: items $states (E enabled, D greyed), expected $2" test "$states" = "$2"
}
dismiss_menu() {
    xdotool mousemove 5 5 click 1
    sleep 0.3
}

# ---- Left click hides and shows; a double click toggles once.
icon_click 1
wait_mapped "$main" no 2 && running && pass "click on the icon hid the window" || fail "window not hidden"
icon_click 1
wait_mapped "$main" yes 2 && pass "second click showed it" || fail "window not shown again"
# Again and again: each click must toggle, not only the first pair.
toggles=0
for i in 1 2 3 4 5 6; do
    icon_click 1
    if ((i % 2)); then ! mapped "$main"; else mapped "$main"; fi && toggles=$((toggles + 1))
done
check "six more clicks toggled the window six times ($toggles)" test "$toggles" = 6
icon_click 1 2
sleep 0.3
! mapped "$main" && pass "double click: hidden once" || fail "double click left the window shown"

# ---- The menu while idle; Show Main Window.
if menu_expect tray_menu "$IDLE"; then
    click_menu_item "$menu" "$ITEM_SHOW"
    wait_mapped "$main" yes 2 && pass "Show Main Window showed it" || fail "Show Main Window did nothing"
fi

# ---- Read clipboard from the menu, the menu while reading, Stop.
yes 'The tray menu greys the speaking commands while this text is read aloud.' |
    head -n 40 >"$TW_TEST_HOME/long.txt"
copy_file "$TW_TEST_HOME/long.txt"
expect_prompt "long text" && cancel_prompt
if menu=$(open_tray_menu); then
    click_menu_item "$menu" "$ITEM_READ_CLIP"
    sleep 1.5
    if menu_expect tray_menu_reading "$READING"; then
        click_menu_item "$menu" "$ITEM_STOP"
        sleep 0.5
        menu_expect tray_menu_after_stop "$IDLE" && dismiss_menu
    fi
fi

# ---- Watch clipboard: off, then on again.
if menu=$(open_tray_menu); then
    click_menu_item "$menu" "$ITEM_WATCH"
    check "Watch clipboard unticked: Clipboard/Watch=0" test "$(get_key Clipboard Watch)" = 0
    copy_text 'Copied while not watching'
    expect_no_prompt "not watching"
    if menu=$(open_tray_menu); then
        sleep 0.3
        shot tray_menu_not_watching
        click_menu_item "$menu" "$ITEM_WATCH"
        check "Watch clipboard ticked: Clipboard/Watch=1" test "$(get_key Clipboard Watch)" = 1
        copy_text 'Copied while watching again'
        expect_prompt "watching again" && cancel_prompt
    fi
fi

# ---- Options: the settings dialog's three pages, Test, Enter.
settings_keys() { keys_to "$settings" "$@" || fail "settings dialog not active for $*"; }
if menu=$(open_tray_menu); then
    click_menu_item "$menu" "$ITEM_OPTIONS"
    if settings=$(wait_window '^Settings$' 3); then
        pass "Options opened the settings dialog"
        sleep 0.5
        shot settings_clipboard
        settings_keys ctrl+Tab
        shot settings_alarm
        settings_keys ctrl+Tab
        shot settings_general
        # Round to Alarm; the focus is on "Enable alarm", Test ten fields on.
        settings_keys ctrl+Tab ctrl+Tab
        settings_keys Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab space
        popup=
        deadline=$(($(now_ms) + 4000))
        while (($(now_ms) < deadline)) && [[ -z "$popup" ]]; do
            for id in $(visible '.*'); do
                read -r _ _ w h <<<"$(geometry "$id")"
                ((w >= 170 && w <= 180 && h <= 100)) && popup=$id
            done
            sleep 0.05
        done
        if [[ -n "$popup" ]]; then
            pass "Test showed the clock pop-up"
            # It slides out once the alarm sound has played.
            deadline=$(($(now_ms) + 4000))
            while (($(now_ms) < deadline)); do
                read -r _ _ _ h <<<"$(geometry "$popup")"
                ((h >= 100)) && break
                sleep 0.05
            done
            shot clock_popup_test
            echo "pop-up at $(geometry "$popup")"
            t0=$(now_ms)
        else
            fail "Test showed no pop-up"
        fi
        # Enter in a field closes the dialog and opens nothing else.
        settings_keys ctrl+Tab ctrl+Tab ctrl+Tab Tab Return
        if wait_gone '^Settings$' 3; then pass "Enter in the interval closed the dialog"; else fail "Enter left the dialog open"; fi
        sleep 0.5
        [[ -z "$(visible '^Open$')" ]] && pass "no file dialog" || { fail "Enter opened a file dialog"; keys_to "$(visible '^Open$')" Escape; }
        # The pop-up sits in the corner over trayer's icon (trayer claims no
        # room on the screen): wait until it has slid away.
        if [[ -n "$popup" ]]; then
            deadline=$(($(now_ms) + 8000))
            while (($(now_ms) < deadline)) && mapped "$popup"; do sleep 0.05; done
            check "pop-up gone $(($(now_ms) - t0)) ms after it was fully out" bash -c "! xwininfo -id $popup 2>/dev/null | grep -q IsViewable"
        fi
    else
        fail "Options opened no settings dialog"
    fi
fi

# ---- The close box: hides while ResidesTray is on, ends the program when off.
close_box() {
    local x y w h extents
    read -r x y w h <<<"$(geometry "$main")"
    extents=$(xprop -id "$main" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
    read -r _ right top _ <<<"$extents"
    xdotool mousemove $((x + w + right - 12)) $((y - top / 2 - 1)) click 1
}
xdotool windowactivate --sync "$main" 2>/dev/null
close_box
if wait_mapped "$main" no 2 && running && [[ -n "$(tray_icon)" ]]; then
    pass "close box with ResidesTray on: hidden, running, icon stays"
else
    fail "close box with ResidesTray on did not just hide the window"
fi
icon_click 1
wait_mapped "$main" yes 2 && pass "icon brought the window back" || fail "window not back"

# ResidesTray off on the General page: Font, Backcolor, Highlight, Login,
# Read next, Resides in system tray.
if menu=$(open_tray_menu); then
    click_menu_item "$menu" "$ITEM_OPTIONS"
    if settings=$(wait_window '^Settings$' 3); then
        sleep 0.3
        settings_keys ctrl+Tab ctrl+Tab Tab Tab Tab Tab Tab space
        for _ in 1 2 3 4 5 6 7 8 9 10; do [[ "$(get_key General ResidesTray)" == 0 ]] && break; sleep 0.1; done
        check "page wrote General/ResidesTray=$(get_key General ResidesTray), expected 0" test "$(get_key General ResidesTray)" = 0
        settings_keys Return
        wait_gone '^Settings$' 3
    fi
fi
xdotool windowactivate --sync "$main" 2>/dev/null
close_box
wait_exit 10
[[ "$rc" == 0 ]] && pass "close box with ResidesTray off ended the program (exit 0)" || fail "after the close box: exit $rc"

# ---- "/minimize": only the icon; its click brings the window to the front.
start /minimize
deadline=$((SECONDS + 8))
until icon=$(tray_icon) || ((SECONDS > deadline)); do sleep 0.1; done
[[ -n "$icon" ]] && pass "/minimize: tray icon" || fail "/minimize: no tray icon"
[[ -z "$(visible_wider '^Tellwick$' 500)" ]] && pass "/minimize: no window" || fail "/minimize: a window showed"
icon_click 1
main=$(wait_window '^Tellwick$' 3 >/dev/null; visible_wider '^Tellwick$' 500 | head -n1)
if [[ -n "$main" ]]; then
    sleep 0.3
    check "/minimize: the click showed the window in the foreground" test "$(xdotool getactivewindow)" = "$main"
else
    fail "/minimize: the click showed nothing"
fi
if menu=$(open_tray_menu); then
    click_menu_item "$menu" "$ITEM_QUIT"
    wait_exit 10
    [[ "$rc" == 0 ]] && pass "Quit ended the program (exit 0)" || fail "after Quit: exit $rc"
else
    fail "no menu for Quit"
fi
finish
