#!/bin/bash
# Large Xtream Codes account benchmark: `stellacast-cli ingest --xtream` of an account served by
# gen_xtream_account.py on 127.0.0.1 into an empty store, next to the store alone writing the same
# rows (same run), with peak memory from /usr/bin/time -v and the longest event-loop gap the
# ingest measured; then the now-playing guide requests of one screen of 60 channels.
#
# Usage: bench/xtream_bench.sh <build-dir> [--gzip]   (RUNS=3, LIVE, MOVIES, SERIES to change)
set -euo pipefail
build="$(cd "${1:?usage: xtream_bench.sh <build-dir> [--gzip]}" && pwd)"
gzip_flag="${2:-}"
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
trap 'kill ${server:-} 2>/dev/null || true; rm -rf "$work"' EXIT

python3 "$here/gen_xtream_account.py" "$work/account" --live "${LIVE:-20000}" \
    --movies "${MOVIES:-150000}" --series "${SERIES:-30000}"
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
python3 "$here/gen_xtream_account.py" "$work/account" --serve "$port" $gzip_flag >/dev/null 2>&1 &
server=$!
host="http://127.0.0.1:$port"
for _ in $(seq 50); do curl -sf -o /dev/null "$host/stats" && break; sleep 0.1; done

# shellcheck source=measure.sh
source "$here/measure.sh"

echo "served on 127.0.0.1 ${gzip_flag:+(gzip) }by gen_xtream_account.py; $(nproc) cores"
for run in $(seq "${RUNS:-3}"); do
    echo "-- run $run, load $(cut -d' ' -f1 /proc/loadavg)"
    read -r store_wall store_mb < <(measure store "$build/bench/bench_ingest_store_only" --xtream "$work/account")
    read -r ingest_wall ingest_mb < <(measure ingest "$build/tools/stellacast-cli" ingest \
        --xtream "$host" bench bench --name Bench)
    store_s=$(sed -n 's/.* in \([0-9.]*\) s,.*/\1/p' "$work/store.out")
    ingest_s=$(sed -n 's/^ingested .*rows, \([0-9.]*\) s,.*/\1/p' "$work/ingest.err")
    grep "store only" "$work/store.out"
    grep "^ingested" "$work/ingest.err"
    grep "^event loop" "$work/ingest.err"
    echo "ingest / store alone: $(python3 -c "print('%.2f' % ($ingest_s / $store_s))")" \
         "(both timed from the store's open); ingest process $ingest_wall s, peak $ingest_mb MB"
done
"$build/bench/bench_epg_now_playing" "$host"
