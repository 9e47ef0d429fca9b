#!/usr/bin/env bash
# Runs a test program with a print system of its own: a cupsd on a unix
# socket in a temporary folder, holding one queue "LumoTest" (the default)
# whose jobs are written unchanged to $LUMO_PRINT_OUTPUT, with the job's
# options beside it in $LUMO_PRINT_OUTPUT.options (written by a backend of
# the test's own). The program finds the server through CUPS_SERVER. Usage: private_cups.sh PROGRAM [ARGS...]. Exit 77
# (skipped) when CUPS is not installed.
set -u
skip() { echo "SKIP: $*"; exit 77; }
cupsd=$(command -v cupsd || echo /usr/sbin/cupsd)
[ -x "$cupsd" ] || skip "cupsd is not installed (package cups)"
command -v lpadmin >/dev/null || skip "lpadmin is not installed (package cups-client)"

work=$(mktemp -d)
daemon=""
cleanup() { [ -n "$daemon" ] && kill "$daemon" 2>/dev/null; wait 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT
mkdir -p "$work"/{spool,cache,state,log,tmp,out} "$work/bin/backend"
chmod 1777 "$work/tmp" "$work/out"
chmod 755 "$work" "$work/bin" "$work/bin/backend"
# CUPS's own programs, and the backend "capture" that keeps what it gets.
for part in filter daemon cgi-bin notifier monitor; do
  [ -e "/usr/lib/cups/$part" ] && ln -s "/usr/lib/cups/$part" "$work/bin/$part"
done
cat >"$work/bin/backend/capture" <<'BACKEND'
#!/bin/sh
# capture:/PATH — job-id user title copies options [file]
[ $# -eq 0 ] && { echo 'direct capture "Unknown" "Test capture"'; exit 0; }
umask 022
out="${DEVICE_URI#capture:}"
printf '%s\n' "$5" >"$out.options.part"
if [ -n "${6:-}" ]; then cat "$6" >"$out.part"; else cat >"$out.part"; fi
mv "$out.options.part" "$out.options"
mv "$out.part" "$out"
BACKEND
chmod 755 "$work/bin/backend/capture"
socket="$work/cups.sock"
cat >"$work/cupsd.conf" <<CONF
Listen $socket
LogLevel warn
WebInterface No
Browsing No
<Location />
  Order allow,deny
  Allow all
</Location>
<Location /admin>
  Order allow,deny
  Allow all
</Location>
CONF
cat >"$work/cups-files.conf" <<CONF
ServerRoot $work
RequestRoot $work/spool
CacheDir $work/cache
StateDir $work/state
TempDir $work/tmp
AccessLog $work/log/access_log
ErrorLog $work/log/error_log
PageLog $work/log/page_log
ServerBin $work/bin
CONF
"$cupsd" -f -c "$work/cupsd.conf" -s "$work/cups-files.conf" >"$work/log/cupsd.out" 2>&1 &
daemon=$!
export CUPS_SERVER="$socket"
for _ in $(seq 100); do [ -S "$socket" ] && lpstat -r >/dev/null 2>&1 && break; sleep 0.05; done
lpstat -r >/dev/null 2>&1 || { cat "$work/log/"*; echo "cupsd did not start"; exit 1; }
export LUMO_PRINT_OUTPUT="$work/out/job.pdf"
# A raw queue passes the program's document to the file unchanged.
# A second queue, "LumoZwei", for a change of the default printer.
lpadmin -p LumoTest -E -v "capture:$LUMO_PRINT_OUTPUT" -m raw 2>/dev/null &&
  lpadmin -p LumoZwei -E -v "capture:$work/out/zwei.pdf" -m raw 2>/dev/null &&
  lpadmin -d LumoTest || { cat "$work/log/"*; echo "lpadmin failed"; exit 1; }
"$@"
status=$?
[ $status -eq 0 ] || cat "$work/log/error_log" 2>/dev/null
exit $status
