#!/usr/bin/env bash
# The cost of `./build.sh test` as CI and a new user pay it: a fresh clone with an
# empty compiler cache, then a second fresh clone in another folder that reuses
# the cache the first one filled. Prints wall, user and system time of each.
#   bench/ci_cost.sh [CORES]      (default 0,1: two cores, as CI may have)
set -euo pipefail

cores=${1:-0,1}
source_repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export CCACHE_DIR="$work/ccache"
export CMAKE_BUILD_PARALLEL_LEVEL=$(( $(tr ',' '\n' <<<"$cores" | wc -l) ))

measure() {
    local label=$1 folder=$2
    git clone -q "$source_repo" "$folder"
    /usr/bin/time -f "%e %U %S" -o "$work/$label.time" \
        taskset -c "$cores" "$folder/build.sh" test >"$work/$label.log" 2>&1 ||
        { cp "$work/$label.log" "${TMPDIR:-/tmp}/ci_cost-failed.log"
          echo "$label: ./build.sh test failed; its log: ${TMPDIR:-/tmp}/ci_cost-failed.log"; exit 1; }
    read -r wall user sys <"$work/$label.time"
    printf '%-28s wall %6.0f s   user %6.0f s   system %6.0f s\n' "$label" "$wall" "$user" "$sys"
}

measure "cold (empty cache)" "$work/first"
measure "warm (cache, other folder)" "$work/second/clone"
