/*
 * Turns the raw bytes a sender gave into a name fit to show. clean() decodes them to code points,
 * drops and trims on those, encodes the rest again and looks for refused words, so length is
 * counted in code points and not in bytes. The refused words are stored in lower case and compared
 * with lowered words. clean() only reads that set, so calls may run side by side once loading is
 * done.
 */
#include "PlayerName.h"

#include <cctype>
#include <fstream>
#include <vector>

namespace {
// The code points of valid UTF-8 (overlong forms, surrogates and bytes
// that begin nothing are dropped).
std::vector<char32_t> decode(const std::string& text) {
    std::vector<char32_t> out;
    std::size_t i = 0;
    while (i < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        int length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (length == 0 || i + length > text.size()) {
            ++i;
            continue;
        }
        char32_t point = length == 1   ? c
                         : length == 2 ? (c & 0x1F)
                         : length == 3 ? (c & 0x0F)
                                       : (c & 0x07);
        bool valid = true;
        for (int k = 1; k < length; ++k) {
            const unsigned char more = static_cast<unsigned char>(text[i + k]);
            if ((more >> 6) != 2) {
                valid = false;
                break;
            }
            point = (point << 6) | (more & 0x3F);
        }
        static const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
        // A bad sequence costs one byte, not its whole length, so a good character after a broken
        // start survives: in E2 41 the E2 goes and the 'A' stays. least[] refuses overlong forms:
        // C0 80 decodes to 0, below the 0x80 that two bytes must reach.
        if (!valid || point < least[length] || point > 0x10FFFF ||
            (point >= 0xD800 && point <= 0xDFFF)) {
            ++i;
            continue;
        }
        out.push_back(point);
        i += length;
    }
    return out;
}

// The reverse of decode: U+00E9 gives 0xC0 | 3 and 0x80 | 0x29, the bytes C3 A9.
std::string encode(const std::vector<char32_t>& points) {
    std::string out;
    for (char32_t p : points) {
        if (p < 0x80) {
            out += static_cast<char>(p);
        } else if (p < 0x800) {
            out += static_cast<char>(0xC0 | (p >> 6));
            out += static_cast<char>(0x80 | (p & 0x3F));
        } else if (p < 0x10000) {
            out += static_cast<char>(0xE0 | (p >> 12));
            out += static_cast<char>(0x80 | ((p >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (p & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (p >> 18));
            out += static_cast<char>(0x80 | ((p >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((p >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (p & 0x3F));
        }
    }
    return out;
}

bool removed(char32_t p) {
    // C0, DEL, C1; the bidirectional embeddings, overrides and isolates;
    // the line and paragraph separators.
    return p < 0x20 || (p >= 0x7F && p <= 0x9F) || (p >= 0x202A && p <= 0x202E) ||
           (p >= 0x2066 && p <= 0x2069) || p == 0x2028 || p == 0x2029 || p == 0xFEFF;
}

// Blanks matter only at the ends of a name; clean() leaves those inside it alone.
bool blank(char32_t p) {
    return p == ' ' || p == 0xA0 || p == 0x3000 || (p >= 0x2000 && p <= 0x200B);
}

std::string lowered(std::string word) {
    for (char& c : word)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return word;
}
} // namespace

bool PlayerName::loadRefused(const std::string& path) {
    std::ifstream in(path);
    if (!in)
        return false;
    std::string line;
    while (std::getline(in, line)) {
        // A # counts anywhere in the line, so "word # note" loads "word". Trimming the end also
        // takes the carriage return of a file with Windows line ends.
        const auto hash = line.find('#');
        if (hash != std::string::npos)
            line.erase(hash);
        while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back())))
            line.pop_back();
        std::size_t first = 0;
        while (first < line.size() && std::isspace(static_cast<unsigned char>(line[first])))
            ++first;
        if (first < line.size())
            refuse(line.substr(first));
    }
    return true;
}

void PlayerName::refuse(const std::string& word) {
    // An entry can match only if it is one run of ASCII letters and digits, since hasRefusedWord
    // builds no other words.
    refused.insert(lowered(word));
}

bool PlayerName::hasRefusedWord(const std::string& name) const {
    // Words are runs of ASCII letters and digits; any other character
    // (a blank, a dot, a letter beyond ASCII) parts them.
    std::string word;
    // The loop runs one step past the end, with a blank standing in there, so a word that ends the
    // name is tested too. With "bad" refused, "so Bad" is caught and "bad1" is not.
    for (std::size_t i = 0; i <= name.size(); ++i) {
        const unsigned char c = i < name.size() ? static_cast<unsigned char>(name[i]) : ' ';
        if (c < 0x80 && std::isalnum(c)) {
            word += static_cast<char>(std::tolower(c));
            continue;
        }
        if (!word.empty() && refused.count(word))
            return true;
        word.clear();
    }
    return false;
}

std::string PlayerName::clean(const std::string& raw) const {
    std::vector<char32_t> points;
    // The cut at 1024 bytes bounds the work; a character split by it is dropped by decode.
    for (char32_t p : decode(raw.substr(0, 1024)))
        if (!removed(p))
            points.push_back(p);
    std::size_t first = 0, last = points.size();
    while (first < last && blank(points[first]))
        ++first;
    // The start is trimmed before the cut, so leading blanks use up no length, and the end after
    // it, as the cut may leave a blank last. With 3 blanks, 23 letters, a blank and 5 letters,
    // first is 3, last goes from 32 to 27, then to 26, leaving the 23 letters.
    if (last - first > maxChars)
        last = first + maxChars;
    while (last > first && blank(points[last - 1]))
        --last;
    const std::string name =
        encode(std::vector<char32_t>(points.begin() + first, points.begin() + last));
    // Tested last, on the very text to be shown, so a control character put inside a refused word
    // does not hide it.
    if (name.empty() || hasRefusedWord(name))
        return anonymous;
    return name;
}
