#!/usr/bin/env bash
# Installs what is missing, builds, and runs the service on a demo catalogue until Ctrl+C.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/setup.sh

vel_install_packages
vel_build build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVEL_BENCH=OFF

if [ -x build/service/velmaris ]; then
  exec scripts/demo.sh
else
  echo "The service binary is not built yet; nothing to run."
fi
