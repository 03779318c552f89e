#!/usr/bin/env bash
# Installs the Debian packages the build needs when they are missing (as root, or through sudo).
set -eu
packages=(build-essential cmake pkg-config libgtest-dev libgmock-dev libbenchmark-dev libfmt-dev
  nlohmann-json3-dev libsqlite3-dev libsodium-dev libpcre2-dev uuid-dev libcurl4-openssl-dev
  libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev libsdl2-mixer-dev fonts-dejavu-core fonts-noto-color-emoji
  libboost-dev libssl-dev openssl redis-server python3 python3-cryptography xvfb xauth libpqxx-dev postgresql libhiredis-dev
  dpkg-dev file systemd desktop-file-utils groff-base)  # the last line: make package and its test
# `bootstrap.sh clang` adds what the clang build and the fuzz harnesses need (`make clang-build`, `make fuzz`).
if [ "${1:-}" = clang ]; then packages+=(clang libclang-rt-dev); fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "bootstrap: installing ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then sudo=(); elif command -v sudo >/dev/null; then sudo=(sudo); else
  echo "bootstrap: these packages are missing and neither root nor sudo is available: ${missing[*]}" >&2; exit 1
fi
export DEBIAN_FRONTEND=noninteractive
if ! "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"; then
  "${sudo[@]}" apt-get update
  "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi
