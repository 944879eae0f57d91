#!/bin/sh
# By hand, never in CI: the analysis of a generated page beside `wc -w` on the same file, interleaved,
# then the window's time beyond the analysis on a 16 MB page. Each figure is a median of ROUNDS rounds,
# printed with the load average. `wc -w` runs in the C locale and in C.UTF-8, whatever the caller's: in C
# (and POSIX) it takes half as many instructions again, and so moves the ratio by a third.
#   zerrit/bench/run_bench.sh BUILD_DIR [ROUNDS [CPU]]   (BUILD_DIR: a Release build with zerrit_bench and
#                                                         zerrit_window_bench built; CPU: the core that
#                                                         every run is pinned to, default 0)
set -eu
bin="$1/bin"
rounds="${2:-5}"
pin="taskset -c ${3:-0}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$bin/zerrit_bench" --write-page="$work/page16.html" --benchmark_filter=none >/dev/null 2>&1
head -c 10000000 "$work/page16.html" >"$work/page10.html"

seconds() { # command...: wall seconds of one run
    start=$(date +%s.%N); "$@" >/dev/null 2>&1; end=$(date +%s.%N)
    echo "$end - $start" | bc -l
}
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
load() { cut -d' ' -f1-3 /proc/loadavg; }

: >"$work/ours"; : >"$work/anchor"; : >"$work/anchorUtf8"
for i in $(seq "$rounds"); do
    # ProcessDocument's own time of one pass over the 10 MB page, in seconds.
    $pin "$bin/zerrit_bench" --page="$work/page10.html" --benchmark_filter=ProcessDocument --benchmark_format=csv 2>/dev/null |
        awk -F, '/ProcessDocument/ { print $3 / 1000 }' >>"$work/ours"
    seconds $pin env LC_ALL=C wc -w "$work/page10.html" >>"$work/anchor"
    seconds $pin env LC_ALL=C.UTF-8 wc -w "$work/page10.html" >>"$work/anchorUtf8"
    printf 'round %d: ours %.3f s, wc -w %.3f s in C, %.3f s in C.UTF-8 (load %s)\n' "$i" "$(tail -n 1 "$work/ours")" \
        "$(tail -n 1 "$work/anchor")" "$(tail -n 1 "$work/anchorUtf8")" "$(load)"
done
ours=$(median <"$work/ours"); anchor=$(median <"$work/anchor"); anchorUtf8=$(median <"$work/anchorUtf8")
printf 'analysis of 10 MB, medians: ours %.3f s, wc -w %.3f s in C (ratio %.2f), %.3f s in C.UTF-8 (ratio %.2f); goal at most 2; load %s\n' \
    "$ours" "$anchor" "$(echo "$ours / $anchor" | bc -l)" "$anchorUtf8" "$(echo "$ours / $anchorUtf8" | bc -l)" "$(load)"

echo "window over 16 MB (extra = window - analysis, goal under 0.5 s; load $(load)):"
$pin "$bin/zerrit_window_bench" "$work/page16.html" "$rounds" 2>/dev/null
echo "load average after: $(load)"
