#include "CurlBoardSender.h"

#ifdef FATHOMDRIFT_HAVE_CURL
#include <curl/curl.h>

#include <mutex>

namespace {

struct Transfer {
    std::string body;
    bool tooLong = false;
    const std::atomic<bool>* stop = nullptr;
};

std::size_t take(char* data, std::size_t size, std::size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    const std::size_t bytes = size * count;
    if (transfer->body.size() + bytes > CurlBoardSender::maxReply) {
        transfer->tooLong = true;
        return 0;
    }
    transfer->body.append(data, bytes);
    return bytes;
}

// Non-zero aborts the transfer: the game is ending.
int progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<Transfer*>(user)->stop->load() ? 1 : 0;
}

} // namespace

std::unique_ptr<IBoardSender> CurlBoardSender::make() {
    // Once, on the game's thread, before any other thread may use libcurl.
    static std::once_flag started;
    static bool usable = false;
    std::call_once(started, [] { usable = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; });
    if (!usable)
        return nullptr;
    return std::make_unique<CurlBoardSender>();
}

IBoardSender::Reply CurlBoardSender::send(const Request& request, const std::atomic<bool>& stop) {
    Reply reply;
    CURL* curl = curl_easy_init();
    if (!curl) {
        reply.failure = "libcurl could not start a request";
        return reply;
    }
    Transfer transfer;
    transfer.stop = &stop;
    curl_slist* headers = nullptr;
    for (const auto& [name, value] : request.headers)
        headers = curl_slist_append(headers, (name + ": " + value).c_str());
    // No "Expect: 100-continue" wait before the body.
    headers = curl_slist_append(headers, "Expect:");
    curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
#if LIBCURL_VERSION_NUM >= 0x075500
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
#else
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS, CURLPROTO_HTTP | CURLPROTO_HTTPS);
#endif
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    // Threads: no signals for time-outs.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, connectTimeoutMs);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, totalTimeoutMs);
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    if (request.method == "POST") {
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.data());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE,
                         static_cast<curl_off_t>(request.body.size()));
    }
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "fathomdrift");
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, take);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, progress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
    const CURLcode code = curl_easy_perform(curl);
    if (code == CURLE_OK) {
        long status = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        reply.status = static_cast<int>(status);
        reply.body = std::move(transfer.body);
    } else {
        reply.failure = transfer.tooLong ? "the answer was too long" : curl_easy_strerror(code);
    }
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    return reply;
}

#else

std::unique_ptr<IBoardSender> CurlBoardSender::make() {
    return nullptr;
}

IBoardSender::Reply CurlBoardSender::send(const Request&, const std::atomic<bool>&) {
    Reply reply;
    reply.failure = "this build has no libcurl";
    return reply;
}

#endif
