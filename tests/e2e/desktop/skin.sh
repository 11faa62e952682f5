#!/usr/bin/env bash
# The sample skin next to the program's own look: the main window, the
# settings dialog and the three popup menus (Speak drop-down, editor, tray)
# without a skin file and with the sample skin in ~/.config/Varrow, kept as
# screenshots; the skinned main window moved and resized by dragging its
# drawn frame. Runs inside scripts/with-xvfb with trayer (TW_WITH_TRAY=1).
set -uo pipefail
. "$(dirname "$0")/lib.sh"

ITEM_OPTIONS=10
sample="$TW_SOURCE/resources/data/skins/Sample"
varrow="$XDG_CONFIG_HOME/Varrow"

# The colour of one screen pixel as RRGGBB.
pixel() { import -window root -crop "1x1+$1+$2" +repage -depth 8 txt:- | awk 'NR == 2 { print substr($3, 2, 6) }'; }

# Presses the left button at x,y, moves the pointer by dx,dy in small
# steps (the window manager takes over after the press) and lets go.
drag() { # x y dx dy
    local i steps=10
    xdotool mousemove "$1" "$2"
    sleep 0.2
    xdotool mousedown 1
    sleep 0.3
    for ((i = 1; i <= steps; i++)); do
        xdotool mousemove $(($1 + $3 * i / steps)) $(($2 + $4 * i / steps))
        sleep 0.05
    done
    sleep 0.3
    xdotool mouseup 1
}

quit_main() {
    kill -TERM "$pid" 2>/dev/null
    wait_exit 10 || kill -KILL "$pid" 2>/dev/null
    pid=
}

# Closes an open menu with a click on the empty desktop (Escape would end
# the program when no menu took it).
dismiss() {
    xdotool mousemove 700 1010 click 1
    sleep 0.3
}

# The Speak drop-down: the arrow button right of Speak on the tool bar.
open_speak_menu() {
    local x y w h
    read -r x y w h <<<"$(geometry "$main")"
    xdotool mousemove $((x + $1)) $((y + $2)) click 1
    sleep 0.6
}

# The open popup menu: a visible voxdesk window that is neither the main
# window nor the tray icon. Prints its id.
popup_menu() {
    local id w h
    for id in $(xdotool search --all --onlyvisible --pid "$pid" --name '.*' 2>/dev/null); do
        [[ "$id" == "$main" ]] && continue
        read -r _ _ w h <<<"$(geometry "$id")"
        ((w > 48 && w < 400 && h > 20)) && mapped "$id" && { echo "$id"; return 0; }
    done
    return 1
}

# Whether two numbers differ by a few pixels at most.
near() { (($1 - $2 <= 3 && $2 - $1 <= 3)); }

# One pass over the windows and menus; $1 names the screenshots, $2 and
# $3 are a point on the drop-down arrow inside the main window, $4 and $5
# the arrow button's bottom-left corner there.
tour() {
    local name=$1 x y w h menu settings deadline icon mx my mh ex ey sx sy sw sh cx cy
    start_main || { fail "$name: no main window"; return 1; }
    deadline=$((SECONDS + 5))
    until icon=$(tray_icon) || ((SECONDS > deadline)); do sleep 0.1; done
    [[ -n "$icon" ]] || fail "$name: no tray icon"
    xdotool windowactivate --sync "$main" 2>/dev/null
    sleep 0.5
    shot "${name}_main"
    read -r x y w h <<<"$(geometry "$main")"
    # The drop-down hangs from the arrow button's bottom-left corner ($4,
    # $5 in the main window), in screen coordinates.
    open_speak_menu "$2" "$3"
    shot "${name}_speak_menu"
    if menu=$(popup_menu); then
        read -r mx my _ _ <<<"$(geometry "$menu")"
        ex=$((x + $4)) ey=$((y + $5))
        check "$name: drop-down at the arrow's bottom-left ($ex,$ey): at $mx,$my" \
            eval 'near "$mx" "$ex" && near "$my" "$ey"'
    else
        fail "$name: no drop-down menu"
    fi
    dismiss
    # The editor's menu opens at the pointer (or ends there when there is
    # no room below).
    cx=$((x + w / 2)) cy=$((y + h * 2 / 3))
    xdotool mousemove "$cx" "$cy" click 3
    sleep 0.6
    shot "${name}_editor_menu"
    if menu=$(popup_menu); then
        read -r mx my _ mh <<<"$(geometry "$menu")"
        check "$name: editor menu at the pointer ($cx,$cy): at $mx,$my" \
            eval 'near "$mx" "$cx" && { near "$my" "$cy" || near $((my + mh)) "$cy"; }'
    else
        fail "$name: no editor menu"
    fi
    dismiss
    if menu=$(open_tray_menu); then
        sleep 0.3
        shot "${name}_tray_menu"
        click_menu_item "$menu" "$ITEM_OPTIONS"
        if settings=$(wait_window '^Settings$' 3); then
            sleep 0.5
            shot "${name}_settings"
            pass "$name: settings dialog shown"
            # Centred on the main window by where Qt has the main window.
            read -r sx sy sw sh <<<"$(geometry "$settings")"
            cx=$((x + w / 2)) cy=$((y + h / 2))
            check "$name: settings dialog ($sx,$sy ${sw}x${sh}) over the main window's middle ($cx,$cy)" \
                test "$cx" -ge "$sx" -a "$cx" -lt $((sx + sw)) -a "$cy" -ge "$sy" -a "$cy" -lt $((sy + sh))
            keys_to "$settings" Escape
        else
            fail "$name: no settings dialog"
        fi
    else
        fail "$name: no tray menu"
    fi
}

# Each look starts from the same settings, as on a first start: a first
# start keeps the program busy just after its window shows, which is when a
# frameless window's place used to be misread (the drop-down then opened
# near the screen's top-left corner).
first_settings() { write_conf '[%General]' 'ResidesTray=1' '[Clipboard]' 'Watch=0'; }

# ---- Without a skin file: the program's own look.
first_settings
rm -f "$varrow/skin.xml"
tour noskin 234 27 229 58
read -r _ _ w0 h0 <<<"$(geometry "$main")"
quit_main

# ---- With the sample skin.
cp -r "$sample/." "$varrow/"
first_settings
tour skin 238 55 233 86
read -r x y w h <<<"$(geometry "$main")"
# The frame adds 4 + 4 pixels across and 28 + 4 down to the same client area.
check "skinned window is the client area plus the frame (${w0}x${h0} -> ${w}x${h})" \
    test "$w" = $((w0 + 8)) -a "$h" = $((h0 + 32))
top=$(pixel $((x + 200)) $((y + 6)))
check "caption strip drawn from the skin's picture ($top)" test "$top" = 3B74B8
# Drag the caption.
xdotool windowactivate --sync "$main" 2>/dev/null
drag $((x + 200)) $((y + 14)) 120 78
sleep 0.5
read -r x2 y2 w2 h2 <<<"$(geometry "$main")"
check "caption drag moved the window by 120,78 (from $x,$y to $x2,$y2)" \
    test "$x2" = $((x + 120)) -a "$y2" = $((y + 78))
shot skin_moved
# Drag the bottom-right corner of the frame.
drag $((x2 + w2 - 2)) $((y2 + h2 - 2)) 70 45
sleep 0.5
read -r x3 y3 w3 h3 <<<"$(geometry "$main")"
check "corner drag resized the window by 70,45 (${w2}x${h2} -> ${w3}x${h3} at $x3,$y3)" \
    test "$w3" = $((w2 + 70)) -a "$h3" = $((h2 + 45)) -a "$x3" = "$x2" -a "$y3" = "$y2"
shot skin_resized
quit_main
finish
