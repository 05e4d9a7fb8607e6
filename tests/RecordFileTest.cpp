// The highscore log against a hostile or careless user: files that are not
// plain files, unreadable logs, planted and symbolic links, failed saves and
// two games sharing one log. Each case runs in a forked child, so a read that
// blocks or never ends is caught by a time limit instead of hanging the test,
// and so the child can drop privileges or lower its file size limit.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Files.h"
#include "GameProbe.h"
#include "Harness.h"
#include "MyProjectMain.h"
#include "RecordFile.h"

namespace fs = std::filesystem;

namespace {

constexpr int kUntouched = -77;
constexpr int kSkip = 77;

using files::log;
using files::readFile;
using files::writeFile;

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        result.push_back(line);
    return result;
}

std::set<std::string> entries(const std::string& directory) {
    std::set<std::string> names;
    for (auto& entry : fs::directory_iterator(directory))
        names.insert(entry.path().filename().string());
    return names;
}

// A fresh directory of its own for one case.
std::string freshDirectory(const std::string& name) {
    std::string dir = harness::tempPath(name);
    fs::create_directory(dir);
    return dir;
}

struct ChildResult {
    bool finished = false; // within the time limit
    int exitCode = -1;
    double seconds = 0;
    std::string out;
    std::string err;
};

struct Child {
    pid_t pid = -1;
    int out = -1; // read ends of the child's stdout and stderr
    int err = -1;
    std::chrono::steady_clock::time_point start;
};

// Starts body in a forked child with its stdout and stderr in pipes (not
// files, which a file size limit would cut short); body's return value is
// the exit code. The children here say a few lines at most, well within a
// pipe's buffer.
Child spawn(const std::function<int()>& body) {
    int out[2];
    int err[2];
    if (pipe(out) != 0 || pipe(err) != 0)
        std::abort();
    std::fflush(nullptr);
    Child child;
    child.start = std::chrono::steady_clock::now();
    child.pid = fork();
    if (child.pid == 0) {
        dup2(out[1], 1);
        dup2(err[1], 2);
        close(out[0]);
        close(err[0]);
        int code = body();
        std::fflush(nullptr);
        _exit(code);
    }
    close(out[1]);
    close(err[1]);
    child.out = out[0];
    child.err = err[0];
    return child;
}

std::string drain(int fd) {
    std::string text;
    fcntl(fd, F_SETFL, O_NONBLOCK);
    char buffer[4096];
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(n));
    close(fd);
    return text;
}

// Waits for the child, killing it when it has not ended within limitMs of
// its start.
ChildResult finish(const Child& child, int limitMs) {
    ChildResult result;
    int status = 0;
    for (;;) {
        pid_t done = waitpid(child.pid, &status, WNOHANG);
        result.seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - child.start).count();
        if (done == child.pid) {
            result.finished = true;
            break;
        }
        if (done < 0 || result.seconds * 1000 > limitMs) {
            kill(child.pid, SIGKILL);
            waitpid(child.pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (result.finished)
        result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.out = drain(child.out);
    result.err = drain(child.err);
    return result;
}

// Only a child that hangs (a read blocked on a special file) meets this; a
// slow machine never should, so no result depends on how long a child took.
constexpr int kHangDeadlineMs = 60000;

ChildResult runChild(const std::function<int()>& body, int limitMs) {
    return finish(spawn(body), limitMs);
}

// In a child: reads the log as the game does at start-up and prints the
// points read, then tries to save a record of 5 points.
int readThenSave(const std::string& path) {
    MyProjectMain game;
    inside(game).records.setPath(path);
    int distance = kUntouched;
    int points = kUntouched;
    std::string time = "untouched";
    inside(game).records.readHighscore(distance, points, time);
    std::printf("%d\n", points);
    std::fflush(stdout);
    inside(game).records.writeHighscore(100, 5, "00:42");
    return 0;
}

// Becomes the user nobody when running as root, so that file permissions
// hold; false when that is not permitted here.
bool dropRoot() {
    if (geteuid() != 0)
        return true;
    return setgroups(0, nullptr) == 0 && setgid(65534) == 0 && setuid(65534) == 0 &&
           geteuid() == 65534;
}

} // namespace

// What the record is, as the game meets it at start-up and at a later
// record: never blocks, reads nothing, says so once each time, and leaves
// the thing as it was.
TEST(RecordFileFaults, WhatIsNoPlainFileIsNeitherReadNorReplaced) {
    struct Row {
        const char* name;
        std::function<void(const std::string& path)> make;
        const char* reason;
    };
    const std::string huge = "[HIGHSCORE]\npoints=3\n" + std::string(RecordFile::maxSize, '#');
    const Row rows[] = {
        {"a FIFO", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0644), 0); },
         "not a regular file"},
        {"a link to /dev/zero", [](const std::string& p) { fs::create_symlink("/dev/zero", p); },
         "not a regular file"},
        {"a link to /dev/urandom",
         [](const std::string& p) { fs::create_symlink("/dev/urandom", p); }, "not a regular file"},
        {"a directory",
         [](const std::string& p) {
             fs::create_directory(p);
             writeFile(p + "/points", "points=9\n");
         },
         "not a regular file"},
        {"over 64 KiB", [&](const std::string& p) { writeFile(p, huge); },
         "larger than 65536 bytes"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::string dir = freshDirectory("odd");
        std::string path = dir + "/highscore.log";
        row.make(path);
        struct stat before {};
        ASSERT_EQ(lstat(path.c_str(), &before), 0);
        std::set<std::string> names = entries(dir);

        ChildResult r = runChild([&] { return readThenSave(path); }, kHangDeadlineMs);
        if (!r.finished) {
            ADD_FAILURE() << "still reading after " << r.seconds << " s";
            continue;
        }
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_EQ(r.out, std::to_string(kUntouched) + "\n"); // best stays 0
        std::vector<std::string> said = lines(r.err);
        ASSERT_EQ(said.size(), 2u) << r.err;
        EXPECT_EQ(said[0], "Highscore log " + path + " not used (" + row.reason +
                               "); it will not be replaced.");
        EXPECT_EQ(said[1], "Highscore not saved to " + path + ": " + row.reason);

        struct stat after {};
        ASSERT_EQ(lstat(path.c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(after.st_size, before.st_size);
        EXPECT_EQ(entries(dir), names); // no scratch file either
        if (S_ISREG(after.st_mode)) {
            EXPECT_TRUE(readFile(path) == huge) << "the over-long log changed";
        }
    }
}

TEST(RecordFileFaults, TheSizeBoundIsExact) {
    std::string dir = freshDirectory("bound");
    RecordFile file(dir + "/record");
    std::string content;
    std::string full = "[HIGHSCORE]\npoints=3\n";
    full += std::string(RecordFile::maxSize - full.size(), '#');
    writeFile(file.path(), full);
    EXPECT_EQ(file.read(content), RecordFile::Status::Read);
    EXPECT_EQ(content, full);
    writeFile(file.path(), full + "#");
    EXPECT_EQ(file.read(content), RecordFile::Status::Refused);
    EXPECT_EQ(content, "");
    EXPECT_EQ(file.why(), "larger than 65536 bytes");
    fs::remove(file.path());
    EXPECT_EQ(file.read(content), RecordFile::Status::Missing);
}

// A record that is there but cannot be read is no record, and is kept.
TEST(RecordFileFaults, AnUnreadableRecordIsKept) {
    std::string dir = freshDirectory("unreadable");
    // Anyone may make files here, so only the log's own mode protects it.
    fs::permissions(dir, fs::perms::all);
    std::string path = dir + "/highscore.log";
    writeFile(path, log(300, 7, "01:00"));
    fs::permissions(path, fs::perms::none);

    ChildResult r = runChild(
        [&] {
            if (!dropRoot())
                return kSkip;
            return readThenSave(path);
        },
        kHangDeadlineMs);
    if (r.exitCode == kSkip)
        GTEST_SKIP() << "running as root and cannot become nobody to make the log unreadable";
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.out, std::to_string(kUntouched) + "\n");
    std::vector<std::string> said = lines(r.err);
    ASSERT_EQ(said.size(), 2u) << r.err;
    EXPECT_EQ(said[0],
              "Highscore log " + path + " not used (Permission denied); it will not be replaced.");
    EXPECT_EQ(said[1], "Highscore not saved to " + path + ": Permission denied");
    fs::permissions(path, fs::perms::owner_read);
    EXPECT_EQ(readFile(path), log(300, 7, "01:00"));
    EXPECT_EQ(entries(dir), std::set<std::string>{"highscore.log"});
}

// Links: a planted temporary link is never followed; a log that is a link
// is updated where it points and stays a link.
TEST(RecordFileFaults, LinksAreHandledSafely) {
    std::string dir = freshDirectory("links");
    std::string victim = dir + "/victim";
    writeFile(victim, "precious\n");
    std::string path = dir + "/highscore.log";
    writeFile(path, log(10, 1, "00:10"));
    fs::create_symlink(victim, path + ".tmp");
    // Also one named like the save's own temporary files.
    fs::create_symlink(victim, path + ".tmp.AbCdEf");
    MyProjectMain game;
    inside(game).records.setPath(path);
    inside(game).records.writeHighscore(20, 2, "00:20");
    EXPECT_EQ(readFile(victim), "precious\n");
    EXPECT_EQ(readFile(path), log(20, 2, "00:20"));
    EXPECT_TRUE(fs::is_symlink(path + ".tmp"));
    EXPECT_TRUE(fs::is_symlink(path + ".tmp.AbCdEf"));

    const struct {
        const char* name;
        const char* link;   // the log, under dir
        const char* target; // what the link holds
        const char* file;   // where the record ends up, under dir
    } rows[] = {
        {"relative", "a.log", "records/a", "records/a"},
        {"absolute", "b.log", "", "records/b"}, // filled in below
        {"a chain of two", "c.log", "c2.log", "records/c"},
        {"dangling: the target is made", "d.log", "records/new", "records/new"},
    };
    fs::create_directory(dir + "/records");
    writeFile(dir + "/records/a", log(1, 1, "00:01"));
    writeFile(dir + "/records/b", log(1, 1, "00:01"));
    writeFile(dir + "/records/c", log(1, 1, "00:01"));
    fs::create_symlink("records/c", dir + "/c2.log");
    for (auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::string link = dir + "/" + row.link;
        std::string target = *row.target ? row.target : dir + "/" + row.file;
        fs::create_symlink(target, link);
        inside(game).records.setPath(link);
        int distance = 0;
        int points = 0;
        std::string time;
        inside(game).records.readHighscore(distance, points, time);
        EXPECT_EQ(points, std::string(row.file) == "records/new" ? 0 : 1);
        inside(game).records.writeHighscore(30, 3, "00:30");
        EXPECT_TRUE(fs::is_symlink(link));
        EXPECT_EQ(fs::read_symlink(link).string(), target);
        EXPECT_EQ(readFile(dir + "/" + row.file), log(30, 3, "00:30"));
    }
    EXPECT_EQ(entries(dir + "/records"), (std::set<std::string>{"a", "b", "c", "new"}));
}

// A save that fails says why in one line and keeps the old record.
TEST(RecordFileFaults, AFailedSaveIsReportedAndKeepsTheRecord) {
    std::string dir = freshDirectory("full");
    std::string path = dir + "/highscore.log";
    writeFile(path, log(10, 2, "00:30"));
    // A small file size limit stands in for a full disk, also for root.
    ChildResult r = runChild(
        [&] {
            signal(SIGXFSZ, SIG_IGN);
            rlimit limit{16, 16};
            setrlimit(RLIMIT_FSIZE, &limit);
            MyProjectMain game;
            inside(game).records.setPath(path);
            inside(game).records.writeHighscore(500, 9, "02:00");
            return 0;
        },
        kHangDeadlineMs);
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.err, "Highscore not saved to " + path + ": File too large\n");
    EXPECT_EQ(readFile(path), log(10, 2, "00:30"));
    EXPECT_EQ(entries(dir), std::set<std::string>{"highscore.log"});

    // No such folder.
    std::string missing = dir + "/missing/highscore.log";
    r = runChild(
        [&] {
            MyProjectMain game;
            inside(game).records.setPath(missing);
            inside(game).records.writeHighscore(500, 9, "02:00");
            return 0;
        },
        kHangDeadlineMs);
    EXPECT_EQ(r.err, "Highscore not saved to " + missing + ": No such file or directory\n");
    EXPECT_FALSE(fs::exists(dir + "/missing"));
}

// A program that keeps the folder locked does not hang the game's save.
TEST(RecordFileFaults, ALockHeldElsewhereIsNotWaitedForLong) {
    std::string dir = freshDirectory("locked");
    std::string path = dir + "/highscore.log";
    writeFile(path, log(10, 2, "00:30"));
    int held = open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_EQ(flock(held, LOCK_EX), 0);
    ChildResult r = runChild(
        [&] {
            MyProjectMain game;
            inside(game).records.setPath(path);
            inside(game).records.writeHighscore(500, 9, "02:00");
            return 0;
        },
        kHangDeadlineMs);
    close(held);
    ASSERT_TRUE(r.finished);
    EXPECT_GE(r.seconds, RecordFile::lockWaitMs / 1000.0);
    EXPECT_EQ(r.err, "Highscore not saved to " + path + ": locked by another program\n");
    EXPECT_EQ(readFile(path), log(10, 2, "00:30"));
}

// Leftovers of a writer killed mid-write are cleared by the next save.
TEST(RecordFileFaults, LeftoversOfAKilledSaveAreCleared) {
    std::string dir = freshDirectory("leftovers");
    std::string path = dir + "/highscore.log";
    writeFile(path + ".tmp.x1Y2z3", "[HIGHSCORE]\ndist");
    writeFile(path + ".tmp.keepme1", "not ours: the name is longer");
    writeFile(dir + "/other.log.tmp.x1Y2z3", "not ours: another file's");
    MyProjectMain game;
    inside(game).records.setPath(path);
    inside(game).records.writeHighscore(1, 1, "00:01");
    EXPECT_EQ(entries(dir), (std::set<std::string>{"highscore.log", "highscore.log.tmp.keepme1",
                                                   "other.log.tmp.x1Y2z3"}));
}

// Two games saving into one log while a third reads it: every read sees a
// whole log, the record on file never falls, and the higher record wins.
TEST(RecordFileFaults, TwoGamesSharingTheLogNeverLoseTheHigherRecord) {
    std::string dir = freshDirectory("shared");
    std::string path = dir + "/highscore.log";
    std::string done = dir + "/done";
    writeFile(path, log(0, 0, "00:00"));
    constexpr int kWrites = 150;

    Child reader = spawn([&] {
        int reads = 0;
        int last = 0;
        for (bool finished = false; !finished;) {
            finished = access(done.c_str(), F_OK) == 0;
            std::string text = readFile(path);
            std::vector<std::string> l = lines(text);
            if (l.size() != 4 || text.back() != '\n' || l[0] != "[HIGHSCORE]" ||
                l[2].rfind("points=", 0) != 0) {
                std::fprintf(stderr, "read %d saw a broken log: '%s'\n", reads, text.c_str());
                return 1;
            }
            int points = std::stoi(l[2].substr(7));
            if (points < last) {
                std::fprintf(stderr, "the record fell from %d to %d\n", last, points);
                return 1;
            }
            last = points;
            ++reads;
        }
        std::printf("%d reads, last %d\n", reads, last);
        return 0;
    });
    // One game's records climb by two, the other's by one, so each often
    // saves less than the other has on file by then.
    auto writer = [&](int step) {
        return spawn([&, step] {
            MyProjectMain game;
            inside(game).records.setPath(path);
            // A game saves seconds apart; a short pause between saves lets
            // the other writer's polling find the lock free.
            for (int i = 1; i <= kWrites; ++i) {
                inside(game).records.writeHighscore(i, i * step, "00:01");
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            return 0;
        });
    };
    Child one = writer(2);
    Child two = writer(1);
    std::vector<ChildResult> writers{finish(one, 300000), finish(two, 300000)};
    writeFile(done, "");
    ChildResult read = finish(reader, 300000);

    for (auto& w : writers) {
        EXPECT_TRUE(w.finished);
        EXPECT_EQ(w.exitCode, 0);
        EXPECT_EQ(w.err, "");
    }
    EXPECT_EQ(read.exitCode, 0) << read.err;
    std::printf("reader: %s", read.out.c_str());
    EXPECT_EQ(lines(readFile(path))[2], "points=" + std::to_string(2 * kWrites));
    EXPECT_EQ(entries(dir), (std::set<std::string>{"done", "highscore.log"}));
}
