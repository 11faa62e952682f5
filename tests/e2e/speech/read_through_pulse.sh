#!/usr/bin/env bash
# Run through scripts/with-pulse: the main window reads documents aloud with
# both kinds of voice while the null sink's monitor is recorded; the words
# are highlighted in order (checked by the test program) and the recording
# must hold sound.
#   read_through_pulse.sh TEST_PROGRAM
set -euo pipefail
program=$1
export HOME=$TW_TEST_HOME XDG_CONFIG_HOME=$TW_TEST_HOME/.config QT_QPA_PLATFORM=offscreen
rm -f "$XDG_CONFIG_HOME/Varrow/Tellwick.conf"

recording=$(mktemp --suffix=.wav)
trap 'rm -f "$recording"' EXIT
parecord --device=null.monitor --file-format=wav --rate=22050 --channels=1 "$recording" &
recorder=$!
sleep 0.3
"$program" readingHighlightsEachWord
sleep 0.5
kill "$recorder"
wait "$recorder" || true

peak=$(sox "$recording" -n stat 2>&1 | awk '/Maximum amplitude/ {print $3}')
seconds=$(sox "$recording" -n stat 2>&1 | awk '/Length \(seconds\)/ {print $3}')
echo "monitor recording: ${seconds}s, peak amplitude ${peak}"
awk -v p="$peak" 'BEGIN { exit !(p > 0.05) }' || { echo "no sound reached the sound server" >&2; exit 1; }
