# Sourced by the benchmark scripts, the one set-up of the throw-away sshd servers they run against.
# start_bench_sshd NAME CIPHERS [SUBSYSTEM] starts an sshd on a free port of 127.0.0.1 for the user
# sshlibtest (password and an ed25519 key in $dir/id), with the ciphers CIPHERS added to its own,
# group14-sha1, hmac-sha1 and ssh-rsa, and the command SUBSYSTEM as its sftp subsystem when given
# ($sftp_server is OpenSSH's). Its configuration, pid file and log are in $dir/NAME. The first call
# sets user, password and dir (a new folder named after the calling script, removed at exit with
# every server stopped), makes the host key $dir/host_rsa that every server shows and sets
# fingerprint to its MD5 fingerprint as dravo's -hostKeyMD5 takes it. Each call sets port and
# sshd_port[NAME]; it returns once sshd takes connections and fails when it does not within 15
# seconds. Needs root.
# count_server_cpu NAME puts server NAME's processes (all descend from its listening sshd) into a cgroup
# v2 group of their own, when one can be made; server_usec then gives the CPU microseconds they used
# (0 without a group), and server_group names the group (empty without one).
sftp_server=/usr/lib/openssh/sftp-server
declare -gA sshd_port
server_group=

stop_bench_sshd() {
    local pid attempt
    for pid in "$dir"/*/sshd.pid; do
        if [ -f "$pid" ]; then kill "$(cat "$pid")" 2>/dev/null || true; fi
    done
    rm -rf "$dir"
    if [ -n "$server_group" ]; then
        for attempt in $(seq 50); do rmdir "$server_group" 2>/dev/null && break; sleep 0.1; done
    fi
}

count_server_cpu() {
    local cgroup2
    cgroup2=$(awk '$3 == "cgroup2" { print $2; exit }' /proc/mounts)
    [ -n "$cgroup2" ] && mkdir "$cgroup2/bench-sshd-$$" 2>/dev/null || return 0
    server_group="$cgroup2/bench-sshd-$$"
    if ! cat "$dir/$1/sshd.pid" > "$server_group/cgroup.procs" 2>/dev/null; then
        rmdir "$server_group"
        server_group=
    fi
}
server_usec() {
    if [ -n "$server_group" ]; then awk '$1 == "usage_usec" { print $2 }' "$server_group/cpu.stat"; else echo 0; fi
}

prepare_bench_sshd() {
    user=sshlibtest
    password=Pw-sshlib-3
    dir=$(mktemp -d "${TMPDIR:-/tmp}/$(basename "$0" .sh).XXXXXX")
    trap stop_bench_sshd EXIT
    bench_sshd_prepared=1
    id "$user" >/dev/null 2>&1 || useradd -m "$user"
    echo "$user:$password" | chpasswd
    mkdir -p /run/sshd "$dir/authkeys"
    ssh-keygen -q -t rsa -N '' -f "$dir/host_rsa"
    fingerprint=$(ssh-keygen -l -E md5 -f "$dir/host_rsa.pub" | sed 's/.*MD5:\([0-9a-f:]*\).*/\1/')
    ssh-keygen -q -t ed25519 -N '' -f "$dir/id"
    cp "$dir/id.pub" "$dir/authkeys/$user"
    chmod 755 "$dir" "$dir/authkeys" && chmod 644 "$dir/authkeys/$user"
}

start_bench_sshd() {
    local name=$1 ciphers=$2 subsystem=
    [ -z "${3:-}" ] || subsystem="Subsystem sftp $3"
    [ -n "${bench_sshd_prepared:-}" ] || prepare_bench_sshd
    mkdir "$dir/$name"
    cat > "$dir/$name/sshd_config" <<CONFIG
ListenAddress 127.0.0.1
HostKey $dir/host_rsa
PidFile $dir/$name/sshd.pid
UsePAM yes
PasswordAuthentication yes
StrictModes no
AuthorizedKeysFile $dir/authkeys/%u
$subsystem
KexAlgorithms +diffie-hellman-group14-sha1
Ciphers +$ciphers
MACs +hmac-sha1
HostKeyAlgorithms +ssh-rsa
CONFIG
    port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
    sshd_port[$name]=$port
    /usr/sbin/sshd -f "$dir/$name/sshd_config" -p "$port" -E "$dir/$name/log"
    local attempt
    for attempt in $(seq 150); do
        (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && return 0
        sleep 0.1
    done
    echo "sshd $name did not listen on port $port after $attempt tries: $(tail -n 3 "$dir/$name/log")" >&2
    return 1
}
