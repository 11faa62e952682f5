# Helpers every end-to-end script shares: a private home for voxdesk, the
# pass/fail tally, and waiting for voxdesk's windows and its end.
# Sourced by the scripts; TW_BIN and TW_TEST_HOME come from ctest.

: "${TW_BIN:?}" "${TW_TEST_HOME:?}"
export HOME="$TW_TEST_HOME" XDG_CONFIG_HOME="$TW_TEST_HOME/.config"
export XDG_RUNTIME_DIR="$TW_TEST_HOME/run" XDG_DOCUMENTS_DIR="$TW_TEST_HOME/Documents"
conf="$XDG_CONFIG_HOME/Varrow/Tellwick.conf"
failures=0
pid=

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }
cleanup() { [[ -n "$pid" ]] && kill -KILL "$pid" 2>/dev/null; true; }
trap cleanup EXIT

now_ms() { date +%s%3N; }

running() { [[ -n "$pid" ]] && kill -0 "$pid" 2>/dev/null; }

# Waits up to $1 seconds for voxdesk to end; sets $rc.
wait_exit() {
    local deadline=$((SECONDS + $1))
    while ((SECONDS < deadline)); do
        if ! kill -0 "$pid" 2>/dev/null; then wait "$pid"; rc=$?; pid=; return 0; fi
        sleep 0.1
    done
    rc=timeout
    return 1
}

# Visible windows of the running voxdesk whose title matches $1 (a regex).
visible() { xdotool search --all --onlyvisible --pid "$pid" --name "$1" 2>/dev/null; }

# Waits up to $2 seconds for a visible window titled $1; prints its id.
wait_window() {
    local deadline=$(($(now_ms) + $2 * 1000)) id
    while (($(now_ms) < deadline)); do
        id=$(visible "$1" | head -n1)
        [[ -n "$id" ]] && { echo "$id"; return 0; }
        sleep 0.05
    done
    return 1
}
