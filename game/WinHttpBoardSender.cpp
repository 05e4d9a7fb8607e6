/*
 * Sends one board request through WinHTTP and waits for the answer on the calling thread. send
 * splits the address, opens session, connection and request in turn, then reads the body piece by
 * piece. A step that fails puts its reason in reply.failure and returns early, before status and
 * body are filled in. Outside Windows make gives null and send only reports a failure.
 */
#include "WinHttpBoardSender.h"

#ifdef _WIN32
#include <windows.h>
#include <winhttp.h>

#include <string>

namespace {

std::wstring widened(const std::string& text) {
    if (text.empty())
        return std::wstring();
    // The first call, without a buffer, only counts the wide characters; the second fills a string
    // of that size. The length is given, so no terminating null is counted. Empty text has
    // returned already, since the function fails on a length of 0.
    const int size =
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size);
    return out;
}

// Each handle closed however the request ends.
struct Handle {
    HINTERNET h = nullptr;
    ~Handle() {
        if (h)
            WinHttpCloseHandle(h);
    }
};

} // namespace

std::unique_ptr<IBoardSender> WinHttpBoardSender::make() {
    return std::make_unique<WinHttpBoardSender>();
}

IBoardSender::Reply WinHttpBoardSender::send(const Request& request,
                                             const std::atomic<bool>& stop) {
    Reply reply;
    const std::wstring url = widened(request.url);
    wchar_t host[256] = {};
    wchar_t path[2048] = {};
    wchar_t extra[2048] = {};
    URL_COMPONENTS parts{};
    parts.dwStructSize = sizeof parts;
    // With a buffer and its size given, WinHttpCrackUrl copies each part there with a terminating
    // null, and fails if a part does not fit.
    parts.lpszHostName = host;
    parts.dwHostNameLength = static_cast<DWORD>(std::size(host));
    parts.lpszUrlPath = path;
    parts.dwUrlPathLength = static_cast<DWORD>(std::size(path));
    parts.lpszExtraInfo = extra;
    parts.dwExtraInfoLength = static_cast<DWORD>(std::size(extra));
    if (!WinHttpCrackUrl(url.c_str(), 0, 0, &parts) ||
        (parts.nScheme != INTERNET_SCHEME_HTTP && parts.nScheme != INTERNET_SCHEME_HTTPS)) {
        reply.failure = "not an http or https address";
        return reply;
    }
    // The three handles are locals of send, so they close in reverse order: request, connection,
    // session.
    Handle session{WinHttpOpen(L"fathomdrift", WINHTTP_ACCESS_TYPE_DEFAULT_PROXY,
                               WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0)};
    if (!session.h) {
        reply.failure = "WinHTTP could not start";
        return reply;
    }
    // The limits are for resolving the name, connecting, sending and receiving, in that order:
    // 5000 ms for the first two, 15000 ms for the others.
    WinHttpSetTimeouts(session.h, connectTimeoutMs, connectTimeoutMs, totalTimeoutMs,
                       totalTimeoutMs);
    Handle connection{WinHttpConnect(session.h, host, parts.nPort, 0)};
    // The query was split from the path and is joined on again: "/a" and "?b=1" give "/a?b=1".
    const std::wstring target = std::wstring(path) + extra;
    // A failed connection leaves call.h null as well, so the one check below covers both.
    Handle call{connection.h ? WinHttpOpenRequest(
                                   connection.h, widened(request.method).c_str(), target.c_str(),
                                   nullptr, WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES,
                                   parts.nScheme == INTERNET_SCHEME_HTTPS ? WINHTTP_FLAG_SECURE : 0)
                             : nullptr};
    if (!call.h) {
        reply.failure = "WinHTTP could not make the request";
        return reply;
    }
    // A redirect is not followed; its own status, such as 302, comes back in the reply.
    DWORD never = WINHTTP_OPTION_REDIRECT_POLICY_NEVER;
    WinHttpSetOption(call.h, WINHTTP_OPTION_REDIRECT_POLICY, &never, sizeof never);
    std::wstring headers;
    for (const auto& [name, value] : request.headers)
        headers += widened(name + ": " + value + "\r\n");
    void* body =
        request.body.empty() ? WINHTTP_NO_REQUEST_DATA : const_cast<char*>(request.body.data());
    const DWORD size = static_cast<DWORD>(request.body.size());
    // The length of -1 lets WinHTTP measure the null-terminated headers itself. The size stands
    // twice: the bytes sent now and the total, as the whole body goes at once.
    if (!WinHttpSendRequest(call.h,
                            headers.empty() ? WINHTTP_NO_ADDITIONAL_HEADERS : headers.c_str(),
                            static_cast<DWORD>(-1L), body, size, size, 0) ||
        !WinHttpReceiveResponse(call.h, nullptr)) {
        reply.failure = "no answer (WinHTTP error " + std::to_string(GetLastError()) + ")";
        return reply;
    }
    DWORD status = 0;
    DWORD length = sizeof status;
    WinHttpQueryHeaders(call.h, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                        WINHTTP_HEADER_NAME_BY_INDEX, &status, &length, WINHTTP_NO_HEADER_INDEX);
    std::string text;
    for (;;) {
        // Looked at between pieces only; a call that is already waiting runs to its end or its
        // time-out.
        if (stop) {
            reply.failure = "stopped";
            return reply;
        }
        DWORD available = 0;
        if (!WinHttpQueryDataAvailable(call.h, &available)) {
            reply.failure = "the answer was cut";
            return reply;
        }
        if (available == 0)
            break;
        // Checked before the piece is read: with 60000 bytes held, 6000 more would pass 65536 and
        // end the request, while exactly 65536 is still accepted.
        if (text.size() + available > maxReply) {
            reply.failure = "the answer was too long";
            return reply;
        }
        std::string chunk(available, '\0');
        DWORD read = 0;
        if (!WinHttpReadData(call.h, chunk.data(), available, &read)) {
            reply.failure = "the answer was cut";
            return reply;
        }
        // A read may bring fewer bytes than were announced, so only those that came are kept.
        text.append(chunk.data(), read);
    }
    // Set only once the body is complete. A status such as 404 is no failure here; the caller has
    // to look at it.
    reply.status = static_cast<int>(status);
    reply.body = std::move(text);
    return reply;
}

#else

std::unique_ptr<IBoardSender> WinHttpBoardSender::make() {
    return nullptr;
}

IBoardSender::Reply WinHttpBoardSender::send(const Request&, const std::atomic<bool>&) {
    Reply reply;
    reply.failure = "WinHTTP is Windows' own";
    return reply;
}

#endif
