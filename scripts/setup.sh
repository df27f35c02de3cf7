#!/usr/bin/env bash
# Installs everything the build, the tests and the example need on a fresh
# Debian machine.
set -euo pipefail
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends \
  g++ cmake ninja-build libgtest-dev libboost-dev python3 python3-ezdxf python3-matplotlib \
  pkg-config libfreetype-dev fonts-dejavu-core libcairo2-dev poppler-utils >/dev/null
echo "setup: done"
