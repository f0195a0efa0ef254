#!/usr/bin/env python3
"""A large Xtream Codes account for benchmarks: writes the player API answers of one account as
JSON files (20,000 live streams, 150,000 movies, 30,000 series and about 400 categories by
default, with the field mixes real providers send: ids as numbers, texts and "12.0", numbers as
texts, null and missing fields, category_ids arrays, escaped and non-ASCII names, one malformed
UTF-8 byte), and with --serve answers /player_api.php on 127.0.0.1 from them.

  gen_xtream_account.py DIR [--live N] [--movies N] [--series N] [--seed S]
  gen_xtream_account.py DIR --serve PORT [--gzip]

/stats answers the number of requests per action so far (JSON)."""
import argparse
import gzip
import json
import os
import random
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import parse_qs, urlparse

FILES = {
    "": "login.json",
    "get_live_categories": "live_categories.json",
    "get_vod_categories": "vod_categories.json",
    "get_series_categories": "series_categories.json",
    "get_live_streams": "live_streams.json",
    "get_vod_streams": "vod_streams.json",
    "get_series": "series.json",
}

WORDS = ["Night", "River", "Crown", "Échappée", "Москва", "東京", "Signal", "Harbour", "Storm",
         "Glass", "Orbit", "Quiet", "Ünter", "Falcon", "Ember", "Velvet", "North", "Copper"]


def some_id(rng, value):
    """An id the way a provider sends it: usually a number, sometimes a text or "n.0"."""
    r = rng.random()
    if r < 0.80:
        return value
    if r < 0.95:
        return str(value)
    return f"{value}.0"


def name(rng, i):
    return f"{rng.choice(WORDS)} {rng.choice(WORDS)} {i}" + (" \"HD\"" if i % 17 == 0 else "")


def categories(rng, first, count, label):
    out = []
    for k in range(count):
        cid = first + k
        out.append({"category_id": str(cid) if k % 3 else cid,
                    "category_name": f"{label} {rng.choice(WORDS)} {k}", "parent_id": 0})
    out.insert(count // 2, "not an object")
    return out


def category_fields(rng, first, count):
    cid = first + rng.randrange(count + count // 20)  # some ids no category list names
    r = rng.random()
    if r < 0.05:
        return {"category_id": None}
    if r < 0.15:
        return {"category_id": str(cid), "category_ids": [cid]}
    if r < 0.20:
        return {"category_id": f" {cid} "}
    return {"category_id": str(cid) if r < 0.7 else cid}


def live(rng, n, cats):
    for i in range(n):
        item = {"num": i + 1 if i % 4 else str(i + 1), "name": name(rng, i), "stream_type": "live",
                "stream_id": some_id(rng, 100000 + i),
                "stream_icon": f"http://img.provider.example/live/{i}.png" if i % 9 else "",
                "epg_channel_id": f"ch{i}.example" if i % 3 else None, "added": "1700000000",
                "custom_sid": "", "tv_archive": i % 2, "direct_source": "",
                "tv_archive_duration": 0}
        item.update(category_fields(rng, 1, cats))
        yield item


def movies(rng, n, cats):
    for i in range(n):
        item = {"num": i + 1, "name": name(rng, i), "stream_type": "movie",
                "stream_id": some_id(rng, 500000 + i),
                "stream_icon": f"https://image.tmdb.example/t/p/w600/{i:08x}.jpg",
                "rating": f"{rng.randrange(10, 90) / 10}" if i % 5 else "", "rating_5based":
                round(rng.random() * 5, 1), "added": str(1600000000 + i * 60),
                "is_adult": "0", "custom_sid": None, "direct_source": ""}
        if i % 11:
            item["container_extension"] = rng.choice(["mp4", "mkv", "avi"])
        if i % 97 == 0:
            item["category_name"] = "Festival Picks"
        item.update(category_fields(rng, 1000, cats))
        yield item


def series(rng, n, cats):
    for i in range(n):
        item = {"num": i + 1, "name": name(rng, i), "series_id": some_id(rng, 800000 + i),
                "cover": f"https://image.tmdb.example/t/p/w600/s{i:08x}.jpg" if i % 13 else None,
                "plot": f"Season after season of {rng.choice(WORDS)}.", "cast": "A. Actor, B. Actor",
                "director": "", "genre": "Drama", "releaseDate": "2019-05-01",
                "last_modified": "1700000000", "rating": "7.1", "rating_5based": 3.6,
                "backdrop_path": [f"https://image.tmdb.example/b/{i}.jpg"],
                "youtube_trailer": "", "episode_run_time": "45"}
        item.update(category_fields(rng, 5000, cats))
        yield item


def write_list(path, items, junk_at=None):
    with open(path, "wb") as out:
        out.write(b"[")
        for k, item in enumerate(items):
            if k:
                out.write(b",")
            data = json.dumps(item, ensure_ascii=k % 2 == 0).encode()
            if k == junk_at:
                data = data.replace(b'"name": "', b'"name": "\xff', 1)
            out.write(data)
        out.write(b",null,7]")


def generate(args):
    rng = random.Random(args.seed)
    os.makedirs(args.dir, exist_ok=True)
    live_cats, vod_cats, series_cats = 120, 200, 80
    with open(os.path.join(args.dir, "login.json"), "w") as f:
        json.dump({"user_info": {"username": "bench", "auth": 1, "status": "Active",
                                 "exp_date": "1767225600", "max_connections": "1"},
                   "server_info": {"url": "127.0.0.1", "timezone": "UTC"}}, f)
    for fname, data in (("live_categories.json", categories(rng, 1, live_cats, "Live")),
                        ("vod_categories.json", categories(rng, 1000, vod_cats, "Movies")),
                        ("series_categories.json", categories(rng, 5000, series_cats, "Series"))):
        with open(os.path.join(args.dir, fname), "w") as f:
            json.dump(data, f)
    write_list(os.path.join(args.dir, "live_streams.json"), live(rng, args.live, live_cats))
    write_list(os.path.join(args.dir, "vod_streams.json"), movies(rng, args.movies, vod_cats),
               junk_at=args.movies // 2)
    write_list(os.path.join(args.dir, "series.json"), series(rng, args.series, series_cats))
    sizes = {f: os.path.getsize(os.path.join(args.dir, f)) for f in FILES.values()}
    print(json.dumps({"live": args.live, "movies": args.movies, "series": args.series,
                      "categories": live_cats + vod_cats + series_cats,
                      "megabytes": {k: round(v / 1e6, 1) for k, v in sizes.items()}}))


def epg(stream_id):
    now = int(time.time()) // 1800 * 1800
    import base64
    listings = []
    for k in range(-1, 9):
        title = base64.b64encode(f"Show {stream_id}-{k}".encode()).decode()
        listings.append({"title": title, "description": "", "start_timestamp": str(now + k * 1800),
                         "stop_timestamp": str(now + (k + 1) * 1800),
                         "start": time.strftime("%Y-%m-%d %H:%M:%S", time.gmtime(now + k * 1800)),
                         "end": time.strftime("%Y-%m-%d %H:%M:%S", time.gmtime(now + k * 1800 + 1800))})
    return json.dumps({"epg_listings": listings}).encode()


def serve(args):
    counts = {}
    lock = threading.Lock()
    cache = {}

    class Handler(BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def log_message(self, *a):
            pass

        def answer(self, body, encoding=None):
            self.send_response(200)
            self.send_header("Content-Type", "application/json")
            self.send_header("Content-Length", str(len(body)))
            if encoding:
                self.send_header("Content-Encoding", encoding)
            self.end_headers()
            self.wfile.write(body)

        def do_GET(self):
            url = urlparse(self.path)
            query = parse_qs(url.query)
            if url.path == "/stats":
                with lock:
                    return self.answer(json.dumps(counts).encode())
            if url.path != "/player_api.php":
                self.send_error(404)
                return
            action = query.get("action", [""])[0]
            with lock:
                counts[action] = counts.get(action, 0) + 1
            if action == "get_short_epg":
                return self.answer(epg(query.get("stream_id", ["0"])[0]))
            fname = FILES.get(action)
            if not fname:
                return self.answer(b"[]")
            gz = args.gzip and "gzip" in self.headers.get("Accept-Encoding", "")
            key = (fname, gz)
            if key not in cache:
                with open(os.path.join(args.dir, fname), "rb") as f:
                    data = f.read()
                cache[key] = gzip.compress(data, 6) if gz else data
            self.answer(cache[key], "gzip" if gz else None)

    server = ThreadingHTTPServer(("127.0.0.1", args.serve), Handler)
    print(f"serving {args.dir} on http://127.0.0.1:{server.server_address[1]}", flush=True)
    server.serve_forever()


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawTextHelpFormatter)
    p.add_argument("dir")
    p.add_argument("--live", type=int, default=20000)
    p.add_argument("--movies", type=int, default=150000)
    p.add_argument("--series", type=int, default=30000)
    p.add_argument("--seed", type=int, default=42)
    p.add_argument("--serve", type=int)
    p.add_argument("--gzip", action="store_true")
    args = p.parse_args()
    if args.serve is not None:
        serve(args)
    else:
        generate(args)


if __name__ == "__main__":
    sys.exit(main())
