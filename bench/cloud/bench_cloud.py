#!/usr/bin/env python3
"""Load figures of stellacast-cloud with wrk. Seeds 10,000 devices x 5 playlists through the API,
then runs wrk (2 threads x 32 connections, keep-alive) for each scenario and prints requests/s
and latency percentiles. Run by hand:

    bench/cloud/bench_cloud.py --exe build/cloud/stellacast-cloud [--backend sqlite|postgresql]
    bench/cloud/bench_cloud.py --layers build/bench/cloud/bench_http_layers

Needs wrk (Debian package) and, for PostgreSQL, the postgresql package."""
import argparse
import concurrent.futures
import http.client
import json
import os
import random
import re
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "cloud"))
from cloud_service import CloudService, Postgres, free_port, wait_until  # noqa: E402


def wrk(port, script, seconds, threads=2, connections=32, env=None, timeout=2):
    out = subprocess.run(["wrk", f"-t{threads}", f"-c{connections}", f"-d{seconds}s", "--latency",
                          f"--timeout={timeout}s",
                          "-s", os.path.join(HERE, script), f"http://127.0.0.1:{port}"],
                         capture_output=True, text=True, check=True,
                         env=dict(os.environ, **(env or {}))).stdout
    rate = float(re.search(r"Requests/sec:\s+([\d.]+)", out).group(1))
    pct = {p: v for p, v in re.findall(r"^\s+(50|90|99)%\s+(\S+)", out, re.M)}
    bad = re.search(r"Non-2xx or 3xx responses: (\d+)", out)
    errors = re.search(r"Socket errors: (.*)", out)
    return {"rate": rate, "p50": pct.get("50"), "p90": pct.get("90"), "p99": pct.get("99"),
            "non2xx": int(bad.group(1)) if bad else 0,
            "socket_errors": errors.group(1) if errors else "none"}


def show(name, r):
    print(f"{name:<44} {r['rate']:>9.0f} req/s  p50 {r['p50']:>8}  p90 {r['p90']:>8}  "
          f"p99 {r['p99']:>8}  non-2xx {r['non2xx']}  socket errors: {r['socket_errors']}",
          flush=True)


def seed(port, devices, playlists, pins, folder):
    """Registers devices through the API with a few keep-alive connections."""
    def worker(ids):
        conn = http.client.HTTPConnection("127.0.0.1", port, timeout=120)
        rows = []

        def call(action, body):
            conn.request("POST", f"/api.php?action={action}", json.dumps(body),
                         {"Content-Type": "application/json"})
            r = conn.getresponse()
            payload = json.loads(r.read())
            assert r.status == 200, (action, payload)
            return payload

        for n in ids:
            device_id = "02:" + ":".join(f"{(n >> s) & 0xFF:02X}" for s in (32, 24, 16, 8, 0))
            key = call("register_device", {"device_id": device_id})["device_key"]
            first = None
            for i in range(playlists):
                pid = call("add_playlist", {"device_id": device_id, "device_key": key,
                                            "name": f"Playlist {i}", "type": "xtream",
                                            "host": "http://xtream.example:8080",
                                            "user": f"user{n}", "pass": f"pass{n}-{i}"}
                           )["playlist_id"]
                first = first or pid
            rows.append((device_id, key, first))
        conn.close()
        return rows

    base = random.randrange(1 << 30) << 8
    chunks = [range(base + k, base + devices, 8) for k in range(8)]
    started = time.monotonic()
    with concurrent.futures.ThreadPoolExecutor(8) as pool:
        rows = [row for part in pool.map(worker, chunks) for row in part]
    print(f"seeded {devices} devices x {playlists} playlists in {time.monotonic() - started:.1f} s",
          flush=True)
    devices_file = os.path.join(folder, "devices.csv")
    with open(devices_file, "w") as f:
        f.writelines(f"{d},{k}\n" for d, k, _ in rows)
    conn = http.client.HTTPConnection("127.0.0.1", port, timeout=120)
    pin_rows = []
    for d, k, pid in rows[:pins]:
        conn.request("POST", "/api.php?action=set_playlist_pin",
                     json.dumps({"device_id": d, "device_key": k, "playlist_id": pid,
                                 "pin": "2468"}))
        assert conn.getresponse().read() == b'{"ok": true}'
        pin_rows.append(f"{d},{k},{pid},2468\n")
    pins_file = os.path.join(folder, "pins.csv")
    with open(pins_file, "w") as f:
        f.writelines(pin_rows)
    return devices_file, pins_file


def drain(port, pins_file):
    """Waits until PIN checks queued by an earlier scenario (whose clients gave up) are done."""
    d, k, pid, pin = open(pins_file).readline().strip().split(",")
    body = json.dumps({"device_id": d, "device_key": k, "playlist_id": int(pid), "pin": pin})

    def quick():
        started = time.monotonic()
        conn = http.client.HTTPConnection("127.0.0.1", port, timeout=300)
        conn.request("POST", "/api.php?action=verify_playlist_pin", body)
        conn.getresponse().read()
        conn.close()
        return time.monotonic() - started < 1.0

    wait_until(quick, timeout=600, what="queued PIN checks to finish")


def run_service(args):
    folder = tempfile.mkdtemp(prefix="stellacast-cloud-bench-")
    postgres = Postgres().start() if args.backend == "postgresql" else None
    try:
        database = postgres.create_database("bench") if postgres else None
        svc = CloudService(folder, database, trust_proxy=False)
        svc.start()
        devices, pins = seed(svc.port, args.devices, 5, args.pins, folder)
        env = {"BENCH_DEVICES": devices, "BENCH_PINS": pins}
        print(f"backend {args.backend}, wrk 2 threads x 32 connections, {args.seconds} s each, "
              f"{os.cpu_count()} cores shared by server and wrk", flush=True)
        show("get_playlists (random devices)", wrk(svc.port, "get_playlists.lua", args.seconds, env=env))
        show("add_playlist + delete_playlist", wrk(svc.port, "add_delete.lua", args.seconds, env=env))
        show("verify_playlist_pin (right PIN)", wrk(svc.port, "verify_pin.lua", args.seconds, env=env))
        drain(svc.port, pins)
        with concurrent.futures.ThreadPoolExecutor(2) as pool:
            pin_load = pool.submit(wrk, svc.port, "verify_pin.lua", args.seconds + 2, 1, 4, env, 30)
            time.sleep(1)
            gets = pool.submit(wrk, svc.port, "get_playlists.lua", args.seconds, env=env)
            show("get_playlists while PINs are checked", gets.result())
            show("  verify_playlist_pin alongside (1x4)", pin_load.result())
        svc.stop()
    finally:
        if postgres:
            postgres.cleanup()


def run_layers(args):
    for layer in ["qt", "httplib"]:
        port = free_port()
        process = subprocess.Popen([args.layers, layer, str(port)])
        try:
            def up():
                try:
                    c = http.client.HTTPConnection("127.0.0.1", port, timeout=2)
                    c.request("POST", "/api.php", b"{}")
                    return c.getresponse().status == 200
                except OSError:
                    return False
            wait_until(up, what=f"{layer} server")
            open(os.path.join(tempfile.gettempdir(), "bench-empty.csv"), "w").write("02:00:00:00:00:02,X\n")
            show(f"fixed answer, {layer}", wrk(port, "get_playlists.lua", args.seconds, env={
                "BENCH_DEVICES": os.path.join(tempfile.gettempdir(), "bench-empty.csv")}))
        finally:
            process.terminate()
            process.wait()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--exe", help="stellacast-cloud executable")
    parser.add_argument("--layers", help="bench_http_layers executable")
    parser.add_argument("--backend", default="sqlite", choices=["sqlite", "postgresql"])
    parser.add_argument("--seconds", type=int, default=20)
    parser.add_argument("--devices", type=int, default=10000)
    parser.add_argument("--pins", type=int, default=50)
    args = parser.parse_args()
    if args.layers:
        run_layers(args)
    if args.exe:
        os.environ["STELLACAST_CLOUD_EXE"] = os.path.abspath(args.exe)
        import cloud_service
        cloud_service.EXECUTABLE = os.environ["STELLACAST_CLOUD_EXE"]
        run_service(args)


if __name__ == "__main__":
    main()
