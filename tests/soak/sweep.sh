#!/usr/bin/env bash
# Runs soak cases, one VT_SOAK_CASE ("KIND LINE TYPE BAUD FAULT...") a line on standard input,
# three at a time, and prints how each ended and a table of them by exchange:
#   right  ended OK with the data of a clean exchange
#   error  ended in an error
#   wrong  ended OK with other data than a clean exchange
#   hung   did not end
# Usage: <cases> | tests/soak/sweep.sh [path of soak_tests] [file for the per-case lines]
set -euo pipefail
soak=${1:-build/default/tests/soak_tests}
cases_out=${2:-/dev/null}
soak=$(realpath "$soak")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

run_one() {
    local line
    line=$(VT_SOAK_CASE="$1" timeout 600 "$2" 2>&1 | grep '^soak: ' || true)
    local how=hung
    if [[ $line == *"ended 1, dialog 1,"*"as clean"* ]]; then how=right
    elif [[ $line == *"ended 1, dialog 1,"*"differs from clean"* ]]; then how=wrong
    elif [[ $line == *"ended 1, dialog "* ]]; then how=error
    fi
    printf '%s\t%s\t%s\n' "$how" "$1" "$line"
}
export -f run_one
grep -v '^[[:space:]]*$' | tr '\n' '\0' | (cd "$work" && xargs -0 -P 3 -I{} bash -c 'run_one "$1" "$2"' _ {} "$soak") \
    | sort -t$'\t' -k2 > "$work/all"
cp "$work/all" "$cases_out"
printf "%-28s %6s %6s %6s %6s\n" exchange right error wrong hung
awk -F'\t' '
    { split($2, w, " "); key = w[1] " " w[2] " " w[3] " " w[4]; n[key, $1]++; keys[key] = 1 }
    END { for (k in keys) printf "%-28s %6d %6d %6d %6d\n", k, n[k, "right"], n[k, "error"], n[k, "wrong"], n[k, "hung"] }
' "$work/all" | sort
awk -F'\t' '{ t[$1]++ } END { printf "%-28s %6d %6d %6d %6d\n", "all", t["right"], t["error"], t["wrong"], t["hung"] }' "$work/all"
