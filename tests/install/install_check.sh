#!/usr/bin/env bash
# Installs the build folder given as $1 into a throw-away prefix and uses the programs from
# there: the batch runner lists the catalogue and runs a one-case sweep, the window starts on
# the off-screen platform and finds its catalogue in share/wqsim. Then the desktop entry and
# the AppStream file go through their validators, and the Debian package is built, inspected
# and unpacked, and its batch runner run once more.
set -euo pipefail
build=$(cd "$1" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/wqsim-install-XXXXXX")
window=""
cleanup() {
  if [ -n "$window" ]; then kill "$window" 2>/dev/null || true; wait "$window" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
app=com.ondrix.WQSim

echo "== cmake --install"
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
for f in bin/wqsim bin/wqsim-batch \
         share/wqsim/VehiclePacks.json share/wqsim/WQSim_Help.html share/wqsim/sample_lfp_pulse.wqchem \
         share/applications/$app.desktop share/metainfo/$app.metainfo.xml \
         share/icons/hicolor/scalable/apps/$app.svg share/icons/hicolor/256x256/apps/$app.png; do
  [ -f "$prefix/$f" ] || fail "not installed: $f"
done
# Nothing but the programs in bin: whatever they find, they find in share/wqsim.
[ "$(ls "$prefix/bin" | tr '\n' ' ')" = "wqsim wqsim-batch " ] || fail "bin holds more: $(ls "$prefix/bin")"
file "$prefix/share/icons/hicolor/256x256/apps/$app.png" | grep -q "PNG image data, 256 x 256" || fail "icon is not a 256 px PNG"

# Runs from an empty folder with a fresh home, so neither the working folder nor the user's
# files can supply what the installed data should.
run_dir=$work/cwd
mkdir -p "$run_dir" "$work/home"
fresh_env=(env -u DISPLAY -u WAYLAND_DISPLAY HOME="$work/home" XDG_DATA_HOME="$work/home/data"
           XDG_CONFIG_HOME="$work/home/config" XDG_RUNTIME_DIR="$work/home"
           DBUS_SESSION_BUS_ADDRESS="unix:path=$work/no-bus")
fresh() { (cd "$run_dir" && exec "${fresh_env[@]}" "$@"); }

check_batch() {  # $1: the wqsim-batch to run
  local packs id
  packs=$(fresh "$1" --list-packs)
  [ "$(printf '%s\n' "$packs" | head -n 1)" = "pack_id,make,model,variant,chemistry" ] || fail "--list-packs header"
  [ "$(printf '%s\n' "$packs" | wc -l)" -eq 88 ] || fail "--list-packs: $(printf '%s\n' "$packs" | wc -l) lines, not 88"
  id=$(printf '%s\n' "$packs" | sed -n 2p | cut -d, -f1)
  fresh "$1" --packs "$id" --modes 0 --minutes 1 --jobs 1 --quiet --out "$work/sweep.csv" \
    || fail "one-case sweep of $id exited with $?"
  [ "$(wc -l <"$work/sweep.csv")" -eq 2 ] || fail "sweep: $(wc -l <"$work/sweep.csv") lines"
  grep -q "^1,$id," "$work/sweep.csv" || fail "sweep row is not case 1 of $id"
  grep -q ",error," "$work/sweep.csv" && fail "sweep case failed: $(tail -n 1 "$work/sweep.csv")"
  echo "$1: $(($(printf '%s\n' "$packs" | wc -l) - 1)) packs; case 1 of $id: $(tail -n 1 "$work/sweep.csv" | cut -d, -f14-16)"
}

echo "== wqsim-batch from the prefix"
check_batch "$prefix/bin/wqsim-batch"

echo "== wqsim from the prefix (off-screen)"
log=$work/window.log
# Started as the background job itself (not inside a function's subshell), so that $! is the
# window's own process and the kill below and at exit reaches it.
(cd "$run_dir" && exec "${fresh_env[@]}" QT_QPA_PLATFORM=offscreen WQSIM_DEBUG=1 "$prefix/bin/wqsim") >"$log" 2>&1 &
window=$!
expected="Pack catalogue: $prefix/share/wqsim/VehiclePacks.json"
for _ in $(seq 1 1200); do
  grep -qF "$expected" "$log" && break
  kill -0 "$window" 2>/dev/null || { cat "$log" >&2; fail "the window ended during start-up"; }
  sleep 0.1
done
grep -qF "$expected" "$log" || { cat "$log" >&2; fail "no '$expected' within 120 s"; }
# The start-up seeds the user's data folder, not the program's.
for _ in $(seq 1 100); do [ -d "$work/home/data/OndrixPreview/patterns" ] && break; sleep 0.1; done
[ -d "$work/home/data/OndrixPreview/patterns" ] || fail "no seeded data folder"
kill -0 "$window" 2>/dev/null || { cat "$log" >&2; fail "the window ended after start-up"; }
kill "$window"
wait "$window" 2>/dev/null || true
window=""
echo "started; $expected"

echo "== validators"
desktop-file-validate "$prefix/share/applications/$app.desktop" || fail "desktop-file-validate"
echo "desktop-file-validate: no findings"
appstreamcli validate --no-net "$prefix/share/metainfo/$app.metainfo.xml" || fail "appstreamcli validate"

echo "== cpack -G DEB"
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/deb" >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log" >&2; fail cpack; }
deb=$(ls "$work"/deb/*.deb)
info=$(dpkg-deb --info "$deb")
contents=$(dpkg-deb --contents "$deb")
printf '%s\n' "$info"
echo "size: $(stat -c %s "$deb") bytes"
printf '%s\n' "$contents" | awk '{print $6}' | grep -v '/$'
printf '%s\n' "$info" | grep -q "^ Package: wqsim$" || fail "package name"
printf '%s\n' "$info" | grep -Eq "^ Depends: .*libqt6widgets6" || fail "no Qt Widgets dependency"
printf '%s\n' "$info" | grep -Eq "^ Depends: .*libqt6keychain1" || fail "no keychain dependency"
printf '%s\n' "$info" | grep -Eq "^ Depends: .*libcurl" || fail "no curl dependency"
printf '%s\n' "$info" | grep -Eq "^ Recommends: .*libsecret-1-0" || fail "no keyring recommendation"
for f in usr/bin/wqsim usr/bin/wqsim-batch usr/share/wqsim/VehiclePacks.json usr/share/wqsim/WQSim_Help.html \
         usr/share/wqsim/sample_lfp_pulse.wqchem usr/share/applications/$app.desktop \
         usr/share/metainfo/$app.metainfo.xml usr/share/icons/hicolor/scalable/apps/$app.svg \
         usr/share/icons/hicolor/256x256/apps/$app.png; do
  printf '%s\n' "$contents" | grep -q " \./$f$" || fail "not in the package: $f"
done

echo "== the unpacked package"
dpkg-deb -x "$deb" "$work/unpacked"
check_batch "$work/unpacked/usr/bin/wqsim-batch"
echo "OK"
