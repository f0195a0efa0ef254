"""The processes and the X display of the keyboard walkthrough.

Starts stellacast-demo, stellacast-cloud and the player as separate processes, sends real X key
events with xdotool, takes screenshots with ImageMagick's import and reads what the player shows
through its automation probe (STELLACAST_AUTOMATION_SOCKET), which only answers questions.
"""

import json
import os
import re
import shutil
import socket
import subprocess
import tempfile
import time
import urllib.request


class StepFailed(Exception):
    pass


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def wait_until(what, check, timeout):
    deadline = time.monotonic() + timeout
    while True:
        try:
            if check():
                return
        except OSError:
            pass
        if time.monotonic() > deadline:
            raise StepFailed(f"{what} within {timeout} s")
        time.sleep(0.25)


class Services:
    """stellacast-demo and stellacast-cloud on free ports of 127.0.0.1."""

    def __init__(self, demo, cloud, cache_dir, work):
        self.processes = []
        self.demo_log = open(os.path.join(work, "demo.log"), "wb")
        demo_proc = subprocess.Popen(
            [demo, "--port", "0", "--cache-dir", cache_dir],
            stdout=subprocess.PIPE, stderr=self.demo_log)
        self.processes.append(demo_proc)
        # The first start makes the clips with ffmpeg: allow minutes on a busy machine.
        serving = re.compile(rb"serving on (http://127\.0\.0\.1:\d+)")
        deadline = time.monotonic() + 300
        self.demo_base = None
        while self.demo_base is None:
            line = demo_proc.stdout.readline()
            if not line:
                raise StepFailed("stellacast-demo did not start (see demo.log)")
            match = serving.search(line)
            if match:
                self.demo_base = match.group(1).decode()
            if time.monotonic() > deadline:
                raise StepFailed("stellacast-demo did not serve within 300 s")
        # Keep reading its request log so that it never blocks on a full pipe.
        threading_copy(demo_proc.stdout, self.demo_log)

        port = free_port()
        self.cloud_url = f"http://127.0.0.1:{port}"
        cloud_data = os.path.join(work, "cloud")
        os.makedirs(cloud_data, mode=0o700)
        self.cloud_log = open(os.path.join(work, "cloud.log"), "wb")
        self.processes.append(subprocess.Popen(
            [cloud, "--listen", f"127.0.0.1:{port}", "--data", cloud_data],
            stdout=self.cloud_log, stderr=self.cloud_log))
        wait_until("the cloud service answering",
                   lambda: urllib.request.urlopen(self.cloud_url + "/healthz", timeout=5)
                   .read() == b"ok", 60)

    def stop(self):
        for proc in reversed(self.processes):
            proc.terminate()
            try:
                proc.wait(10)
            except subprocess.TimeoutExpired:
                proc.kill()
                proc.wait()


def threading_copy(source, sink):
    import threading

    def copy():
        for chunk in iter(lambda: source.read1(65536), b""):
            sink.write(chunk)
            sink.flush()

    threading.Thread(target=copy, daemon=True).start()


class Player:
    """The real player on the X display, with fresh data, config and cache folders."""

    def __init__(self, executable, cloud_url, work):
        self.work = work
        home = os.path.join(work, "player")
        env = dict(os.environ)
        for name in ("XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"):
            path = os.path.join(home, name.lower())
            os.makedirs(path, mode=0o700)
            env[name] = path
        self.socket_path = os.path.join(work, "probe.sock")
        env["STELLACAST_AUTOMATION_SOCKET"] = self.socket_path
        env["STELLACAST_CLOUD_URL"] = cloud_url
        env["QT_QPA_PLATFORM"] = "xcb"
        self.log = open(os.path.join(work, "player.log"), "wb")
        command = [executable]
        # For a look at a crash by hand: the player under gdb, its backtrace in player.log.
        if os.environ.get("STELLACAST_E2E_GDB"):
            command = ["gdb", "-batch", "-ex", "run", "-ex", "thread apply all bt 20",
                       "--args", executable]
        self.process = subprocess.Popen(command, env=env, stdout=self.log, stderr=self.log)
        self.window = None
        self.connection = None

    def running(self):
        return self.process.poll() is None

    def find_window(self, timeout=60):
        """The player's main window: the largest window of its process."""
        def found():
            if not self.running():
                raise StepFailed("the player exited (see player.log)")
            owner = ["--pid", str(self.process.pid)]
            if os.environ.get("STELLACAST_E2E_GDB"):
                owner = ["--name", "^Tessaly Player$"]
            ids = subprocess.run(["xdotool", "search", "--onlyvisible", *owner],
                                 capture_output=True, text=True).stdout.split()
            best, best_area = None, 0
            for wid in ids:
                geometry = subprocess.run(["xdotool", "getwindowgeometry", wid],
                                          capture_output=True, text=True).stdout
                match = re.search(r"Geometry: (\d+)x(\d+)", geometry)
                if match:
                    area = int(match.group(1)) * int(match.group(2))
                    if area > best_area:
                        best, best_area = wid, area
            if best and best_area >= 800 * 480:
                self.window = best
                return True
            return False
        wait_until("the player's window appearing", found, timeout)
        self.focus()

    def focus(self):
        # Without a window manager the X input focus must be set by hand.
        subprocess.run(["xdotool", "windowfocus", "--sync", self.window],
                       capture_output=True)

    def state(self):
        """One answer of the automation probe (a dict)."""
        if self.connection is None:
            self.connection = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
            self.connection.settimeout(20)
            self.connection.connect(self.socket_path)
            self.reader = self.connection.makefile("rb")
        try:
            self.connection.sendall(b"state\n")
            line = self.reader.readline()
        except OSError:
            self.connection = None
            raise
        if not line:
            self.connection = None
            raise OSError("the automation probe closed the connection")
        return json.loads(line)

    def keys(self, *names, delay_ms=120):
        self.focus()
        for name in names:
            subprocess.run(["xdotool", "key", "--delay", str(delay_ms), name], check=True)
            time.sleep(delay_ms / 1000)

    def type(self, text):
        self.focus()
        subprocess.run(["xdotool", "type", "--delay", "60", text], check=True)

    def screenshot(self, path):
        subprocess.run(["import", "-silent", "-window", self.window, path],
                       check=True, capture_output=True)

    def stop(self):
        if self.connection:
            self.connection.close()
        if self.running():
            self.process.terminate()
            try:
                self.process.wait(15)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
