#pragma once
#include <string>

// SHA-256 and HMAC-SHA-256 (OpenSSL's libcrypto), as lowercase hex.
class Digest {
  public:
    static std::string sha256(const std::string& data);
    static std::string hmac(const std::string& key, const std::string& data);
    // Bytes from the system's generator; empty when it fails.
    static std::string randomBytes(int count);
    static std::string hex(const unsigned char* data, std::size_t size);
    // Equal without telling by the time taken where they differ.
    static bool same(const std::string& a, const std::string& b);
};
