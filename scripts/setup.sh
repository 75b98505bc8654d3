# Shared set-up for ./test.sh and ./run.sh: installs missing Debian packages and npm test peers.
# Sourced, not run.

VEL_DEB_PACKAGES=(
  build-essential cmake ninja-build pkg-config
  libboost1.81-all-dev libsqlite3-dev nlohmann-json3-dev libarchive-dev
  libcurl4-openssl-dev zlib1g-dev libssl-dev libprotobuf-dev protobuf-compiler libicu-dev libfmt-dev libpcre2-dev
  libexpat1-dev libgtest-dev libgmock-dev libbenchmark-dev
  clang-14 libclang-rt-14-dev libtsan2 llvm-14
  libzstd-dev sqlite3 zstd zip
  python3-paho-mqtt mosquitto
  tango-icon-theme w3c-sgml-lib libxml2-dev
  libsimdjson-dev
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
  echo "== Checking the Debian packages…"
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

# The optional package (better-sqlite3, for the MCP benchmark's TypeScript server) is left out: no
# test uses it, and it compiles SQLite from source, two minutes on two processors.  `npm ci` alone
# installs it for the benchmark.
vel_install_npm_peers() {
  if [ -f package-lock.json ]; then
    if [ ! -d node_modules ] || [ package-lock.json -nt node_modules/.package-lock.json ]; then
      echo "Installing npm test peers"
      npm ci --omit=optional --no-audit --no-fund --loglevel=error
    fi
  fi
}

# Configures build folder $1 with the options that follow, printing one line for the phase (the
# first configure takes about 20 s); its output goes to $1/configure.log, shown only on failure.
vel_configure() {
  local dir=$1
  shift
  echo "== Configuring $dir…"
  mkdir -p "$dir"
  if ! cmake -S . -B "$dir" -G Ninja "$@" >"$dir/configure.log" 2>&1; then
    cat "$dir/configure.log" >&2
    echo "Configuring $dir failed (the log above is in $dir/configure.log)" >&2
    return 1
  fi
}

# Configures and builds build folder $1 (the options follow), with ninja's progress.  Every script
# passes each option it relies on, so no setting left in a folder's cache by another script applies.
vel_build() {
  local dir=$1
  shift
  vel_configure "$dir" "$@"
  echo "== Building $dir (a first build takes a while)…"
  cmake --build "$dir" --parallel "$(nproc)"
}

# Compiles, without linking, the library and program sources of build folder $1 (configured by
# vel_configure): what each build type's own flags may warn about differently.  The type library's
# record families, the tests and the benchmarks are left out: declarations over the record layer and
# gtest code, they cost most of a build, and the main build compiles them.
vel_compile_sources() {
  local dir=$1
  local objects
  objects=$(ninja -C "$dir" -t targets all | sed -n 's/^\([^:]*\.o\): .*/\1/p' |
    grep -v -E '^types/|_tests\.dir/|^bench/|fuzz' | sort -u)
  echo "== Compiling $(wc -w <<<"$objects") library and program sources in $dir…"
  # shellcheck disable=SC2086
  cmake --build "$dir" --parallel "$(nproc)" -- $objects
}
