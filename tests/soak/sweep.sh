#!/usr/bin/env bash
# Runs soak cases, one VT_SOAK_CASE ("KIND LINE TYPE BAUD [profiles] [write-reply:FORM] [ticks:N]
# FAULT...") a line on standard input, VT_SWEEP_JOBS at a time (default: the number of
# processors), and prints how each ended and a table of them by exchange. Each case is counted
# in exactly one column, the verdict its own "soak:" line gives (the soak's judge, the same the
# soak's runs use):
#   hung     did not end (no line, or not ended within the run's wait)
#   refused  the case line is none: a word of it is not what its place takes (a misspelt fault,
#            an occurrence or count out of range); nothing ran
#   badref   its clean reference (the same exchange without faults from the same logger) did not
#            end OK with its port closed within its time-out: the case cannot be judged
#   wrong    ended OK with other data than the clean reference
#   open     ended with its port open
#   late     ended past its time-out
#   stuck    its logger got stuck or replayed for ever, and it ended OK, or long after
#   unfired  ended OK with the data of the clean reference, port closed, in time, yet a fault of
#            the case never came into play: the case does not test what it names
#   error    ended in an error, port closed, in time
#   right    ended OK with the data of the clean reference, port closed, in time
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
    if [[ $line =~ ^soak:\ refused ]]; then how=refused
    elif [[ $line =~ \;\ verdict\ ([a-z]+)$ ]]; then how=${BASH_REMATCH[1]}
    fi
    printf '%s\t%s\t%s\n' "$how" "$1" "$line"
}
export -f run_one
start=$(date +%s)
grep -v '^[[:space:]]*$' | tr '\n' '\0' |
    (cd "$work" && xargs -0 -P "$jobs" -I{} bash -c 'run_one "$1" "$2"' _ {} "$soak") |
    sort -t$'\t' -k2 > "$work/all"
cp "$work/all" "$cases_out"
columns="right error wrong hung badref open late stuck unfired refused"
printf "%-36s" exchange
for c in $columns; do printf " %6s" "$c"; done
printf "\n"
awk -F'\t' -v columns="$columns" '
    BEGIN { n = split(columns, col, " ") }
    {
        split($2, w, " "); key = w[1] " " w[2] " " w[3] " " w[4]
        if ($2 ~ /(^| )profiles( |$)/) key = key " profiles"
        if (match($2, /write-reply:[a-z-]+/)) key = key " " substr($2, RSTART, RLENGTH)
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
