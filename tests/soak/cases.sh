#!/usr/bin/env bash
# Prints the VT_SOAK_CASE lines of one sweep, one a line, for tests/soak/sweep.sh:
#   tests/soak/cases.sh NAME [path of soak_tests] | tests/soak/sweep.sh [path of soak_tests]
# Where a sweep places a fault on every write, record or occurrence, it asks the soak for the
# occurrences of each fault's kind in the clean exchange of the row (its "soak-counts:" line).
# Sweeps:
#   memory          memory uploads (types 14 and 15) over the cable, through the modem and on the
#                   wake-up road at every rate from 1200 to 115200: the reply to write j comes
#                   slowly and twice, and command j+1 goes unanswered (slow-bytes:j:1
#                   repeat-record:j:1 silence:j+1:1), with and without noise and NUL bytes before
#                   reply j+1; every j; on the wake-up road with the late ticks of seeds 1 to 100
#   memory-small    the same with the tick seeds 1 to 10
#   acks            ASCII and binary uploads (types 1, 3, 56, 61) with and without their profiles,
#                   on every road at 1200, 9600 and 115200: the acknowledgement of write j sent
#                   twice, write j+1 refused (nak) or lost on the line (lost-write); every j
#   comment         type 1 uploads on every road at every rate from 1200 to 115200 whose comment
#                   read before the writes (the first "C" command the logger answers) loses 1 to 8
#                   of its records after the first, with and without its end record
#   memory-forms    memory uploads (types 14 and 15) on every road at 1200 and 115200, with each
#                   form of a memory write's reply (one status byte, none, a read reply's form):
#                   the reply to write j sent twice and write j+1 refused, or the reply to write j
#                   held back until the next command and write j+1 lost on the line; every j
#   slow            uploads through the modem and on the wake-up road at 9600 (types 1, 3, 56
#                   and 61 with their profiles, 14 and 15), the logger trickling every reply frame
#                   from frame k on (slow-bytes:k:0), k at every tenth of the frames and the last:
#                   the session must end within its time-out however long its steps take
#   pairs           every upload type on every road at 9600, every pair of fault kinds (a kind
#                   with itself too) that occur in its clean exchange, each at the first, middle
#                   or last of its occurrences (a kind with itself: there and at the next one)
#   pairs-profiles  the same for the uploads that send their profiles too
set -euo pipefail
name=${1:-}
soak=$(realpath "${2:-build/default/tests/soak_tests}")

roads=(cable modem wake-up)
all_rates=(1200 2400 4800 9600 19200 38400 57600 115200)
# The types whose clean uploads end right: those with an upload command set or memory.
upload_types=(1 2 3 50 51 52 56 60 61 62 63 65 67 68 14 15)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Occurrences of each fault's kind in the clean exchange of a case line, as "kind count" lines.
counts() {
    local line
    line=$( (cd "$work" && VT_SOAK_CASE="$1" "$soak" 2>&1) | grep "^soak-counts: " || true)
    [[ -n $line ]] || { echo "cases.sh: no counts for \"$1\"" >&2; exit 1; }
    line=${line#soak-counts: clean }
    line=${line%%;*}
    [[ $line == none ]] && return 0
    xargs -n 2 <<< "$line"
}

# The count of one kind from counts() output (0 when the kind does not occur).
count_of() {
    awk -v k="$2" '$1 == k { n = $2 } END { print n + 0 }' <<< "$1"
}

# Occurrences of each fault's kind in the clean exchange of a case line before the logger first
# recognised a command (as its log names it, e.g. "ASCII command 10C"), as "kind count" lines.
counts_before() {
    local line entry
    line=$( (cd "$work" && VT_SOAK_CASE="$1" "$soak" 2>&1) | grep "^soak-commands: " || true)
    [[ -n $line ]] || { echo "cases.sh: no commands for \"$1\"" >&2; exit 1; }
    line=${line#soak-commands: clean }
    entry=$(awk -v RS='; ' -v what="$2: " 'index($0, what) == 1 { print; exit }' <<< "$line")
    [[ -n $entry ]] || { echo "cases.sh: no \"$2\" in \"$1\"" >&2; exit 1; }
    entry=${entry#"$2: "}
    [[ $entry == none ]] && return 0
    xargs -n 2 <<< "$entry"
}

memory() {
    local seeds=$1 type road rate n j noise ticks
    for type in 14 15; do
        for road in "${roads[@]}"; do
            for rate in "${all_rates[@]}"; do
                n=$(count_of "$(counts "upload $road $type $rate")" refuse-write)  # the writes
                for ((j = 1; j <= n; ++j)); do
                    for noise in "" " noise:$((j + 1)):1 nul:$((j + 1)):1"; do
                        local line="upload $road $type $rate slow-bytes:$j:1 repeat-record:$j:1 silence:$((j + 1)):1$noise"
                        if [[ $road == wake-up ]]; then
                            for ((ticks = 1; ticks <= seeds; ++ticks)); do echo "$line ticks:$ticks"; done
                        else
                            echo "$line"
                        fi
                    done
                done
            done
        done
    done
}

acks() {
    local type road rate profiles n j second
    for type in 1 3 56 61; do
        for road in "${roads[@]}"; do
            for rate in 1200 9600 115200; do
                for profiles in "" " profiles"; do
                    n=$(count_of "$(counts "upload $road $type $rate$profiles")" double-ack)
                    for ((j = 1; j <= n; ++j)); do
                        for second in nak lost-write; do
                            echo "upload $road $type $rate$profiles double-ack:$j:1 $second:$((j + 1)):1"
                        done
                    done
                done
            done
        done
    done
}

comment() {
    local road rate c first end lost
    for road in "${roads[@]}"; do
        for rate in "${all_rates[@]}"; do
            # The comment read before the writes is the logger's first "C" command (the checks
            # read it again after the writes): its records and its end record follow those
            # counted before it.
            c=$(counts_before "upload $road 1 $rate" "ASCII command 10C")
            first=$(($(count_of "$c" missing-block) + 2))  # its second record
            end=$(($(count_of "$c" lost-end) + 1))
            for ((lost = 1; lost <= 8; ++lost)); do
                for ending in "" " lost-end:$end:1"; do
                    echo "upload $road 1 $rate missing-block:$first:$lost$ending"
                done
            done
        done
    done
}

memory_forms() {
    local type road rate form n j
    for type in 14 15; do
        for road in "${roads[@]}"; do
            for rate in 1200 115200; do
                for form in status empty read-form; do
                    n=$(count_of "$(counts "upload $road $type $rate write-reply:$form")" refuse-write)
                    for ((j = 1; j <= n; ++j)); do
                        echo "upload $road $type $rate write-reply:$form double-ack:$j:1 refuse-write:$((j + 1)):1"
                        echo "upload $road $type $rate write-reply:$form late-ack:$j:1 lost-write:$((j + 1)):1"
                    done
                done
            done
        done
    done
}

slow() {
    local type road profiles n k
    for type in 1 3 56 61 14 15; do
        profiles=" profiles"
        [[ $type == 14 || $type == 15 ]] && profiles=""  # no profiles to send
        for road in modem wake-up; do
            n=$(count_of "$(counts "upload $road $type 9600$profiles")" slow-bytes)
            for ((k = 1; k <= n; k += (n + 9) / 10)); do echo "upload $road $type 9600$profiles slow-bytes:$k:0"; done
            echo "upload $road $type 9600$profiles slow-bytes:$n:0"
        done
    done
}

pairs() {
    local profiles=$1 type road row kind n x y a b m
    for type in "${upload_types[@]}"; do
        [[ -n $profiles && ($type == 14 || $type == 15) ]] && continue  # no profiles to send
        for road in "${roads[@]}"; do
            row="upload $road $type 9600$profiles"
            # The kinds that occur in the row, each at the first, middle and last of its
            # occurrences, and the stubborn logger, armed for the whole run.
            local kinds=()
            local -A at=()
            while read -r kind n; do
                [[ -n $kind ]] || continue
                kinds+=("$kind")
                at[$kind 0]=1 at[$kind 1]=$(((n + 1) / 2)) at[$kind 2]=$n
            done <<< "$(counts "$row")"
            kinds+=(stubborn)
            for ((x = 0; x < ${#kinds[@]}; ++x)); do
                for ((y = x; y < ${#kinds[@]}; ++y)); do
                    a=${kinds[x]} b=${kinds[y]}
                    [[ $a == stubborn && $b == stubborn ]] && continue
                    for m in 0 1 2; do
                        if [[ $a == stubborn ]]; then
                            echo "$row stubborn $b:${at[$b $m]}:1"
                        elif [[ $b == stubborn ]]; then
                            echo "$row $a:${at[$a $m]}:1 stubborn"
                        elif [[ $a == "$b" ]]; then
                            local next=${at[$a $m]}
                            echo "$row $a:$next:1 $b:$((next + 1)):1"
                        else
                            echo "$row $a:${at[$a $m]}:1 $b:${at[$b $m]}:1"
                        fi
                    done
                done
            done
            unset at
        done
    done
}

case $name in
    memory) memory 100 ;;
    memory-small) memory 10 ;;
    acks) acks ;;
    comment) comment ;;
    memory-forms) memory_forms ;;
    slow) slow ;;
    pairs) pairs "" ;;
    pairs-profiles) pairs " profiles" ;;
    *)
        sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//' >&2
        exit 2
        ;;
esac
