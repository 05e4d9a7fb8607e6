#pragma once
#include <set>
#include <string>

// What a board shows for the name a sender gave: valid UTF-8 only, control
// characters (and the bidirectional overrides that reorder what follows)
// removed, trimmed, at most maxChars characters; empty, or holding a
// refused word (whole words, ignoring case), it is "Anonymous".
class PlayerName {
  public:
    static constexpr std::size_t maxChars = 24;
    static constexpr const char* anonymous = "Anonymous";

    // The refused words, one a line (# starts a comment); false when the
    // file cannot be read.
    bool loadRefused(const std::string& path);
    void refuse(const std::string& word);
    std::string clean(const std::string& raw) const;
    std::size_t refusedCount() const { return refused.size(); }

  private:
    bool hasRefusedWord(const std::string& name) const;
    std::set<std::string> refused;
};
