#!/usr/bin/env bash
# voxdesk from the keyboard: Tab leaves the editor without inserting a
# character, Escape asks before typed text is lost (Cancel keeps it all),
# and the shortcuts and mnemonics reach their commands.
# Runs inside scripts/with-xvfb.
set -uo pipefail
. "$(dirname "$0")/lib.sh"

docs="$TW_TEST_HOME/docs"
mkdir -p "$docs"
printf 'First line of the file.\n' >"$docs/notes.txt"
printf 'Second document.\n' >"$docs/second.txt"
# No program on this desktop opens web pages (Help has to say so).
export XDG_DATA_DIRS="$TW_TEST_HOME/share" BROWSER=
mkdir -p "$XDG_DATA_DIRS"
write_conf '[Clipboard]' 'Watch=0' '[Alarm]' 'EnableAlarm=0' '[%General]' 'ResidesTray=1'

# A dialog or message box of voxdesk: a visible window titled $1 other
# than the main window.
dialog() { local id; for id in $(visible "$1"); do [[ "$id" != "$main" ]] && { echo "$id"; return 0; }; done; return 1; }
wait_dialog() { # title seconds
    local deadline=$(($(now_ms) + $2 * 1000)) id
    while (($(now_ms) < deadline)); do id=$(dialog "$1") && { echo "$id"; return 0; }; sleep 0.05; done
    return 1
}
# Key $2 on the main window must bring up a window titled $3; Escape closes it.
key_opens() { # description keys title
    local id
    keys_to "$main" "$2" || { fail "$1: main window not active"; return; }
    if id=$(wait_dialog "$3" 4); then
        pass "$1 opened '$3'"
        keys_to "$id" Escape
        wait_gone_id "$id" 3 || fail "$1: '$3' stays open"
    else
        fail "$1 opened no '$3'"
    fi
}
wait_gone_id() { local deadline=$(($(now_ms) + $2 * 1000)); while (($(now_ms) < deadline)); do mapped "$1" || return 0; sleep 0.05; done; return 1; }

start_main "$docs/notes.txt" || { fail "no main window"; finish; }
sleep 1
check "the file named on the command line opened" grep -q 'First line of the file' <<<"$(current_text)"

# ---- Tab leaves the editor; the text gets no tab character.
current_text >/dev/null # the caret is in the editor now
xdotool key --clearmodifiers ctrl+End
xdotool type --delay 30 'typed'
xdotool key --clearmodifiers Tab
xdotool type --delay 30 'zzz'
xdotool key --clearmodifiers shift+Tab shift+Tab
sleep 0.3
text=$(current_text)
check "text typed before Tab is there" grep -q 'typed$' <<<"$text"
check "Tab inserted nothing and the keys after it went elsewhere" bash -c '! grep -qP "\t|zzz" <<<"$1"' _ "$text"
shot focus_after_tab

# ---- Escape with an edited document asks; Cancel keeps everything.
keys_to "$main" Escape
if q=$(wait_dialog '^Tellwick$' 3); then
    pass "Escape with typed text asked"
    shot unsaved_question
    keys_to "$q" Escape
    wait_gone_id "$q" 3
    sleep 0.3
    running && pass "Cancel: the program runs on" || fail "Cancel ended the program"
    check "Cancel kept the typed text" grep -q 'typed$' <<<"$(current_text)"
else
    fail "Escape with typed text ended or asked nothing"
fi

# ---- Ctrl+W closes the current document (asking about the typed text).
"$TW_BIN/voxdesk" "$docs/second.txt"
sleep 1
keys_to "$main" ctrl+w
if q=$(wait_dialog '^Tellwick$' 2); then
    fail "Ctrl+W on the unedited second document asked"
    keys_to "$q" Escape
fi
sleep 0.3
check "Ctrl+W closed the second document" bash -c '! grep -q "Second document" <<<"$1"' _ "$(all_texts)"

# ---- Alt+E (Exit): asks about the typed text; Discard ends the program.
keys_to "$main" alt+e
if q=$(wait_dialog '^Tellwick$' 3); then
    pass "Exit asked about the typed text"
    keys_to "$q" alt+d
else
    fail "Exit did not ask"
fi
wait_exit 10
check "Discard ended the program: exit $rc" test "$rc" = 0

# ---- An untouched document: Escape ends at once.
start_main "$docs/notes.txt" || { fail "no main window"; finish; }
sleep 0.5
keys_to "$main" Escape
xdotool keyup Escape 2>/dev/null
wait_exit 5
check "Escape with nothing edited ended at once: exit $rc" test "$rc" = 0
finish
