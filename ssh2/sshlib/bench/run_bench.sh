#!/usr/bin/env bash
# run_bench.sh BUILD_DIR [MEGABYTES]: one channel's throughput, sshlib_bench beside OpenSSH's client,
# interleaved in one run over a throw-away sshd on 127.0.0.1 (the bytes go into `cat > /dev/null`,
# group14-sha1, ssh-rsa). Prints MiB/s of both and the ratio per cipher. Run by hand as root; never in CI.
set -euo pipefail
shopt -s inherit_errexit
build=${1:?usage: run_bench.sh BUILD_DIR [MEGABYTES]}
megabytes=${2:-1024}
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
ours() { "$bench" "$port" "$1" hmac-sha1 "$megabytes" "$user" "$password"; }
anchor() {
    head -c "$((megabytes << 20))" /dev/zero | ssh -q -i "$dir/id" -p "$port" -c "$1" -m hmac-sha1 \
        -o KexAlgorithms=diffie-hellman-group14-sha1 -o HostKeyAlgorithms=ssh-rsa -o StrictHostKeyChecking=no \
        -o UserKnownHostsFile=/dev/null -o BatchMode=yes "$user@127.0.0.1" 'cat > /dev/null'
}
rate() { calc "round($megabytes / $1, 1)"; }

printf '%-12s %10s %10s %7s   (%d MiB, hmac-sha1)\n' cipher ours ssh ratio "$megabytes"
for cipher in aes128-cbc aes256-cbc 3des-cbc; do
    ourTime=$(seconds ours "$cipher")
    sshTime=$(seconds anchor "$cipher")
    printf '%-12s %8s/s %8s/s %7s\n' "$cipher" "$(rate "$ourTime")M" "$(rate "$sshTime")M" \
        "$(calc "round($sshTime / $ourTime, 2)")"
done
