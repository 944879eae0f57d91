#!/usr/bin/env bash
# run_seam_bench.sh BUILD_DIR [MEGABYTES [ROUNDS [WAY]]]: sftp_bench, the engine over the pipe seam
# against sftp-server beside OpenSSH's sftp, with the throw-away sshd that sftp logs in to. Run by
# hand as root; never in CI.
set -euo pipefail
shopt -s inherit_errexit
build=${1:?usage: run_seam_bench.sh BUILD_DIR [MEGABYTES [ROUNDS [WAY]]]}
. "$(dirname "$0")/../../scripts/bench_sshd.sh"
start_bench_sshd sshd aes128-cbc "$sftp_server"
"$build/bin/sftp_bench" "$port" "$user" "$dir/id" "${@:2}"
