#!/usr/bin/env bash
# run_bench.sh BUILD_DIR [MEGABYTES [ROUNDS]]: one channel's throughput, sshlib_bench beside OpenSSH's
# client, interleaved round by round in one run over a throw-away sshd on 127.0.0.1 (the bytes go into
# `cat > /dev/null`, group14-sha1, ssh-rsa). Prints each round's MiB/s of both, then per cipher the medians
# and the median of the rounds' ratios. CIPHERS (a space-separated list) picks the ciphers. BEFORE=BUILD_DIR
# times that build's sshlib_bench too, in the same rounds, with its own ratio to `ssh`. Also BENCH_WRAP, a
# command put before sshlib_bench (a profiler). Run by hand as root; never in CI.
set -euo pipefail
shopt -s inherit_errexit
build=${1:?usage: run_bench.sh BUILD_DIR [MEGABYTES]}
megabytes=${2:-1024}
rounds=${3:-3}
ciphers=${CIPHERS:-aes128-cbc aes256-cbc 3des-cbc}
read -r -a wrap <<<"${BENCH_WRAP:-}"
bench="$build/bin/sshlib_bench"
. "$(dirname "$0")/../../../scripts/bench_sshd.sh"
start_bench_sshd sshd aes128-cbc,aes256-cbc,3des-cbc

calc() { python3 -c "print($1)"; }
seconds() { local start end; start=$(date +%s.%N); "$@"; end=$(date +%s.%N); calc "round($end - $start, 3)"; }
ours() { "${wrap[@]}" "${2:-$bench}" "$port" "$1" hmac-sha1 "$megabytes" "$user" "$password"; }
anchor() {
    head -c "$((megabytes << 20))" /dev/zero | ssh -q -i "$dir/id" -p "$port" -c "$1" -m hmac-sha1 \
        -o KexAlgorithms=diffie-hellman-group14-sha1 -o HostKeyAlgorithms=ssh-rsa -o StrictHostKeyChecking=no \
        -o UserKnownHostsFile=/dev/null -o BatchMode=yes "$user@127.0.0.1" 'cat > /dev/null'
}
rate() { calc "round($megabytes / $1, 1)"; }
median() { tr ' ' '\n' | sort -n | awk 'NF { v[++n] = $1 } END { print v[int((n + 1) / 2)] }'; }

before=${BEFORE:+$BEFORE/bin/sshlib_bench}
printf '%-12s %5s %10s %10s %7s' cipher round ours ssh ratio
[ -z "$before" ] || printf ' %10s %7s' before ratio
printf '   (%d MiB, hmac-sha1)\n' "$megabytes"
declare -A ourRates sshRates ratios beforeRates beforeRatios
for round in $(seq "$rounds"); do
    for cipher in $ciphers; do
        [ -z "$before" ] || beforeTime=$(seconds ours "$cipher" "$before")
        ourTime=$(seconds ours "$cipher")
        sshTime=$(seconds anchor "$cipher")
        ratio=$(calc "round($sshTime / $ourTime, 2)")
        ourRates[$cipher]+="$(rate "$ourTime") "; sshRates[$cipher]+="$(rate "$sshTime") "; ratios[$cipher]+="$ratio "
        printf '%-12s %5s %8s/s %8s/s %7s' "$cipher" "$round" "$(rate "$ourTime")M" "$(rate "$sshTime")M" "$ratio"
        if [ -n "$before" ]; then
            beforeRatio=$(calc "round($sshTime / $beforeTime, 2)")
            beforeRates[$cipher]+="$(rate "$beforeTime") "; beforeRatios[$cipher]+="$beforeRatio "
            printf ' %8s/s %7s' "$(rate "$beforeTime")M" "$beforeRatio"
        fi
        echo
    done
done
echo "medians of $rounds rounds (load average: $(cut -d' ' -f1-3 /proc/loadavg)):"
for cipher in $ciphers; do
    printf '%-12s %5s %8s/s %8s/s %7s' "$cipher" "" "$(median <<<"${ourRates[$cipher]}")M" \
        "$(median <<<"${sshRates[$cipher]}")M" "$(median <<<"${ratios[$cipher]}")"
    [ -z "$before" ] || printf ' %8s/s %7s' "$(median <<<"${beforeRates[$cipher]}")M" "$(median <<<"${beforeRatios[$cipher]}")"
    echo
done
