// The pass rate kept in the settings file: an "fps=" line read beside the
// sound setting; a value the loop cannot use leaves the default.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "Files.h"
#include "Harness.h"
#include "LoopSettings.h"
#include "SoundSettings.h"

TEST(LoopSettings, TheFpsLineOfTheSettingsFileGivesTheRate) {
    const struct {
        const char* content;
        int rate;
    } rows[] = {
        {"fps=45\n", 45},
        {"sound=off\nfps=120\n", 120},
        {"fps=144\r\nsound=on\r\n", 144},
        {"fps=max\n", 0},
        {"fps=0", 0},
        // The last line wins, as for the sound.
        {"fps=30\nfps=90\n", 90},
        {"fps=29\n", LoopSettings::unset},
        {"fps=1001\n", LoopSettings::unset},
        {"fps=sixty\n", LoopSettings::unset},
        {"fps= 60\n", LoopSettings::unset},
        {"FPS=60\n", LoopSettings::unset},
        {"sound=on\n", LoopSettings::unset},
        {"", LoopSettings::unset},
    };
    const std::string path = harness::tempPath("settings.ini");
    for (const auto& row : rows) {
        SCOPED_TRACE(row.content);
        files::writeFile(path, row.content);
        EXPECT_EQ(LoopSettings::readRate(path), row.rate);
        // The sound setting reads the same file and is not disturbed by it.
        EXPECT_EQ(SoundSettings::readSoundOn(path),
                  std::string(row.content).find("sound=off") == std::string::npos);
    }
}

TEST(LoopSettings, NoFileOrNoRecordFolderLeavesTheDefault) {
    EXPECT_EQ(LoopSettings::readRate(""), LoopSettings::unset);
    EXPECT_EQ(LoopSettings::readRate(harness::tempPath("missing.ini")), LoopSettings::unset);
    // A folder in the file's place is no setting either.
    const std::string folder = harness::tempPath("settings.ini");
    std::filesystem::create_directory(folder);
    EXPECT_EQ(LoopSettings::readRate(folder), LoopSettings::unset);
}
