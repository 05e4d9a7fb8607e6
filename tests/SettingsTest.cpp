// The settings table: each setting's line read once, checked by its row,
// changed at run time and saved through the one pending save of the file.
// The pass rate: an "fps=" line read beside the sound setting; a value the
// loop cannot use leaves the default.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "Files.h"
#include "Harness.h"
#include "MyProjectMain.h"
#include "Settings.h"
#include "StartUp.h"

TEST(FpsSetting, TheFpsLineOfTheSettingsFileGivesTheRate) {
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
        {"fps=29\n", SettingsTable::unsetRate},
        {"fps=1001\n", SettingsTable::unsetRate},
        {"fps=sixty\n", SettingsTable::unsetRate},
        {"fps= 60\n", SettingsTable::unsetRate},
        {"FPS=60\n", SettingsTable::unsetRate},
        {"sound=on\n", SettingsTable::unsetRate},
        {"", SettingsTable::unsetRate},
    };
    const std::string path = harness::tempPath("settings.ini");
    for (const auto& row : rows) {
        SCOPED_TRACE(row.content);
        files::writeFile(path, row.content);
        Settings settings;
        settings.load(path);
        EXPECT_EQ(settings.whole(Setting::Fps), row.rate);
        // The sound setting reads the same file and is not disturbed by it.
        EXPECT_EQ(settings.isOn(Setting::Sound),
                  std::string(row.content).find("sound=off") == std::string::npos);
    }
}

TEST(FpsSetting, NoFileOrNoRecordFolderLeavesTheDefault) {
    auto rateAt = [](const std::string& path) {
        Settings settings;
        settings.load(path);
        return settings.whole(Setting::Fps);
    };
    EXPECT_EQ(rateAt(""), SettingsTable::unsetRate);
    EXPECT_EQ(rateAt(harness::tempPath("missing.ini")), SettingsTable::unsetRate);
    // A folder in the file's place is no setting either.
    const std::string folder = harness::tempPath("settings.ini");
    std::filesystem::create_directory(folder);
    EXPECT_EQ(rateAt(folder), SettingsTable::unsetRate);
}

// Each row's line by its kind and bounds: a usable value is taken, anything
// else keeps the default with the row's one line on stderr (none for fps).
TEST(SettingsTable, EachLineIsReadByItsRow) {
    const struct {
        const char* line;
        Setting setting;
        double value;
        const char* said; // on stderr
    } cases[] = {
        {"sound=off", Setting::Sound, 0, ""},
        {"sound=on", Setting::Sound, 1, ""},
        {"sound=OFF", Setting::Sound, 1, "Setting sound=OFF not understood; sound stays on\n"},
        {"fullscreen=on", Setting::Fullscreen, 1, ""},
        {"fullscreen=1", Setting::Fullscreen, 0,
         "Setting fullscreen=1 not understood; the game opens in a window\n"},
        {"fps=max", Setting::Fps, 0, ""},
        {"fps=99999", Setting::Fps, SettingsTable::unsetRate, ""},
        {"pad.deadzone=0.9", Setting::PadDeadZone, 0.9, ""},
        {"pad.deadzone=0", Setting::PadDeadZone, 0, ""},
        {"pad.deadzone=-0.1", Setting::PadDeadZone, 0.2,
         "Setting pad.deadzone=-0.1 not usable; the dead zone stays 0.2\n"},
        {"pad.deadzone=nan", Setting::PadDeadZone, 0.2,
         "Setting pad.deadzone=nan not usable; the dead zone stays 0.2\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        Settings settings;
        testing::internal::CaptureStderr();
        settings.parse(std::string(c.line) + "\n");
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.said);
        EXPECT_DOUBLE_EQ(settings.number(c.setting), c.value);
    }
}

// A change at run time: a usable value is kept and handed to the save as
// its line is written; any other changes nothing and saves nothing.
TEST(SettingsTable, AChangeIsCheckedKeptAndSaved) {
    Settings settings;
    std::vector<std::pair<std::string, std::string>> saved;
    settings.onSave([&](const SettingsFile::Entries& entries, const char*) {
        saved.insert(saved.end(), entries.begin(), entries.end());
    });
    EXPECT_TRUE(settings.change(Setting::PadDeadZone, "0.5"));
    EXPECT_DOUBLE_EQ(settings.number(Setting::PadDeadZone), 0.5);
    EXPECT_FALSE(settings.change(Setting::PadDeadZone, "2"));
    EXPECT_FALSE(settings.change(Setting::Sound, "loud"));
    EXPECT_TRUE(settings.change(Setting::Fps, "0"));
    settings.setOn(Setting::Sound, false);
    EXPECT_FALSE(settings.isOn(Setting::Sound));
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"pad.deadzone", "0.5"}, {"fps", "max"}, {"sound", "off"}};
    EXPECT_EQ(saved, expected);
    EXPECT_EQ(settings.file().get("fps"), "max");
    // Every row can be found by its line's name.
    for (const SettingRow& row : SettingsTable::rows())
        EXPECT_EQ(SettingsTable::byName(row.name), &row);
    EXPECT_EQ(SettingsTable::byName("key.flare"), nullptr);
}

// At start-up the --fps option wins over the file's fps= line, and neither
// leaves the loop's own rate; both programs start through StartUp.
TEST(FpsSetting, TheOptionWinsOverTheFileAtStartUp) {
    const int loopDefault = MyProjectMain().getPacer().rate();
    const struct {
        const char* content;
        int option;
        int rate;
    } cases[] = {
        {"fps=45\n", SettingsTable::unsetRate, 45},
        {"fps=45\n", 90, 90},
        {"fps=max\n", SettingsTable::unsetRate, 0},
        {"fps=20\n", SettingsTable::unsetRate, loopDefault},
        {"", SettingsTable::unsetRate, loopDefault},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content);
        const std::string folder = harness::tempPath("start-up");
        std::filesystem::create_directories(folder);
        files::writeFile(folder + "/settings.ini", c.content);
        MyProjectMain game;
        StartUp(game).keepRecordAt(folder + "/highscore.log").passRate(c.option);
        EXPECT_EQ(game.getPacer().rate(), c.rate);
    }
}
