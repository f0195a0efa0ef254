#!/bin/bash
# selectAndLoad of a generated playlist through the player's playlist manager
# (`stellacast-cli --no-cloud load`, served from 127.0.0.1), side by side in the same run with a
# widely used JavaScript M3U parser merely parsing the same file (../shared/bench/peer_parse.js).
# Prints both wall times, their ratio (goal <= 0.4), the load's peak memory (goal <= 120 MB)
# and its longest event-loop stall (goal <= 50 ms), and when the command's process ended.
#
# Setup once:  npm install --prefix /tmp/peer iptv-playlist-parser@0.15.2
# Usage: bench/select_and_load_bench.sh <build-dir> [entries=500000]
#        (PEER_MODULES overrides /tmp/peer/node_modules; RUNS the number of runs, default 3)
set -euo pipefail
build="$(cd "${1:?usage: select_and_load_bench.sh <build-dir> [entries]}" && pwd)"
entries="${2:-500000}"
here="$(cd "$(dirname "$0")" && pwd)"
shared="$here/../../shared/bench"
[ -f "$shared/peer_parse.js" ] || shared=/work/shared/bench
modules="${PEER_MODULES:-/tmp/peer/node_modules}"
[ -d "$modules/iptv-playlist-parser" ] || {
    echo "peer parser missing: npm install --prefix /tmp/peer iptv-playlist-parser@0.15.2" >&2
    exit 1
}
work="$(mktemp -d)"
trap 'kill ${server:-} 2>/dev/null || true; rm -rf "$work"' EXIT

# shellcheck source=measure.sh
source "$here/measure.sh"
serve_playlist "$entries"

echo "playlist: $entries entries, $(du -m "$playlist" | cut -f1) MB, served by python3 -m http.server on 127.0.0.1; $(nproc) cores, node $(node --version)"
cli="$build/tools/stellacast-cli"
for run in $(seq "${RUNS:-3}"); do
    echo "-- run $run, load $(cut -d' ' -f1 /proc/loadavg)"
    read -r peer_wall peer_mb < <(NODE_PATH="$modules" measure peer node "$shared/peer_parse.js" "$playlist")
    # A fresh store with the playlist added (no cloud), then the load alone is timed.
    data="$work/xdg-load"; rm -rf "$data"; mkdir -p "$data"
    XDG_DATA_HOME="$data" XDG_CONFIG_HOME="$data" "$cli" --no-cloud add m3u Bench "$url" >"$work/add.out"
    id=$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["id"])' "$work/add.out")
    # selectAndLoad is over when the command prints its result; the process then goes on until
    # the store has built its name-ordered indexes and statistics, timed as well.
    start=$(date +%s.%N)
    XDG_DATA_HOME="$data" XDG_CONFIG_HOME="$data" /usr/bin/time -v "$cli" --no-cloud load "$id" \
        2>"$work/load.err" | {
        IFS= read -r result; date +%s.%N >"$work/loaded_at"
        printf '%s\n' "$result" >"$work/load.out"; cat >/dev/null
    } || { cat "$work/load.err"; exit 1; }
    end=$(date +%s.%N)
    load_wall=$(python3 -c "print('%.2f' % ($(cat "$work/loaded_at") - $start))")
    exit_wall=$(python3 -c "print('%.2f' % ($end - $start))")
    load_mb=$(( $(grep "Maximum resident set size" "$work/load.err" | awk '{print $NF}') / 1024 ))
    echo "peer parse only: $peer_wall s, peak $peer_mb MB ($(cat "$work/peer.out"))"
    echo "selectAndLoad:   $load_wall s, peak $load_mb MB, $(grep '^event loop' "$work/load.err"), $(cat "$work/load.out")"
    echo "  process end, indexes built: $exit_wall s"
    echo "selectAndLoad / peer parse: $(python3 -c "print('%.2f' % ($load_wall / $peer_wall))") (goal <= 0.40)"
done
