#!/bin/sh
# Installs the Debian packages the build and the tests need, when missing.
set -e
PACKAGES="cmake g++ make pkg-config libsdl2-dev libx11-dev libpng-dev zlib1g-dev libgtest-dev libgmock-dev libbenchmark-dev libsamplerate0-dev xvfb fluidsynth desktop-file-utils shared-mime-info groff-base csound lv2-dev liblilv-dev lilv-utils sordi jalv jackd2 librtmidi-dev libjack-jackd2-dev libasound2-dev clang libclang-rt-14-dev"
missing=""
for p in $PACKAGES; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
echo "Installing:$missing"
if [ "$(id -u)" -eq 0 ]; then SUDO=""; else SUDO="sudo"; fi
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq $missing
