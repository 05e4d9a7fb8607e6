#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// For benchmarks: the moments the window was updated, kept in memory and
// written, one CLOCK_MONOTONIC microsecond figure a line, when it goes.
// Only made when FATHOMDRIFT_UPDATE_LOG names the file to write.
class WindowUpdateLog {
  public:
    static std::unique_ptr<WindowUpdateLog> fromEnvironment();
    explicit WindowUpdateLog(std::string path);
    ~WindowUpdateLog();
    WindowUpdateLog(const WindowUpdateLog&) = delete;
    WindowUpdateLog& operator=(const WindowUpdateLog&) = delete;

    // One update of count rectangles; an empty one shows nothing and is
    // not counted.
    void updated(int count);

  private:
    std::string path;
    std::vector<std::int64_t> moments;
};
