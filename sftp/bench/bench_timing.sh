# Sourced by the sftp benchmark scripts (after scripts/bench_sshd.sh, which sets dir; build is the
# build folder): the timing of one run, the round-trip probe around it and the median of rounds.
calc() { python3 -c "print($1)"; }
now() { date +%s.%N; }
# Prints the seconds of the command, or nothing when it failed (its output is in $dir/last). The server's
# CPU milliseconds in that time (count_server_cpu) go to $dir/server_ms.
timed() {
    local start end before
    before=$(server_usec)
    start=$(now)
    if probed "$@" > "$dir/last" 2>&1; then
        end=$(now)
        sleep 0.2 # the server's processes end after the client
        echo $(( ($(server_usec) - before) / 1000 )) > "$dir/server_ms"
        calc "round($end - $start, 3)"
    fi
}
# PROBE=1 runs every client with the round-trip probe (RoundTripProbe.cpp, built as
# sftp_round_trip_probe); probe_lines prints what it measured in the last run. The probe costs a
# little: take the times of a run without it.
probed() {
    if [ -n "${PROBE:-}" ]; then
        ROUND_TRIP_PROBE="$dir/probe" LD_PRELOAD="$build/sftp/libsftp_round_trip_probe.so" "$@"
    else
        "$@"
    fi
}
probe_lines() {
    [ -n "${PROBE:-}" ] || return 0
    [ ! -f "$dir/probe" ] || sed 's/^/    /' "$dir/probe"
    rm -f "$dir/probe"
}
median() { python3 -c "import statistics, sys; print(round(statistics.median(float(x) for x in sys.argv[1:]), 3))" "$@"; }
