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
user=sshlibtest
password=Pw-sshlib-3
dir=$(mktemp -d /tmp/sshlib-bench.XXXXXX)
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
cleanup() { [ -f "$dir/sshd.pid" ] && kill "$(cat "$dir/sshd.pid")" 2>/dev/null; rm -rf "$dir"; }
trap cleanup EXIT

id "$user" >/dev/null 2>&1 || useradd -m "$user"
echo "$user:$password" | chpasswd
mkdir -p /run/sshd "$dir/authkeys"
ssh-keygen -q -t rsa -N '' -f "$dir/host_rsa"
ssh-keygen -q -t ed25519 -N '' -f "$dir/id"
cp "$dir/id.pub" "$dir/authkeys/$user"
chmod 755 "$dir" "$dir/authkeys" && chmod 644 "$dir/authkeys/$user"
cat > "$dir/sshd_config" <<CONFIG
ListenAddress 127.0.0.1
HostKey $dir/host_rsa
PidFile $dir/sshd.pid
UsePAM yes
PasswordAuthentication yes
StrictModes no
AuthorizedKeysFile $dir/authkeys/%u
KexAlgorithms +diffie-hellman-group14-sha1
Ciphers +aes128-cbc,aes256-cbc,3des-cbc
MACs +hmac-sha1
HostKeyAlgorithms +ssh-rsa
CONFIG
/usr/sbin/sshd -f "$dir/sshd_config" -p "$port" -E "$dir/log"
for _ in $(seq 100); do (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break; sleep 0.1; done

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
