#!/usr/bin/env bash
# The shortcuts and mnemonics of voxdesk's tool bar commands that open a
# window of their own; Help says where the manual is on a desktop without
# a browser.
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

# ---- Shortcuts and mnemonics that open a window of their own.
key_opens "Ctrl+O" ctrl+o '^Open$'
key_opens "Alt+O" alt+o '^Open$'
key_opens "Ctrl+Shift+S" ctrl+shift+s '^Save As$|^Save'
key_opens "Alt+S" alt+s '^Save As$|^Save'
key_opens "Alt+I (Options)" alt+i '^Settings$'
key_opens "Alt+A (About)" alt+a '^About Tellwick$'
key_opens "F1 without a browser" F1 '^Help$'
key_opens "Alt+H without a browser" alt+h '^Help$'
key_opens "Alt+F (To File)" alt+f '^Output settings$'

keys_to "$main" ctrl+q
wait_exit 10
check "Ctrl+Q ended the program: exit $rc" test "$rc" = 0
finish
