/*
 * Sends one board request over HTTP and gives back either a status with a body or a text saying
 * what failed. make prepares libcurl once for the process and gives no sender when that fails, so
 * it has to succeed before send, which calls through the loaded pointers unchecked. send blocks
 * its thread until the transfer ends; meanwhile libcurl calls take for arriving data and progress
 * to ask whether to stop, both working on the Transfer on send's stack. Builds without libcurl get
 * a make that returns null.
 */
#include "CurlBoardSender.h"

#ifdef FATHOMDRIFT_HAVE_CURL
#include <curl/curl.h>

#include <mutex>
#include <type_traits>

#ifdef __linux__
#include <dlfcn.h>
#endif

namespace {

// libcurl's calls. On Linux the game loads libcurl by soname when a board
// is first used instead of linking it: its thirty-odd libraries would
// otherwise load before the first frame of every start.
struct Curl {
    // decltype takes the pointer types from curl's header without making the program need the
    // symbols at link time.
    decltype(&::curl_global_init) globalInit = nullptr;
    decltype(&::curl_easy_init) easyInit = nullptr;
    decltype(&::curl_easy_setopt) easySetopt = nullptr;
    decltype(&::curl_easy_perform) easyPerform = nullptr;
    decltype(&::curl_easy_getinfo) easyGetinfo = nullptr;
    decltype(&::curl_easy_strerror) easyStrerror = nullptr;
    decltype(&::curl_easy_cleanup) easyCleanup = nullptr;
    decltype(&::curl_slist_append) slistAppend = nullptr;
    decltype(&::curl_slist_free_all) slistFreeAll = nullptr;
    // True only when every call above has been found.
    bool ok = false;

    Curl() {
#ifdef __linux__
        // Kept for the process's life, as a linked library is.
        void* library = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
        // The pointers stay null and ok stays false, which make turns into no sender.
        if (!library)
            return;
        // Casts the symbol to the type of the pointer being filled; false when the library lacks
        // the name.
        auto find = [library](auto& call, const char* name) {
            call = reinterpret_cast<std::remove_reference_t<decltype(call)>>(dlsym(library, name));
            return call != nullptr;
        };
        ok = find(globalInit, "curl_global_init") && find(easyInit, "curl_easy_init") &&
             find(easySetopt, "curl_easy_setopt") && find(easyPerform, "curl_easy_perform") &&
             find(easyGetinfo, "curl_easy_getinfo") && find(easyStrerror, "curl_easy_strerror") &&
             find(easyCleanup, "curl_easy_cleanup") && find(slistAppend, "curl_slist_append") &&
             find(slistFreeAll, "curl_slist_free_all");
#else
        globalInit = &::curl_global_init;
        easyInit = &::curl_easy_init;
        easySetopt = &::curl_easy_setopt;
        easyPerform = &::curl_easy_perform;
        easyGetinfo = &::curl_easy_getinfo;
        easyStrerror = &::curl_easy_strerror;
        easyCleanup = &::curl_easy_cleanup;
        slistAppend = &::curl_slist_append;
        slistFreeAll = &::curl_slist_free_all;
        ok = true;
#endif
    }
};

const Curl& curl() {
    // Loaded at the first call; the language runs this initialisation once even when threads race
    // to it.
    static const Curl once;
    return once;
}

// What the callbacks share with send during one transfer. stop points at the caller's flag, which
// must outlive the call.
struct Transfer {
    std::string body;
    bool tooLong = false;
    const std::atomic<bool>* stop = nullptr;
};

// libcurl may deliver a body in many pieces. Returning fewer bytes than it offered makes it end
// the transfer with an error.
std::size_t take(char* data, std::size_t size, std::size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    const std::size_t bytes = size * count;
    // Checked before appending, so body never grows past the limit: 65536 bytes in all still fit,
    // one more does not.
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
    // Kept from the first call, so a failed load or start is not tried again.
    static bool usable = false;
    std::call_once(
        started, [] { usable = curl().ok && curl().globalInit(CURL_GLOBAL_DEFAULT) == CURLE_OK; });
    if (!usable)
        return nullptr;
    return std::make_unique<CurlBoardSender>();
}

IBoardSender::Reply CurlBoardSender::send(const Request& request, const std::atomic<bool>& stop) {
    Reply reply;
    const Curl& lib = ::curl();
    CURL* curl = lib.easyInit();
    if (!curl) {
        reply.failure = "libcurl could not start a request";
        return reply;
    }
    // The callbacks get this object's address, so it has to live until easyPerform returns.
    Transfer transfer;
    transfer.stop = &stop;
    // libcurl uses this list without copying it, so it is freed only after the transfer.
    curl_slist* headers = nullptr;
    for (const auto& [name, value] : request.headers)
        headers = lib.slistAppend(headers, (name + ": " + value).c_str());
    // No "Expect: 100-continue" wait before the body.
    headers = lib.slistAppend(headers, "Expect:");
    lib.easySetopt(curl, CURLOPT_URL, request.url.c_str());
#if LIBCURL_VERSION_NUM >= 0x075500
    // Which option exists depends on the headers built against: newer ones take names, older ones
    // a bit mask.
    lib.easySetopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
#else
    lib.easySetopt(curl, CURLOPT_PROTOCOLS, CURLPROTO_HTTP | CURLPROTO_HTTPS);
#endif
    // A redirect comes back as an ordinary reply with its 3xx status.
    lib.easySetopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    // Threads: no signals for time-outs.
    lib.easySetopt(curl, CURLOPT_NOSIGNAL, 1L);
    lib.easySetopt(curl, CURLOPT_CONNECTTIMEOUT_MS, connectTimeoutMs);
    lib.easySetopt(curl, CURLOPT_TIMEOUT_MS, totalTimeoutMs);
    lib.easySetopt(curl, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    if (request.method == "POST") {
        // The body is not copied either, so request must stay unchanged during the transfer. The
        // explicit size lets it hold zero bytes. Other methods send no body.
        lib.easySetopt(curl, CURLOPT_POSTFIELDS, request.body.data());
        lib.easySetopt(curl, CURLOPT_POSTFIELDSIZE_LARGE,
                       static_cast<curl_off_t>(request.body.size()));
    }
    lib.easySetopt(curl, CURLOPT_HTTPHEADER, headers);
    lib.easySetopt(curl, CURLOPT_USERAGENT, "fathomdrift");
    lib.easySetopt(curl, CURLOPT_WRITEFUNCTION, take);
    lib.easySetopt(curl, CURLOPT_WRITEDATA, &transfer);
    // Progress calls are off by default; without this line the stop flag would never be looked at.
    lib.easySetopt(curl, CURLOPT_NOPROGRESS, 0L);
    lib.easySetopt(curl, CURLOPT_XFERINFOFUNCTION, progress);
    lib.easySetopt(curl, CURLOPT_XFERINFODATA, &transfer);
    const CURLcode code = lib.easyPerform(curl);
    // CURLE_OK means an answer arrived, not that the server agreed: a 404 comes this way too, with
    // failure left empty.
    if (code == CURLE_OK) {
        long status = 0;
        lib.easyGetinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        reply.status = static_cast<int>(status);
        reply.body = std::move(transfer.body);
    } else {
        // A refused piece looks like a plain write error to libcurl, so tooLong supplies the
        // clearer text. A stop is reported in libcurl's own words.
        reply.failure = transfer.tooLong ? "the answer was too long" : lib.easyStrerror(code);
    }
    lib.slistFreeAll(headers);
    lib.easyCleanup(curl);
    return reply;
}

#else

// Null tells the caller that sending is unavailable.
std::unique_ptr<IBoardSender> CurlBoardSender::make() {
    return nullptr;
}

IBoardSender::Reply CurlBoardSender::send(const Request&, const std::atomic<bool>&) {
    Reply reply;
    reply.failure = "this build has no libcurl";
    return reply;
}

#endif
