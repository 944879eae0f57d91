#!/usr/bin/env bash
# run_bench.sh BUILD_DIR [MEGABYTES] [ROUNDS]: download and upload throughput of dravo's get and
# put, and of the engine alone (sftp_ssh_bench), beside OpenSSH's sftp with its defaults and with
# -R 4 -B 32768 (WAYS picks some), with one cipher and MAC on both sides (aes128-cbc and 3des-cbc,
# or the CIPHERS given; hmac-sha1), in interleaved rounds over a throw-away sshd on 127.0.0.1.
# BEFORE=BUILD_DIR adds the dravo of another build, as "before", for a before/after ratio; PROBE=1
# the round-trip probe. Prints MiB/s of each round with the server's CPU per MiB and its busy share
# (server CPU seconds per second; sshd and sftp-server together) and the load average, the median of each way
# and the ratios to sftp. Run by hand as root; never in CI.
set -euo pipefail
shopt -s inherit_errexit
build=${1:?usage: run_bench.sh BUILD_DIR [MEGABYTES] [ROUNDS]}
megabytes=${2:-1024}
rounds=${3:-2}
dravo="$build/bin/dravo"
engine="$build/bin/sftp_ssh_bench"
read -r -a ciphers <<<"${CIPHERS:-aes128-cbc 3des-cbc}"
. "$(dirname "$0")/../../scripts/bench_sshd.sh"
. "$(dirname "$0")/bench_timing.sh"
start_bench_sshd sshd aes128-cbc,3des-cbc "$sftp_server"
count_server_cpu sshd
mkdir -p "$dir/remote" "$dir/local" "$dir/config"

head -c "$((megabytes << 20))" /dev/urandom > "$dir/remote/source.bin"
chown "$user" "$dir/remote" "$dir/remote/source.bin"
cp "$dir/remote/source.bin" "$dir/local/source.bin"

ours() { # CIPHER get|put [DRAVO]
    local command program=${3:-$dravo}
    if [ "$2" = get ]; then command="get $dir/remote/source.bin $dir/local/down.bin"
    else command="put $dir/local/source.bin $dir/remote/up.bin"; fi
    XDG_CONFIG_HOME="$dir/config" SUITE_REGISTRY_FILE="$dir/config/registry" "$program" "$user@127.0.0.1:$port" \
        -pw="$password" -encr="$1" -mac=hmac-sha1 -hostKeyMD5="$fingerprint" -cmd="$command" < /dev/null
}
engine() { # CIPHER get|put
    if [ "$2" = get ]; then
        "$engine" "$port" "$1" hmac-sha1 "$user" "$password" get "$dir/remote/source.bin" "$dir/local/down.bin"
    else
        "$engine" "$port" "$1" hmac-sha1 "$user" "$password" put "$dir/remote/up.bin" "$dir/local/source.bin"
    fi
}
openssh() { # CIPHER get|put [OPTIONS...]
    local cipher=$1 way=$2
    shift 2
    if [ "$way" = get ]; then echo "get $dir/remote/source.bin $dir/local/down.bin" > "$dir/batch"
    else echo "put $dir/local/source.bin $dir/remote/up.bin" > "$dir/batch"; fi
    sftp -q "$@" -o Ciphers="$cipher" -o MACs=hmac-sha1 -i "$dir/id" -P "$port" -o StrictHostKeyChecking=no \
        -o UserKnownHostsFile=/dev/null -o BatchMode=yes -b "$dir/batch" "$user@127.0.0.1"
}

# WAYS (comma-separated) picks some of them, or names "sftp OPTIONS" of its own; sftp is always
# timed, as the ratios need it.
ways=("dravo" "engine" "sftp" "sftp -R 4 -B 32768")
if [ -n "${WAYS:-}" ]; then
    IFS=, read -r -a ways <<< "$WAYS"
    printf '%s\n' "${ways[@]}" | grep -qx sftp || ways+=("sftp")
fi
[ -z "${BEFORE:-}" ] || ways=("before" "${ways[@]}")
run_way() { # NAME CIPHER get|put
    case $1 in
        dravo) ours "$2" "$3" ;;
        before) ours "$2" "$3" "$BEFORE/bin/dravo" ;;
        engine) engine "$2" "$3" ;;
        sftp) openssh "$2" "$3" ;;
        *) read -r -a options <<<"${1#sftp }"; openssh "$2" "$3" "${options[@]}" ;;
    esac
}

declare -A rates
printf '%d MiB, hmac-sha1, %d rounds, MiB/s (load average)\n' "$megabytes" "$rounds"
for round in $(seq "$rounds"); do
    for cipher in "${ciphers[@]}"; do
        for way in get put; do
            for name in "${ways[@]}"; do
                rm -f "$dir/local/down.bin" "$dir/remote/up.bin"
                seconds=$(timed run_way "$name" "$cipher" "$way")
                if [ -z "$seconds" ]; then
                    rate=0
                    echo "  ($name $cipher $way failed: $(tail -n 1 "$dir/last"))"
                else
                    rate=$(calc "round($megabytes / $seconds, 1)")
                fi
                server=
                if [ -n "$seconds" ] && [ -n "$server_group" ]; then
                    serverMs=$(cat "$dir/server_ms")
                    server=$(printf '  server %s ms/MiB, busy %s' "$(calc "round($serverMs / $megabytes, 2)")" \
                        "$(calc "round($serverMs / 1000 / $seconds, 2)")")
                fi
                printf 'round %d  %-10s %-3s %-20s %8s%s  (%s)\n' "$round" "$cipher" "$way" "$name" "$rate" \
                    "$server" "$(cut -d ' ' -f 1 /proc/loadavg)"
                probe_lines
                key="$cipher $way $name"
                rates[$key]+=" $rate"
            done
        done
    done
done

printf '\nmedian of %d rounds (MiB/s) and ratio to sftp with its defaults / with -R 4 -B 32768:\n' "$rounds"
declare -A middle
for key in "${!rates[@]}"; do
    # shellcheck disable=SC2086 # the rates are one word each
    middle[$key]=$(median ${rates[$key]})
done
for cipher in "${ciphers[@]}"; do
    for way in get put; do
        line=$(printf '%-10s %-3s' "$cipher" "$way")
        for name in "${ways[@]}"; do line+=$(printf '  %s %s' "$name" "${middle[$cipher $way $name]}"); done
        base=${middle[$cipher $way sftp]}
        tuned=${middle[$cipher $way sftp -R 4 -B 32768]:-0}
        for name in dravo engine; do
            mine=${middle[$cipher $way $name]:-}
            [ -n "$mine" ] || continue
            line+=$(printf '  | %s %s / %s' "$name" "$(calc "round($mine / max($base, 0.001), 2)")" \
                "$(calc "round($mine / max($tuned, 0.001), 2)")")
        done
        if [ -n "${BEFORE:-}" ] && [ -n "${middle[$cipher $way dravo]:-}" ]; then
            line+=$(printf '  | dravo / before %s' \
                "$(calc "round(${middle[$cipher $way dravo]} / max(${middle[$cipher $way before]}, 0.001), 2)")")
        fi
        echo "$line"
    done
done
