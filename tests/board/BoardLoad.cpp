// Reads and submissions at once against a running board, on loopback,
// bounded in count and time:
//   BoardLoad PORT RUNS_DIR COUNT DATE [READERS] [SUBMISSIONS_A_SECOND] [SECONDS]
// READERS clients read DATE's board as fast as they are answered while
// run-0..COUNT-1.fdrun are sent at the rate given (each once, then again:
// duplicates). Prints the read latencies (50th, 99th percentile, the
// longest) and every status; fails on a 5xx other than the documented 503
// of a full replay queue, on an answer the API does not give, or on a run
// answered 201 that is not on the board afterwards. No figure fails it.
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {
using Clock = std::chrono::steady_clock;

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The "id" of a 201/200 answer.
std::string idOf(const std::string& body) {
    const auto at = body.find("\"id\":\"");
    return at == std::string::npos ? "" : body.substr(at + 6, 16);
}
} // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr,
                     "usage: BoardLoad PORT RUNS_DIR COUNT DATE [READERS] [RATE] [SECONDS]\n");
        return 64;
    }
    const int port = std::atoi(argv[1]);
    const std::string folder = argv[2];
    const int count = std::atoi(argv[3]);
    const std::string date = argv[4];
    const int readers = argc > 5 ? std::atoi(argv[5]) : 200;
    const double rate = argc > 6 ? std::atof(argv[6]) : 20.0;
    const double seconds = argc > 7 ? std::atof(argv[7]) : 15.0;
    std::vector<std::string> runs;
    for (int k = 0; k < count; ++k)
        runs.push_back(readFile(folder + "/run-" + std::to_string(k) + ".fdrun"));

    std::atomic<bool> stop{false};
    std::mutex lock;
    std::vector<double> latencies;
    std::map<int, long> readStatus, postStatus;
    std::map<std::string, std::string> listed; // id -> the file answered 201
    long postErrors = 0, readErrors = 0;

    std::vector<std::thread> threads;
    for (int r = 0; r < readers; ++r) {
        threads.emplace_back([&] {
            httplib::Client client("127.0.0.1", port);
            client.set_keep_alive(true);
            client.set_tcp_nodelay(true);
            client.set_read_timeout(120, 0);
            client.set_connection_timeout(30, 0);
            std::vector<double> mine;
            std::map<int, long> statuses;
            long errors = 0;
            const std::string path = "/api/boards/daily/" + date;
            while (!stop) {
                const auto started = Clock::now();
                auto res = client.Get(path.c_str());
                const double ms =
                    std::chrono::duration<double, std::milli>(Clock::now() - started).count();
                if (!res) {
                    if (!errors++)
                        std::printf("a read's connection failed: %s\n",
                                    httplib::to_string(res.error()).c_str());
                    continue;
                }
                mine.push_back(ms);
                ++statuses[res->status];
            }
            std::lock_guard<std::mutex> held(lock);
            latencies.insert(latencies.end(), mine.begin(), mine.end());
            for (auto [s, n] : statuses)
                readStatus[s] += n;
            readErrors += errors;
        });
    }
    // Submissions at the rate asked, each on a connection of its own.
    std::vector<std::thread> senders;
    const auto begun = Clock::now();
    const auto end =
        begun + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    for (long n = 0;; ++n) {
        const auto due = begun + std::chrono::duration_cast<Clock::duration>(
                                     std::chrono::duration<double>(n / rate));
        if (due >= end)
            break;
        std::this_thread::sleep_until(due);
        const std::string& run = runs[static_cast<std::size_t>(n % count)];
        senders.emplace_back([&, run, n] {
            httplib::Client client("127.0.0.1", port);
            client.set_read_timeout(300, 0);
            client.set_connection_timeout(30, 0);
            const std::string path = "/api/runs?name=Load%20" + std::to_string(n);
            auto res = client.Post(path.c_str(), run, "text/plain");
            std::lock_guard<std::mutex> held(lock);
            if (!res) {
                if (!postErrors++)
                    std::printf("a submission's connection failed: %s\n",
                                httplib::to_string(res.error()).c_str());
                return;
            }
            ++postStatus[res->status];
            if (res->status == 201)
                listed[idOf(res->body)] = run;
        });
    }
    std::this_thread::sleep_until(end);
    for (auto& t : senders)
        t.join();
    stop = true;
    for (auto& t : threads)
        t.join();
    const double took = std::chrono::duration<double>(Clock::now() - begun).count();

    // Nothing lost: every run answered 201 is listed, its file whole.
    long lost = 0;
    httplib::Client client("127.0.0.1", port);
    client.set_read_timeout(120, 0);
    for (const auto& [id, run] : listed) {
        auto res = client.Get(("/api/runs/" + id).c_str());
        if (!res || res->status != 200 || res->body != run)
            ++lost;
    }

    std::sort(latencies.begin(), latencies.end());
    auto at = [&](double q) {
        return latencies.empty()
                   ? 0.0
                   : latencies[std::min(latencies.size() - 1,
                                        static_cast<std::size_t>(q * latencies.size()))];
    };
    std::printf("board load: %d readers, %.0f submissions a second, %.1f s\n", readers, rate, took);
    std::printf("reads: %zu (%.0f a second), latency p50 %.2f ms, p99 %.2f ms, longest %.2f ms, "
                "failed connections %ld\n",
                latencies.size(), latencies.size() / took, at(0.50), at(0.99),
                latencies.empty() ? 0.0 : latencies.back(), readErrors);
    long bad = readErrors + postErrors + lost;
    std::printf("read statuses:");
    for (auto [s, n] : readStatus) {
        std::printf(" %d x%ld", s, n);
        if (s != 200)
            bad += n;
    }
    std::printf("\nsubmission statuses:");
    long queueFull = 0;
    for (auto [s, n] : postStatus) {
        std::printf(" %d x%ld", s, n);
        if (s == 503)
            queueFull += n;
        else if (s != 201 && s != 200)
            bad += n;
    }
    std::printf("\nsubmissions: %zu listed (201), all on the board: %s; 503 (queue full): %ld; "
                "failed connections %ld\n",
                listed.size(), lost ? "NO" : "yes", queueFull, postErrors);
    if (bad) {
        std::printf(
            "board load: FAILED (%ld answers outside the API, lost runs or failed connections)\n",
            bad);
        return 1;
    }
    return 0;
}
