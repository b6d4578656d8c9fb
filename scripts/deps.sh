#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the app need; does nothing when all
# are present. --sanitizer: also what the sanitizer build needs.
set -euo pipefail

PACKAGES=(
  # build
  qt6-base-dev qt6-declarative-dev qt6-websockets-dev qt6-charts-dev qt6-svg-dev
  qt6-httpserver-dev qcoro-qt6-dev libsecret-1-dev libsqlite3-dev libsodium-dev libargon2-dev
  libssl-dev libqrencode-dev libzxing-dev libxlsxwriter-dev libzip-dev zipcmp zipmerge ziptool
  nlohmann-json3-dev libgtest-dev libgmock-dev libbenchmark-dev libboost-dev ccache ninja-build
  cmake g++ clang-16 lld-16 pkg-config git clang-format
  # QML modules loaded at run time
  qml6-module-qtquick qml6-module-qtqml-workerscript qml6-module-qtquick-controls
  qml6-module-qtquick-templates qml6-module-qtquick-window qml6-module-qtquick-layouts
  qml6-module-qtquick-dialogs qml6-module-qt-labs-folderlistmodel qml6-module-qtcharts
  qml6-module-qtquick-shapes qml6-module-qttest
  # fonts embedded by the build (Roboto; Material Icons with its code-point list)
  fonts-roboto-unhinted fonts-material-design-icons-iconfont
  # run time and test tools
  fonts-dejavu-core libsecret-1-0 qt6-translations-l10n xvfb xauth libgl1-mesa-dri
  poppler-utils dbus gnome-keyring
  # the account server's storage drivers and libpq (its notifications), and PostgreSQL for the server
  # suite's second run
  libqt6sql6-sqlite libqt6sql6-psql libpq-dev postgresql-15
)

# The sanitizer build (build.sh passes --sanitizer for -DSORVANTIK_SANITIZE=ON): clang-16's sanitizer
# runtimes (GCC's come with g++), and LLVM's symbolizer, which names the frames of a report and so
# lets the suppressions match them.
if [ "${1:-}" = "--sanitizer" ]; then
  PACKAGES+=(libclang-rt-16-dev llvm-16)
fi

# One query for all (a query per package read dpkg's database fifty times, seconds per call).
mapfile -t installed < <(dpkg-query -W -f='${Package} ${Status}\n' "${PACKAGES[@]}" 2>/dev/null \
                           | awk '/ install ok installed$/ { print $1 }' || true)
missing=()
for pkg in "${PACKAGES[@]}"; do
  if [[ ! " ${installed[*]} " == *" $pkg "* ]]; then
    missing+=("$pkg")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installiere fehlende Pakete: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y --no-install-recommends "${missing[@]}"
