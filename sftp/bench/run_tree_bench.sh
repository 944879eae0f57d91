#!/usr/bin/env bash
# run_tree_bench.sh BUILD_DIR [ROUNDS]: a recursive download and upload of a tree of many small files,
# dravo's `get -s` and `put -s` beside OpenSSH's `sftp -r`, interleaved round by round over a throw-away
# sshd on 127.0.0.1 (aes128-cbc, hmac-sha1 on both sides). FILES files of FILE_BYTES bytes in FOLDERS
# folders (default 2000, 4096, 20). BEFORE=BUILD_DIR adds the dravo of another build as "before";
# BENCH_WRAP is put before dravo (a profiler); PROBE=1 runs the round-trip probe. Prints the seconds
# of each round with the server's CPU seconds and busy share and the load average, then the medians and
# the ratios (sftp's seconds over ours).
# Run by hand as root; never in CI.
set -euo pipefail
shopt -s inherit_errexit
build=${1:?usage: run_tree_bench.sh BUILD_DIR [ROUNDS]}
rounds=${2:-3}
files=${FILES:-2000}
fileBytes=${FILE_BYTES:-4096}
folders=${FOLDERS:-20}
read -r -a wrap <<<"${BENCH_WRAP:-}"
dravo="$build/bin/dravo"
. "$(dirname "$0")/../../scripts/bench_sshd.sh"
. "$(dirname "$0")/bench_timing.sh"
start_bench_sshd sshd aes128-cbc "$sftp_server"
count_server_cpu sshd
mkdir -p "$dir/remote" "$dir/local"

python3 - "$dir/remote/tree" "$files" "$fileBytes" "$folders" <<'PYTHON'
import os, sys
root, files, size, folders = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
for n in range(files):
    folder = os.path.join(root, "folder%02d" % (n % folders))
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "file%05d.bin" % n), "wb") as f:
        f.write(os.urandom(size))
PYTHON
cp -r "$dir/remote/tree" "$dir/local/tree"
chown -R "$user" "$dir/remote"

fresh() { rm -rf "$dir/local/down" "$dir/remote/up"; mkdir -p "$dir/local/down" "$dir/remote/up"; chown "$user" "$dir/remote/up"; }
ours() { # get|put DRAVO
    local command
    if [ "$1" = get ]; then command="get -s $dir/remote/tree $dir/local/down"
    else command="put -s $dir/local/tree $dir/remote/up"; fi
    XDG_CONFIG_HOME="$dir/config" SUITE_REGISTRY_FILE="$dir/config/registry" "${wrap[@]}" "$2" \
        "$user@127.0.0.1:$port" -pw="$password" -encr=aes128-cbc -mac=hmac-sha1 -hostKeyMD5="$fingerprint" \
        -cmd="$command" < /dev/null
}
openssh() { # get|put
    if [ "$1" = get ]; then echo "get -r $dir/remote/tree $dir/local/down" > "$dir/batch"
    else echo "put -r $dir/local/tree $dir/remote/up" > "$dir/batch"; fi
    sftp -q -o Ciphers=aes128-cbc -o MACs=hmac-sha1 -i "$dir/id" -P "$port" -o StrictHostKeyChecking=no \
        -o UserKnownHostsFile=/dev/null -o BatchMode=yes -b "$dir/batch" "$user@127.0.0.1"
}
# The tree arrived whole: as many files as sent, of the right size.
check() { # get|put
    local target
    if [ "$1" = get ]; then target="$dir/local/down"; else target="$dir/remote/up"; fi
    [ "$(find "$target" -type f -size "${fileBytes}c" | wc -l)" -eq "$files" ]
}

ways=("dravo" "sftp")
[ -z "${BEFORE:-}" ] || ways=("before" "${ways[@]}")
declare -A times
printf '%d files of %d bytes in %d folders, aes128-cbc, %d rounds, seconds (load average)\n' \
    "$files" "$fileBytes" "$folders" "$rounds"
for round in $(seq "$rounds"); do
    for way in get put; do
        for name in "${ways[@]}"; do
            fresh
            case $name in
                dravo) seconds=$(timed ours "$way" "$dravo") ;;
                before) seconds=$(timed ours "$way" "$BEFORE/bin/dravo") ;;
                sftp) seconds=$(timed openssh "$way") ;;
            esac
            if [ -z "$seconds" ] || ! check "$way"; then
                echo "  ($name $way failed: $(tail -n 1 "$dir/last"))"
                seconds=0
            fi
            server=
            if [ "$seconds" != 0 ] && [ -n "$server_group" ]; then
                server=$(printf '  server %s s, busy %s' "$(calc "round($(cat "$dir/server_ms") / 1000, 3)")" \
                    "$(calc "round($(cat "$dir/server_ms") / 1000 / $seconds, 2)")")
            fi
            printf 'round %d  %-3s %-7s %7s%s  (%s)\n' "$round" "$way" "$name" "$seconds" "$server" \
                "$(cut -d ' ' -f 1 /proc/loadavg)"
            probe_lines
            times[$way $name]+=" $seconds"
        done
    done
done

printf '\nmedian of %d rounds (seconds) and ratio of sftp to ours:\n' "$rounds"
for way in get put; do
    # shellcheck disable=SC2086 # the times are one word each
    line=$(printf '%-3s' "$way")
    for name in "${ways[@]}"; do line+=$(printf '  %s %s' "$name" "$(median ${times[$way $name]})"); done
    base=$(median ${times[$way sftp]})
    for name in dravo before; do
        [ -n "${times[$way $name]:-}" ] || continue
        line+=$(printf '  | sftp / %s %s' "$name" "$(calc "round($base / max($(median ${times[$way $name]}), 0.001), 2)")")
    done
    echo "$line"
done
