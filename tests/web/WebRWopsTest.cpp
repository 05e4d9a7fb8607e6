// The page's data sources against the real SDL 1.2's: the same seeks, reads
// and writes on the same bytes give the same results and positions.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdio>
#include <vector>

#include "WebRWops.h"

namespace {

// One entry of the script that run plays. The order matters, since a relative seek, read or write
// starts at the position the step before it left.
struct Step {
    char what; // s: seek, r: read, w: write
    int a;     // seek offset, or object size
    int b;     // whence, or object count
};

// Seeks past either end, reads of whole and partial objects, and the end.
const std::vector<Step> kSteps = {
    {'r', 4, 3},
    {'s', 0, RW_SEEK_CUR},
    {'s', -5, RW_SEEK_CUR},
    {'r', 3, 2},
    {'s', 100, RW_SEEK_SET},
    {'r', 1, 1},
    {'s', -3, RW_SEEK_END},
    {'r', 2, 5},
    {'s', -100, RW_SEEK_END},
    {'r', 7, 1},
    {'s', 5, RW_SEEK_SET},
    {'w', 2, 3},
    {'s', 0, RW_SEEK_CUR},
    {'r', 0, 4},
    {'r', 4, 0},
    {'s', 18, RW_SEEK_SET},
    {'w', 4, 2},
    {'s', 0, RW_SEEK_CUR},
};

// Plays kSteps on one source and returns two numbers for each step: the call's result, then the
// position after it. What was read is appended to read, so two sources can be compared by results,
// positions and content.
std::vector<int> run(SDL_RWops* rw, std::vector<unsigned char>& read) {
    std::vector<int> results;
    // Must hold the largest write in kSteps, 4 * 2 = 8 bytes; a bigger write step needs a longer
    // array.
    const unsigned char put[8] = {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H'};
    for (const Step& s : kSteps) {
        // Must hold the largest read, now 4 * 3 = 12 bytes.
        unsigned char buffer[64] = {};
        if (s.what == 's') {
            results.push_back(SDL_RWseek(rw, s.a, s.b));
        } else if (s.what == 'r') {
            const int got = SDL_RWread(rw, buffer, s.a, s.b);
            results.push_back(got);
            // Keeps whole objects only. From position 17 of 20, asking for five objects of 2 bytes
            // gives got = 1, so 2 bytes are kept although 3 were left. A result of 0 or below
            // appends nothing.
            if (got > 0)
                read.insert(read.end(), buffer, buffer + got * s.a);
        } else {
            results.push_back(SDL_RWwrite(rw, put, s.a, s.b));
        }
        results.push_back(static_cast<int>(SDL_RWtell(rw)));
    }
    return results;
}

std::vector<unsigned char> bytes20() {
    std::vector<unsigned char> b(20);
    for (int i = 0; i < 20; ++i)
        b[i] = static_cast<unsigned char>('a' + i);
    return b;
}

TEST(WebRWopsTest, MemoryAsSdl) {
    // sdl12-compat over SDL2 is 1.2.50 and later.
    if (SDL_Linked_Version()->patch >= 50)
        GTEST_SKIP() << "needs the classic SDL 1.2.15 (this is sdl12-compat): compares the page's "
                        "RWops with its own return values";
    for (bool constant : {false, true}) {
        SCOPED_TRACE(constant ? "constant memory" : "memory");
        std::vector<unsigned char> sdlBytes = bytes20(), webBytes = bytes20();
        SDL_RWops* sdl =
            constant ? SDL_RWFromConstMem(sdlBytes.data(), 20) : SDL_RWFromMem(sdlBytes.data(), 20);
        SDL_RWops* web = constant ? WebRWops::fromConstMem(webBytes.data(), 20)
                                  : WebRWops::fromMem(webBytes.data(), 20);
        ASSERT_TRUE(sdl && web);
        std::vector<unsigned char> sdlRead, webRead;
        EXPECT_EQ(run(sdl, sdlRead), run(web, webRead));
        EXPECT_EQ(sdlRead, webRead);
        // What the writes left behind, and no write into constant memory.
        EXPECT_EQ(sdlBytes, webBytes);
        if (constant) {
            EXPECT_EQ(webBytes, bytes20());
        }
        EXPECT_EQ(SDL_RWclose(sdl), 0);
        EXPECT_EQ(SDL_RWclose(web), 0);
    }
}

TEST(WebRWopsTest, FileAsSdlAndClosedOnlyWhenAsked) {
    std::vector<std::vector<int>> results;
    std::vector<std::vector<unsigned char>> reads;
    for (bool ours : {false, true}) {
        // Each pass gets a fresh file, open for reading and writing. A C stream needs
        // repositioning between the two directions, so both writes in kSteps have a seek before
        // and after them.
        std::FILE* file = std::tmpfile();
        ASSERT_TRUE(file);
        const std::vector<unsigned char> b = bytes20();
        std::fwrite(b.data(), 1, b.size(), file);
        std::rewind(file);
        SDL_RWops* rw = ours ? WebRWops::fromFP(file, false) : SDL_RWFromFP(file, SDL_FALSE);
        ASSERT_TRUE(rw);
        reads.emplace_back();
        results.push_back(run(rw, reads.back()));
        SDL_RWclose(rw);
        // Not closed by the source: still ours to read and close.
        EXPECT_EQ(std::fseek(file, 0, SEEK_SET), 0);
        unsigned char first = 0;
        EXPECT_EQ(std::fread(&first, 1, 1, file), 1u);
        // The writes start at offsets 5 and 18, so the first byte still has its original value.
        EXPECT_EQ(first, 'a');
        std::fclose(file);
    }
    EXPECT_EQ(results[0], results[1]);
    EXPECT_EQ(reads[0], reads[1]);
}

TEST(WebRWopsTest, ReadAllFromWhereItIs) {
    std::vector<unsigned char> b(50000);
    for (size_t i = 0; i < b.size(); ++i)
        b[i] = static_cast<unsigned char>(i * 7);
    SDL_RWops* rw = WebRWops::fromConstMem(b.data(), static_cast<int>(b.size()));
    // Reading must go on from the current position: 50000 - 3 = 49997 bytes are expected, not the
    // whole block.
    SDL_RWseek(rw, 3, RW_SEEK_SET);
    std::vector<unsigned char> all;
    ASSERT_TRUE(WebRWops::readAll(rw, all));
    EXPECT_EQ(all, std::vector<unsigned char>(b.begin() + 3, b.end()));
    SDL_RWclose(rw);
    EXPECT_FALSE(WebRWops::readAll(nullptr, all));
    EXPECT_EQ(WebRWops::fromFile("/nonexistent/fathomdrift-none", "rb"), nullptr);
}

} // namespace
