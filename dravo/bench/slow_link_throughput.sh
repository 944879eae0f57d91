#!/usr/bin/env bash
# slow_link_throughput.sh BUILD_DIR [MEGABYTES [ROUNDS]]: the throughput of dravo's get and put beside
# OpenSSH's sftp, both through the test-only slow-link relay (dravo/interpreter/tests/peer) to a
# throw-away sshd on 127.0.0.1, round by round. DELAY_MS (default 50, each way) and RATE (bytes a second
# each way, default 2097152) set the link. Each figure is the file's MiB over the time its transfer
# took beyond a session that only logs in and runs "pwd" (measured in each round), so the login's round
# trips do not count. Prints each round's MiB/s, then the medians and the median of the ratios
# (dravo's rate over sftp's). Run by hand as root; never in CI.
set -euo pipefail
shopt -s inherit_errexit
build=${1:?usage: slow_link_throughput.sh BUILD_DIR [MEGABYTES [ROUNDS]]}
megabytes=${2:-16}
rounds=${3:-3}
dravo=$(realpath "$build/bin/dravo")
relay_script=$(realpath "$(dirname "$0")/../interpreter/tests/peer/slow_link_relay.py")
. "$(dirname "$0")/../../scripts/bench_sshd.sh"
start_bench_sshd sshd aes256-cbc "$sftp_server"

calc() { python3 -c "print($1)"; }
seconds() { local start end; start=$(date +%s.%N); "$@"; end=$(date +%s.%N); calc "$end - $start"; }
median() { tr ' ' '\n' | sort -n | awk 'NF { v[++n] = $1 } END { print v[int((n + 1) / 2)] }'; }

/usr/bin/python3 "$relay_script" --to "$port" --delay-ms "${DELAY_MS:-50}" --rate "${RATE:-2097152}" \
    --exit-with $$ > "$dir/relay.log" 2>&1 < /dev/null &
for _ in $(seq 100); do grep -q '^listening' "$dir/relay.log" && break; sleep 0.1; done
link=$(awk '/^listening/ { print $2 }' "$dir/relay.log")
[ -n "$link" ] || { echo "the relay did not start:" >&2; cat "$dir/relay.log" >&2; exit 1; }

mkdir -p "$dir/local" "$dir/remote" "$dir/config"
chown "$user" "$dir/remote"
head -c "$((megabytes << 20))" /dev/urandom > "$dir/local/source.bin"
cp "$dir/local/source.bin" "$dir/remote/source.bin"
chown "$user" "$dir/remote/source.bin"

run_dravo() { # COMMANDS
    (cd "$dir/local" && env XDG_CONFIG_HOME="$dir/config" SUITE_REGISTRY_FILE="$dir/config/registry" "$dravo" \
        "$user@127.0.0.1:$link" -pw="$password" -hostKeyMD5="$fingerprint" "-cmd=$1" \
        < /dev/null > "$dir/dravo.out" 2>&1)
}
run_sftp() { # COMMAND
    echo "$1" > "$dir/batch"
    (cd "$dir/local" && sftp -q -b "$dir/batch" -P "$link" -i "$dir/id" -o StrictHostKeyChecking=no \
        -o UserKnownHostsFile=/dev/null -o BatchMode=yes "$user@127.0.0.1" > "$dir/sftp.out" 2>&1)
}
get_command() { echo "get $dir/remote/source.bin $dir/local/down.bin"; }
put_command() { echo "put $dir/local/source.bin $dir/remote/up.bin"; }
# MiB/s of the transfer: its session's time less the login-only session's.
rate() { # SESSION_SECONDS LOGIN_SECONDS
    calc "round($megabytes / max($1 - $2, 0.001), 2)"
}
check() { # TARGET WHAT
    cmp -s "$dir/local/source.bin" "$1" || { echo "$2: the target differs from the source" >&2; exit 1; }
    rm -f "$1"
}

printf '%5s %12s %12s %12s %12s   (%d MiB, %s ms each way, %s bytes/s)\n' round dravo-get sftp-get dravo-put \
    sftp-put "$megabytes" "${DELAY_MS:-50}" "${RATE:-2097152}"
declare -A rates
for round in $(seq "$rounds"); do
    dravoLogin=$(seconds run_dravo pwd)
    sftpLogin=$(seconds run_sftp pwd)
    line=""
    for way in get put; do
        target=$dir/local/down.bin
        [ "$way" = get ] || target=$dir/remote/up.bin
        ours=$(rate "$(seconds run_dravo "$("${way}_command")")" "$dravoLogin")
        check "$target" "dravo $way"
        theirs=$(rate "$(seconds run_sftp "$("${way}_command")")" "$sftpLogin")
        check "$target" "sftp $way"
        rates[dravo-$way]+="$ours "
        rates[sftp-$way]+="$theirs "
        rates[ratio-$way]+="$(calc "round($ours / $theirs, 2)") "
        line+=$(printf ' %10s/s %10s/s' "${ours}M" "${theirs}M")
    done
    printf '%5s%s\n' "$round" "$line"
done
echo "medians of $rounds rounds (load average: $(cut -d' ' -f1-3 /proc/loadavg)):"
printf '%5s' ""
for column in dravo-get sftp-get dravo-put sftp-put; do printf ' %10s/s' "$(median <<<"${rates[$column]}")M"; done
echo
echo "dravo over sftp: get $(median <<<"${rates[ratio-get]}"), put $(median <<<"${rates[ratio-put]}")"
