# Sourced by the benchmark scripts: start_bench_sshd NAME CIPHERS [SFTP] starts a throw-away sshd on a
# free port of 127.0.0.1 for the user sshlibtest (password and an ed25519 key in $dir/id), with the
# ciphers CIPHERS added to its own, group14-sha1, hmac-sha1 and ssh-rsa, and sftp-server as its sftp
# subsystem when SFTP is given. Sets user, password, dir (a new folder, removed at exit with sshd
# stopped) and port; returns once sshd takes connections. Needs root.
start_bench_sshd() {
    local name=$1 ciphers=$2 subsystem=
    [ -z "${3:-}" ] || subsystem="Subsystem sftp /usr/lib/openssh/sftp-server"
    user=sshlibtest
    password=Pw-sshlib-3
    dir=$(mktemp -d "${TMPDIR:-/tmp}/$name.XXXXXX")
    port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
    trap '[ -f "$dir/sshd.pid" ] && kill "$(cat "$dir/sshd.pid")" 2>/dev/null; rm -rf "$dir"' EXIT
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
$subsystem
KexAlgorithms +diffie-hellman-group14-sha1
Ciphers +$ciphers
MACs +hmac-sha1
HostKeyAlgorithms +ssh-rsa
CONFIG
    /usr/sbin/sshd -f "$dir/sshd_config" -p "$port" -E "$dir/log"
    for _ in $(seq 100); do (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break; sleep 0.1; done
}
