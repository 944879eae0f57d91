#!/bin/sh
# By hand, never in CI: load, validate and save of a settings file near the 512,000-byte limit, with the
# load average before and after the rounds.
#   ssh2/tallowin/codec/bench/run_bench.sh BUILD_DIR [ROUNDS]   (a Release build with tallowin_codec_bench)
set -eu
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
"$1/bin/tallowin_codec_bench" "${2:-11}"
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
