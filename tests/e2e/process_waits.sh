# Waits on the program a test started (its pid in $pid), sourced by the e2e scripts.

# Waits up to $1 seconds for it to exit; sets status. False when it is still running.
wait_exit() {
  local deadline=$((SECONDS + $1))
  while kill -0 "$pid" 2>/dev/null; do
    [ $SECONDS -ge $deadline ] && return 1
    sleep 0.02
  done
  wait "$pid"
  status=$?
  pid=
  return 0
}

# Waits up to 30 seconds for a window titled afterglow (the demo's, or on Windows
# one of its message boxes); false if the program ends first.
wait_for_window() {
  for _ in $(seq 300); do
    xdotool search --name '^afterglow$' >/dev/null 2>&1 && return 0
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}
