#!/usr/bin/env bash
# The cost of `./build.sh test` as CI and a new user pay it: a fresh clone with an
# empty compiler cache, then a second fresh clone in another folder that reuses
# the cache the first one filled. Prints wall, user and system time of each, the
# time spent in ctest (the tests that run alone overlap the end of the build) and the
# slowest test entries; the logs stay in a folder it names.
#   bench/ci_cost.sh [CORES] [cold]   (default 0,1: two cores, as CI may have;
#                                      cold: the first clone only)
set -euo pipefail

cores=${1:-0,1}
only=${2:-}
source_repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
work=$(mktemp -d)
logs=$(mktemp -d -p "${TMPDIR:-/tmp}" ci_cost-logs-XXXXXX)
trap 'rm -rf "$work"' EXIT
export CCACHE_DIR="$work/ccache"
export CMAKE_BUILD_PARALLEL_LEVEL=$(( $(tr ',' '\n' <<<"$cores" | wc -l) ))
echo "logs: $logs"

measure() {
    local label=$1 folder=$2 name=$3
    git clone -q "$source_repo" "$folder"
    /usr/bin/time -f "%e %U %S" -o "$logs/$name.time" \
        taskset -c "$cores" "$folder/build.sh" test >"$logs/$name.log" 2>&1 ||
        { echo "$label: ./build.sh test failed; its log: $logs/$name.log"; exit 1; }
    read -r wall user sys <"$logs/$name.time"
    # ctest runs twice: the tests that run alone (beside the rest of the build), then the others.
    local tests
    tests=$(sed -n 's/^Total Test time (real) = *\([0-9.]*\) sec$/\1/p' "$logs/$name.log" |
        awk '{ s += $1 } END { print s + 0 }')
    printf '%-28s wall %6.0f s   user %6.0f s   system %6.0f s   in ctest %6.0f s\n' \
        "$label" "$wall" "$user" "$sys" "$tests"
    echo "  slowest test entries:"
    sed -n 's/^ *[0-9]*\/[0-9]* Test *#[0-9]*: \([^ ]*\) .* \([0-9.]*\) sec$/\2 \1/p' "$logs/$name.log" |
        sort -rn | head -8 | sed 's/^/    /'
}

measure "cold (empty cache)" "$work/first" cold
[ "$only" = cold ] && exit 0
measure "warm (cache, other folder)" "$work/second/clone" warm
