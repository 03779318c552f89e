#!/usr/bin/env bash
# The Debian packages, built by CPack from a Release build folder's programs, then checked: control fields
# (dependencies resolved from the libraries the programs link), the files and where they go, the unit
# (systemd-analyze verify where systemd is installed), the desktop entry and manual pages (where their
# checkers are installed); then both packages installed with dpkg into a scratch root, where the installed
# programs answer --help and the installed server, run as its unit's command line names it with the packaged
# default settings, answers GET /healthz.
#   test_packages.sh CPACK BUILD_DIR SCRATCH_DIR
# Exit 77 (skipped) on a machine without dpkg's tools.
set -eu
cpack=$1 build=$2 scratch=$3
for tool in dpkg dpkg-deb dpkg-shlibdeps file; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed: skipped"; exit 77; }
done
rm -rf "$scratch"
mkdir -p "$scratch"
failed=0
fail() { echo "FAIL: $*"; failed=1; }
source "$(dirname "$0")/server_probe.sh"
trap '[ -z "$probe_pid" ] || kill "$probe_pid" 2>/dev/null || true' EXIT

echo "== building the packages from $build"
if ! "$cpack" --config "$build/CPackConfig.cmake" -G DEB -B "$scratch/out" >"$scratch/cpack.log" 2>&1; then
  cat "$scratch/cpack.log"
  exit 1
fi
game=$(ls "$scratch"/out/tumbledash_*.deb)
server=$(ls "$scratch"/out/tumbledash-server_*.deb)
echo "built $(basename "$game") and $(basename "$server")"

echo "== control fields"
expect_field() {  # DEB FIELD VALUE
  local got
  got=$(dpkg-deb -f "$1" "$2")
  [ "$got" = "$3" ] || fail "$(basename "$1"): $2 is '$got', expected '$3'"
}
expect_field "$game" Package tumbledash
expect_field "$server" Package tumbledash-server
expect_field "$game" Section games
expect_field "$game" Architecture "$(dpkg --print-architecture)"
expect_field "$server" Architecture "$(dpkg --print-architecture)"
# Depends: versioned entries come from dpkg-shlibdeps (the libraries linked), the rest from packaging.cmake.
depends_has() {  # DEB ENTRY-PREFIX
  local depends
  depends=$(dpkg-deb -f "$1" Depends)
  [[ ", $depends" == *", $2"* ]] || fail "$(basename "$1"): Depends lacks '$2': $depends"
}
depends_lacks() {
  local depends
  depends=$(dpkg-deb -f "$1" Depends)
  [[ "$depends" != *"$2"* ]] || fail "$(basename "$1"): Depends names $2: $depends"
}
for entry in "libc6 (>= " "libsdl2-2.0-0 (>= " "libsdl2-ttf-2.0-0 (>= " "libsdl2-image-2.0-0 (>= " \
    "libsdl2-mixer-2.0-0 (>= " "libsqlite3-0 (>= " "libsodium23 (>= " "fonts-dejavu-core" "fonts-noto-color-emoji"; do
  depends_has "$game" "$entry"
done
for entry in "libc6 (>= " "libsqlite3-0 (>= " "libssl3 (>= " "libpqxx-" "adduser"; do
  depends_has "$server" "$entry"
done
depends_lacks "$game" libpqxx
depends_lacks "$server" libsdl2
[ "$(dpkg-deb -I "$server" conffiles)" = /etc/tumbledash-server/config.json ] ||
  fail "the server's settings are not a conffile"
for script in postinst prerm postrm; do
  dpkg-deb -I "$server" "$script" >/dev/null 2>&1 || fail "the server package has no $script"
done

echo "== files"
expect_files() {  # DEB PATH...: exactly these files (directories aside), all owned by root
  local deb=$1 listing
  shift
  listing=$(dpkg-deb -c "$deb")
  diff <(awk '$1 !~ /^d/ {print $6}' <<<"$listing" | sed 's|^\./|/|' | sort) <(printf '%s\n' "$@" | sort) ||
    fail "$(basename "$deb"): files differ from the expected (< in the package, > expected)"
  [ -z "$(awk '$2 != "root/root"' <<<"$listing")" ] || fail "$(basename "$deb"): files not owned by root"
}
expect_files "$game" /usr/bin/tumbledash /usr/share/applications/tumbledash.desktop \
  /usr/share/icons/hicolor/48x48/apps/tumbledash.png /usr/share/icons/hicolor/128x128/apps/tumbledash.png \
  /usr/share/icons/hicolor/256x256/apps/tumbledash.png /usr/share/man/man6/tumbledash.6.gz
expect_files "$server" /usr/bin/tumbledash-server /usr/lib/systemd/system/tumbledash-server.service \
  /etc/tumbledash-server/config.json /usr/share/man/man8/tumbledash-server.8.gz
dpkg-deb -c "$server" | grep '^-rw-r----- .*/etc/tumbledash-server/config.json$' >/dev/null ||
  fail "the settings file should be readable by root and the service's group only"

echo "== installing both into a scratch root with dpkg"
root=$scratch/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" "$root/var/lib/dpkg/triggers"
touch "$root/var/lib/dpkg/status" "$root/var/lib/dpkg/available"
# The scratch root has none of the libraries and fonts installed: their absence is forced past; the programs
# then run on this machine's libraries. The maintainer scripts run outside the root and leave it alone.
if ! dpkg --root="$root" --force-not-root --force-script-chrootless --force-depends --log=/dev/null \
    -i "$game" "$server" >"$scratch/dpkg.log" 2>&1; then
  cat "$scratch/dpkg.log"
  exit 1
fi
for p in tumbledash tumbledash-server; do
  dpkg --root="$root" -s "$p" 2>/dev/null | grep -qx 'Status: install ok installed' || fail "$p is not installed"
done
for bin in tumbledash tumbledash-server; do
  file -b "$root/usr/bin/$bin" | grep -q ', stripped' || fail "$bin is not stripped"
  "$root/usr/bin/$bin" --help >"$scratch/$bin.help" 2>&1 || fail "$bin --help failed: $(cat "$scratch/$bin.help")"
  grep -q "^usage: $bin " "$scratch/$bin.help" || fail "$bin --help printed no usage: $(cat "$scratch/$bin.help")"
done
for size in 48 128 256; do
  file -b "$root/usr/share/icons/hicolor/${size}x${size}/apps/tumbledash.png" |
    grep -q "^PNG image data, $size x $size, 8-bit/color RGBA" || fail "the ${size} px icon is no ${size} px RGBA PNG"
done

echo "== unit, desktop entry, manual pages"
unit=$root/usr/lib/systemd/system/tumbledash-server.service
exec_start=$(sed -n 's/^ExecStart=//p' "$unit")
[ "$exec_start" = "/usr/bin/tumbledash-server --config /etc/tumbledash-server/config.json" ] ||
  fail "the unit runs '$exec_start'"
for setting in User=tumbledash-server NoNewPrivileges=yes PrivateTmp=yes ProtectSystem=strict \
    StateDirectory=tumbledash-server; do
  grep -qx "$setting" "$unit" || fail "the unit lacks $setting"
done
if command -v systemd-analyze >/dev/null; then
  # Checked in the scratch root, where the unit's program and manual page are installed; the targets a service
  # is ordered against by default come from this machine's systemd. Its Documentation= page is looked up with
  # man where man is installed (groff below reads the page itself).
  mkdir -p "$root/lib/systemd/system"
  cp /lib/systemd/system/*.target "$root/lib/systemd/system/"
  man_check=--man=yes
  command -v man >/dev/null || man_check=--man=no
  MANPATH=$root/usr/share/man systemd-analyze verify "$man_check" --root="$root" \
    /usr/lib/systemd/system/tumbledash-server.service >"$scratch/verify.log" 2>&1 ||
    fail "systemd-analyze verify: $(cat "$scratch/verify.log")"
  [ ! -s "$scratch/verify.log" ] || fail "systemd-analyze verify warns: $(cat "$scratch/verify.log")"
else
  echo "systemd-analyze is not installed: the unit is not verified"
fi
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$root/usr/share/applications/tumbledash.desktop" || fail "the desktop entry is not valid"
else
  echo "desktop-file-validate is not installed: the desktop entry is not validated"
fi
if command -v groff >/dev/null; then
  for page in man6/tumbledash.6.gz man8/tumbledash-server.8.gz; do
    warnings=$(gzip -dc "$root/usr/share/man/$page" | groff -man -ww -z 2>&1)
    [ -z "$warnings" ] || fail "$page: $warnings"
  done
else
  echo "groff is not installed: the manual pages are not checked"
fi

echo "== the installed server with the packaged settings"
# The unit's command line on the installed files; where to listen and keep the store move into the scratch
# folder (flags after --config override the file).
config=$root/etc/tumbledash-server/config.json
probe_server "$scratch" "$root/usr/bin/tumbledash-server" --config "$config" --listen 127.0.0.1:0 \
  --data "$scratch/server-data" || fail "$probe_error"
# A misspelt key in the settings is refused, not silently ignored.
sed 's/^{$/{ "listne": "0.0.0.0:7350",/' "$config" >"$scratch/misspelt.json"
status=0
"$root/usr/bin/tumbledash-server" --config "$scratch/misspelt.json" --data "$scratch/server-data" \
  >"$scratch/misspelt.out" 2>&1 || status=$?
[ "$status" -eq 2 ] && grep -q 'unknown setting "listne"' "$scratch/misspelt.out" ||
  fail "a misspelt setting gave status $status: $(cat "$scratch/misspelt.out")"

[ "$failed" -eq 0 ] && echo "packages checked: $(basename "$game"), $(basename "$server")"
exit "$failed"
