#!/bin/sh
# Runs "$@" on the X display in $DISPLAY with openbox managing it, so that
# windows get frames and title bars as on a desktop. Ends openbox afterwards
# and returns the command's status.
openbox --sm-disable >/dev/null 2>&1 &
wm=$!
# Managing once it has named itself on the root window.
tries=0
until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
  tries=$((tries + 1))
  if [ "$tries" -gt 200 ]; then
    echo "openbox did not start" >&2
    kill "$wm" 2>/dev/null
    exit 1
  fi
  sleep 0.05
done
"$@"
status=$?
kill "$wm"
wait "$wm" 2>/dev/null
exit "$status"
