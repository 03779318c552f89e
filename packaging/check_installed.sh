#!/usr/bin/env bash
# After `apt install ./build/release/packages/*.deb` on a Debian machine (as root): the installed game plays
# its headless demo match, and the installed server, run as its unit runs it (the unit's user, its state
# folder, its command line with the packaged settings), answers GET /healthz and stops cleanly on SIGTERM.
# Where systemd is not running (a container, a chroot) this stands in for `systemctl start`.
#   check_installed.sh
set -eu
[ "$(id -u)" -eq 0 ] || { echo "check_installed.sh runs as root (it runs the server as its own user)"; exit 2; }
source "$(dirname "$0")/server_probe.sh"
work=$(mktemp -d)
trap '[ -z "$probe_pid" ] || kill "$probe_pid" 2>/dev/null || true; rm -rf "$work"' EXIT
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
if probe_server "$work" env --chdir="$state" setpriv --reuid="$user" --regid="$user" --init-groups -- $exec_start
then
  [ "$probe_address" = 127.0.0.1:7350 ] || fail "the server listened on $probe_address"
  echo "listened on $probe_address, GET /healthz answered ok, SIGTERM stopped it"
  [ -n "$(find "$state" -mindepth 1 -user "$user" -print -quit)" ] || fail "the server wrote no store in $state"
else
  fail "$probe_error"
fi
[ "$failed" -eq 0 ] && echo "installed packages checked"
exit "$failed"
