# Shared helpers of the desktop scripts: voxdesk driven from outside with
# xclip and xdotool, observed through its windows and screenshots.
# Sourced by the scripts; runs inside scripts/with-xvfb.

source "$(dirname "${BASH_SOURCE[0]}")/../common.sh"
shots="$TW_TEST_HOME/screenshots"
mkdir -p "$shots" "$XDG_CONFIG_HOME/Varrow"
main=
prompt_title='^Copy CIipboard to Speech Buffer\? -- Varrow$'

check() { # description command...
    local what=$1
    shift
    if "$@"; then pass "$what"; else fail "$what"; fi
}
finish() {
    echo "$failures failure(s)"
    exit $((failures > 0))
}
# The settings file, written before a start (a section per line group).
write_conf() { mkdir -p "$(dirname "$conf")" && printf '%s\n' "$@" >"$conf"; }

# The section of a key as the settings file names it: QSettings keeps keys
# without a group under [General], so the group General is "[%General]".
ini_section() { [[ "$1" == General ]] && echo '%General' || echo "$1"; }

# Changes one value in the settings file of the running program, the way
# another program would; voxdesk reads every setting when it needs it.
set_key() { # section key value
    local tmp="$conf.edit"
    awk -v s="[$(ini_section "$1")]" -v k="$2" -v v="$3" '
        function put() { if (!done) { print k "=" v; done = 1 } }
        /^\[/ { if (in_s) put(); in_s = ($0 == s); seen = seen || in_s }
        in_s && index($0, k "=") == 1 { put(); next }
        { print }
        END { if (in_s) put(); else if (!seen) { print ""; print s; put() } }
    ' "$conf" >"$tmp" && mv "$tmp" "$conf"
    sleep 0.05
}

get_key() { # section key
    awk -v s="[$(ini_section "$1")]" -v k="$2" '
        /^\[/ { in_s = ($0 == s); next }
        in_s && index($0, k "=") == 1 { print substr($0, length(k) + 2); exit }
    ' "$conf"
}

start() {
    "$TW_BIN/voxdesk" "$@" >>"$TW_TEST_HOME/voxdesk.log" 2>&1 &
    pid=$!
}

# "x y width height" of a window's inside, in screen coordinates.
geometry() {
    # Without an id xwininfo would wait for a click on some window.
    [[ -n "$1" ]] || { echo 0 0 0 0; return 1; }
    xwininfo -id "$1" 2>/dev/null | awk '
        /Absolute upper-left X/ { x = $4 } /Absolute upper-left Y/ { y = $4 }
        /Width:/ { w = $2 } /Height:/ { h = $2 } END { print x, y, w, h }'
}
mapped() { [[ -n "$1" ]] && xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }
# Visible voxdesk windows titled $1 at least $2 pixels wide.
visible_wider() {
    local id g
    for id in $(visible "$1"); do
        read -r _ _ w _ <<<"$(geometry "$id")"
        ((w >= $2)) && echo "$id"
    done
}

# Waits up to $2 seconds until no visible window is titled $1.
wait_gone() {
    local deadline=$(($(now_ms) + $2 * 1000))
    while (($(now_ms) < deadline)); do
        [[ -z "$(visible "$1")" ]] && return 0
        sleep 0.05
    done
    return 1
}

# Starts voxdesk and waits for its main window (the splash goes first).
start_main() {
    start "$@"
    local deadline=$((SECONDS + 20))
    main=
    while ((SECONDS < deadline)) && [[ -z "$main" ]]; do
        main=$(visible_wider '^Tellwick$' 500 | head -n1)
        sleep 0.1
    done
    [[ -n "$main" ]] && wait_gone '^Tellwick starting$' 8
    [[ -n "$main" ]]
}

shot() { import -window root "$shots/$1.png" && echo "screenshot $shots/$1.png"; }

# The clipboard, owned by another program (xclip).
copy_text() { printf '%s' "$1" | xclip -selection clipboard; }
copy_file() { xclip -selection clipboard "$@"; }
clipboard() { xclip -o -selection clipboard 2>/dev/null; }

prompt() { visible "$prompt_title" | head -n1; }
expect_prompt() { # description [seconds]
    local id
    id=$(wait_window "$prompt_title" "${2:-3}") && pass "$1: prompt shown" || fail "$1: no prompt"
    [[ -n "$id" ]]
}
expect_no_prompt() { # description [seconds]
    sleep "${2:-1.2}"
    [[ -z "$(prompt)" ]] && pass "$1: no prompt" || fail "$1: a prompt appeared"
}

# Keys for the window $1, sent only while it is the active window: a key
# meant for the prompt must never reach the main window (Escape there ends
# the program).
keys_to() { # window keys...
    local win=$1
    shift
    xdotool windowactivate --sync "$win" 2>/dev/null
    [[ "$(xdotool getactivewindow 2>/dev/null)" == "$win" ]] || return 1
    xdotool key --clearmodifiers "$@"
    sleep 0.1
}
cancel_prompt() {
    local p
    p=$(prompt)
    [[ -z "$p" ]] && return 0
    keys_to "$p" Escape
    wait_gone "$prompt_title" 2
}

# The text of the current document, as the user sees it: click into the
# editor, select all, copy, and paste it elsewhere.
current_text() {
    local x y w h
    read -r x y w h <<<"$(geometry "$main")"
    xdotool windowactivate --sync "$main" 2>/dev/null
    xdotool mousemove $((x + w / 2)) $((y + h / 2)) click 1
    xdotool key --clearmodifiers ctrl+a ctrl+c
    sleep 0.3
    clipboard
}
# The texts of all documents, one a line, from the one after the current
# tab round to the current one (Ctrl+Tab in the editor moves to the next).
all_texts() {
    local first text n=0
    first=$(current_text)
    while ((n < 12)); do
        xdotool key --clearmodifiers ctrl+Tab
        sleep 0.2
        text=$(current_text)
        printf '%s\n' "$text"
        [[ "$text" == "$first" ]] && return 0
        n=$((n + 1))
    done
}

# ---- the tray

# The icon trayer holds for voxdesk: its small visible window.
tray_icon() {
    local id
    for id in $(xdotool search --all --pid "$pid" --name '.*' 2>/dev/null); do
        read -r _ _ w _ <<<"$(geometry "$id")"
        ((w <= 48)) && mapped "$id" && { echo "$id"; return 0; }
    done
    return 1
}
icon_click() { # button [count]
    local x y w h
    read -r x y w h <<<"$(geometry "$(tray_icon)")"
    xdotool mousemove $((x + w / 2)) $((y + h / 2)) click --repeat "${2:-1}" --delay 80 "$1"
    # Two single clicks closer together would make a double click.
    sleep 0.6
}
# The open tray menu: a visible voxdesk window taller than anything else
# of its width. Prints its id.
tray_menu() {
    local id
    for id in $(xdotool search --all --pid "$pid" --name '.*' 2>/dev/null); do
        read -r _ _ w h <<<"$(geometry "$id")"
        ((w < 400 && h > 150)) && mapped "$id" && { echo "$id"; return 0; }
    done
    return 1
}
open_tray_menu() {
    local deadline menu
    icon_click 3
    deadline=$(($(now_ms) + 3000))
    while (($(now_ms) < deadline)); do
        menu=$(tray_menu) && { echo "$menu"; return 0; }
        sleep 0.1
    done
    return 1
}
# Rows of the menu that hold an item's text, from a screenshot: one line
# "top bottom darkest" per item, top to bottom. Separators (thin lines) are
# left out. Enabled text is black; greyed text is light grey.
menu_items() { # screenshot menu-window
    local x y w h
    read -r x y w h <<<"$(geometry "$2")"
    # The text column: right of the icons and check marks.
    convert "$1" -crop "$((w - 40))x$((h - 4))+$((x + 30))+$((y + 2))" +repage \
        -colorspace gray -depth 8 txt:- | awk -F'[,: ]+' -v top="$((y + 2))" '
        NR > 1 { v = $0; sub(/.*gray\(/, "", v); sub(/[^0-9].*/, "", v); v += 0
                 if (!($2 in m) || v < m[$2]) m[$2] = v; if ($2 > last) last = $2 }
        END { inb = 0
              for (r = 0; r <= last + 1; r++) {
                  dark = (r <= last && m[r] < 215)
                  if (dark && !inb) { inb = 1; b = r; mn = 255 }
                  if (dark && m[r] < mn) mn = m[r]
                  if (!dark && inb) { inb = 0; if (r - b >= 5) print top + b, top + r - 1, mn }
              } }'
}
# "E" for an enabled item and "D" for a greyed one, in menu order.
menu_states() { menu_items "$1" "$2" | awk '{ printf "%s", ($3 < 128 ? "E" : "D") } END { print "" }'; }
# Clicks the menu's item number $2 (1 is the first).
click_menu_item() { # menu-window n
    local x y w h line
    read -r x y w h <<<"$(geometry "$1")"
    import -window root "$TW_TEST_HOME/menu-now.png"
    line=$(menu_items "$TW_TEST_HOME/menu-now.png" "$1" | sed -n "${2}p")
    [[ -n "$line" ]] || return 1
    read -r top bottom _ <<<"$line"
    xdotool mousemove $((x + w / 3)) $(((top + bottom) / 2)) click 1
    sleep 0.3
}
