"""A load test on loopback, bounded in count and time: 200 clients reading a
day's board while 20 runs a second are sent for 10 s, against a real board.
  board_load_test.py SERVER RUNMAKER LOAD WORKDIR [SECONDS]
Fails on a 5xx other than the documented 503 (counted) or a run lost; prints
the 99th-percentile read latency, which fails nothing."""
import os
import shutil
import subprocess
import sys

import boardlib

SERVER, MAKER, LOAD, WORK = sys.argv[1:5]
SECONDS = sys.argv[5] if len(sys.argv) > 5 else "10"
DATE = "2027-01-02"
COUNT = 200  # each sent once

shutil.rmtree(WORK, ignore_errors=True)
os.makedirs(WORK)
boardlib.make_runs(MAKER, os.path.join(WORK, "runs"), DATE, COUNT)
board = boardlib.Board(SERVER, os.path.join(WORK, "data"), None,
                       ["--posts-per-minute", "0", "--reads-per-second", "0"]).start()
try:
    done = subprocess.run([LOAD, str(board.port), os.path.join(WORK, "runs"), str(COUNT), DATE, "200", "20", SECONDS],
                          timeout=600)
finally:
    code = board.stop()
print(board.said.decode("utf-8", "replace").splitlines()[0])
if done.returncode == 0 and code == 0:
    shutil.rmtree(WORK, ignore_errors=True)
sys.exit(done.returncode or code)
