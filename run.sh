#!/usr/bin/env bash
# Installs what is missing, builds the service, and runs it on a demo catalogue until Ctrl+C.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/setup.sh

vel_install_packages
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVEL_BENCH=OFF >/dev/null
cmake --build build --parallel "$(nproc)" --target velmaris velmaris-dbinit

exec scripts/demo.sh
