"""What the board's tests share: run files from play, a board server process
on a free loopback port, a PostgreSQL cluster of the test's own, HTTP."""
import glob
import gzip
import http.client
import json
import os
import shutil
import signal
import subprocess
import tempfile
import time
import urllib.parse

DEADLINE = 120  # seconds for anything to come up on a loaded machine


def wait_for(what, check, deadline=DEADLINE):
    end = time.monotonic() + deadline
    while time.monotonic() < end:
        value = check()
        if value:
            return value
        time.sleep(0.05)
    raise AssertionError("timed out waiting for " + what)


def make_runs(maker, folder, date, count):
    """Daily dives (or free runs, date "free") played in headless sessions."""
    os.makedirs(folder, exist_ok=True)
    env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy")
    args = [maker, folder, date, str(count)]
    subprocess.run(args, check=True, env=env, stdout=subprocess.DEVNULL)
    runs = []
    for k in range(count):
        with open(os.path.join(folder, "run-%d.fdrun" % k), "rb") as f:
            runs.append(f.read())
    return runs


def header(run, key):
    for line in run.decode("ascii").split("\n"):
        if line == "---":
            break
        if line.startswith(key + "="):
            return line[len(key) + 1:]
    return None


def with_header(run, key, value):
    """The run with a header line changed (None: removed)."""
    head, body = run.split(b"\n---\n", 1)
    lines = []
    for line in head.split(b"\n"):
        if line.startswith(key.encode() + b"="):
            if value is None:
                continue
            line = ("%s=%s" % (key, value)).encode()
        lines.append(line)
    return b"\n".join(lines) + b"\n---\n" + body


def seed_of(date):
    h = 2166136261
    for c in date.encode():
        h ^= c
        h = (h * 16777619) & 0xFFFFFFFF
    return h


class Board:
    """A fathomdrift-board process on 127.0.0.1, port 0 (any free one)."""

    def __init__(self, server, data, store=None, extra=()):
        self.server, self.data, self.store, self.extra = server, data, store, list(extra)
        self.proc = None
        self.port = None

    def args(self):
        a = [self.server, "--data", self.data]
        if self.store:
            a += ["--store", self.store]
        return a

    def start(self):
        port_file = os.path.join(self.data, "port")
        os.makedirs(self.data, exist_ok=True)
        if os.path.exists(port_file):
            os.unlink(port_file)
        self.log = open(os.path.join(os.path.dirname(self.data.rstrip("/")), "board-%d.log" % time.monotonic_ns()), "wb")
        # Run from elsewhere than the build tree: the replays must not
        # depend on the board's working folder.
        self.proc = subprocess.Popen(self.args() + ["--port", "0", "--port-file", port_file] + self.extra,
                                     stdout=self.log, stderr=subprocess.STDOUT, cwd=os.path.dirname(self.data))

        def ready():
            if self.proc.poll() is not None:
                raise AssertionError("the board exited with %s" % self.proc.returncode)
            try:
                with open(port_file) as f:
                    text = f.read()
                return text.endswith("\n") and int(text)
            except (OSError, ValueError):
                return None
        self.port = wait_for("the board's port", ready)
        return self

    def stop(self):
        if self.proc and self.proc.poll() is None:
            self.proc.send_signal(signal.SIGTERM)
            try:
                self.proc.wait(DEADLINE)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
                raise AssertionError("the board did not stop on SIGTERM")
        code = self.proc.returncode if self.proc else 0
        self.proc = None
        self.log.close()
        with open(self.log.name, "rb") as f:
            self.said = f.read()
        return code

    def operator(self, *words):
        return subprocess.run(self.args() + list(words), capture_output=True, text=True)

    def request(self, method, path, body=None, headers=None, timeout=DEADLINE):
        conn = http.client.HTTPConnection("127.0.0.1", self.port, timeout=timeout)
        try:
            conn.request(method, path, body=body, headers=headers or {})
            res = conn.getresponse()
            data = res.read()
            return res.status, dict((k.lower(), v) for k, v in res.getheaders()), data
        finally:
            conn.close()

    def json(self, method, path, body=None, headers=None):
        status, heads, data = self.request(method, path, body, headers)
        if status == 204:
            return status, heads, None
        assert heads.get("content-type") == "application/json; charset=utf-8", (status, heads, data[:200])
        return status, heads, json.loads(data)

    def send(self, run, name=None, headers=None):
        path = "/api/runs" + ("?name=" + urllib.parse.quote(name, safe="") if name is not None else "")
        return self.json("POST", path, run, headers)


class Postgres:
    """A temporary PostgreSQL cluster on a Unix socket only, as the postgres
    user when run as root (initdb and postgres refuse root)."""

    def __init__(self, root):
        self.root = root
        self.bindir = None
        found = sorted(glob.glob("/usr/lib/postgresql/*/bin/initdb"),
                       key=lambda p: int(p.split("/")[4]) if p.split("/")[4].isdigit() else 0)
        if found:
            self.bindir = os.path.dirname(found[-1])

    def as_owner(self, args):
        if os.geteuid() == 0:
            return ["runuser", "-u", "postgres", "--"] + args
        return args

    def start(self):
        if not self.bindir:
            return None
        # In /tmp: the postgres user reaches it (a test folder may be 0700).
        self.folder = tempfile.mkdtemp(prefix="board-pg-", dir="/tmp" if os.path.isdir("/tmp") else None)
        self.cluster = os.path.join(self.folder, "cluster")
        self.socket = os.path.join(self.folder, "socket")
        os.makedirs(self.socket)
        if os.geteuid() == 0:
            shutil.chown(self.folder, "postgres", "postgres")
            shutil.chown(self.socket, "postgres", "postgres")
        os.chmod(self.folder, 0o755)
        subprocess.run(self.as_owner([os.path.join(self.bindir, "initdb"), "-D", self.cluster, "-U", "board",
                                      "-A", "trust", "--no-sync"]), check=True, stdout=subprocess.DEVNULL,
                       cwd="/")
        subprocess.run(self.as_owner([os.path.join(self.bindir, "pg_ctl"), "-D", self.cluster, "-w", "-t", "120",
                                      "-l", os.path.join(self.folder, "log"), "-o",
                                      "-k %s -c listen_addresses='' -c fsync=off" % self.socket, "start"]),
                       check=True, stdout=subprocess.DEVNULL, cwd="/")
        return "postgresql://board@/postgres?host=" + urllib.parse.quote(self.socket, safe="")

    def stop(self):
        if self.bindir and hasattr(self, "cluster"):
            subprocess.run(self.as_owner([os.path.join(self.bindir, "pg_ctl"), "-D", self.cluster, "-m", "fast",
                                          "-w", "stop"]), stdout=subprocess.DEVNULL, cwd="/")
            shutil.rmtree(self.folder, ignore_errors=True)
