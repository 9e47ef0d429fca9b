#!/usr/bin/env bash
# Checks what an installation and the Debian package hold: the desktop entry
# and the AppStream metadata pass their validators, both man pages format
# without warnings, lintian finds neither errors nor warnings in the
# package, whose binaries carry Debian's hardening, the bash completion offers the areas and departments of
# a data directory, and the package made by cpack in BUILD_DIR unpacks into
# the expected layout whose lumo runs from a fresh home.
# Usage: scripts/check-install.sh [BUILD_DIR]  (the build must be complete)
set -eu
cd "$(dirname "$0")/.."
build="${1:-build}"
app=de.lumorask.LumoRask
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "check-install: $*" >&2; exit 1; }

desktop-file-validate "data/desktop/$app.desktop" || fail "desktop entry invalid"
appstreamcli validate --no-net "data/desktop/$app.metainfo.xml" >"$work/appstream.log" 2>&1 ||
  { cat "$work/appstream.log"; fail "AppStream metadata invalid"; }

for page in data/man/lumo.1 data/man/lumorask.1; do
  LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" >"$work/page.txt" 2>"$work/page.err" ||
    fail "man -l $page failed"
  [ ! -s "$work/page.err" ] || { cat "$work/page.err"; fail "$page has warnings"; }
  grep -q "BEZEICHNUNG" "$work/page.txt" || fail "$page has no German sections"
done

# The completion asks lumo itself for the names, so it is tried on a demo
# data directory with a name that has a blank in it.
mkdir -p "$work/data"
cp "$build/bin/G_KAL.GK3" "$work/data/"
"$build/bin/lumo" --dir "$work/data" demo >/dev/null
offered=$(PATH="$PWD/$build/bin:$PATH" bash -c '
  source data/desktop/lumo.bash-completion
  COMP_WORDS=(lumo --dir "$1" add --area He); COMP_CWORD=5; _lumo
  printf "%s\n" "${COMPREPLY[@]}"
  COMP_WORDS=(lumo --dir "$1" list --department V); COMP_CWORD=5; _lumo
  printf "%s\n" "${COMPREPLY[@]}"
  COMP_WORDS=(lumo --dir "$1" calendar region CH-Z); COMP_CWORD=5; _lumo
  printf "%s\n" "${COMPREPLY[@]}"' completion "$work/data")
for wanted in 'Herr\ Berger' 'Hebebühne' 'Verwaltung' 'Vertrieb' 'CH-ZH'; do
  grep -qxF "$wanted" <<<"$offered" || fail "completion did not offer $wanted (got: $offered)"
done

# The package, from the build folder as it is.
rm -f "$build"/lumorask_*.deb
(cd "$build" && cpack -G DEB >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; fail "cpack failed"; }
package=$(ls -t "$build"/lumorask_*.deb | head -n1)
depends=$(dpkg-deb -f "$package" Depends)
grep -q "libqt6widgets6" <<<"$depends" || fail "package depends on no Qt ($depends)"
grep -q "libc6" <<<"$depends" || fail "package depends on no libc ($depends)"
root="$work/root"
dpkg-deb -x "$package" "$root"
for file in usr/bin/lumorask usr/bin/lumo usr/libexec/lumorask/lumo-exchange \
    usr/share/lumorask/G_KAL.GK3 usr/share/lumorask/LumoRask.HLP \
    "usr/share/applications/$app.desktop" "usr/share/metainfo/$app.metainfo.xml" \
    "usr/share/icons/hicolor/scalable/apps/$app.svg" \
    "usr/share/icons/hicolor/48x48/apps/$app.png" "usr/share/icons/hicolor/256x256/apps/$app.png" \
    usr/share/man/man1/lumo.1.gz usr/share/man/man1/lumorask.1.gz \
    usr/share/doc/lumorask/copyright usr/share/doc/lumorask/changelog.gz \
    usr/share/bash-completion/completions/lumo; do
  [ -f "$root/$file" ] || fail "package lacks $file"
done
# The binaries carry the hardening of Debian's own builds; lintian sees only
# part of it (relro), so each flag is looked for itself.
for binary in usr/bin/lumorask usr/bin/lumo usr/libexec/lumorask/lumo-exchange; do
  readelf -d "$root/$binary" | grep -q -E 'BIND_NOW|FLAGS_1.*NOW' || fail "$binary is not linked with -z now"
  readelf -lW "$root/$binary" | grep -q GNU_RELRO || fail "$binary has no relro"
  nm -D "$root/$binary" | grep -q '__stack_chk_fail' || fail "$binary has no stack protector"
  nm -D "$root/$binary" | grep -q '_chk@' || fail "$binary calls no fortified functions"
done
# Debian's own check of the package: no errors and no warnings.
lintian --fail-on error,warning "$package" >"$work/lintian.log" 2>&1 ||
  { cat "$work/lintian.log"; fail "lintian found errors or warnings in $(basename "$package")"; }
if grep -E '^[EW]: ' "$work/lintian.log"; then fail "lintian found errors or warnings"; fi
unexpected=$(cd "$root" && find . -type f |
  grep -v -e '^./usr/bin/' -e '^./usr/share/' -e '^./usr/libexec/lumorask/' || true)
[ -z "$unexpected" ] || fail "package holds files outside usr/bin, usr/libexec and usr/share: $unexpected"

[ ! -e "$root/usr/share/LumoRask" ] || fail "package installs into share/LumoRask, the name of the users' data folder"

# Installing into ~/.local never touches the user's data folder there.
userdata="$work/install-home/.local/share/LumoRask"
mkdir -p "$userdata"
printf 'edited by the user\n' >"$userdata/G_KAL.GK3"
cmake --install "$build" --prefix "$work/install-home/.local" >"$work/install.log" 2>&1 ||
  { cat "$work/install.log"; fail "cmake --install failed"; }
[ "$(cat "$userdata/G_KAL.GK3")" = "edited by the user" ] ||
  fail "cmake --install --prefix ~/.local replaced the user's G_KAL.GK3"
[ "$(ls "$userdata")" = "G_KAL.GK3" ] || fail "cmake --install wrote into the user's data folder"
[ -f "$work/install-home/.local/share/lumorask/G_KAL.GK3" ] || fail "cmake --install shipped no G_KAL.GK3"

# The unpacked lumo, started by a user with an empty home: it makes its data
# directory and takes the shipped calendar from share/lumorask.
home="$work/home"
mkdir -p "$home"
run_lumo() { env -u LUMORASK_DIR -u XDG_DATA_HOME HOME="$home" "$root/usr/bin/lumo" "$@"; }
version=$(sed -n 's/^project(LumoRask VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
if run_lumo --version >"$work/version.txt" 2>"$work/version.err"; then
  [ "$(cat "$work/version.txt")" = "lumo $version" ] ||
    fail "unpacked lumo --version printed '$(cat "$work/version.txt")', not 'lumo $version'"
  echo "unpacked lumo --version: $(head -n1 "$work/version.txt")"
else
  cat "$work/version.err"; fail "unpacked lumo --version failed"
fi
[ "$(run_lumo easter 2024)" = "2024-03-31" ] || fail "unpacked lumo does not compute"
[ -f "$home/.local/share/LumoRask/G_KAL.GK3" ] || fail "first start left no G_KAL.GK3 in the data directory"
# The holiday regions ship beside the calendar, wherever that is installed.
run_lumo calendar region DE-BY >/dev/null || fail "unpacked lumo finds no holiday region"
run_lumo days 2024-05-30 2024-05-30 | grep -q $'\t1\tFronleichnam$' ||
  fail "unpacked lumo did not take the holidays of DE-BY"
# The iCalendar form runs in lumo-exchange, which the unpacked lumo finds
# in usr/libexec/lumorask.
run_lumo export --form ics - >"$work/export.ics" 2>"$work/export.err" ||
  { cat "$work/export.err"; fail "unpacked lumo export --form ics failed"; }
head -n1 "$work/export.ics" | grep -q '^BEGIN:VCALENDAR' || fail "unpacked lumo exported no iCalendar"
echo "package $(basename "$package"): layout and programs ok"
