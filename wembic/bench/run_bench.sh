#!/usr/bin/env bash
# run_bench.sh BUILD_DIR STREAM_DIR [ROUNDS]: BUILD_DIR's wembic_bench on the streams of STREAM_DIR
# (made by record_streams.py) beside libvterm, round by round (5 rounds unless ROUNDS says). With
# BEFORE=OTHER_BUILD_DIR, that build's wembic_bench runs too in every round, just before, with its own
# ratio to the same round's libvterm, and the first round compares the screen digests of the two.
# CPU=N pins every run to core N (taskset); STREAMS picks the streams (default all four); BENCH_ARGS
# goes to every wembic_bench (--cpu-time, --buffer-rows 24). Prints each round's MB/s and ratios, then
# their medians with the load average. Run by hand, never in CI.
set -euo pipefail
usage="usage: [BEFORE=BUILD_DIR] [CPU=N] run_bench.sh BUILD_DIR STREAM_DIR [ROUNDS]"
build=${1:?$usage}
streams=${2:?$usage}
rounds=${3:-5}
names=${STREAMS:-ls_lR_usr coloured editor synthetic}
read -r -a args <<<"${BENCH_ARGS:-}"
pin=()
[ -z "${CPU:-}" ] || pin=(taskset -c "$CPU")
before=${BEFORE:+$BEFORE/bin/wembic_bench}

# One run of BENCH on STREAM with the further options: "wembic-MB/s vterm-MB/s digest".
run() {
    local bench=$1 stream=$2
    shift 2
    "${pin[@]}" "$bench" --rounds 1 "${args[@]}" "$@" "$streams/$stream" | awk -v s="$stream" '$1 == s { print $3, $4, $6 }'
}
calc() { python3 -c "print($1)"; }
median() { tr ' ' '\n' | sort -n | awk 'NF { v[++n] = $1 } END { print (n % 2) ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2 }'; }

printf '%-10s %5s %10s %10s %7s' stream round wembic vterm ratio
[ -z "$before" ] || printf ' %10s %7s' before ratio
printf '   (MB/s%s)\n' "${BENCH_ARGS:+, $BENCH_ARGS}"
declare -A ourRates vtermRates ratios beforeRates beforeRatios
for round in $(seq "$rounds"); do
    for stream in $names; do
        digest=()
        [ "$round" -gt 1 ] || digest=(--digest)
        [ -z "$before" ] || read -r beforeRate _ beforeDigest < <(run "$before" "$stream" --only wembic "${digest[@]}")
        read -r ourRate vtermRate ourDigest < <(run "$build/bin/wembic_bench" "$stream" "${digest[@]}")
        ratio=$(calc "round($ourRate / $vtermRate, 3)")
        ourRates[$stream]+="$ourRate "; vtermRates[$stream]+="$vtermRate "; ratios[$stream]+="$ratio "
        printf '%-10s %5s %10s %10s %7s' "$stream" "$round" "$ourRate" "$vtermRate" "$ratio"
        if [ -n "$before" ]; then
            beforeRatio=$(calc "round($beforeRate / $vtermRate, 3)")
            beforeRates[$stream]+="$beforeRate "; beforeRatios[$stream]+="$beforeRatio "
            printf ' %10s %7s' "$beforeRate" "$beforeRatio"
            [ "$round" -gt 1 ] || [ "$beforeDigest" = "$ourDigest" ] || printf '   screens differ: %s %s' "$ourDigest" "$beforeDigest"
        fi
        echo
    done
done
echo "medians of $rounds rounds (load average: $(cut -d' ' -f1-3 /proc/loadavg)):"
for stream in $names; do
    printf '%-10s %5s %10s %10s %7s' "$stream" "" "$(median <<<"${ourRates[$stream]}")" \
        "$(median <<<"${vtermRates[$stream]}")" "$(median <<<"${ratios[$stream]}")"
    [ -z "$before" ] || printf ' %10s %7s' "$(median <<<"${beforeRates[$stream]}")" "$(median <<<"${beforeRatios[$stream]}")"
    echo
done
