# Shared set-up for ./test.sh and ./run.sh: installs missing Debian packages and npm test peers.
# Sourced, not run.

VEL_DEB_PACKAGES=(
  build-essential cmake ninja-build pkg-config
  libboost1.81-all-dev libsqlite3-dev nlohmann-json3-dev libarchive-dev
  libcurl4-openssl-dev libprotobuf-dev protobuf-compiler libicu-dev libfmt-dev libpcre2-dev
  libexpat1-dev libgtest-dev libgmock-dev libbenchmark-dev
  clang-14 libclang-rt-14-dev
  sqlite3 zstd zip
  python3-paho-mqtt mosquitto
)
# The machine image ships Node.js and npm; Debian's packages are only the fallback.
if ! command -v node >/dev/null 2>&1 || ! command -v npm >/dev/null 2>&1; then
  VEL_DEB_PACKAGES+=(nodejs npm)
fi

vel_missing_packages() {
  local missing=()
  for p in "${VEL_DEB_PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$p")
    fi
  done
  echo "${missing[@]}"
}

vel_install_packages() {
  local missing
  missing=$(vel_missing_packages)
  if [ -n "$missing" ]; then
    echo "Installing Debian packages: $missing"
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update -qq
    # shellcheck disable=SC2086
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends $missing
  fi
  # Node from the machine image may already be on PATH without Debian's package; npm is enough.
}

vel_install_npm_peers() {
  if [ -f package-lock.json ]; then
    if [ ! -d node_modules ] || [ package-lock.json -nt node_modules/.package-lock.json ]; then
      echo "Installing npm test peers"
      npm ci --no-audit --no-fund --loglevel=error
    fi
  fi
}

vel_build() {
  local dir=$1
  shift
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" --parallel "$(nproc)"
}
