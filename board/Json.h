#pragma once
#include <string>

// A JSON string literal of UTF-8 text: quotes, backslashes and control
// characters escaped, and <, >, & and U+2028/U+2029 too, so an answer is
// safe wherever a page puts it.
class Json {
  public:
    static std::string quote(const std::string& text);
    static std::string error(const std::string& sentence);
};
