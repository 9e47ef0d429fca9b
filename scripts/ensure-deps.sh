#!/usr/bin/env bash
# Installs the Debian packages the build needs: as root with apt-get, else it
# prints the one apt-get line to run. Usage: ensure-deps.sh run|test|screenshot|bench
set -u
want="${1:-test}"

packages=(cmake g++ make pkg-config libgtest-dev libgmock-dev qt6-base-dev qt6-base-dev-tools
          libgl-dev fonts-dejavu-core librsvg2-bin qt6-translations-l10n
          libcurl4-openssl-dev libxml2-dev)
# iCalendar exchange: libical reads its zone data from tzdata.
packages+=(libical-dev tzdata)
# Windows zone names of foreign files are mapped with ICU's table.
packages+=(libicu-dev)
# The desktop program keeps the sync password in the system's secret store.
packages+=(qtkeychain-qt6-dev)
case "$want" in
  test) packages+=(clang libclang-rt-14-dev libbenchmark-dev libsqlite3-dev)
        # The checks of the installed files and of the Debian package.
        packages+=(desktop-file-utils appstream man-db dpkg-dev)
        # The sync tests run against real CalDAV servers on 127.0.0.1.
        packages+=(radicale xandikos)
        # The series a sync writes are read back by an independent client.
        packages+=(python3-caldav)
        # The reminder tests run a private session bus.
        packages+=(dbus) ;;
  run) packages+=(libbenchmark-dev libsqlite3-dev) ;;
  screenshot) packages+=(xvfb xauth xdotool imagemagick) ;;
  # The store benchmark runs the sqlite3 program beside lumo.
  bench) packages+=(libbenchmark-dev libsqlite3-dev sqlite3) ;;
esac
# The iCalendar tests check exported files with an independent parser.
[ "$want" = test ] && packages+=(python3-icalendar)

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
