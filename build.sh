#!/usr/bin/env bash
# ./build.sh run    install what is missing, build the release tree, start zelvar2
# ./build.sh test   install what is missing, build the sanitizer tree, run every test
# ./build.sh bench  install what is missing, build the benchmarks (release)
# ./build.sh orsen  as run, then start the player orsen
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
cd "$here"
mode=${1:-}
shift || true

install_packages() {
    local wanted missing=()
    mapfile -t wanted < <(grep -vE '^\s*(#|$)' deps/debian-packages.txt)
    for p in "${wanted[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    if [ "$(id -u)" -ne 0 ]; then
        echo "Missing Debian packages: ${missing[*]}" >&2
        echo "Install them with: sudo apt-get install ${missing[*]}" >&2
        exit 1
    fi
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
generator=()
command -v ninja >/dev/null 2>&1 && generator=(-G Ninja)

configure_and_build() {
    local dir=$1; shift
    cmake -S . -B "$dir" "${generator[@]}" "$@"
    cmake --build "$dir" --parallel "$jobs"
}

case "$mode" in
run)
    install_packages
    configure_and_build build/release -DCMAKE_BUILD_TYPE=Release -DZV_BUILD_TESTS=OFF
    exec build/release/bin/zelvar2 "$@"
    ;;
orsen)
    install_packages
    configure_and_build build/release -DCMAKE_BUILD_TYPE=Release -DZV_BUILD_TESTS=OFF
    exec build/release/bin/orsen "$@"
    ;;
test)
    install_packages
    # clang compiles the sanitized tree in half the time gcc takes. Shared libraries,
    # batched compiles, shared precompiled Qt and GoogleTest headers (a third less
    # compiling than batches alone) and line tables only: small test programs and
    # quick links.
    # A tree configured with another compiler starts afresh: cmake would drop every
    # option below on its own while switching.
    if [ -f build/test/CMakeCache.txt ] && ! grep -q '^CMAKE_CXX_COMPILER:[A-Z]*=.*clang++$' build/test/CMakeCache.txt; then
        rm -rf build/test
    fi
    configure_and_build build/test -DCMAKE_BUILD_TYPE=Debug -DZV_SANITIZE=ON -DZV_BUILD_TESTS=ON \
        -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
        -DZV_SHARED_LIBS=ON -DZV_UNITY_BUILD=ON -DZV_PCH=ON \
        -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DCMAKE_C_FLAGS_DEBUG=-g1
    # Scratch files in memory where the machine has a tmpfs: the tests write and sync
    # thousands of small files, and none of them is about the disk itself.
    scratch_parent=${TMPDIR:-/tmp}
    [ -d /dev/shm ] && [ -w /dev/shm ] && scratch_parent=/dev/shm
    # A short name: sockets made below it must fit in 107 bytes.
    scratch=$(mktemp -d -p "$scratch_parent" zvXXXXXX)
    trap 'rm -rf "$scratch"' EXIT
    mkdir -p "$scratch"/{config,data,cache,runtime,t}
    chmod 700 "$scratch/runtime"
    # Qt keeps some allocations until exit by design; leak reports would bury real faults.
    export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
    export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
    export QT_QPA_PLATFORM=offscreen
    export HOME="$scratch" XDG_CONFIG_HOME="$scratch/config" XDG_DATA_HOME="$scratch/data" \
           XDG_CACHE_HOME="$scratch/cache" XDG_RUNTIME_DIR="$scratch/runtime" TMPDIR="$scratch/t"
    # A private session bus for the D-Bus tests. Twice as many test programs as cores:
    # several of them spend most of their time waiting for other processes.
    dbus-run-session -- ctest --test-dir build/test --output-on-failure --parallel $((jobs * 2)) "$@"
    ;;
bench)
    install_packages
    configure_and_build build/bench -DCMAKE_BUILD_TYPE=Release -DZV_BUILD_TESTS=OFF -DZV_BUILD_BENCH=ON
    echo "Benchmarks are in build/bench/bin (bench_*)."
    ;;
*)
    echo "usage: $0 run|test|bench|orsen" >&2
    exit 2
    ;;
esac
