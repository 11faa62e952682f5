#!/usr/bin/env bash
# The clipboard watcher and its prompt, driven from outside: another
# program (xclip) puts text on the clipboard, the user answers the prompt
# with the keyboard, and what became of the text is read back from the
# editor with Ctrl+A, Ctrl+C. Runs inside scripts/with-xvfb.
set -uo pipefail
. "$(dirname "$0")/lib.sh"

# Long countdowns unless a scenario asks otherwise; no talking clock.
write_conf '[Alarm]' 'EnableAlarm=0' \
    '[Clipboard]' 'Watch=1' 'IgnoreText=10' 'IgnoreChanged=1' 'IfPrompt=1' 'PromptSecond=30' 'Action=0'
start_main || { fail "no main window"; finish; }
pass "main window $main"

# ---- The filters.
copy_text 'Twelve chars'
if expect_prompt "12 characters"; then
    p=$(prompt)
    sleep 0.3
    shot prompt
    read -r x y w h <<<"$(geometry "$p")"
    echo "prompt at $x,$y size ${w}x$h"
    # Centred on the 1280x1024 screen (the frame adds a little).
    cx=$((x + w / 2)) cy=$((y + h / 2))
    check "prompt centred ($cx,$cy)" test $((cx > 610 && cx < 670 && cy > 480 && cy < 545)) = 1
    check "prompt stays on top" bash -c "xprop -id $p _NET_WM_STATE | grep -q _NET_WM_STATE_ABOVE"
    cancel_prompt && pass "Escape closed the prompt" || fail "prompt stays after Escape"
fi
copy_text 'Short'
expect_no_prompt "5 characters"
# Cancel leaves the text remembered, so other letter case counts as unchanged.
copy_text 'TWELVE CHARS'
expect_no_prompt "same text in capitals"

# A copy in our own editor is not offered back; the next copy elsewhere is.
read -r x y w h <<<"$(geometry "$main")"
xdotool windowactivate --sync "$main" 2>/dev/null
xdotool mousemove $((x + w / 2)) $((y + h / 2)) click 1
xdotool type --delay 5 'Typed into the editor by the user'
xdotool key --clearmodifiers ctrl+a ctrl+c
expect_no_prompt "copy inside the editor"
check "the editor's copy is on the clipboard" test "$(clipboard)" = 'Typed into the editor by the user'
xdotool key --clearmodifiers ctrl+a BackSpace
copy_text "Another program's text"
expect_prompt "copy in another program after the editor's" && cancel_prompt

# ---- The countdown runs the default action (here New) by itself.
set_key Clipboard PromptSecond 3
set_key Clipboard Action 1
copy_text 'Countdown text for the prompt'
if expect_prompt "countdown"; then
    t0=$(now_ms)
    sleep 1.3
    shot prompt_countdown
    wait_gone "$prompt_title" 8
    elapsed=$(($(now_ms) - t0))
    echo "prompt closed by itself ${elapsed} ms after it appeared (PromptSecond 3)"
    check "countdown of 3 s ran out after ${elapsed} ms" test $((elapsed > 2400 && elapsed < 4500)) = 1
    check "default action New filled the empty document" test "$(current_text)" = 'Countdown text for the prompt'
fi

# ---- Buttons by keyboard: the default action's button has the focus;
# Tab moves along Read Now, New, New and Read Now, Append, Cancel.
set_key Clipboard PromptSecond 30
set_key Clipboard Action 0
copy_text ' and appended words'
if expect_prompt "Append by keyboard"; then
    keys_to "$(prompt)" Tab Tab Tab space
    wait_gone "$prompt_title" 2 && pass "Append closed the prompt" || fail "prompt stays after Append"
    check "Append added the text to the end" test "$(current_text)" = 'Countdown text for the prompt and appended words'
fi

# ---- Without the prompt and with action New, each text becomes a tab.
set_key Clipboard IfPrompt 0
set_key Clipboard Action 1
for t in 'First filed clipboard text' 'Second filed clipboard text' 'Third filed clipboard text'; do
    copy_text "$t"
    sleep 0.6
done
[[ -z "$(prompt)" ]] && pass "IfPrompt 0: no prompt" || fail "IfPrompt 0: a prompt appeared"
sleep 0.3
shot documents
texts=$(all_texts | paste -sd '|')
echo "documents after the current one, round to it: $texts"
check "three new tabs after the first document" test "$texts" = \
    'Countdown text for the prompt and appended words|First filed clipboard text|Second filed clipboard text|Third filed clipboard text'

# ---- Bad input, with the prompt again.
set_key Clipboard IfPrompt 1
set_key Clipboard Action 0
copy_file -t image/png -i "$shots/prompt.png"
expect_no_prompt "an image on the clipboard"

# Megabytes in one line and in many lines: offered at once.
head -c 6000000 /dev/urandom | base64 -w 0 >"$TW_TEST_HOME/one-line.txt"
yes 'A line of ordinary text that goes on for a while, repeated many times.' |
    head -c 6000000 >"$TW_TEST_HOME/many-lines.txt"
for f in one-line many-lines; do
    t0=$(now_ms)
    copy_file "$TW_TEST_HOME/$f.txt"
    if expect_prompt "$(stat -c %s "$TW_TEST_HOME/$f.txt") bytes in $f" 5; then
        echo "prompt for $f after $(($(now_ms) - t0)) ms"
        cancel_prompt
    fi
done
copy_file "$TW_TEST_HOME/many-lines.txt"
expect_no_prompt "the same megabytes again"

# A burst of 40 texts in about a second: one prompt, offering the newest.
t0=$(now_ms)
for i in $(seq 1 40); do
    copy_text "Rapid clipboard text number $i"
    sleep 0.02
done
echo "40 copies in $(($(now_ms) - t0)) ms"
if expect_prompt "burst of 40 copies"; then
    check "one prompt window" test "$(visible "$prompt_title" | wc -l)" = 1
    keys_to "$(prompt)" Tab space # New
    wait_gone "$prompt_title" 2
    check "the newest text was offered" test "$(current_text)" = 'Rapid clipboard text number 40'
fi

# ---- Values out of range.
# Seconds of 0 and below: the default action at the first tick.
set_key Clipboard Action 1
for seconds in 0 -5; do
    set_key Clipboard PromptSecond "$seconds"
    copy_text "Prompt with $seconds seconds"
    if expect_prompt "PromptSecond $seconds"; then
        t0=$(now_ms)
        wait_gone "$prompt_title" 4
        elapsed=$(($(now_ms) - t0))
        check "PromptSecond $seconds: default action after ${elapsed} ms" test $((elapsed < 2000)) = 1
        check "PromptSecond $seconds: the text became a document" test "$(current_text)" = "Prompt with $seconds seconds"
    fi
done
# A huge countdown just waits.
set_key Clipboard PromptSecond 2000000000
copy_text 'Prompt with two billion seconds'
expect_prompt "PromptSecond 2000000000" && { sleep 1.2; [[ -n "$(prompt)" ]] && pass "huge countdown still running"; cancel_prompt; }
# An action number outside the list: the prompt times out and nothing happens.
set_key Clipboard PromptSecond 1
set_key Clipboard Action 99
before=$(current_text)
copy_text 'Text for an unknown action'
expect_prompt "Action 99" && wait_gone "$prompt_title" 3
check "Action 99 changed no document" test "$(current_text)" = "$before"
# A negative length limit ignores nothing.
set_key Clipboard Action 4
set_key Clipboard IgnoreText -3
copy_text 'abc'
expect_prompt "IgnoreText -3, 3 characters" && cancel_prompt

running && pass "voxdesk still running" || fail "voxdesk ended"
shot clipboard_end
kill -TERM "$pid" 2>/dev/null
wait_exit 10
[[ "$rc" == 0 ]] && pass "ended (exit 0)" || fail "exit $rc"
finish
