"""Fixtures for the black-box tests of stellacast-cloud: the real executable on a free port of
127.0.0.1, and on request a private PostgreSQL server in a temporary folder."""
import glob
import http.client
import json
import os
import pwd
import re
import shutil
import signal
import socket
import subprocess
import tempfile
import time

EXECUTABLE = os.environ.get("STELLACAST_CLOUD_EXE", "stellacast-cloud")


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def wait_until(predicate, timeout=30.0, what="condition"):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if predicate():
            return
        time.sleep(0.05)
    raise AssertionError(f"timed out waiting for {what}")


class CloudService:
    """One running stellacast-cloud. stdout (the request log) is kept in a file for checks."""

    def __init__(self, data_dir, database=None, trust_proxy=True, env=None, port=None):
        self.data_dir = data_dir
        self.database = database
        self.trust_proxy = trust_proxy
        self.env = dict(os.environ, **(env or {}))
        self.port = port or free_port()
        self.process = None
        self.log_path = os.path.join(data_dir, f"log-{self.port}-{time.monotonic_ns()}.txt")

    def start(self):
        args = [EXECUTABLE, "--listen", f"127.0.0.1:{self.port}", "--data", self.data_dir]
        if self.database:
            args += ["--database", self.database]
        if self.trust_proxy:
            args.append("--trust-proxy")
        self.log = open(self.log_path, "ab")
        self.process = subprocess.Popen(args, stdout=self.log, stderr=subprocess.STDOUT,
                                        env=self.env)
        wait_until(self._healthy, what="stellacast-cloud to answer /healthz")
        return self

    def _healthy(self):
        if self.process.poll() is not None:
            raise AssertionError(f"stellacast-cloud exited with {self.process.returncode}: "
                                 + self.log_text())
        try:
            return self.request("GET", "/healthz")[0] == 200
        except OSError:
            return False

    def stop(self, sig=signal.SIGTERM, timeout=30):
        if self.process and self.process.poll() is None:
            self.process.send_signal(sig)
            self.process.wait(timeout=timeout)
        code = self.process.returncode if self.process else None
        if self.process:
            self.log.close()
        return code

    def log_text(self):
        if not self.log.closed:
            self.log.flush()
        with open(self.log_path, "rb") as f:
            return f.read().decode("utf-8", "replace")

    # --- requests -------------------------------------------------------------------------
    def request(self, method, path, body=None, headers=None):
        """Answers (status, headers, body bytes) on a fresh connection."""
        # Generous: a queued PIN check waits behind every Argon2id check before it, and on a
        # starved machine each of those takes seconds.
        conn = http.client.HTTPConnection("127.0.0.1", self.port, timeout=300)
        try:
            conn.request(method, path, body=body, headers=headers or {})
            r = conn.getresponse()
            return r.status, r.headers, r.read()
        finally:
            conn.close()

    def call(self, action, body, client="10.0.0.1", raw=False):
        """POSTs an action; answers (status, decoded JSON). client is the X-Forwarded-For address,
        which keeps the per-address throttle of one test away from the others."""
        data = body if raw else json.dumps(body).encode()
        status, headers, payload = self.request(
            "POST", f"/api.php?action={action}", data,
            {"Content-Type": "application/json", "X-Forwarded-For": client})
        assert headers["Content-Type"] == "application/json; charset=utf-8", headers
        return status, json.loads(payload)


LOG_LINE = re.compile(r"^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z ([A-Z]+) (\S+) action=(\S+) "
                      r"\d{3} \d+\.\dms$")


def assert_log_clean(log, secrets):
    """Every request line has the fixed format, and no secret is in its path or action (the
    only fields a client chooses). Lines of the service itself are left alone."""
    for line in log.splitlines():
        if line.startswith("stellacast-cloud") or not line[:1].isdigit():
            continue
        match = LOG_LINE.match(line)
        assert match, f"unexpected log line {line!r}"
        for secret in secrets:
            assert secret not in match.group(2) + match.group(3), f"secret in log line {line!r}"


class Postgres:
    """A PostgreSQL server of Debian's postgresql package in a temporary folder. As root it runs
    as the postgres user (PostgreSQL refuses to run as root)."""

    def __init__(self):
        versions = sorted(glob.glob("/usr/lib/postgresql/*/bin/initdb"))
        if not versions:
            raise RuntimeError("PostgreSQL is not installed (Debian package postgresql)")
        self.bin = os.path.dirname(versions[-1])
        self.dir = tempfile.mkdtemp(prefix="stellacast-pg-")
        self.port = free_port()
        self.as_user = []
        if os.getuid() == 0:
            pw = pwd.getpwnam("postgres")
            os.chown(self.dir, pw.pw_uid, pw.pw_gid)
            self.as_user = ["runuser", "-u", "postgres", "--"]

    def _run(self, *args):
        subprocess.run(self.as_user + list(args), check=True, stdout=subprocess.DEVNULL,
                       stderr=subprocess.STDOUT, cwd=self.dir)

    def start(self):
        data = os.path.join(self.dir, "data")
        if not os.path.exists(data):
            self._run(f"{self.bin}/initdb", "-D", data, "-A", "trust", "-U", "postgres",
                      "--no-sync", "-E", "UTF8")
        self._run(f"{self.bin}/pg_ctl", "-D", data, "-w", "-l", os.path.join(self.dir, "pg.log"),
                  "-o", f"-p {self.port} -k {self.dir} -c listen_addresses=127.0.0.1 "
                        "-c fsync=off -c max_connections=200", "start")
        return self

    def stop(self):
        self._run(f"{self.bin}/pg_ctl", "-D", os.path.join(self.dir, "data"), "-m", "fast", "-w",
                  "stop")

    def url(self, db="postgres"):
        return f"postgresql://postgres@127.0.0.1:{self.port}/{db}"

    def create_database(self, name):
        self._run(f"{self.bin}/psql", "-h", "127.0.0.1", "-p", str(self.port), "-U", "postgres",
                  "-c", f"CREATE DATABASE {name}")
        return self.url(name)

    def cleanup(self):
        try:
            self.stop()
        except subprocess.CalledProcessError:
            pass
        shutil.rmtree(self.dir, ignore_errors=True)


class Backend:
    """Hands out fresh databases of the back-end chosen by STELLACAST_CLOUD_BACKEND."""

    def __init__(self):
        self.kind = os.environ.get("STELLACAST_CLOUD_BACKEND", "sqlite")
        self.postgres = Postgres().start() if self.kind == "postgresql" else None
        self.count = 0

    def new_database(self, data_dir):
        """None for SQLite (the file in the data folder), else a new PostgreSQL database."""
        if not self.postgres:
            return None
        self.count += 1
        return self.postgres.create_database(f"cloud{self.count}")

    def cleanup(self):
        if self.postgres:
            self.postgres.cleanup()
