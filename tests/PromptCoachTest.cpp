// Which prompt a new player sees: one at a time, the most urgent first once
// the one shown has had its moment, and each retired for good by what the
// player does, shown or not.
#include <gtest/gtest.h>

#include "PromptCoach.h"

namespace {
using Prompt = PromptCoach::Prompt;
using Situation = PromptCoach::Situation;
using Deeds = PromptCoach::Deeds;

Situation calm() {
    return {};
}
} // namespace

TEST(PromptCoach, TheMostUrgentWantedPromptAfterTheShownOneHadItsMoment) {
    struct Case {
        const char* name;
        Situation now;
        Prompt expected;
    } cases[] = {
        {"nothing going on: steering", calm(), Prompt::Steer},
        {"the fuel low", {false, false, 60.0}, Prompt::Fuel},
        {"a rising mine over the fuel", {false, true, 60.0}, Prompt::Mines},
        {"the torpedo over everything", {true, true, 60.0}, Prompt::Torpedo},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PromptCoach coach;
        coach.beginRun(true);
        EXPECT_EQ(coach.step(16, calm(), {}), Prompt::Steer);
        // The steering prompt holds the stage for its moment first.
        if (c.expected != Prompt::Steer) {
            EXPECT_EQ(coach.step(16, c.now, {}), Prompt::Steer);
        }
        EXPECT_EQ(coach.step(PromptCoach::holdMs, c.now, {}), c.expected);
    }
}

TEST(PromptCoach, EachDeedRetiresItsPromptForGoodEvenUnshown) {
    struct Case {
        Deeds done;
        Prompt retired;
        Situation wanting;
    } cases[] = {
        {{true, false, false, false}, Prompt::Steer, calm()},
        {{false, true, false, false}, Prompt::Torpedo, {true, false, 100.0}},
        {{false, false, true, false}, Prompt::Fuel, {false, false, 50.0}},
        {{false, false, false, true}, Prompt::Mines, {false, true, 100.0}},
    };
    for (const Case& c : cases) {
        PromptCoach coach;
        coach.beginRun(true);
        coach.step(16, c.wanting, c.done);
        EXPECT_TRUE(coach.isRetired(c.retired));
        // Later runs do not bring it back.
        coach.endRun();
        coach.beginRun(true);
        for (int i = 0; i < 5; ++i)
            EXPECT_NE(coach.step(PromptCoach::holdMs, c.wanting, {}), c.retired);
    }
}

TEST(PromptCoach, ARunWithoutPromptsShowsNoneButStillLearns) {
    PromptCoach coach;
    coach.beginRun(false);
    EXPECT_EQ(coach.step(16, {true, true, 10.0}, {true, false, false, false}), Prompt::None);
    EXPECT_TRUE(coach.isRetired(Prompt::Steer));
    EXPECT_FALSE(coach.allRetired());
    coach.retireAll();
    coach.beginRun(true);
    EXPECT_EQ(coach.step(PromptCoach::holdMs, {true, true, 10.0}, {}), Prompt::None);
}
