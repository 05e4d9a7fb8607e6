#pragma once
#include <memory>

#include "IBoardSender.h"

// Windows' board requests through WinHTTP: http and https only, no
// redirects, a bounded answer, the same time-outs as libcurl's sender.
class WinHttpBoardSender : public IBoardSender {
  public:
    static constexpr int connectTimeoutMs = 5000;
    static constexpr int totalTimeoutMs = 15000;
    static constexpr std::size_t maxReply = 64 * 1024;

    // None outside Windows.
    static std::unique_ptr<IBoardSender> make();
    Reply send(const Request& request, const std::atomic<bool>& stop) override;
};
