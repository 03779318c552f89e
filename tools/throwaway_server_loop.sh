# The part every tools/throwaway_*.sh test server shares: its clean-up and the command loop on its standard
# input. A server script sets $root (its temp dir, removed at the end) and defines start_server (starts the
# server and prints "ready ...", or prints "error <why>" and fails), stop_server and crash_server (both do
# nothing when no server runs); then it sources this file and, after any set-up of its own, calls
# throwaway_serve. Commands, one a line (each is logged to $root/driver.log):
#   crash   crash_server, then print "crashed"
#   start   start_server again (a failure ends the script with exit 1)
#   stop    (or the end of the input, which is what happens when the test process ends, however it ends)
#           stop the server, remove $root and exit 0
# TERM, INT and HUP stop the server and remove $root too, then exit 1.

throwaway_cleanup() {
  stop_server
  rm -rf "$root"
}

trap 'throwaway_cleanup; exit 1' TERM INT HUP

throwaway_serve() {
  start_server || { throwaway_cleanup; exit 1; }
  local command
  while read -r command; do
    echo "command: $command" >>"$root/driver.log"
    case "$command" in
      crash) crash_server; echo "crashed" ;;
      start) start_server || { throwaway_cleanup; exit 1; } ;;
      stop) break ;;
      *) echo "error unknown command $command" ;;
    esac
  done
  throwaway_cleanup
  exit 0
}
