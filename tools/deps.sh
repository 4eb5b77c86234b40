#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need; quiet and quick when all are there.
set -euo pipefail
PKGS=(g++ cmake ninja-build pkg-config
      qt6-base-dev libqcustomplot-dev nlohmann-json3-dev libcurl4-openssl-dev
      libgtest-dev libgmock-dev libbenchmark-dev libcpp-httplib-dev
      xvfb xauth qpdf poppler-utils fonts-dejavu-core python3
      clang libclang-rt-14-dev libcli11-dev
      zlib1g-dev
      ccache qtkeychain-qt6-dev libsecret-1-0
      gnome-keyring dbus dbus-daemon dbus-bin libsecret-tools
      librsvg2-bin desktop-file-utils appstream dpkg-dev file)
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -q
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
