#!/usr/bin/env bash
# Installs the Debian packages the build needs, and only those that are missing.
# Usage: scripts/install-deps.sh [base|fuzz|desktop]...   (default: base)
set -euo pipefail

base=(build-essential cmake ninja-build pkg-config
      libsdl2-dev libpng-dev libjpeg62-turbo-dev zlib1g-dev
      libvorbis-dev libcurl4-openssl-dev
      libgtest-dev libgmock-dev libbenchmark-dev libpugixml-dev libpixman-1-dev
      libfreetype-dev fonts-dejavu-core fonts-urw-base35
      librsvg2-dev libcairo2-dev
      libcpp-httplib-dev libsqlite3-dev)
fuzz=(clang libclang-rt-14-dev)
desktop=(xvfb x11-apps xdotool imagemagick sox)

groups=("$@")
[ ${#groups[@]} -eq 0 ] && groups=(base)
wanted=()
for g in "${groups[@]}"; do
  case "$g" in
    base) wanted+=("${base[@]}") ;;
    fuzz) wanted+=("${fuzz[@]}") ;;
    desktop) wanted+=("${desktop[@]}") ;;
    *) echo "install-deps: unknown group '$g'" >&2; exit 2 ;;
  esac
done

missing=()
for p in "${wanted[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "install-deps: installing ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "install-deps: need root or sudo to install ${missing[*]}" >&2; exit 1; }
  sudo=sudo
fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
