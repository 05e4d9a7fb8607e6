#pragma once
#include <map>
#include <mutex>
#include <set>
#include <string>

// The page's own files, served as tests/web/serve.js serves them: only the
// page, its worker and the files the worker keeps (its FILES list), never
// another file of the folder, never a link; validators (a 304 when
// unchanged), compressed when asked (a .gz beside the file when it is
// newer; the HTTP library compresses text, scripts and JSON itself),
// and the cross-origin isolation headers the page's clock needs.
class PageFiles {
  public:
    struct Answer {
        int status = 404;
        std::string body;
        std::map<std::string, std::string> headers;
    };
    explicit PageFiles(std::string folder) : root(std::move(folder)) {}
    // name: the path without its leading '/'; head: no body.
    Answer get(std::string name, const std::string& ifNoneMatch, const std::string& ifModifiedSince,
               const std::string& acceptEncoding);
    const std::string& folder() const { return root; }

  private:
    struct Kept {
        long long mtimeNs = 0;
        long long size = 0;
        std::string body, gzip, etag, modified;
    };
    std::set<std::string> pageFiles(const std::string& page);
    std::string root;
    std::mutex lock;
    std::map<std::string, Kept> memo;
};
