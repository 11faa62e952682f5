#!/usr/bin/env bash
# Installs the build into a temporary DESTDIR under a prefix with spaces,
# validates what was installed the way the desktop and Debian tools do, and
# runs the installed programs from there: voxdesk under the private X
# display, with a read-only tree, then with its data folder gone.
# Runs inside scripts/with-xvfb; TW_BUILD, TW_BIN, TW_TEST_HOME come from ctest.
set -uo pipefail
. "$TW_SOURCE/tests/e2e/desktop/lib.sh"
: "${TW_BUILD:?}"

work=$(mktemp -d "${TMPDIR:-/tmp}/tw install XXXXXX")
cleanup_install() {
    cleanup
    chmod -R u+w "$work" 2>/dev/null
    rm -rf "$work"
}
trap cleanup_install EXIT

prefix="/opt/tell wick"
dest="$work/dest dir"
root="$dest$prefix"

# ---- 1. The install tree.
if DESTDIR="$dest" cmake --install "$TW_BUILD" --prefix "$prefix" >"$work/install.log" 2>&1; then
    pass "cmake --install into DESTDIR '$dest' with prefix '$prefix'"
else
    fail "cmake --install failed"; cat "$work/install.log"; finish
fi
outside=$(cd "$dest" && find . -mindepth 1 -not -path "./opt" -not -path "./opt/tell wick" \
          -not -path "./opt/tell wick/*")
check "nothing installed outside the prefix" test -z "$outside"

expect_file() { check "installed $1" test -f "$root/$1"; }
for f in bin/voxdesk bin/tellwick share/tellwick/help/index.html share/tellwick/help/manual.css \
         share/tellwick/ringout.wav share/applications/tellwick.desktop \
         share/icons/hicolor/scalable/apps/tellwick.svg \
         share/man/man1/voxdesk.1.gz share/man/man1/tellwick.1.gz \
         share/doc/tellwick/copyright share/doc/tellwick/changelog.gz; do
    expect_file "$f"
done
check "voxdesk and tellwick are executable" test -x "$root/bin/voxdesk" -a -x "$root/bin/tellwick"
if [[ -f "$TW_BIN/lumbra" ]]; then
    expect_file bin/lumbra
    expect_file share/man/man1/lumbra.1.gz
fi
[[ -d "$TW_BIN/extension" ]] && check "the browser extension installed" test -d "$root/share/tellwick/extension"
metainfo=$(ls "$root"/share/metainfo/*.metainfo.xml 2>/dev/null | head -n1)
check "AppStream metainfo installed" test -n "$metainfo"
for size in 16 22 24 32 48 64 128 256; do
    png="$root/share/icons/hicolor/${size}x$size/apps/tellwick.png"
    got=$(identify -format '%wx%h' "$png" 2>/dev/null)
    check "icon ${size}x$size is a ${size}x$size PNG (got '$got')" test "$got" = "${size}x$size"
done
pictures=$(ls "$root"/share/tellwick/help/images/*.png 2>/dev/null | wc -l)
check "the manual's $pictures screenshots installed" test "$pictures" -ge 6

# ---- 2. The desktop's and Debian's own checks, clean.
out=$(desktop-file-validate "$root/share/applications/tellwick.desktop" 2>&1)
check "desktop-file-validate clean${out:+: $out}" test -z "$out"
if out=$(appstreamcli validate --no-net --pedantic "$metainfo" 2>&1); then
    pass "appstreamcli validate --no-net"
else
    fail "appstreamcli validate: $out"
fi
grep -q "<launchable type=\"desktop-id\">tellwick.desktop</launchable>" "$metainfo" &&
    pass "metainfo launches the installed desktop entry" || fail "metainfo names another desktop entry"
for page in "$root"/share/man/man1/*.1.gz; do
    name=$(basename "$page")
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)
    check "man --warnings $name clean${warnings:+: $warnings}" test -z "$warnings"
    text=$(LC_ALL=C.UTF-8 MANWIDTH=200 man -E UTF-8 -l "$page" 2>/dev/null)
    for section in NAME SYNOPSIS DESCRIPTION "EXIT STATUS" FILES EXAMPLES "SEE ALSO"; do
        grep -q "^$section" <<<"$text" || fail "$name has no $section section"
    done
    [[ "$name" == lumbra.1.gz ]] && continue
    grep -qF "$prefix/share/tellwick" <<<"$text" && pass "$name names this prefix's data folder" ||
        fail "$name does not name $prefix/share/tellwick"
done
if TW_MANUAL_DIR="$root/share/tellwick/help" QT_QPA_PLATFORM=offscreen \
   "$TW_BUILD/tests/tst_manuallinks" >"$work/links.log" 2>&1; then
    pass "every link of the installed manual resolves"
else
    fail "links of the installed manual:"; grep -E "FAIL|Loc" "$work/links.log"
fi

# ---- 3. The installed programs, from a tree nobody may write to.
snapshot() { (cd "$dest" && find . -printf '%p %s %T@ %m\n' | sort); }
chmod -R a-w "$dest"
before=$(snapshot)

voices=$("$root/bin/tellwick" voices 2>"$work/voices.err")
rc=$?
check "installed tellwick voices exits 0 (stderr: $(head -c 300 "$work/voices.err"))" test "$rc" = 0
count=$(grep -c . <<<"$voices")
if grep -q '(SAPI4)$' <<<"$voices" && grep -q '(SAPI5)$' <<<"$voices"; then
    pass "tellwick voices lists $count voices, Flite and eSpeak NG"
else
    fail "tellwick voices: $voices"
fi
help=$("$root/bin/tellwick" --help 2>&1)
grep -qF "$root/share/tellwick/help/index.html" <<<"$help" &&
    pass "tellwick --help points to the installed manual" || fail "tellwick --help: $help"
grep -q "missing" <<<"$help" && fail "tellwick --help reports missing data in a whole install"

# Help opens the manual through xdg-open: this one writes down what it got.
shim="$TW_TEST_HOME/shim"
mkdir -p "$shim"
printf '#!/bin/sh\nprintf "%%s\\n" "$@" >>"%s/opened"\n' "$shim" >"$shim/xdg-open"
chmod +x "$shim/xdg-open"
rm -f "$shim/opened"
export PATH="$shim:$PATH"

start_installed() { "$root/bin/voxdesk" "$@" >"$TW_TEST_HOME/voxdesk.log" 2>&1 & pid=$!; }
rm -rf "$XDG_CONFIG_HOME/Varrow"
start_installed
if main=$(wait_window '^Tellwick$' 20); then
    pass "installed voxdesk shows its window 'Tellwick'"
    wait_gone '^Tellwick starting$' 8
    keys_to "$main" alt+h
    deadline=$((SECONDS + 5))
    until [[ -s "$shim/opened" ]] || ((SECONDS > deadline)); do sleep 0.1; done
    opened=$(head -n1 "$shim/opened" 2>/dev/null)
    decoded=$(printf '%b' "${opened//%/\\x}")
    [[ "$decoded" == "file://$root/share/tellwick/help/index.html" ]] &&
        pass "Help opened the installed manual" || fail "Help opened '$opened'"
else
    fail "installed voxdesk showed no window"
fi
wav=$(get_key Alarm WavFile)
[[ "$wav" == "$root/share/tellwick/ringout.wav" ]] &&
    pass "the talking clock's sound is the installed ringout.wav" || fail "Alarm/WavFile is '$wav'"
if [[ -n "$pid" ]]; then kill -TERM "$pid"; wait_exit 10; fi
check "voxdesk ended with exit 0 on SIGTERM" test "$rc" = 0
grep -qi "missing" "$TW_TEST_HOME/voxdesk.log" && fail "voxdesk reported missing data: $(cat "$TW_TEST_HOME/voxdesk.log")"

after=$(snapshot)
if [[ "$before" == "$after" ]]; then
    pass "nothing in the installed tree was written or changed"
else
    fail "the installed tree changed:"; diff <(echo "$before") <(echo "$after") | head
fi

# ---- 4. The data folder gone: a clear message, no crash.
chmod u+w "$root/share"
mv "$root/share/tellwick" "$root/share/tellwick.away"
help=$("$root/bin/tellwick" --help 2>&1)
grep -qF "The program data folder $root/share/tellwick/ is missing" <<<"$help" &&
    pass "tellwick --help names the missing data folder" || fail "tellwick --help: $help"
"$root/bin/tellwick" voices >/dev/null 2>&1 && pass "tellwick voices runs without the data" ||
    fail "tellwick voices failed without the data folder"
start_installed
if main=$(wait_window '^Tellwick$' 20); then
    pass "voxdesk starts without its data folder"
    wait_gone '^Tellwick starting$' 8
    grep -qF "voxdesk: The program data folder $root/share/tellwick/ is missing" "$TW_TEST_HOME/voxdesk.log" &&
        pass "voxdesk says on standard error which folder is missing" ||
        fail "voxdesk's message: $(cat "$TW_TEST_HOME/voxdesk.log")"
    rm -f "$shim/opened"
    keys_to "$main" alt+h
    box=
    deadline=$((SECONDS + 5))
    while [[ -z "$box" ]] && ((SECONDS < deadline)); do
        for id in $(visible '^Tellwick$'); do [[ "$id" != "$main" ]] && box=$id; done
        sleep 0.1
    done
    if [[ -n "$box" ]]; then
        pass "Help shows a message when the manual is missing"
        shot missing-manual
        keys_to "$box" Return
    else
        fail "Help showed no message for the missing manual"
    fi
    check "Help opened nothing without a manual" test ! -s "$shim/opened"
    running && pass "voxdesk still runs" || fail "voxdesk ended"
fi
if [[ -n "$pid" ]]; then kill -TERM "$pid"; wait_exit 10; fi
check "voxdesk without its data ended with exit 0" test "$rc" = 0
mv "$root/share/tellwick.away" "$root/share/tellwick"

# ---- 5. The configured prefix is honoured when none is given.
configured=$(sed -n 's/^CMAKE_INSTALL_PREFIX:PATH=//p' "$TW_BUILD/CMakeCache.txt")
if DESTDIR="$work/plain" cmake --install "$TW_BUILD" >"$work/install2.log" 2>&1; then
    check "a plain install lands under CMAKE_INSTALL_PREFIX ($configured)" \
        test -x "$work/plain$configured/bin/voxdesk" -a -f "$work/plain$configured/share/tellwick/ringout.wav"
else
    fail "plain cmake --install failed"; tail "$work/install2.log"
fi

finish
