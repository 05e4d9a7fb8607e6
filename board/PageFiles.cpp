/*
 * Answers a request for one page file from disk, with a memo that saves hashing and compressing it
 * again. get() chooses the page, tests the name against the set pageFiles() builds from the worker
 * script, reads the file, then takes or remakes its memo entry, which holds while the file's time
 * and size match. The headers come from that entry, and the request's validators decide between a
 * 304 and a body. Requests share the memo, guarded by lock. A refused name or an unreadable file
 * leaves the answer at its default 404.
 */
#include "PageFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cctype>
#include <ctime>
#include <vector>

#include "Digest.h"

namespace {
// The file's content, opened without following a link; false for a link,
// a folder or anything else that is not a plain file.
bool readPlain(const std::string& path, std::string& body, struct stat& info) {
    // O_NOFOLLOW makes open fail when the last part of the path is a link, and O_NONBLOCK keeps it
    // from waiting on a pipe that has no writer. The type is then tested on the open descriptor,
    // so the test and the read concern the same file even if the path is replaced in between.
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool ok = fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    if (ok) {
        body.clear();
        char buffer[65536];
        ssize_t n;
        while ((n = read(fd, buffer, sizeof buffer)) > 0)
            body.append(buffer, static_cast<std::size_t>(n));
        // Zero is the end of the file; a negative count is a read error, and body may then hold
        // only a part.
        ok = n == 0;
    }
    close(fd);
    return ok;
}

long long mtimeNs(const struct stat& info) {
    return static_cast<long long>(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec;
}

std::string extension(const std::string& name) {
    const auto dot = name.rfind('.');
    return dot == std::string::npos ? "" : name.substr(dot);
}

std::string contentType(const std::string& ext) {
    static const std::map<std::string, std::string> types = {
        {".html", "text/html; charset=utf-8"},
        {".js", "text/javascript; charset=utf-8"},
        {".wasm", "application/wasm"},
        {".data", "application/octet-stream"},
        {".png", "image/png"},
        {".ico", "image/x-icon"},
        {".webmanifest", "application/manifest+json"},
        {".json", "application/json"},
    };
    const auto found = types.find(ext);
    return found == types.end() ? "application/octet-stream" : found->second;
}

bool compressible(const std::string& ext) {
    return ext == ".html" || ext == ".js" || ext == ".wasm" || ext == ".data" || ext == ".ico" ||
           ext == ".webmanifest" || ext == ".json";
}

// The HTTP library compresses these types itself (gzip or brotli, as the
// client asks): given plain, or they would be compressed twice.
bool compressedByServer(const std::string& ext) {
    return ext == ".html" || ext == ".js" || ext == ".json";
}

std::string gzipped(const std::string& body) {
    z_stream z{};
    // 15 + 16 asks zlib for its largest window and a gzip wrapper. deflateBound leaves room for
    // the whole result, so one deflate call with Z_FINISH can complete, and the string is then cut
    // to what was written. A failure gives an empty string, which get() takes as having no packed
    // copy.
    if (deflateInit2(&z, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return {};
    std::string out(deflateBound(&z, body.size()), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(body.data()));
    z.avail_in = static_cast<uInt>(body.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    const int status = deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return status == Z_STREAM_END ? out : std::string();
}

std::string httpDate(std::time_t t) {
    std::tm utc{};
    gmtime_r(&t, &utc);
    char text[64];
    std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S GMT", &utc);
    return text;
}

std::time_t parseHttpDate(const std::string& text) {
    std::tm utc{};
    if (!strptime(text.c_str(), "%a, %d %b %Y %H:%M:%S GMT", &utc))
        return -1;
    return timegm(&utc);
}

// Pairs of hex digits become bytes, and the bytes become letters of 6 bits each, without padding.
// For "ff", 255 >> 2 is 63, '_'; the 2 bits left are shifted up by 4 to make 48, 'w', so the
// result is "_w".
std::string base64url(const std::string& hexDigits) {
    static const char alphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string bytes;
    for (std::size_t i = 0; i + 1 < hexDigits.size(); i += 2)
        bytes += static_cast<char>(std::stoi(hexDigits.substr(i, 2), nullptr, 16));
    std::string out;
    unsigned value = 0;
    int bits = 0;
    for (unsigned char c : bytes) {
        value = (value << 8) | c;
        bits += 8;
        while (bits >= 6) {
            out += alphabet[(value >> (bits - 6)) & 63];
            bits -= 6;
        }
    }
    if (bits > 0)
        out += alphabet[(value << (6 - bits)) & 63];
    return out;
}
// The strings of a JSON list of plain strings.
std::vector<std::string> jsonStrings(const std::string& list) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i] != '"')
            continue;
        std::string item;
        for (++i; i < list.size() && list[i] != '"'; ++i) {
            // The backslash is dropped and the character after it kept as it stands, so an escaped
            // quote does not end the item.
            if (list[i] == '\\' && i + 1 < list.size())
                ++i;
            item += list[i];
        }
        out.push_back(item);
    }
    return out;
}

// word in text, not inside a longer word.
bool wordIn(const std::string& text, const std::string& word) {
    auto isWord = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
    // A match inside a longer word moves the search on by one character: in "xgzip, gzip" the
    // match at 1 fails for the x before it, and the one at 7 counts.
    for (auto at = text.find(word); at != std::string::npos; at = text.find(word, at + 1))
        if ((at == 0 || !isWord(text[at - 1])) &&
            (at + word.size() == text.size() || !isWord(text[at + word.size()])))
            return true;
    return false;
}
} // namespace

std::set<std::string> PageFiles::pageFiles(const std::string& page) {
    std::set<std::string> names = {page, "fathomdrift.js", "fathomdrift.wasm", "fathomdrift.data"};
    std::string worker;
    struct stat info {};
    if (!readPlain(root + "/sw.js", worker, info))
        return names;
    // Its line `const FILES = [...];`.
    static const std::string head = "const FILES = ";
    std::size_t at = 0;
    while (at < worker.size()) {
        std::size_t end = worker.find('\n', at);
        if (end == std::string::npos)
            end = worker.size();
        const std::string line = worker.substr(at, end - at);
        // The length test wants at least one character between "[" and "];", so an empty list does
        // not match, and sw.js itself then stays out of the set.
        if (line.size() > head.size() + 3 && line.compare(0, head.size(), head) == 0 &&
            line[head.size()] == '[' && line.compare(line.size() - 2, 2, "];") == 0) {
            names.insert("sw.js");
            for (const std::string& name : jsonStrings(line.substr(head.size())))
                if (name != "./")
                    names.insert(name);
            break;
        }
        at = end + 1;
    }
    return names;
}

PageFiles::Answer PageFiles::get(std::string name, const std::string& ifNoneMatch,
                                 const std::string& ifModifiedSince,
                                 const std::string& acceptEncoding) {
    Answer answer;
    std::string probe;
    struct stat info {};
    // The page and the set of names are worked out anew for each request, so files replaced in the
    // folder count without a restart.
    const std::string page =
        readPlain(root + "/index.html", probe, info) ? "index.html" : "fathomdrift.html";
    if (name.empty())
        name = page;
    if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos ||
        name[0] == '.' || !pageFiles(page).count(name))
        return answer;
    const std::string path = root + "/" + name;
    std::string body;
    if (!readPlain(path, body, info))
        return answer;
    Kept kept;
    {
        // Hashing and packing are done under the lock, so requests that arrive together for a
        // changed file wait and share one result. kept is a copy, so nothing after this block
        // needs the lock.
        std::lock_guard<std::mutex> held(lock);
        auto found = memo.find(name);
        if (found != memo.end() && found->second.mtimeNs == mtimeNs(info) &&
            found->second.size == info.st_size) {
            kept = found->second;
        } else {
            kept.mtimeNs = mtimeNs(info);
            kept.size = info.st_size;
            kept.body = body;
            // The tag is weak because it stands for the plain and the compressed bytes alike. Its
            // 40 hex digits are 160 bits, which make 27 letters.
            kept.etag = "W/\"" + base64url(Digest::sha256(body).substr(0, 40)) + "\"";
            kept.modified = httpDate(info.st_mtim.tv_sec);
            if (compressible(extension(name)) && !compressedByServer(extension(name))) {
                std::string packed;
                struct stat packedInfo {};
                // A .gz older than the file is passed over and the body packed here instead. It is
                // looked for only while the entry is remade, that is, when the file's own time or
                // size has changed.
                if (readPlain(path + ".gz", packed, packedInfo) &&
                    mtimeNs(packedInfo) >= mtimeNs(info))
                    kept.gzip = packed;
                else
                    kept.gzip = gzipped(body);
            }
            memo[name] = kept;
        }
    }
    // no-cache lets a client keep the file but makes it ask before using it again, and the two
    // validators let that question end in a 304, which carries these headers too.
    answer.headers = {
        {"Content-Type", contentType(extension(name))},
        {"Cache-Control", "no-cache"},
        {"ETag", kept.etag},
        {"Last-Modified", kept.modified},
        {"Vary", "Accept-Encoding"},
        {"Cross-Origin-Opener-Policy", "same-origin"},
        {"Cross-Origin-Embedder-Policy", "require-corp"},
    };
    if (name == "sw.js")
        answer.headers["Service-Worker-Allowed"] = "/";
    bool unchanged = false;
    // Tags outrank the date, as HTTP asks: If-Modified-Since is read only when no tag was sent.
    if (!ifNoneMatch.empty()) {
        // A list of tags, parted by commas and blanks.
        std::size_t at = 0;
        while (at <= ifNoneMatch.size()) {
            std::size_t end = ifNoneMatch.find(',', at);
            if (end == std::string::npos)
                end = ifNoneMatch.size();
            std::size_t first = at, last = end;
            while (first < last && std::isspace(static_cast<unsigned char>(ifNoneMatch[first])))
                ++first;
            while (last > first && std::isspace(static_cast<unsigned char>(ifNoneMatch[last - 1])))
                --last;
            if (ifNoneMatch.compare(first, last - first, kept.etag) == 0)
                unchanged = true;
            at = end + 1;
        }
    } else if (!ifModifiedSince.empty()) {
        const std::time_t since = parseHttpDate(ifModifiedSince);
        // Both sides are whole seconds: the file's time goes through its header form, which drops
        // the nanoseconds, so a client sending back our own Last-Modified gets a 304. An
        // unreadable date is -1 and fails the first test.
        unchanged = since >= 0 && since >= parseHttpDate(kept.modified);
    }
    if (unchanged) {
        answer.status = 304;
        return answer;
    }
    answer.status = 200;
    // gzip is empty for types the HTTP library compresses, for those not worth packing and after a
    // failed packing; the plain body goes out then.
    if (!kept.gzip.empty() && wordIn(acceptEncoding, "gzip")) {
        answer.body = kept.gzip;
        answer.headers["Content-Encoding"] = "gzip";
    } else {
        answer.body = kept.body;
    }
    return answer;
}
