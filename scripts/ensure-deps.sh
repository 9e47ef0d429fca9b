#!/usr/bin/env bash
# Installs the Debian packages the build needs: as root with apt-get, else it
# prints the one apt-get line to run. Usage: ensure-deps.sh run|test|screenshot
set -u
want="${1:-test}"

packages=(cmake g++ make pkg-config libgtest-dev libgmock-dev qt6-base-dev qt6-base-dev-tools
          libgl-dev fonts-dejavu-core)
case "$want" in
  test) packages+=(clang libclang-rt-14-dev libbenchmark-dev libsqlite3-dev dbus) ;;
  run) packages+=(libbenchmark-dev libsqlite3-dev) ;;
  screenshot) packages+=(xvfb xauth xdotool imagemagick) ;;
esac

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq || true
  apt-get install -y -qq --no-install-recommends "${missing[@]}" || exit 1
else
  echo "Missing packages. Run:"
  echo "  sudo apt-get install -y ${missing[*]}"
  exit 1
fi
