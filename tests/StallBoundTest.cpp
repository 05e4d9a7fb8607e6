// The test-only switch for the stall pause: what FATHOMDRIFT_STALL_MS
// values mean, and which gaps are stalls under each bound.
#include <gtest/gtest.h>

#include "GameConfig.h"
#include "StallBound.h"

TEST(StallBound, ValuesOfTheVariable) {
    const Uint32 real = config::run::longestPlayedGap;
    const struct {
        const char* value;
        Uint32 bound;
    } cases[] = {
        {nullptr, real},
        {"", real},
        {"abc", real},
        {"12x", real},
        {"-5", real},
        {"99999999999999999999", real},
        {"4294967296", real},
        {"0", 0},
        {"1", 1},
        {"60000", 60000},
        {"4294967295", 4294967295u},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(unset)");
        EXPECT_EQ(StallBound::parse(c.value), c.bound);
    }
}

TEST(StallBound, GapsOverTheBoundAreStalls) {
    EXPECT_FALSE(StallBound::isStall(1000, 1000));
    EXPECT_TRUE(StallBound::isStall(1001, 1000));
    EXPECT_FALSE(StallBound::isStall(59999, 60000));
    // Off: no gap is a stall.
    EXPECT_FALSE(StallBound::isStall(0xFFFFFFFFu, 0));
}
