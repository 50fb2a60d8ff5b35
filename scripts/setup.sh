#!/usr/bin/env bash
# Installs every Debian package that building, running and testing Runeweave Pro needs.
# Safe to run again: apt-get skips what is already there.
set -euo pipefail

if [ "$(id -u)" -ne 0 ]; then
  SUDO=sudo
else
  SUDO=
fi

export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update
$SUDO apt-get install -y --no-install-recommends \
  cmake ninja-build g++ pkg-config make \
  libgtest-dev libgmock-dev libbenchmark-dev \
  libfreetype-dev libfontconfig-dev libharfbuzz-dev \
  fonts-liberation2 fonts-dejavu-core fonts-droid-fallback fonts-freefont-ttf fonts-baekmuk \
  libjpeg62-turbo-dev libpng-dev libtiff-dev libdeflate-dev libcairo2-dev \
  ffmpeg libavformat-dev libavcodec-dev libswscale-dev libswresample-dev libavutil-dev \
  libcurl4-openssl-dev libsimpleini-dev \
  librsvg2-dev libwmf-dev libemf2svg-dev \
  qt6-base-dev qt6-qpa-plugins qt6-image-formats-plugins qt6-translations-l10n libxcb1-dev xvfb xauth \
  xdg-utils imagemagick libimage-exiftool-perl poppler-utils librsvg2-bin \
  python3 python3-pil python3-wordcloud python3-numpy python3-scipy python3-skimage \
  time jp2a chafa caca-utils parallel chromium
