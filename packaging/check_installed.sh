#!/usr/bin/env bash
# After `apt install ./build/release/packages/*.deb` on a Debian machine (as root): the installed game plays
# its headless demo match, and the installed server, run as its unit runs it (the unit's user, its state
# folder, its command line with the packaged settings), answers GET /healthz and stops cleanly on SIGTERM.
# Where systemd is not running (a container, a chroot) this stands in for `systemctl start`.
#   check_installed.sh
set -eu
[ "$(id -u)" -eq 0 ] || { echo "check_installed.sh runs as root (it runs the server as its own user)"; exit 2; }
work=$(mktemp -d)
server_pid=
trap '[ -z "$server_pid" ] || kill "$server_pid" 2>/dev/null || true; rm -rf "$work"' EXIT
failed=0
fail() { echo "FAIL: $*"; failed=1; }

echo "== the installed game's headless demo"
game=$(command -v tumbledash)
[ "$game" = /usr/bin/tumbledash ] || fail "tumbledash is $game"
if ! tumbledash --headless --demo --seed 7 --data "$work/game" --screenshots "$work/shots" >"$work/game.out" 2>&1; then
  fail "the demo failed: $(cat "$work/game.out"; tail -n 20 "$work/game/tumbledash.log" 2>/dev/null)"
fi
shots=$(ls "$work"/shots/*.png 2>/dev/null | wc -l)
[ "$shots" -ge 5 ] || fail "the demo wrote $shots screenshots"
echo "demo played, $shots screenshots"

echo "== the service's user and settings"
getent passwd tumbledash-server >/dev/null || fail "no system user tumbledash-server"
[ "$(stat -c '%U:%G %a' /etc/tumbledash-server/config.json)" = "root:tumbledash-server 640" ] ||
  fail "the settings are $(stat -c '%U:%G %a' /etc/tumbledash-server/config.json)"

echo "== the server from its unit's command line"
unit=/usr/lib/systemd/system/tumbledash-server.service
exec_start=$(sed -n 's/^ExecStart=//p' "$unit")
user=$(sed -n 's/^User=//p' "$unit")
state=/var/lib/$(sed -n 's/^StateDirectory=//p' "$unit")
echo "as $user in $state: $exec_start"
# What systemd does for StateDirectory= before starting the service.
install -d -o "$user" -g "$user" -m 0700 "$state"
if (exec 3<>/dev/tcp/127.0.0.1/7350) 2>/dev/null; then
  echo "port 7350 is already taken on this machine: the packaged settings cannot be tried here"
  exit 1
fi
(cd "$state" && exec setpriv --reuid="$user" --regid="$user" --init-groups -- $exec_start) >"$work/server.out" 2>"$work/server.err" &
server_pid=$!
for _ in $(seq 100); do
  grep -q '^listening on 127.0.0.1:7350 ' "$work/server.out" && break
  kill -0 "$server_pid" 2>/dev/null || break
  sleep 0.1
done
if ! grep -q '^listening on 127.0.0.1:7350 ' "$work/server.out"; then
  fail "the server did not start: $(cat "$work/server.out" "$work/server.err")"
else
  cat "$work/server.out"
  exec 3<>/dev/tcp/127.0.0.1/7350
  printf 'GET /healthz HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n' >&3
  answer=$(cat <&3)
  exec 3<&-
  [[ "$answer" == "HTTP/1.1 200 "*$'\r\n\r\n'"ok"* ]] || fail "GET /healthz answered: $answer"
  echo "GET /healthz: $(tail -n 1 <<<"$answer")"
  kill -TERM "$server_pid"
  status=0
  wait "$server_pid" || status=$?
  server_pid=
  [ "$status" -eq 0 ] || fail "the server ended with status $status after SIGTERM: $(cat "$work/server.err")"
  [ -n "$(find "$state" -mindepth 1 -user "$user" -print -quit)" ] || fail "the server wrote no store in $state"
fi
[ "$failed" -eq 0 ] && echo "installed packages checked"
exit "$failed"
