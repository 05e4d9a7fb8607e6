"""The board's API against a real fathomdrift-board on loopback, over SQLite
or over a PostgreSQL cluster of the test's own (docs/BOARD.md):
  board_api_test.py SERVER RUNMAKER WORKDIR sqlite|postgresql
Exit 77 (skipped) only when PostgreSQL is asked for and not installed."""
import datetime
import os
import shutil
import sys
import time
import unittest

import boardlib
from boardlib import Board, header, with_header

SERVER, MAKER, WORK, STORE = sys.argv[1:5]
DATE = "2027-01-02"  # a past day: the board takes any day up to tomorrow
KEY = "0123456789abcdef0123456789abcdef"
OTHER_KEY = "fedcba9876543210fedcba9876543210"


class BoardApi(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        shutil.rmtree(WORK, ignore_errors=True)
        os.makedirs(WORK)
        cls.runs = boardlib.make_runs(MAKER, os.path.join(WORK, "runs"), DATE, 16)
        cls.free = boardlib.make_runs(MAKER, os.path.join(WORK, "free"), "free", 1)[0]
        cls.today = datetime.datetime.now(datetime.timezone.utc).strftime("%Y-%m-%d")
        cls.todays = boardlib.make_runs(MAKER, os.path.join(WORK, "today"), cls.today, 2)
        cls.store = None
        if STORE == "postgresql":
            cls.pg = boardlib.Postgres(WORK)
            cls.store = cls.pg.start()
        cls.data = os.path.join(WORK, "data")
        # A page folder: the page, its worker's list, and a file it does not list.
        cls.pages = os.path.join(WORK, "pages")
        os.makedirs(cls.pages)
        cls.page_files = {
            "index.html": b"<!doctype html><title>page</title>" + b"x" * 2000,
            "sw.js": b'const VERSION = 1;\nconst FILES = ["./","index.html","page.js","game.wasm"];\n',
            "page.js": b"console.log('page');" * 200,
            "game.wasm": b"\0asm" + bytes(range(256)) * 40,
            "notes.txt": b"not the page's",
        }
        for name, content in cls.page_files.items():
            with open(os.path.join(cls.pages, name), "wb") as f:
                f.write(content)
        # Limits high enough for the cases here; the rate case has its own.
        cls.board = Board(SERVER, cls.data, cls.store,
                          ["--posts-per-minute", "100000", "--reads-per-second", "100000",
                           "--pages", cls.pages]).start()

    @classmethod
    def tearDownClass(cls):
        cls.board.stop()
        if STORE == "postgresql":
            cls.pg.stop()
        # What the board said, for a failure's report; then the folder goes.
        sys.stdout.write(cls.board.said.decode("utf-8", "replace")[-4000:])
        shutil.rmtree(WORK, ignore_errors=True)

    def test_a_listed_runs_are_ranked_and_public(self):
        b = self.board
        sent = []
        for k in (0, 1, 2):
            status, _, reply = b.send(self.runs[k], "Diver %d" % k, {"X-Run-Key": KEY})
            self.assertEqual(status, 201, reply)
            self.assertEqual(reply["date"], DATE)
            for key in ("points", "distance"):
                self.assertEqual(str(reply[key]), header(self.runs[k], key))
            self.assertEqual("%.3f" % reply["time"], header(self.runs[k], "time"))
            self.assertFalse(reply["live"])
            sent.append(reply)
        status, _, board = b.json("GET", "/api/boards/daily/%s?mine=%s" % (DATE, sent[0]["id"]))
        self.assertEqual(status, 200)
        ranked = [r for r in board["runs"] if r["id"] in {s["id"] for s in sent}]
        self.assertEqual(len(ranked), 3)
        order = sorted(ranked, key=lambda r: (-r["points"], -r["distance"], r["time"]))
        self.assertEqual(ranked, order, "best first")
        self.assertEqual([r["rank"] for r in board["runs"]], list(range(1, len(board["runs"]) + 1)))
        self.assertEqual(board["mine"]["id"], sent[0]["id"])
        status, heads, file = b.request("GET", "/api/runs/" + sent[1]["id"])
        self.assertEqual((status, heads["content-type"]), (200, "text/plain; charset=us-ascii"))
        self.assertEqual(file, self.runs[1], "the listed file is the one sent")
        status, _, reply = b.json("GET", "/api/boards/daily/%s?top=1" % DATE)
        self.assertEqual(len(reply["runs"]), 1)
        for bad in ("top=0", "top=101", "top=x"):
            self.assertEqual(b.json("GET", "/api/boards/daily/%s?%s" % (DATE, bad))[0], 400, bad)
        self.assertEqual(b.json("GET", "/api/runs/0000000000000000")[0], 404)
        status, _, info = b.json("GET", "/api/board")
        self.assertEqual((status, info["board"], info["api"], info["rules"]), (200, "fathomdrift", 1, 1))

    def test_b_the_same_run_twice_is_listed_once(self):
        b = self.board
        status, _, first = b.send(self.runs[3], "Once")
        self.assertEqual(status, 201, first)
        # Sent again, under another name and with a header key this build
        # does not know: the same run.
        again = with_header(self.runs[3], "format", "fathomdrift-run\nlater=key")
        status, _, second = b.send(again, "Twice")
        self.assertEqual(status, 200, second)
        self.assertTrue(second["duplicate"])
        self.assertEqual((second["id"], second["name"]), (first["id"], "Once"))
        # In the later format, with the pause's exits on (it has no pause):
        # the same passes, the same run.
        dressed = with_header(with_header(self.runs[3], "version", "2"), "format", "fathomdrift-run\nexits=1")
        status, _, third = b.send(dressed, "Thrice")
        self.assertEqual((status, third.get("duplicate"), third.get("id")), (200, True, first["id"]), third)
        _, _, board = b.json("GET", "/api/boards/daily/%s?top=100" % DATE)
        self.assertEqual([r["id"] for r in board["runs"]].count(first["id"]), 1)

    def test_c_altered_and_hostile_files_are_refused(self):
        b = self.board
        run = self.runs[4]
        head, body = run.split(b"\n---\n", 1)
        at = body.index(b"g")
        changed_pass = head + b"\n---\n" + body[:at] + b"h" + body[at + 1:]
        long_pass = head + b"\n---\n" + body[:at] + b"#1500;" + body[at + 1:]
        # Eleven 900-ms passes: each one within what the game plays, too many
        # for a ranked dive.
        hiccups, rest = b"", body
        for _ in range(11):
            i = rest.index(b"g")
            hiccups, rest = hiccups + rest[:i] + b"#900;", rest[i + 1:]
        many_long = head + b"\n---\n" + hiccups + rest
        future = "2031-06-01"
        cases = [
            ("points changed", with_header(run, "points", int(header(run, "points")) + 5), 422, "figures"),
            ("distance changed", with_header(run, "distance", int(header(run, "distance")) + 40), 422, "figures"),
            ("a pass changed", changed_pass, 422, "figures"),
            ("passes longer than the game plays", long_pass, 422, "1500 ms"),
            ("too many long passes", many_long, 422, "longer than 100 ms"),
            ("a claimed 10-hour run", with_header(run, "time", "36000.000"), 422, "hour"),
            ("a free run", self.free, 422, "free run"),
            ("a wrong seed for the date", with_header(run, "seed", "12345"), 422, "seed"),
            ("a date not yet come",
             with_header(with_header(run, "date", future), "seed", boardlib.seed_of(future)), 422, "not come"),
            ("other rules", with_header(run, "rules", "7"), 422, "rules=7"),
            ("cut short", run[: len(run) // 2], 400, "not a run file"),
            ("binary", bytes(range(256)) * 64, 400, "not a run file"),
            ("a header line of markup and bytes that are no UTF-8",
             run.replace(b"\ncause=", b"\n<b>\xff\xfe</b>\ncause=", 1), 400, "<b>\ufffd\ufffd</b>"),
            ("empty", b"", 400, "no run file"),
            ("over the size limit", b"format=fathomdrift-run\n" + b"a" * (3 * 1024 * 1024), 413, "larger"),
        ]
        for what, body_sent, status, words in cases:
            with self.subTest(what):
                started = time.monotonic()
                got, _, reply = b.send(body_sent, "Hostile")
                self.assertEqual(got, status, reply)
                self.assertIn(words, reply["error"])
                self.assertLess(time.monotonic() - started, boardlib.DEADLINE)
        _, _, board = b.json("GET", "/api/boards/daily/%s?top=100" % DATE)
        self.assertNotIn("Hostile", [r["name"] for r in board["runs"]], "nothing refused is listed")
        # The file itself, unaltered, is listed after all that.
        self.assertEqual(b.send(run, "Straight")[0], 201)

    def test_d_names_are_cleaned_and_returned_escaped(self):
        b = self.board
        cases = [
            ("<script>alert(1)</script>", "<script>alert(1)</script"),
            ("a\x01b\x7fc\u202ed\nX", "abcdX"),
            ("   Nemo   ", "Nemo"),
            ("\u00c9l\u00e9onore \U0001F41F", "\u00c9l\u00e9onore \U0001F41F"),
            ("x" * 40, "x" * 24),
            ("", "Anonymous"),
            ("  \t ", "Anonymous"),
            ("Big SHIT diver", "Anonymous"),
            ("Scunthorpe", "Scunthorpe"),
            ("\"quote\" \\ back", "\"quote\" \\ back"),
        ]
        for k, (sent, shown) in enumerate(cases):
            with self.subTest(sent=sent):
                status, heads, raw = b.request("POST", "/api/runs?name=" + boardlib.urllib.parse.quote(sent, safe=""),
                                               self.runs[5 + k])
                self.assertEqual(status, 201, raw)
                self.assertNotIn(b"<", raw, "markup is escaped in JSON")
                reply = boardlib.json.loads(raw)
                self.assertEqual(reply["name"], shown)
                _, _, board = b.json("GET", "/api/boards/daily/%s?top=1&mine=%s" % (DATE, reply["id"]))
                self.assertEqual(board["mine"]["name"], shown)
        # Bytes that are not UTF-8 are dropped.
        status, _, reply = b.json("POST", "/api/runs?name=ok%FF%C0%AFok", self.runs[15])
        self.assertEqual((status, reply["name"]), (201, "okok"))

    def test_e_a_sender_removes_a_run_with_its_key(self):
        b = self.board
        status, _, reply = b.send(self.todays[0], "Leaving", {"X-Run-Key": KEY})
        self.assertEqual(status, 201, reply)
        path = "/api/runs/" + reply["id"]
        self.assertEqual(b.json("DELETE", path, headers={"X-Run-Key": OTHER_KEY})[0], 403)
        self.assertEqual(b.json("DELETE", path)[0], 403)
        self.assertEqual(b.json("DELETE", path, headers={"X-Run-Key": KEY.upper()})[0], 204)
        self.assertEqual(b.json("GET", path)[0], 404)
        self.assertEqual(b.json("DELETE", path, headers={"X-Run-Key": KEY})[0], 404)
        self.assertEqual(b.send(self.todays[0], "x", {"X-Run-Key": "not hex"})[0], 400)

    def test_f_the_operator_hides_a_name_and_removes_a_run(self):
        b = self.board
        _, _, board = b.json("GET", "/api/boards/daily/%s?top=100" % DATE)
        named = [r for r in board["runs"] if r["name"] != "Anonymous"]
        hidden, removed = named[0], named[1]
        done = b.operator("--hide", hidden["id"])
        self.assertEqual(done.returncode, 0, done.stderr)
        done = b.operator("--remove", removed["id"])
        self.assertEqual(done.returncode, 0, done.stderr)
        _, _, board = b.json("GET", "/api/boards/daily/%s?top=100" % DATE)
        shown = {r["id"]: r["name"] for r in board["runs"]}
        self.assertEqual(shown[hidden["id"]], "Anonymous")
        self.assertNotIn(removed["id"], shown)
        self.assertNotEqual(b.operator("--hide", "0000000000000000").returncode, 0)

    def test_g_a_run_played_after_a_start_token_is_marked_live(self):
        b = self.board
        run = self.todays[1]
        status, _, reply = b.json("POST", "/api/start?date=" + self.today)
        self.assertEqual(status, 200, reply)
        token = reply["token"]
        self.assertLessEqual(len(token), 128)
        issued = time.time()
        played = float(header(run, "time"))
        # Sent at once: sooner than the run could have been played.
        status, _, early = b.send(run, "Early", {"X-Start-Token": token})
        answered = time.time()
        self.assertEqual(status, 201, early)
        # (On a machine slow enough to take most of the run's time to answer,
        # it was not sent too soon after all.)
        if answered - issued + 5 < played - 1:
            self.assertFalse(early["live"])
        self.assertEqual(b.json("DELETE", "/api/runs/" + early["id"], headers={"X-Run-Key": KEY})[0], 403)
        b.operator("--remove", early["id"])
        # Sent once the run's played time has gone by since the token.
        boardlib.wait_for("the run's played time", lambda: time.time() >= issued + played - 4)
        status, _, live = b.send(run, "Live", {"X-Start-Token": token})
        self.assertEqual((status, live["live"]), (201, True), live)
        forged = token[:-1] + ("0" if token[-1] != "0" else "1")
        b.operator("--remove", live["id"])
        status, _, reply = b.send(run, "Forged", {"X-Start-Token": forged})
        self.assertEqual((status, reply["live"]), (201, False), reply)
        self.assertEqual(b.json("POST", "/api/start?date=2020-01-01")[0], 422)
        self.assertEqual(b.json("POST", "/api/start?date=tomorrow")[0], 400)

    def test_g2_the_page_is_served_beside_the_api(self):
        b = self.board
        for path, name, kind in (("/", "index.html", "text/html; charset=utf-8"),
                                 ("/sw.js", "sw.js", "text/javascript; charset=utf-8"),
                                 ("/page.js", "page.js", "text/javascript; charset=utf-8"),
                                 ("/game.wasm", "game.wasm", "application/wasm")):
            with self.subTest(path):
                status, heads, body = b.request("GET", path)
                self.assertEqual((status, body), (200, self.page_files[name]))
                self.assertEqual(heads["content-type"], kind)
                self.assertEqual(heads["cross-origin-opener-policy"], "same-origin")
                self.assertEqual(heads["cross-origin-embedder-policy"], "require-corp")
                self.assertEqual(heads["cache-control"], "no-cache")
                self.assertEqual(heads.get("service-worker-allowed"), "/" if name == "sw.js" else None)
                status, zipped, packed = b.request("GET", path, headers={"Accept-Encoding": "gzip"})
                self.assertEqual(zipped.get("content-encoding"), "gzip", "compressed once, said once")
                self.assertEqual(boardlib.gzip.decompress(packed), self.page_files[name])
                again = b.request("GET", path, headers={"If-None-Match": 'W/"other" ,  ' + heads["etag"]})
                self.assertEqual(again[0], 304)
                self.assertEqual(b.request("GET", path, headers={"If-None-Match": 'W/"other"'})[0], 200)
                again = b.request("GET", path, headers={"If-Modified-Since": heads["last-modified"]})
                self.assertEqual(again[0], 304)
        for path in ("/notes.txt", "/../data/board.sqlite", "/%2e%2e/x", "/.hidden", "/pages/index.html"):
            self.assertEqual(b.request("GET", path)[0], 404, path)
        self.assertEqual(b.request("GET", "/api/nothing")[0], 404)

    def test_h_a_restart_keeps_everything_and_limits_apply(self):
        b = self.board
        _, _, before = b.json("GET", "/api/boards/daily/%s?top=100" % DATE)
        files = {r["id"]: b.request("GET", "/api/runs/" + r["id"])[2] for r in before["runs"][:3]}
        self.assertEqual(b.stop(), 0, "SIGTERM ends the board cleanly")
        # X-Forwarded-For counts only from the proxy named: here the peer
        # is not it, so a flood under many forwarded addresses is one.
        b.extra = ["--posts-per-minute", "2", "--reads-per-second", "5", "--trust-proxy", "127.0.0.2"]
        b.start()
        _, _, after = b.json("GET", "/api/boards/daily/%s?top=100" % DATE)
        self.assertEqual(after, before)
        for run_id, file in files.items():
            self.assertEqual(b.request("GET", "/api/runs/" + run_id)[2], file)
        # Reads: 5 a second, 10 at once; submissions: 2 a minute.
        statuses = [b.request("GET", "/api/board", headers={"X-Forwarded-For": "10.0.0.%d" % k})
                    for k in range(40)]
        limited = [s for s in statuses if s[0] == 429]
        self.assertTrue(limited, "a flood of reads from one address is limited")
        self.assertGreaterEqual(int(limited[0][1]["retry-after"]), 1)
        posts = [b.send(self.runs[0])[0] for _ in range(4)]
        self.assertEqual(posts[:2], [200, 200])
        self.assertEqual(posts[2:], [429, 429])
        # From the proxy named, each forwarded address has its own count.
        b.stop()
        b.extra = ["--posts-per-minute", "2", "--reads-per-second", "5", "--trust-proxy", "127.0.0.1"]
        b.start()
        flood = [b.request("GET", "/api/board", headers={"X-Forwarded-For": "spoofed, 10.0.0.7"})[0]
                 for _ in range(40)]
        self.assertIn(429, flood)
        self.assertEqual(b.request("GET", "/api/board", headers={"X-Forwarded-For": "10.0.0.7, 10.0.0.8"})[0], 200)
        b.stop()
        b.start()
        # No address is kept: not in the store, not in what the board said.
        for name in os.listdir(self.data):
            path = os.path.join(self.data, name)
            if os.path.isfile(path):
                with open(path, "rb") as f:
                    content = f.read()
                    self.assertNotIn(b"127.0.0.1", content, name)
                    self.assertNotIn(b"10.0.0.", content, name)
        for log in boardlib.glob.glob(os.path.join(WORK, "board-*.log")):
            with open(log, "rb") as f:
                said = f.read().replace(b"http://127.0.0.1:", b"")
                self.assertNotIn(b"127.0.0.1", said)
                self.assertNotIn(b"10.0.0.", said)
        secret = os.stat(os.path.join(self.data, "secret"))
        self.assertEqual(secret.st_mode & 0o777, 0o600)


class ReplayLimits(unittest.TestCase):
    """The replay pool's bounds, with stand-ins for the game: one that takes
    its time, one that never ends, one that crashes, one that is not there."""

    def setUp(self):
        self.work = os.path.join(WORK + "-limits", self._testMethodName)
        shutil.rmtree(self.work, ignore_errors=True)
        os.makedirs(self.work)
        self.runs = boardlib.make_runs(MAKER, os.path.join(self.work, "runs"), DATE, 8)
        self.boards = []

    def tearDown(self):
        for b in self.boards:
            b.stop()
        shutil.rmtree(os.path.dirname(self.work), ignore_errors=True)

    def board(self, script, *extra):
        game = os.path.join(self.work, "game")
        with open(game, "w") as f:
            f.write("#!/bin/sh\n" + script + "\n")
        os.chmod(game, 0o755)
        b = Board(SERVER, os.path.join(self.work, "data"), None,
                  ["--game", game, "--posts-per-minute", "0", "--reads-per-second", "0"] + list(extra)).start()
        self.boards.append(b)
        return b

    def test_a_full_queue_answers_503_and_reads_go_on(self):
        b = self.board("/bin/sleep 2", "--workers", "1", "--queue", "1")
        from concurrent.futures import ThreadPoolExecutor
        with ThreadPoolExecutor(6) as ex:
            sent = [ex.submit(b.request, "POST", "/api/runs", run) for run in self.runs[:6]]
            # While the replays wait, reads are answered.
            read = b.request("GET", "/api/boards/daily/" + DATE, timeout=5)
            statuses = [f.result() for f in sent]
        self.assertEqual(read[0], 200)
        codes = sorted(s[0] for s in statuses)
        self.assertIn(503, codes)
        self.assertEqual(set(codes), {201, 503}, codes)
        self.assertTrue(all(int(s[1]["retry-after"]) > 0 for s in statuses if s[0] == 503))

    def test_b_a_replay_past_its_time_is_killed(self):
        b = self.board("/bin/sleep 60", "--replay-seconds", "1")
        started = time.monotonic()
        status, _, reply = b.send(self.runs[0])
        self.assertEqual(status, 422, reply)
        self.assertIn("longer than 1 s", reply["error"])
        self.assertLess(time.monotonic() - started, 30)
        self.assertEqual(os.listdir(os.path.join(b.data, "replays")), [], "the file replayed is removed")

    def test_c_a_crashing_replay_takes_only_itself_down(self):
        b = self.board("kill -SEGV $$")
        status, _, reply = b.send(self.runs[0])
        self.assertEqual(status, 422, reply)
        self.assertIn("replay of this run failed", reply["error"])
        self.assertEqual(b.json("GET", "/api/board")[0], 200)

    def test_d_a_game_that_cannot_run_is_the_boards_fault(self):
        b = self.board("exit 127")
        status, heads, reply = b.send(self.runs[0])
        self.assertEqual(status, 503, reply)
        self.assertIn("retry-after", heads)


if __name__ == "__main__":
    if STORE == "postgresql" and not boardlib.Postgres(WORK).bindir:
        print("SKIPPED: PostgreSQL is not installed (tools/setup.sh test installs it)")
        sys.exit(77)
    unittest.main(argv=sys.argv[:1], verbosity=2)
