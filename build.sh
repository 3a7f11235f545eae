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
    cmake -S . -B build/test "${generator[@]}" -DCMAKE_BUILD_TYPE=Debug -DZV_SANITIZE=ON -DZV_BUILD_TESTS=ON \
        -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
        -DZV_SHARED_LIBS=ON -DZV_UNITY_BUILD=ON -DZV_PCH=ON \
        -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DCMAKE_C_FLAGS_DEBUG=-g1
    # Scratch files in memory where the machine has a tmpfs: the tests write and sync
    # thousands of small files, and none of them is about the disk itself.
    scratch_parent=${TMPDIR:-/tmp}
    [ -d /dev/shm ] && [ -w /dev/shm ] && scratch_parent=/dev/shm
    # A short name: sockets made below it must fit in 107 bytes.
    scratch=$(mktemp -d -p "$scratch_parent" zvXXXXXX)
    beside=
    # shellcheck disable=SC2317 # called by the trap
    clean_up() {
        # A build left running beside the tests goes with its compilers (its own process group).
        if [ -n "$beside" ]; then
            kill -- -"$beside" 2>/dev/null || true
            wait "$beside" 2>/dev/null || true
        fi
        rm -rf "$scratch"
    }
    trap clean_up EXIT
    mkdir -p "$scratch"/{config,data,cache,runtime,t}
    chmod 700 "$scratch/runtime"
    # The tests' own home and folders; the build keeps the user's (the compiler cache lives there).
    test_env=(env HOME="$scratch" XDG_CONFIG_HOME="$scratch/config" XDG_DATA_HOME="$scratch/data"
              XDG_CACHE_HOME="$scratch/cache" XDG_RUNTIME_DIR="$scratch/runtime" TMPDIR="$scratch/t"
              QT_QPA_PLATFORM=offscreen
              # Qt keeps some allocations until exit by design; leak reports would bury real faults.
              ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1)
    # Each run of ctest on a private session bus for the D-Bus tests.
    run_tests() {
        "${test_env[@]}" dbus-run-session -- ctest --test-dir build/test --output-on-failure "$@"
    }
    # The tests that run alone (the sound tests: they busy every core for a while and listen in
    # real time) mostly wait for the sound. Once their own programs are built they run first,
    # and the rest of the build runs beside them at idle priority, on the processor time they
    # leave: a thread of theirs that wakes takes its core from the build at once. No test runs
    # beside them. Given arguments, ctest gets them after the whole build, as before.
    alone_regex=
    alone_targets=
    if [ $# -eq 0 ]; then
        # Before the build ctest says for every test that its program is not there yet.
        ctest --test-dir build/test --show-only=json-v1 >build/test/ctest-tests.json 2>build/test/ctest-tests.err ||
            { cat build/test/ctest-tests.err >&2; exit 1; }
        cmake -DTESTS=build/test/ctest-tests.json -DBUILD=build/test -DOUT=build/test/alone-tests.txt \
            -P cmake/AloneTests.cmake
        { read -r alone_regex; read -r alone_targets; } <build/test/alone-tests.txt
    fi
    if [ -z "$alone_regex" ]; then
        cmake --build build/test --parallel "$jobs"
        # Twice as many test programs as cores: several of them spend most of their time
        # waiting for other processes.
        run_tests --parallel $((jobs * 2)) "$@"
        exit
    fi
    # shellcheck disable=SC2086 # a list of target names
    cmake --build build/test --parallel "$jobs" --target $alone_targets
    beside_log=build/test/build-beside-the-sound-tests.log
    # Where the idle class is refused, the lowest niceness.
    idle=(chrt --idle 0)
    "${idle[@]}" true 2>/dev/null || idle=(nice -n 19)
    set -m
    "${idle[@]}" cmake --build build/test --parallel "$jobs" >"$beside_log" 2>&1 &
    beside=$!
    set +m
    alone_status=0
    run_tests -R "$alone_regex" || alone_status=$?
    build_status=0
    wait "$beside" || build_status=$?
    beside=
    echo "The rest of the build, made beside the tests that run alone:"
    cat "$beside_log"
    [ "$build_status" -eq 0 ] || exit "$build_status"
    rest_status=0
    run_tests --parallel $((jobs * 2)) -E "$alone_regex" || rest_status=$?
    [ "$alone_status" -eq 0 ] || echo "Of the tests that run alone, some failed: see above." >&2
    [ "$alone_status" -eq 0 ] && [ "$rest_status" -eq 0 ]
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
