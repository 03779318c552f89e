#!/usr/bin/env bash
# End-to-end: advertising in the real game program, headless, on the embedded services, with house ads
# served over HTTP by the embedded listener from a folder in the game's data folder.
#   1. a rewarded video watched from the menu: the card counts down, its close button comes at the end, and
#      the coins grow by 250 in the menu's label and in the stored record (read from the SQLite store after
#      the game has quit);
#   2. the same installation plays a two-player match to its end (the quick mode: one pawn home ends it): the
#      house ad comes up over the result window (no ad network fills on this machine, so the waterfall ends
#      at the house ad) and closes.
#   run_ads.sh GAME_BINARY OUTPUT_DIR
set -eu
bin=$1 out=$2/ads
command -v python3 >/dev/null || { echo "python3 is not installed: skipped"; exit 77; }
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
rm -rf "$out"
mkdir -p "$out" "$data/house-ads/Android_PNG/Portrait"
printf '# the operator'"'"'s house ad\ncom.example.other;2-5\n' >"$data/house-ads/house-ads.txt"
python3 - "$data/house-ads/Android_PNG/Portrait/com.example.other.png" <<'PY'
import struct, sys, zlib
w, h = 180, 320
rows = b"".join(b"\x00" + b"".join(bytes((40 + x * 200 // w, 80 + y * 150 // h, 170)) for x in range(w))
                for y in range(h))
def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xffffffff)
png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0)) + \
      chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b"")
open(sys.argv[1], "wb").write(png)
PY

run_game() {  # run_game NAME: plays NAME.script
  local status=0
  "$bin" --headless --speed 8 --data "$data" --seed 11 --script "$out/$1.script" --screenshots "$out" >"$out/$1.console" 2>&1 ||
    status=$?
  cp "$data/tumbledash.log" "$out/$1.log" 2>/dev/null || true
  if [ "$status" -ne 0 ]; then
    echo "the game ($1) ended with status $status; its console:"
    cat "$out/$1.console"
    echo "the last lines of its log:"
    tail -n 40 "$out/$1.log" 2>/dev/null || true
    exit 1
  fi
}

cat >"$out/video.script" <<'SCRIPT'
waitfor GuestLoginButton 20
tap GuestLoginButton
waitfor TwoPlayersButton 60
tap CookiesDialog/OkButton
waitlog "House ads: com.example.other ready" 30
waittext +250 5
waittext "5 000" 5
tap VideoRewardButton
waitfor RewardedVideoCard 5
waitlog "Rewarded video started: com.example.other" 5
screenshot 01-rewarded-video.png
waitgone Ads/RewardedVideoCard/Countdown 30
waitfor Ads/RewardedVideoCard/CloseButton 2
screenshot 02-rewarded-video-end.png
tap Ads/RewardedVideoCard/CloseButton
waitlog "The ad was successfully shown." 5
waitgone RewardedVideoCard 5
waittext "5 250" 10
waitlog "Data updated successfull " 10
screenshot 03-menu-after-video.png
quit 0
SCRIPT
run_game video
grep -q "Rewarded video started" "$out/video.log" || { echo "no rewarded video was shown"; exit 1; }
[ "$(grep -c '^\[tumbledash\] The ad was successfully shown\.$' "$out/video.log")" = 1 ] || { echo "expected one finished view"; exit 1; }

coins=$(python3 - "$data/backend.sqlite3" <<'PY'
import sqlite3, sys
db = sqlite3.connect("file:" + sys.argv[1] + "?mode=ro", uri=True)
print(";".join(v for (v,) in db.execute("SELECT value FROM user_data WHERE key = 'Coins'")))
PY
)
echo "stored coins after the video: $coins"
[ "$coins" = 5250 ] || { echo "expected Coins 5250 in the stored record, found '$coins'"; exit 1; }

cat >"$out/match.script" <<'SCRIPT'
waitfor TwoPlayersButton 60
waittext "5 250" 10
waitlog "House ads: com.example.other ready" 30
tap TwoPlayersButton
waitfor GameConfiguration/Panel/PlayButton 10
tap GameConfiguration/Panel/ModeToggles/Quick
tap GameConfiguration/Panel/PlayButton
waitfor MatchPlayersCanvas 10
autoplay on
waitfor GameSpecific 60
waitfor GameScene/GameGUI/GameFinishWindow/Window 1800
waitfor HouseAdPanel 5
waitlog "House ad at location 5: no network had an ad" 5
screenshot 04-interstitial.png
wait 2.5
tap Ads/HouseAdPanel/CloseButton
waitgone HouseAdPanel 5
screenshot 05-result-after-ad.png
quit 0
SCRIPT
run_game match
echo "screenshots kept in $out: $(ls "$out"/*.png | wc -l)"
