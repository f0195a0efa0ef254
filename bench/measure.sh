# Shared by the ingest benchmarks (sourced): measure NAME COMMAND... runs the command with a
# private data folder under $work and prints its wall seconds and peak resident memory in MB;
# its output goes to $work/NAME.out and $work/NAME.err.
measure() {
    local name="$1"; shift
    local data="$work/xdg-$name"; rm -rf "$data"; mkdir -p "$data"
    XDG_DATA_HOME="$data" XDG_CONFIG_HOME="$data" /usr/bin/time -v "$@" >"$work/$name.out" 2>"$work/$name.err" || {
        cat "$work/$name.err"; exit 1; }
    local wall rss
    wall=$(grep "Elapsed (wall clock)" "$work/$name.err" | awk '{print $NF}' | awk -F: '{ if (NF==3) print $1*3600+$2*60+$3; else print $1*60+$2 }')
    rss=$(grep "Maximum resident set size" "$work/$name.err" | awk '{print $NF}')
    echo "$wall $((rss / 1024))"
}
