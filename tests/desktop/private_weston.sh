#!/usr/bin/env bash
# Runs a test program under a Wayland compositor of its own: weston with its
# headless backend (no screen, no input devices) on a socket in a private
# XDG_RUNTIME_DIR, and Qt's Wayland platform. With LUMO_WESTON_SHOT=FILE.png
# the compositor's picture of its output is written there once the program
# has said so by creating $LUMO_WESTON_READY (weston-screenshooter).
# Usage: private_weston.sh PROGRAM [ARGS...]. Exit 77 (skipped) when weston
# or Qt's Wayland platform is missing.
set -u
skip() { echo "SKIP: $*"; exit 77; }
command -v weston >/dev/null || skip "weston is not installed (package weston)"
qtplugins=$(qtpaths6 --query QT_INSTALL_PLUGINS 2>/dev/null ||
            echo /usr/lib/x86_64-linux-gnu/qt6/plugins)
ls "$qtplugins"/platforms/libqwayland-*.so >/dev/null 2>&1 ||
  skip "Qt's Wayland platform is not installed (package qt6-wayland)"

work=$(mktemp -d)
compositor=""
cleanup() { [ -n "$compositor" ] && kill "$compositor" 2>/dev/null; wait 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
socket=lumo-test
# Pixman draws the output (the headless default draws nothing); --debug
# offers the screenshooter protocol, to this private socket alone.
weston --backend=headless-backend.so --use-pixman --socket="$socket" --width=1280 --height=800 \
  --idle-time=0 --debug --log="$work/weston.log" >/dev/null 2>&1 &
compositor=$!
for _ in $(seq 200); do [ -S "$XDG_RUNTIME_DIR/$socket" ] && break; sleep 0.05; done
[ -S "$XDG_RUNTIME_DIR/$socket" ] || { cat "$work/weston.log"; echo "weston did not start"; exit 1; }
export WAYLAND_DISPLAY="$socket" QT_QPA_PLATFORM=wayland
unset DISPLAY
export LUMO_WESTON_READY="$work/ready"
shooter=""
if [ -n "${LUMO_WESTON_SHOT:-}" ]; then
  # weston-screenshooter writes wayland-screenshot-*.png into its folder.
  (for _ in $(seq 600); do
     if [ -e "$LUMO_WESTON_READY" ]; then
       cd "$work" && weston-screenshooter >/dev/null 2>&1 &&
         mv "$(ls -t "$work"/wayland-screenshot*.png | head -n1)" "$LUMO_WESTON_SHOT"
       touch "$LUMO_WESTON_READY.done"
       exit 0
     fi
     sleep 0.05
   done) &
  shooter=$!
fi
"$@"
status=$?
[ -n "$shooter" ] && wait "$shooter" 2>/dev/null
[ $status -eq 0 ] || tail -n 20 "$work/weston.log"
exit $status
