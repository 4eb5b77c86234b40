#!/usr/bin/env bash
# Runs the keyring tests (the program given as $1) against a real Secret Service: each part in
# its own private D-Bus session and throw-away home, so the user's keyring is never touched.
#   service: a gnome-keyring daemon unlocked with a fresh login keyring;
#   absent:  the same bus without any keyring, then no bus at all.
set -euo pipefail
tests=$1
here=$(cd "$(dirname "$0")" && pwd)

if [ "${1:-}" = "--inside-session" ]; then
  # Second stage, inside dbus-run-session: start the keyring, wait until it owns its bus
  # name, run the tests, stop the keyring.
  tests=$2
  owned() {
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
      org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q "boolean true"
  }
  if owned; then echo "a Secret Service is already on this private bus" >&2; exit 1; fi
  printf 'wqsim-test' | gnome-keyring-daemon --foreground --unlock --components=secrets >"$HOME/keyring.log" 2>&1 &
  daemon=$!
  trap 'kill "$daemon" 2>/dev/null || true; wait "$daemon" 2>/dev/null || true' EXIT
  for _ in $(seq 1 300); do
    owned && break
    kill -0 "$daemon" 2>/dev/null || { cat "$HOME/keyring.log" >&2; exit 1; }
    sleep 0.1
  done
  owned || { echo "the keyring did not appear on the bus within 30 s" >&2; cat "$HOME/keyring.log" >&2; exit 1; }
  WQSIM_KEYRING_SCENARIO=service "$tests"
  exit $?
fi

for tool in dbus-run-session dbus-send gnome-keyring-daemon secret-tool; do
  command -v "$tool" >/dev/null || { echo "missing: $tool (tools/deps.sh installs it)" >&2; exit 1; }
done

root=$(mktemp -d "${TMPDIR:-/tmp}/wqsim-keyring-XXXXXX")
trap 'rm -rf "$root"' EXIT

# A clean desktop environment: own home and XDG folders, no desktop session, no display, so the
# keyring library picks the Secret Service and nothing reaches the user's session.
clean_env() {
  local home=$root/$1
  mkdir -p "$home/run" "$home/data" "$home/config"
  chmod 700 "$home/run"
  env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_CURRENT_DESKTOP -u DESKTOP_SESSION -u GNOME_DESKTOP_SESSION_ID \
      -u KDE_FULL_SESSION -u KDE_SESSION_VERSION -u GNOME_KEYRING_CONTROL -u SSH_AUTH_SOCK \
      HOME="$home" XDG_RUNTIME_DIR="$home/run" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" \
      "${@:2}"
}

bus=(dbus-run-session --config-file="$here/session-bus.conf" --)
echo "== with a keyring"
clean_env service "${bus[@]}" "$0" --inside-session "$tests"
echo "== a bus without a keyring"
clean_env absent "${bus[@]}" env WQSIM_KEYRING_SCENARIO=absent "$tests"
echo "== no bus at all"
clean_env nobus env DBUS_SESSION_BUS_ADDRESS="unix:path=$root/no-such-bus" WQSIM_KEYRING_SCENARIO=absent "$tests"
