#!/usr/bin/env bash
# Installs the Debian packages the build needs: as root with apt-get, else it
# prints the one apt-get line to run. Usage: ensure-deps.sh run|test|screenshot|bench
#
# Every tool a stage of test.sh uses comes from here, so that a fresh Debian
# 12 machine passes the first time. One package per line, grouped by what
# needs it: a package added for a new need is one line of its own.
set -u
want="${1:-test}"

# The build: compilers, CMake, the libraries and the data tools.
packages=(
  cmake
  g++
  make
  pkg-config
  libgtest-dev
  libgmock-dev
  qt6-base-dev
  qt6-base-dev-tools
  qt6-translations-l10n
  libgl-dev
  fonts-dejavu-core
  librsvg2-bin
  libcurl4-openssl-dev
  libxml2-dev
  # iCalendar exchange: libical reads its zone data from tzdata.
  libical-dev
  tzdata
  # Windows zone names of foreign files are mapped with ICU's table.
  libicu-dev
  # The desktop program keeps the sync password in the system's secret store.
  qtkeychain-qt6-dev
)
case "$want" in
  test)
    packages+=(
      # The sanitizer build of the core and the fuzz targets.
      clang
      libclang-rt-14-dev
      libbenchmark-dev
      libsqlite3-dev
      # The checks of the installed files and of the Debian package: the
      # validators, man, and what cpack's Debian generator runs (file,
      # dpkg-shlibdeps).
      desktop-file-utils
      appstream
      man-db
      dpkg-dev
      file
      lintian
      # Screen readers' view (AT-SPI, on an X display of its own), printing
      # through CUPS and the start under Wayland, each tested against the
      # real service.
      at-spi2-core
      python3-pyatspi
      xvfb
      cups
      weston
      qt6-wayland
      # The sync tests run against real CalDAV servers on 127.0.0.1.
      radicale
      xandikos
      # The series a sync writes are read back by an independent client.
      python3-caldav
      # The reminder tests run a private session bus.
      dbus
      # The iCalendar tests check exported files with an independent parser;
      # the include check of the layers is a Python script.
      python3-icalendar
      python3
    ) ;;
  run)
    packages+=(
      libbenchmark-dev
      libsqlite3-dev
    ) ;;
  screenshot)
    packages+=(
      xvfb
      xauth
      xdotool
      imagemagick
    ) ;;
  bench)
    packages+=(
      libbenchmark-dev
      libsqlite3-dev
      # The store benchmark runs the sqlite3 program beside lumo.
      sqlite3
    ) ;;
esac

# One question to dpkg for all of them (unknown names only go unlisted).
declare -A installed=()
while read -r name status; do
  [ "$status" = "install ok installed" ] && installed[$name]=1
done < <(dpkg-query -W -f='${Package} ${Status}\n' "${packages[@]}" 2>/dev/null)
missing=()
for p in "${packages[@]}"; do
  [ -n "${installed[$p]:-}" ] || missing+=("$p")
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
