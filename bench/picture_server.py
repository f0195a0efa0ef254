#!/usr/bin/env python3
"""Serves logos and posters for the browse benchmarks on 127.0.0.1: any path ending in .png or
.jpg gets one of a few pictures, chosen by the path (logos 88x88 under /picons/, posters 300x450
elsewhere); about one path in ten answers 404, like a missing logo.

Usage: picture_server.py PORT FOLDER   (FOLDER receives the pictures, made with ImageMagick)
"""
import http.server
import os
import subprocess
import sys
import zlib

port, folder = int(sys.argv[1]), sys.argv[2]
os.makedirs(folder, exist_ok=True)
COLOURS = ["#3366aa", "#884422", "#226644", "#553377", "#aa8833", "#336677"]
pictures = {}
for kind, size in (("logo", "88x88"), ("poster", "300x450")):
    for i, colour in enumerate(COLOURS):
        path = os.path.join(folder, "%s%d.png" % (kind, i))
        if not os.path.exists(path):
            subprocess.run(["convert", "-size", size, "gradient:%s-black" % colour, path], check=True)
        with open(path, "rb") as f:
            pictures[(kind, i)] = f.read()


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def do_GET(self):
        key = zlib.crc32(self.path.encode())
        if not self.path.endswith((".png", ".jpg")) or key % 10 == 0:
            self.send_response(404)
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        kind = "logo" if "/picons/" in self.path else "poster"
        body = pictures[(kind, key % len(COLOURS))]
        self.send_response(200)
        self.send_header("Content-Type", "image/png")
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Cache-Control", "max-age=86400")
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def handle_error(self, request, client_address):
        pass  # the player drops requests for rows scrolled away


Server(("127.0.0.1", port), Handler).serve_forever()
