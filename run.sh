#!/usr/bin/env bash
# Installs what is missing, builds the service and its command-line tools, and runs the service
# on a demo catalogue until Ctrl+C.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/setup.sh

vel_install_packages
# The folder ./test.sh builds as well, with the options the service build relies on; the rest of
# the folder's settings (benchmarks, tests) are left as they are.
vel_configure build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVEL_SANITIZE=OFF
echo "== Building velmaris and its tools (first build takes several minutes)…"
cmake --build build --parallel "$(nproc)" \
  --target velmaris velmaris-dbinit velmaris-read velmaris-xml field-name-scan

exec scripts/demo.sh
