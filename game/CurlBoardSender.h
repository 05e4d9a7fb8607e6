#pragma once
#include <memory>

#include "IBoardSender.h"

// The desktop's board requests through libcurl: http and https only, no
// redirects, a bounded answer, a few seconds to connect and a few more in
// all. Built only where CMake found libcurl.
class CurlBoardSender : public IBoardSender {
  public:
    static constexpr long connectTimeoutMs = 5000;
    static constexpr long totalTimeoutMs = 15000;
    static constexpr std::size_t maxReply = 64 * 1024;

    // None where this build has no libcurl (board sending unavailable).
    static std::unique_ptr<IBoardSender> make();
    Reply send(const Request& request, const std::atomic<bool>& stop) override;
};
