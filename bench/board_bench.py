"""The board's figures (tools/board-bench.sh): replays verified a second per
core, the 99th-percentile read latency with 200 readers and 20 submissions a
second, the storage per listed run, and what one machine carries.
  board_bench.py BUILD_DIR WORK_DIR
Prints figures; nothing here passes or fails on them."""
import os
import shutil
import sqlite3
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests", "board"))
import boardlib  # noqa: E402

build, work = sys.argv[1:3]
game = os.path.join(build, "fathomdrift")
server = os.path.join(build, "fathomdrift-board")
maker = os.path.join(build, "tests", "BoardRunMaker")
load = os.path.join(build, "tests", "BoardLoad")
DATE = "2027-01-02"
cores = os.cpu_count() or 1
env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy")

shutil.rmtree(work, ignore_errors=True)
os.makedirs(work)
print("board bench on %d cores (machine shared: figures vary with its load)" % cores)

# 1. Replays on one core: `fathomdrift --verify`, one after another, of the
#    board's short dives (6 s of play, most of a replay's cost the game's
#    start) and of the minute of play the page's tests share
#    (tests/web/runs/minute.fdrun, 3,600 passes).
short = os.path.join(work, "short")
boardlib.make_runs(maker, short, DATE, 40)
minute = os.path.join(os.path.dirname(__file__), "..", "tests", "web", "runs", "minute.fdrun")
for label, files in (("a 6-second daily dive", [os.path.join(short, "run-%d.fdrun" % k) for k in range(40)]),
                     ("a minute of play", [minute] * 12)):
    size = sum(os.path.getsize(f) for f in files) / len(files)
    started = time.monotonic()
    cpu = os.times()
    for f in files:
        subprocess.run([game, "--verify", f], env=env, check=True, stdout=subprocess.DEVNULL)
    took = time.monotonic() - started
    used = os.times()
    child_cpu = (used.children_user - cpu.children_user) + (used.children_system - cpu.children_system)
    print("replays of %s (%.1f kB a file): %.1f verified a second per core (%.0f ms each, %.0f ms of CPU)"
          % (label, size / 1024, len(files) / child_cpu, took / len(files) * 1000, child_cpu / len(files) * 1000))

# 2. Replays through the board's pool (half the cores): short dives sent 32
#    at a time.
folder = os.path.join(work, "pool")
runs = boardlib.make_runs(maker, folder, "2027-01-03", 150)
board = boardlib.Board(server, os.path.join(work, "pool-data"), None,
                       ["--posts-per-minute", "0", "--reads-per-second", "0", "--queue", "64"]).start()
started = time.monotonic()
from concurrent.futures import ThreadPoolExecutor  # noqa: E402
try:
    with ThreadPoolExecutor(32) as ex:
        statuses = list(ex.map(lambda r: board.send(r)[0], runs))
    took = time.monotonic() - started
finally:
    board.stop()
print("replays through the board (%s workers): %d short dives in %.1f s, %.1f a second; statuses %s"
      % (board.said.decode().split("replay workers")[0].rsplit(", ", 1)[-1], len(runs), took, len(runs) / took,
         sorted(set(statuses))))

# 3. Reads under submissions: 200 readers, 20 short dives a second, 15 s.
folder = os.path.join(work, "load")
boardlib.make_runs(maker, folder, DATE, 300)
data = os.path.join(work, "load-data")
board = boardlib.Board(server, data, None, ["--posts-per-minute", "0", "--reads-per-second", "0"]).start()
try:
    done = subprocess.run([load, str(board.port), folder, "300", DATE, "200", "20", "15"], capture_output=True,
                          text=True)
finally:
    board.stop()
sys.stdout.write(done.stdout)

# 4. Storage: the SQLite file (its WAL folded in) per listed run.
db = sqlite3.connect(os.path.join(data, "board.sqlite"))
db.execute("PRAGMA wal_checkpoint(TRUNCATE)")
rows, files = db.execute("SELECT COUNT(*), SUM(LENGTH(file)) FROM runs").fetchone()
db.close()
size = os.path.getsize(os.path.join(data, "board.sqlite"))
print("storage: %d runs in %.0f kB of SQLite: %.2f kB a listed run (its file %.2f kB of it)"
      % (rows, size / 1024, size / rows / 1024, files / rows / 1024))
shutil.rmtree(work, ignore_errors=True)
