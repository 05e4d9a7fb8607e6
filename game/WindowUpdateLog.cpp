/*
 * Collects a monotonic timestamp for each reported update in memory and writes them out, one a
 * line, when the object is destroyed, so recording itself touches no file.
 */
#include "WindowUpdateLog.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

std::unique_ptr<WindowUpdateLog> WindowUpdateLog::fromEnvironment() {
    const char* path = std::getenv("FATHOMDRIFT_UPDATE_LOG");
    if (!path || !*path)
        return nullptr;
    return std::make_unique<WindowUpdateLog>(path);
}

// Room for minutes of updates up front, so recording allocates nothing.
WindowUpdateLog::WindowUpdateLog(std::string path) : path(std::move(path)) {
    // Holds 65536 moments; beyond that push_back reallocates.
    moments.reserve(1 << 16);
}

void WindowUpdateLog::updated(int count) {
    if (count <= 0)
        return;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // In microseconds: 2 s and 500000 ns give 2000500.
    moments.push_back(static_cast<std::int64_t>(now.tv_sec) * 1000000 + now.tv_nsec / 1000);
}

WindowUpdateLog::~WindowUpdateLog() {
    // Mode "w" replaces an earlier log at this path.
    std::FILE* out = std::fopen(path.c_str(), "w");
    if (!out) {
        std::fprintf(stderr, "fathomdrift: cannot write %s\n", path.c_str());
        return;
    }
    for (std::int64_t moment : moments)
        std::fprintf(out, "%lld\n", static_cast<long long>(moment));
    std::fclose(out);
}
