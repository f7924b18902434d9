#!/usr/bin/env bash
# Installs everything Corvane needs on a Debian machine, then configures and
# builds the bundle in build/ (build/bin: programs, build/Resources: compilers).
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(build-essential cmake pkg-config libpcre2-dev libarchive-dev acpica-tools
          qt6-base-dev qt6-qpa-plugins libgl-dev fonts-dejavu-core
          libgtest-dev libgmock-dev libbenchmark-dev libssl3 xvfb xauth
          groff-base desktop-file-utils appstream)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" >/dev/null
fi

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)"
