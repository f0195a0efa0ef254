#!/bin/bash
# End-to-end ingest benchmark: `stellacast-cli ingest` of a playlist served by a local HTTP
# server into an empty store, next to the store alone writing the same rows (same run), with
# peak memory from /usr/bin/time -v; then the parse alone (`parse` of the file to /dev/null).
#
# Usage: bench/ingest_bench.sh <build-dir> [entries=500000]
set -euo pipefail
build="$(cd "${1:?usage: ingest_bench.sh <build-dir> [entries]}" && pwd)"
entries="${2:-500000}"
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
trap 'kill ${server:-} 2>/dev/null || true; rm -rf "$work"' EXIT

# shellcheck source=measure.sh
source "$here/measure.sh"
serve_playlist "$entries"

echo "playlist: $entries entries, $(du -m "$playlist" | cut -f1) MB, served by python3 -m http.server on 127.0.0.1; $(nproc) cores"
for run in $(seq "${RUNS:-3}"); do
    echo "-- run $run, load $(cut -d' ' -f1 /proc/loadavg)"
    read -r store_wall store_mb < <(measure store "$build/bench/bench_ingest_store_only" "$playlist")
    read -r ingest_wall ingest_mb < <(measure ingest "$build/tools/stellacast-cli" ingest \
        "$url" --name Bench)
    store_s=$(sed -n 's/.* in \([0-9.]*\) s,.*/\1/p' "$work/store.out")
    ingest_s=$(sed -n 's/^ingested .*rows, \([0-9.]*\) s,.*/\1/p' "$work/ingest.err")
    grep "store only" "$work/store.out"
    grep "^ingested" "$work/ingest.err"
    echo "ingest / store alone: $(python3 -c "print('%.2f' % ($ingest_s / $store_s))")" \
         "(both timed from the store's open); ingest process $ingest_wall s, peak $ingest_mb MB"
done
read -r parse_s parse_mb < <(measure parse "$build/tools/stellacast-cli" parse "$playlist")
echo "parse to stdout (file): $parse_s s, peak $parse_mb MB," \
     "$(python3 -c "print('%.0f' % ($entries / $parse_s))") entries/s"
