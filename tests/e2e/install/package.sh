#!/usr/bin/env bash
# Builds the Debian package with CPack from this build, checks its control
# data and contents, runs lintian on it, and lets apt resolve it. As root,
# and only when no tellwick package is installed already, it also installs
# the package for real, runs it, and removes it again.
# TW_BUILD and TW_TEST_HOME come from ctest.
set -uo pipefail
: "${TW_BUILD:?}" "${TW_TEST_HOME:?}"
export HOME="$TW_TEST_HOME" XDG_CONFIG_HOME="$TW_TEST_HOME/.config"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }
phase() { echo "---- $* (${SECONDS}s into the test)"; }
out="$TW_TEST_HOME/package"
rm -rf "$out"
mkdir -p "$out"
installed_here=
cleanup() {
    if [[ -n "$installed_here" ]]; then
        apt-get -o DPkg::Lock::Timeout=120 remove --purge -y -qq tellwick >/dev/null 2>&1
    fi
}
trap cleanup EXIT

# ---- 1. The package.
phase cpack
if (cd "$TW_BUILD" && cpack -G DEB -B "$out" >"$out/cpack.log" 2>&1); then
    pass "cpack -G DEB"
else
    fail "cpack failed"; tail -n 30 "$out/cpack.log"; exit 1
fi
deb=$(ls "$out"/tellwick_*.deb 2>/dev/null | head -n1)
[[ -f "$deb" ]] && pass "package $(basename "$deb")" || { fail "no tellwick_*.deb"; exit 1; }

echo "---- dpkg-deb --info"
dpkg-deb --info "$deb" | tee "$out/info.txt"
field() { dpkg-deb --field "$deb" "$1"; }
[[ "$(field Package)" == tellwick ]] && pass "Package: tellwick" || fail "Package: $(field Package)"
[[ "$(field Section)" == sound ]] && pass "Section: sound" || fail "Section: $(field Section)"
[[ "$(field Maintainer)" == *"<"*"@"*">" ]] && pass "Maintainer: $(field Maintainer)" || fail "Maintainer: $(field Maintainer)"
depends=$(field Depends)
for dep in espeak-ng-data libmp3lame0 qt6-qpa-plugins libqt6widgets6 libespeak-ng1 libsdl2-2.0-0 libc6; do
    grep -qE "(^|, )$dep( |,|$)" <<<"$depends" && pass "Depends on $dep" || fail "Depends lacks $dep: $depends"
done
recommends=$(field Recommends)
for dep in poppler-utils libreoffice-writer-nogui; do
    grep -qE "(^|, )$dep( |,|$)" <<<"$recommends" && pass "Recommends $dep" || fail "Recommends lacks $dep: $recommends"
done
[[ $(field Description | wc -l) -ge 5 ]] && pass "a long description" || fail "Description: $(field Description)"

echo "---- dpkg-deb --contents"
dpkg-deb --contents "$deb" | tee "$out/contents.txt" | awk '{print $1, $2, $6}'
for f in ./usr/bin/voxdesk ./usr/bin/tellwick ./usr/share/tellwick/help/index.html \
         ./usr/share/tellwick/ringout.wav ./usr/share/applications/tellwick.desktop \
         ./usr/share/man/man1/voxdesk.1.gz ./usr/share/man/man1/tellwick.1.gz \
         ./usr/share/icons/hicolor/scalable/apps/tellwick.svg \
         ./usr/share/icons/hicolor/256x256/apps/tellwick.png \
         ./usr/share/doc/tellwick/copyright ./usr/share/doc/tellwick/changelog.gz; do
    grep -q " $f\$" "$out/contents.txt" && pass "contains $f" || fail "missing $f"
done
grep -q ' ./usr/share/metainfo/.*\.metainfo\.xml$' "$out/contents.txt" && pass "contains the metainfo" || fail "no metainfo"
outside=$(awk '{print $6}' "$out/contents.txt" |
          grep -vE '^\./$|^\./usr/|^\./etc/$|^\./etc/opt/$|^\./etc/(chromium|opt/chrome)/native-messaging-hosts/')
[[ -z "$outside" ]] && pass "everything under /usr (and the browsers' /etc folders)" || fail "outside /usr: $outside"
grep -q -- '-rwx' <<<"$(grep ' ./usr/bin/voxdesk$' "$out/contents.txt")" && pass "voxdesk executable" || fail "voxdesk mode"
grep -v '^d' "$out/contents.txt" | awk '{print $2}' | grep -qv '^root/root$' && fail "files not owned by root"

# ---- 2. lintian: nothing but overrides.
lintian --fail-on error,warning --display-info --show-overrides "$deb" >"$out/lintian.txt" 2>&1
rc=$?
phase "lintian done ($rc)"
cat "$out/lintian.txt"
if [[ $rc -eq 0 ]] && ! grep -qE '^[EW]: ' "$out/lintian.txt"; then
    pass "lintian: no error or warning"
else
    fail "lintian reported errors or warnings"
fi

# ---- 3. apt resolves it on this system.
phase apt
if apt-get install --simulate "$deb" >"$out/apt.txt" 2>&1 && grep -q '^Inst tellwick ' "$out/apt.txt"; then
    pass "apt-get install --simulate resolves: $(grep -c '^Inst ' "$out/apt.txt") package(s) to install"
else
    fail "apt-get install --simulate:"; tail "$out/apt.txt"
fi

# ---- 4. Installed for real, used, and removed without a trace.
if [[ $(id -u) -eq 0 ]] && ! dpkg-query -W -f='${Status}' tellwick 2>/dev/null | grep -q installed; then
    if apt-get -o DPkg::Lock::Timeout=120 install -y -qq --no-install-recommends "$deb" >"$out/install.txt" 2>&1; then
        installed_here=1
        pass "apt-get install ./$(basename "$deb")"
        /usr/bin/tellwick voices >/dev/null 2>&1 && pass "installed /usr/bin/tellwick voices" || fail "tellwick voices"
        /usr/bin/tellwick --help 2>&1 | grep -q '/usr/share/tellwick/help/index.html' &&
            pass "the package's tellwick finds its manual" || fail "tellwick --help in the package"
        man -w voxdesk 2>/dev/null | grep -q '^/usr/share/man/man1/voxdesk.1.gz$' && pass "man voxdesk" || fail "man -w voxdesk"
        files=$(dpkg-query -L tellwick | grep -v '^/usr$\|^/usr/share$\|^/usr/bin$\|^/\.$')
        if apt-get -o DPkg::Lock::Timeout=120 remove --purge -y -qq tellwick >"$out/remove.txt" 2>&1; then
            installed_here=
            left=$(for f in $files; do [[ -e "$f" && ! -d "$f" ]] && echo "$f"; done)
            [[ -z "$left" && ! -e /usr/share/tellwick ]] && pass "removed cleanly" || fail "left after removal: $left"
        else
            fail "apt-get remove"; tail "$out/remove.txt"
        fi
    else
        fail "apt-get install of the package:"; tail "$out/install.txt"
    fi
else
    echo "skipped: a real install (not root, or tellwick is installed already)"
fi

phase end
echo "$failures failure(s)"
exit $((failures > 0))
