// The small files beside the record: where they lie, and which of their
// lines count (those after the header).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SideLog.h"

using Lines = std::vector<std::string>;

TEST(SideLog, LinesAfterTheFirstHeaderLineOnly) {
    struct Case {
        const char* content;
        Lines lines;
    } cases[] = {
        {"[DAILY]\na=1\nb=2\n", {"a=1", "b=2"}},
        {"junk\n[DAILY]\na=1", {"a=1"}}, // before the header: passed over; last line unended
        {"[DAILY]\r\na=1\r\n\r\nb=2\r\n", {"a=1", "", "b=2"}}, // CR LF ends
        {"[DAILY]\n[DAILY]\na\n", {"[DAILY]", "a"}},           // only the first header is one
        {"a=1\nb=2\n", {}},                                    // no header
        {" [DAILY]\na=1\n", {}},                               // the header's line exactly
        {"[DAILY]", {}},
        {"", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SideLog::linesAfter(c.content, "[DAILY]"), c.lines) << c.content;
}

TEST(SideLog, PathBesideTheRecord) {
    EXPECT_EQ(SideLog::pathBeside("../resources/highscore.log", "daily.log"),
              "../resources/daily.log");
    EXPECT_EQ(SideLog::pathBeside("highscore.log", "stats.log"), "stats.log");
    EXPECT_EQ(SideLog::pathBeside("", "stats.log"), "") << "no record, no file beside it";
}
