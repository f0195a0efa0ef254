#!/bin/bash
# The browse screens on a store loaded from the generated 500k playlist (seed 42), with every
# logo, poster and stream address pointed at a picture server on 127.0.0.1 (streams get 404):
#  1. cold start: the real player from process start to the home screen's first frame (the app
#     prints that frame's wall clock when STELLACAST_BENCH_FIRST_FRAME is set); median of RUNS;
#  2. scrolling: bench_browse_scroll first chooses eight groups in the sidebar (Enter to the
#     first page on screen), then holds PageDown through the Live TV list and the Movies grid to
#     their ends and prints the largest frame gap, the gaps over 50 ms and the private memory
#     (RssAnon).
# Everything runs under its own Xvfb. The store is made once and kept in $BENCH_WORK.
#
# Usage: bench/browse_bench.sh <build-dir> [entries=500000]
#        BENCH_WORK (default /tmp/stellacast-browse-bench), PICTURE_PORT (default 18731),
#        RUNS (cold starts, default 5), SIZE (scroll window, default "1280 720"),
#        ONLY=start|scroll to run one part; SCROLL_RATE / SCROLL_KEY / SCROLL_ONLY=live|movie /
#        SCROLL_ROWS (stop after that many rows) go to bench_browse_scroll.
set -euo pipefail
build="$(cd "${1:?usage: browse_bench.sh <build-dir> [entries]}" && pwd)"
entries="${2:-500000}"
here="$(cd "$(dirname "$0")" && pwd)"
work="${BENCH_WORK:-/tmp/stellacast-browse-bench}"
port="${PICTURE_PORT:-18731}"
mkdir -p "$work"

# The cold starts share one Xvfb and one D-Bus session, started once (this script again, inside).
cold_starts() {
    local starts=() run config begin out frame
    for run in $(seq "${RUNS:-5}"); do
        config="$work/config"; rm -rf "$config"; mkdir -p "$config"
        begin=$(date +%s%3N)
        # The cloud address points at nothing, so no synchronisation leaves the machine.
        out=$(XDG_DATA_HOME="$data" XDG_CONFIG_HOME="$config" XDG_CACHE_HOME="$work/cache" \
              STELLACAST_CLOUD_URL=http://127.0.0.1:9 STELLACAST_BENCH_FIRST_FRAME=quit \
              "$build/src/tessaly-player" 2>&1 | grep '^home first frame at\|^start phase' || true)
        frame=$(echo "$out" | awk '/^home first frame/ {print $5}')
        [ -n "$frame" ] || { echo "run $run: the home screen never drew"; continue; }
        starts+=($((frame - begin)))
        phases=$(echo "$out" | awk -v b="$begin" '/^start phase/ {printf " %s +%d", $3, $5 - b}')
        echo "cold start run $run: $((frame - begin)) ms (load $(cut -d' ' -f1 /proc/loadavg));$phases"
    done
    [ ${#starts[@]} -gt 0 ] && echo "cold start median: $(printf '%s\n' "${starts[@]}" | sort -n |
        awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}') ms (goal 1000 ms)"
}
if [ "${BROWSE_BENCH_INNER:-}" = start ]; then
    # An unlocked keyring of its own (as scripts/test-session makes), so no prompt holds a start.
    export HOME="$work/home"; rm -rf "$HOME"; mkdir -p "$HOME"
    echo -n stellacast-bench | gnome-keyring-daemon --foreground --unlock --components=secrets >/dev/null 2>&1 &
    keyring=$!
    trap 'kill $keyring 2>/dev/null || true' EXIT
    for _ in $(seq 100); do
        dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
            org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null |
            grep -q "boolean true" && break
        sleep 0.1
    done
    data="$work/data-$entries"
    cold_starts
    exit 0
fi

gen="$here/../../shared/bench/gen_m3u.py"
[ -f "$gen" ] || gen=/work/shared/bench/gen_m3u.py

python3 "$here/picture_server.py" "$port" "$work/pictures" &
server=$!
trap 'kill $server 2>/dev/null || true' EXIT
for _ in $(seq 50); do curl -s -o /dev/null "http://127.0.0.1:$port/" && break; sleep 0.1; done

data="$work/data-$entries"
if [ ! -f "$data/.loaded" ]; then
    playlist="$work/p$entries.m3u"
    [ -f "$playlist" ] || { python3 "$gen" "$entries" "$playlist.orig" --seed 42 >/dev/null
    sed -e "s#http://logos.example-cdn.net#http://127.0.0.1:$port#g" \
        -e "s#https://image.tmdb.org#http://127.0.0.1:$port#g" \
        -e "s#http://line.example-iptv.net:8080#http://127.0.0.1:$port#g" \
        "$playlist.orig" >"$playlist"; rm -f "$playlist.orig"; }
    rm -rf "$data"; mkdir -p "$data"
    echo "loading the store ($entries entries) ..."
    XDG_DATA_HOME="$data" XDG_CONFIG_HOME="$data" "$build/tools/stellacast-cli" --no-cloud ingest "$playlist" \
        >/dev/null 2>"$work/ingest.err" || { cat "$work/ingest.err"; exit 1; }
    grep '^ingested' "$work/ingest.err" || true
    # One open builds the page indexes, as the app's first open after a load would.
    "$build/bench/bench_page_reads" "$data" >"$work/page_reads.txt" 2>&1 || true
    touch "$data/.loaded"
fi
echo "store: $data; $(nproc) cores; load $(cut -d' ' -f1-3 /proc/loadavg)"

if [ "${ONLY:-start}" = start ]; then
    BROWSE_BENCH_INNER=start xvfb-run -a -s "-screen 0 1920x1080x24" dbus-run-session -- "$0" "$@"
fi
if [ "${ONLY:-scroll}" = scroll ]; then
    # shellcheck disable=SC2086
    xvfb-run -a -s "-screen 0 1920x1080x24" "$build/bench/bench_browse_scroll" "$data" ${SIZE:-1280 720}
fi
