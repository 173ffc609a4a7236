#!/usr/bin/env bash
# Installs the Debian packages the build needs, when any is missing.
# Installing needs root; without it the missing names are printed and the script fails.
set -euo pipefail

packages=(cmake ninja-build g++ pkg-config libgtest-dev libbenchmark-dev libtbb-dev liblz4-dev
          libwxgtk3.2-dev libgtk-3-dev xvfb xauth fonts-liberation2 fonts-dejavu-core
          libcurl4-openssl-dev python3 openssl)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  echo "Missing Debian packages: ${missing[*]}" >&2
  echo "Run this command as root once, or install them with apt-get." >&2
  exit 1
fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}"
