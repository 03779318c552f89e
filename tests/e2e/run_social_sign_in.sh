#!/usr/bin/env bash
# End-to-end: social sign-in in the real game program (headless, embedded services) against an identity
# provider run on loopback by this script (tests/e2e/identity_provider.py: a fresh RSA key, its keys over
# HTTP, a login form), with the browser program set to a stand-in that signs in on the form
# (tests/e2e/browser_stand_in.py). Then the record, the log and the browser's last page are checked.
#   run_social_sign_in.sh GAME_BINARY OUTPUT_DIR
set -eu
bin=$1 out=$2/social-sign-in
here=$(cd "$(dirname "$0")" && pwd)
command -v python3 >/dev/null || { echo "python3 is not installed: skipped"; exit 77; }
python3 -c "import cryptography" 2>/dev/null || { echo "python3-cryptography is not installed: skipped"; exit 77; }
data=$(mktemp -d)
provider_pid=
cleanup() {
  [ -n "$provider_pid" ] && kill "$provider_pid" 2>/dev/null
  rm -rf "$data"
}
trap cleanup EXIT
rm -rf "$out"
mkdir -p "$out"
fail() {
  echo "FAIL: $*"
  tail -n 30 "$out/tumbledash.log" 2>/dev/null || true
  exit 1
}
python3 "$here/identity_provider.py" "$data/provider.port" tumbledash-e2e &
provider_pid=$!
for _ in $(seq 100); do [ -s "$data/provider.port" ] && break; sleep 0.1; done
[ -s "$data/provider.port" ] || fail "the identity provider did not start"
issuer="http://127.0.0.1:$(cat "$data/provider.port")"
cat >"$data/tumbledash.json" <<JSON
{"socialIssuer": "$issuer", "socialClientId": "tumbledash-e2e", "browser": "$here/browser_stand_in.py"}
JSON
status=0
TUMBLEDASH_TEST_BROWSER_LOG="$out/browser.log" \
  "$bin" --headless --data "$data" --seed 7 --script "$here/menu/social.script" --screenshots "$out" \
  >"$out/game.log" 2>&1 || status=$?
cp "$data/tumbledash.log" "$out/tumbledash.log" 2>/dev/null || true
[ "$status" -eq 0 ] || { cat "$out/game.log"; fail "the game ended with status $status"; }
record() {
  python3 - "$data/backend.sqlite3" "$1" <<'PY'
import sqlite3, sys
db = sqlite3.connect("file:" + sys.argv[1] + "?mode=ro", uri=True)
rows = db.execute("SELECT u.value FROM user_data u WHERE u.key = ?", (sys.argv[2],)).fetchall()
print(rows[0][0] if len(rows) == 1 else "<%d records>" % len(rows))
PY
}
[ "$(record FacebookID)" = "ann-sub-7" ] || fail "FacebookID is '$(record FacebookID)'"
[ "$(record PlayerName)" = "Ann Provider" ] || fail "PlayerName is '$(record PlayerName)'"
[ "$(record AvatarIndex)" = "fb" ] || fail "AvatarIndex is '$(record AvatarIndex)'"
[ "$(record PlayerAvatarUrl)" = "$issuer/pictures/ann.png" ] || fail "PlayerAvatarUrl is '$(record PlayerAvatarUrl)'"
grep -q "Signed in to Tumbledash" "$out/browser.log" || fail "the browser's last page: $(cat "$out/browser.log")"
# The user id and each granted permission, one a line; never the token (a JWT starts "eyJ").
for line in "ann-sub-7" "openid" "profile" "email"; do
  grep -qxF "[tumbledash] $line" "$out/tumbledash.log" || fail "no log line '$line'"
done
if grep -q "eyJ" "$out/tumbledash.log"; then fail "a token reached the log"; fi
echo "social sign-in: the provider's account signed in; screenshots in $out"
