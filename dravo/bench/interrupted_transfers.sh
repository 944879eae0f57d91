#!/usr/bin/env bash
# interrupted_transfers.sh BUILD_DIR [TRIALS [WAYS]]: kills dravo with SIGKILL at a random moment of a
# transfer and finishes it with -r, TRIALS times per way, checking the result byte for byte. WAYS
# (comma-separated, default get,put,text):
#   get   a download of a random file from sshd with sftp-server, resumed with "get -r";
#   put   an upload of it to sshd, resumed with "put -r";
#   text  text mode (-t) against the scripted version-4 peer announcing CR LF newlines, a download
#         and an upload in turn: the peer's CR LF text arrives with LF line ends, the local LF text
#         arrives with CR LF. A file opened in text mode is never resumed, so "-r" must refuse a
#         non-empty target with "Files opened in text mode cannot be resumed." and leave it as it
#         was, and "-r -o" then replaces it whole.
# The moment is when the target reaches a size drawn uniformly from 1 to the size of the whole
# result; before each resume the killed session's server processes have ended. MEGABYTES (default
# 64) sizes the files. Prints the counts of each way (killed mid-data, and transfers that ended
# before their kill) and every difference; exits 1 when there was one. Run by hand as root; never
# in CI.
set -euo pipefail
shopt -s inherit_errexit
build=${1:?usage: interrupted_transfers.sh BUILD_DIR [TRIALS [WAYS]]}
trials=${2:-100}
IFS=, read -r -a ways <<< "${3:-get,put,text}"
megabytes=${MEGABYTES:-64}
dravo=$(realpath "$build/bin/dravo")
peer_script=$(realpath "$(dirname "$0")/../../sftp/tests/peer/sftp_peer.py")
. "$(dirname "$0")/../../scripts/bench_sshd.sh"

# Polls every 50 ms until the command succeeds; fails after SECONDS.
wait_for() { # SECONDS COMMAND...
    local deadline=$((SECONDS + $1))
    shift
    until "$@"; do
        [ "$SECONDS" -lt "$deadline" ] || { echo "gave up waiting for: $*" >&2; return 1; }
        sleep 0.05
    done
}
# True once the server has no connection left: its listener has no child.
sessions_gone() { ! pgrep -P "$(cat "$dir/$1/sshd.pid")" > /dev/null; }

start_bench_sshd sftp aes128-cbc,aes256-cbc "$sftp_server"
mkdir -p "$dir/local" "$dir/config" "$dir/remote" "$dir/peer-root"
chown "$user" "$dir/remote" "$dir/peer-root"
start_bench_sshd peer aes128-cbc,aes256-cbc "/usr/bin/python3 $peer_script --root $dir/peer-root --version 4 --ext newline=0d0a"

bytes=$((megabytes << 20))
head -c "$bytes" /dev/urandom > "$dir/remote/source.bin"
cp "$dir/remote/source.bin" "$dir/local/source.bin"
# Text of printable lines, ending in CR LF on the server and in LF here.
{ base64 -w 100 /dev/urandom || true; } | head -c "$((bytes / 102 * 101))" > "$dir/local/source-lf.txt"
sed 's/$/\r/' "$dir/local/source-lf.txt" > "$dir/local/source-crlf.txt"
cp "$dir/local/source-crlf.txt" "$dir/peer-root/source.txt"
chown -R "$user" "$dir/remote" "$dir/peer-root"

# The command line of dravo on SERVER running COMMANDS, into the array `run`.
dravo_command() { # SERVER COMMANDS
    run=(env XDG_CONFIG_HOME="$dir/config" SUITE_REGISTRY_FILE="$dir/config/registry" "$dravo"
        "$user@127.0.0.1:${sshd_port[$1]}" -pw="$password" -hostKeyMD5="$fingerprint" "-cmd=$2")
}
dravo_on() { # SERVER COMMANDS OUT
    dravo_command "$1" "$2"
    "${run[@]}" < /dev/null > "$3" 2>&1
}
size_of() { if [ -e "$1" ]; then stat -c %s "$1"; else echo missing; fi; }
# Runs the command with its output to OUT and kills it with SIGKILL once FILE holds SIZE bytes,
# polled every millisecond; fails when the command ends first.
run_killed_at_size() { # SIZE FILE OUT COMMAND...
    python3 - "$@" <<'POLL'
import os, signal, subprocess, sys, time
size, path, output, command = int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4:]
with open(output, "wb") as out:
    program = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=out, stderr=subprocess.STDOUT)
while program.poll() is None:
    try:
        if os.stat(path).st_size >= size:
            program.send_signal(signal.SIGKILL)
            program.wait()
            sys.exit(0)
    except FileNotFoundError:
        pass
    time.sleep(0.001)
sys.exit(1)
POLL
}

# The transfer of a way and trial, into the variables server, command (without -r), target and
# expected (the file the target must equal at the end).
transfer() { # WAY TRIAL
    case $1 in
        get) server=sftp command="get $dir/remote/source.bin $dir/local/down.bin"
            target=$dir/local/down.bin expected=$dir/remote/source.bin ;;
        put) server=sftp command="put $dir/local/source.bin $dir/remote/up.bin"
            target=$dir/remote/up.bin expected=$dir/local/source.bin ;;
        text)
            server=peer
            if [ $(($2 % 2)) -eq 1 ]; then
                command="get /source.txt $dir/local/down.txt -t"
                target=$dir/local/down.txt expected=$dir/local/source-lf.txt
            else
                command="put $dir/local/source-lf.txt /up.txt -t"
                target=$dir/peer-root/up.txt expected=$dir/local/source-crlf.txt
            fi ;;
    esac
}

failures=0
fail() { # WAY TRIAL TEXT OUTPUT-FILE
    failures=$((failures + 1))
    echo "  $1 trial $2: $3"
    sed 's/^/    | /' "$4" | tail -n 5
}

for way in "${ways[@]}"; do
    printf '%s: %d trials\n' "$way" "$trials"
    mid=0 ended=0 refused=0
    for trial in $(seq "$trials"); do
        transfer "$way" "$trial"
        rm -f "$target"
        dravo_command "$server" "$command"
        total=$(size_of "$expected")
        if run_killed_at_size "$((SRANDOM % total + 1))" "$target" "$dir/killed" "${run[@]}"; then
            mid=$((mid + 1))
        else
            ended=$((ended + 1))
        fi
        wait_for 30 sessions_gone "$server"
        partial=$(size_of "$target")
        [ "$partial" = missing ] || cp "$target" "$dir/partial"
        status=0
        dravo_on "$server" "$command -r" "$dir/resumed" || status=$?
        if [ "$way" = text ] && [ "$partial" != missing ] && [ "$partial" -gt 0 ]; then
            if ! grep -q "Files opened in text mode cannot be resumed." "$dir/resumed"; then
                fail "$way" "$trial" "resume of $partial bytes was not refused" "$dir/resumed"
                continue
            fi
            if ! cmp -s "$target" "$dir/partial"; then
                fail "$way" "$trial" "the refused resume changed the target of $partial bytes" "$dir/resumed"
                continue
            fi
            refused=$((refused + 1))
            status=0
            dravo_on "$server" "$command -r -o" "$dir/resumed" || status=$?
        fi
        if [ "$status" -ne 0 ]; then
            fail "$way" "$trial" "the resume after $partial bytes exited with $status" "$dir/resumed"
        elif ! cmp -s "$expected" "$target"; then
            fail "$way" "$trial" "the target differs after resuming at $partial bytes ($(size_of "$target") bytes)" \
                "$dir/resumed"
        fi
    done
    printf '%s: killed mid-data %d, ended before the kill %d' "$way" "$mid" "$ended"
    [ "$way" != text ] || printf ', resumes refused %d' "$refused"
    printf '; failures so far %d\n' "$failures"
done
echo "differences and failures: $failures"
[ "$failures" -eq 0 ]
