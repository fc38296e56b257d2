#!/usr/bin/env bash
# Installs the Debian 12 packages the build needs, only those that are missing: the compiler, Ninja,
# the lld linker and the test tools, Qt 6 with its OpenGL widgets, GL/GLU/EGL with Mesa for headless
# drawing, the X11 client library (the version dialog reads the window manager's window list),
# libpng and zlib, the virtual X server, a font and a small window manager (twm, with the X fonts its
# title bars ask for under a UTF-8 locale, without which it ends at its start) for the GUI tests,
# the C library's locale sources (a test makes a Turkish locale from them), FFmpeg, wimlib, the
# sound server's client library (and the server, which the sound test starts with a silent sink).
# ffmpeg only for ffprobe in the movie tests (installed without its recommended packages).
# With the argument "fuzz" (scripts/fuzz.sh) also clang with its sanitizer and fuzzer run-time:
# nothing else needs them, and they are about a quarter of what a fresh machine would install.
set -euo pipefail
packages=(cmake g++ make ninja-build lld pkg-config libgtest-dev libbenchmark-dev
  qt6-base-dev libqt6opengl6-dev libgl-dev libglu1-mesa-dev libegl-dev libgl1-mesa-dri libegl-mesa0 libxcb1-dev
  libpng-dev zlib1g-dev xvfb xauth fonts-dejavu-core twm xfonts-75dpi locales
  libavformat-dev libavcodec-dev libavutil-dev libwim-dev libpulse-dev pulseaudio)
case ${1-} in
  "") ;;
  fuzz) packages+=(clang libclang-rt-14-dev) ;;
  *) echo "usage: $0 [fuzz]" >&2; exit 2 ;;
esac
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO=sudo
  # A fresh machine may have no sudo: said before the first install needs it.
  if [ ${#missing[@]} -gt 0 ] || ! command -v ffprobe > /dev/null; then
    command -v sudo > /dev/null || { echo "Installing the missing packages needs root: run this as root, or install sudo" >&2; exit 1; }
  fi
fi
# The package lists are fetched once, before the first install (an image may come without them).
updated=0
install() {
  [ $updated -eq 1 ] || $SUDO apt-get update -qq
  updated=1
  # Given through env: sudo drops the caller's environment, and debconf would then ask its questions.
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$@"
}
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  install "${missing[@]}"
fi
if ! command -v ffprobe > /dev/null; then
  install --no-install-recommends ffmpeg
fi
