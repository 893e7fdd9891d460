#!/usr/bin/env bash
# Runs soak cases, one VT_SOAK_CASE ("KIND LINE TYPE BAUD [profiles] [ticks:N] FAULT...") a line
# on standard input, VT_SWEEP_JOBS at a time (default: the number of processors), and prints how
# each ended and a table of them by exchange. Each case is judged by its own "soak:" line and
# counted in exactly one column:
#   hung    did not end (no line, or not ended within the run's wait)
#   badref  its clean reference (the same exchange without faults from the same logger) did not
#           end OK with its port closed within its time-out: the case cannot be judged
#   wrong   ended OK with other data than the clean reference
#   open    ended with its port open
#   late    ended past its time-out
#   error   ended in an error, port closed, in time
#   right   ended OK with the data of the clean reference, port closed, in time
# Usage: <cases> | tests/soak/sweep.sh [path of soak_tests] [file for the per-case lines]
# The per-case lines are: column, case, the soak line.
set -euo pipefail
soak=${1:-build/default/tests/soak_tests}
cases_out=${2:-/dev/null}
jobs=${VT_SWEEP_JOBS:-$(nproc)}
soak=$(realpath "$soak")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

run_one() {
    local line
    line=$(VT_SOAK_CASE="$1" timeout 600 "$2" 2>&1 | grep '^soak: ' || true)
    local how=hung
    local re='ended ([01]), dialog (-?[0-9]+), clean (-?[0-9]+), link -?[0-9]+, ([0-9]+) ms, port (open|closed), (as clean|differs from clean).*; clean ended ([01]) in ([0-9]+) ms, port (open|closed); time-out ([0-9]+) ms'
    if [[ $line =~ $re ]]; then
        local ended=${BASH_REMATCH[1]} dialog=${BASH_REMATCH[2]} clean=${BASH_REMATCH[3]} ms=${BASH_REMATCH[4]}
        local port=${BASH_REMATCH[5]} data=${BASH_REMATCH[6]} cleanEnded=${BASH_REMATCH[7]}
        local cleanMs=${BASH_REMATCH[8]} cleanPort=${BASH_REMATCH[9]} timeout=${BASH_REMATCH[10]}
        if [[ $ended != 1 ]]; then how=hung
        elif [[ $clean != 1 || $cleanEnded != 1 || $cleanPort != closed || $cleanMs -gt $timeout ]]; then how=badref
        elif [[ $dialog == 1 && $data == "differs from clean" ]]; then how=wrong
        elif [[ $port != closed ]]; then how=open
        elif [[ $ms -gt $timeout ]]; then how=late
        elif [[ $dialog == 1 ]]; then how=right
        else how=error
        fi
    fi
    printf '%s\t%s\t%s\n' "$how" "$1" "$line"
}
export -f run_one
start=$(date +%s)
grep -v '^[[:space:]]*$' | tr '\n' '\0' |
    (cd "$work" && xargs -0 -P "$jobs" -I{} bash -c 'run_one "$1" "$2"' _ {} "$soak") |
    sort -t$'\t' -k2 > "$work/all"
cp "$work/all" "$cases_out"
columns="right error wrong hung badref open late"
printf "%-36s" exchange
for c in $columns; do printf " %6s" "$c"; done
printf "\n"
awk -F'\t' -v columns="$columns" '
    BEGIN { n = split(columns, col, " ") }
    {
        split($2, w, " "); key = w[1] " " w[2] " " w[3] " " w[4]
        if ($2 ~ /(^| )profiles( |$)/) key = key " profiles"
        count[key, $1]++; keys[key] = 1; count["all", $1]++
    }
    END {
        for (k in keys) {
            line = sprintf("%-36s", k)
            for (i = 1; i <= n; ++i) line = line sprintf(" %6d", count[k, col[i]])
            print line | "sort"
        }
        close("sort")
        line = sprintf("%-36s", "all")
        for (i = 1; i <= n; ++i) line = line sprintf(" %6d", count["all", col[i]])
        print line
    }
' "$work/all"
echo "$(wc -l < "$work/all") cases in $(( $(date +%s) - start )) s, $jobs at a time"
