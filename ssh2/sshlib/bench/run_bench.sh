#!/usr/bin/env bash
# run_bench.sh BUILD_DIR [MEGABYTES [ROUNDS]]: one channel's throughput, sshlib_bench beside OpenSSH's
# client, interleaved round by round in one run over a throw-away sshd on 127.0.0.1 (the bytes go into
# `cat > /dev/null`, group14-sha1, ssh-rsa). Prints each round's MiB/s of both, the client's CPU time
# (user and system) per MiB and the server's (the sshd processes and `cat`, when a cgroup v2 group can
# be made for them), then per cipher the medians and the median of the rounds' ratios. The CPU times
# hold on a loaded machine, where the rates do not. CIPHERS (a space-separated list) picks the ciphers.
# BEFORE=BUILD_DIR times that build's sshlib_bench too, in the same rounds, with its own ratio to
# `ssh`. Also BENCH_WRAP, a command put before sshlib_bench (a profiler). Run by hand as root; never in CI.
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

count_server_cpu sshd

exec 3>&2 # the timed commands' own errors
calc() { python3 -c "print($1)"; }
# timed NAME COMMAND...: runs the command and sets NAME_seconds, NAME_cpu (client ms/MiB) and NAME_server.
timed() {
    local name=$1 times before after elapsed userTime systemTime
    shift
    before=$(server_usec)
    times=$( { TIMEFORMAT='%3R %3U %3S'; time "$@" >/dev/null 2>&3; } 2>&1 )
    sleep 0.2 # the server's processes end after the client
    after=$(server_usec)
    read -r elapsed userTime systemTime <<<"$times"
    printf -v "${name}_seconds" '%s' "$elapsed"
    printf -v "${name}_cpu" '%s' "$(calc "round(($userTime + $systemTime) * 1000 / $megabytes, 2)")"
    printf -v "${name}_server" '%s' "$(calc "round(($after - $before) / 1000 / $megabytes, 2)")"
}
ours() { "${wrap[@]}" "${2:-$bench}" "$port" "$1" hmac-sha1 "$megabytes" "$user" "$password"; }
# Only ssh's own time counts: head's is left out of the timed command.
anchor() {
    head -c "$((megabytes << 20))" /dev/zero | {
        TIMEFORMAT='%3R %3U %3S'
        time ssh -q -i "$dir/id" -p "$port" -c "$1" -m hmac-sha1 \
            -o KexAlgorithms=diffie-hellman-group14-sha1 -o HostKeyAlgorithms=ssh-rsa -o StrictHostKeyChecking=no \
            -o UserKnownHostsFile=/dev/null -o BatchMode=yes "$user@127.0.0.1" 'cat > /dev/null' >/dev/null 2>&3
    } 2>&1
}
timed_anchor() {
    local times before after elapsed userTime systemTime
    before=$(server_usec)
    times=$(anchor "$1")
    sleep 0.2
    after=$(server_usec)
    read -r elapsed userTime systemTime <<<"$times"
    ssh_seconds=$elapsed
    ssh_cpu=$(calc "round(($userTime + $systemTime) * 1000 / $megabytes, 2)")
    ssh_server=$(calc "round(($after - $before) / 1000 / $megabytes, 2)")
}
rate() { calc "round($megabytes / $1, 1)"; }
median() { tr ' ' '\n' | sort -n | awk 'NF { v[++n] = $1 } END { print v[int((n + 1) / 2)] }'; }

before=${BEFORE:+$BEFORE/bin/sshlib_bench}
cpuHeader='client ms/MiB ours ssh'
[ -z "$before" ] || cpuHeader+=' before'
[ -z "$server_group" ] || cpuHeader+=' | server ms/MiB ours ssh'
[ -z "$server_group" ] || [ -z "$before" ] || cpuHeader+=' before'
printf '%-12s %5s %10s %10s %7s' cipher round ours ssh ratio
[ -z "$before" ] || printf ' %10s %7s' before ratio
printf '   %s   (%d MiB, hmac-sha1)\n' "$cpuHeader" "$megabytes"
declare -A ourRates sshRates ratios beforeRates beforeRatios cpus
for round in $(seq "$rounds"); do
    for cipher in $ciphers; do
        [ -z "$before" ] || timed before ours "$cipher" "$before"
        timed ours ours "$cipher"
        timed_anchor "$cipher"
        ratio=$(calc "round($ssh_seconds / $ours_seconds, 2)")
        ourRates[$cipher]+="$(rate "$ours_seconds") "; sshRates[$cipher]+="$(rate "$ssh_seconds") "
        ratios[$cipher]+="$ratio "
        cpus[$cipher ours]+="$ours_cpu "; cpus[$cipher ssh]+="$ssh_cpu "
        cpus[$cipher ours server]+="$ours_server "; cpus[$cipher ssh server]+="$ssh_server "
        printf '%-12s %5s %8s/s %8s/s %7s' "$cipher" "$round" "$(rate "$ours_seconds")M" "$(rate "$ssh_seconds")M" \
            "$ratio"
        cpuLine="$ours_cpu $ssh_cpu"
        serverLine="$ours_server $ssh_server"
        if [ -n "$before" ]; then
            beforeRatio=$(calc "round($ssh_seconds / $before_seconds, 2)")
            beforeRates[$cipher]+="$(rate "$before_seconds") "; beforeRatios[$cipher]+="$beforeRatio "
            cpus[$cipher before]+="$before_cpu "; cpus[$cipher before server]+="$before_server "
            printf ' %8s/s %7s' "$(rate "$before_seconds")M" "$beforeRatio"
            cpuLine+=" $before_cpu"
            serverLine+=" $before_server"
        fi
        printf '   %s' "$cpuLine"
        [ -z "$server_group" ] || printf ' | %s' "$serverLine"
        printf '   (load %s)\n' "$(cut -d' ' -f1 /proc/loadavg)"
    done
done
echo "medians of $rounds rounds (load average: $(cut -d' ' -f1-3 /proc/loadavg)):"
for cipher in $ciphers; do
    printf '%-12s %5s %8s/s %8s/s %7s' "$cipher" "" "$(median <<<"${ourRates[$cipher]}")M" \
        "$(median <<<"${sshRates[$cipher]}")M" "$(median <<<"${ratios[$cipher]}")"
    [ -z "$before" ] || printf ' %8s/s %7s' "$(median <<<"${beforeRates[$cipher]}")M" "$(median <<<"${beforeRatios[$cipher]}")"
    ways=(ours ssh)
    [ -z "$before" ] || ways+=(before)
    printf '  '
    for way in "${ways[@]}"; do printf ' %s' "$(median <<<"${cpus[$cipher $way]}")"; done
    if [ -n "$server_group" ]; then
        printf ' |'
        for way in "${ways[@]}"; do printf ' %s' "$(median <<<"${cpus[$cipher $way server]}")"; done
    fi
    echo
done
