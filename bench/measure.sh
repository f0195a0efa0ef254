# Shared by the ingest benchmarks (sourced): measure NAME COMMAND... runs the command with a
# private data folder under $work and prints its wall seconds and peak resident memory in MB;
# its output goes to $work/NAME.out and $work/NAME.err. serve_playlist ENTRIES writes the
# generated playlist (seed 42) to $work and serves it from 127.0.0.1: it sets $playlist, $url
# and $server (the server's pid, for the caller's exit trap).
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

serve_playlist() {
    local entries="$1" gen port
    gen="$(dirname "${BASH_SOURCE[0]}")/../../shared/bench/gen_m3u.py"
    [ -f "$gen" ] || gen=/work/shared/bench/gen_m3u.py
    playlist="$work/p$entries.m3u"
    python3 "$gen" "$entries" "$playlist" --seed 42 >/dev/null
    port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
    (cd "$work" && exec python3 -m http.server "$port" --bind 127.0.0.1 >/dev/null 2>&1) &
    server=$!
    for _ in $(seq 50); do curl -sf -o /dev/null "http://127.0.0.1:$port/" && break; sleep 0.1; done
    url="http://127.0.0.1:$port/$(basename "$playlist")"
}
