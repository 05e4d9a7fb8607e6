// Where the game's files are found: the data folder's choice in order of
// preference, and the per-user folder for the record.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "DataFolder.h"
#include "Harness.h"
#include "UserDataFolder.h"

namespace fs = std::filesystem;

namespace {

// Sets or clears an environment variable for one test, then restores it.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const char* value) : name(name) {
        const char* old = std::getenv(name);
        hadOld = old != nullptr;
        if (hadOld)
            oldValue = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() {
        if (hadOld)
            setenv(name, oldValue.c_str(), 1);
        else
            unsetenv(name);
    }

  private:
    const char* name;
    bool hadOld = false;
    std::string oldValue;
};

void touch(const fs::path& path) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << "x";
}

std::string executableFolder() {
    return fs::read_symlink("/proc/self/exe").parent_path().string();
}

} // namespace

TEST(DataFolder, UntilDecidedItIsTheBuildTree) {
    EXPECT_EQ(DataFolder::folder(), "../resources/");
    EXPECT_TRUE(DataFolder::isBuildTree());
    EXPECT_EQ(DataFolder::file("sub.png"), "../resources/sub.png");
}

TEST(DataFolder, UseBuildsEveryPathFromTheChosenFolder) {
    DataFolder::use("/opt/game/share/fathomdrift");
    EXPECT_EQ(DataFolder::file("coin.png"), "/opt/game/share/fathomdrift/coin.png");
    EXPECT_FALSE(DataFolder::isBuildTree());
    DataFolder::use("/elsewhere/");
    EXPECT_EQ(DataFolder::file("NotoSans-Regular.ttf"), "/elsewhere/NotoSans-Regular.ttf");
    DataFolder::use(DataFolder::buildTreeFolder);
    EXPECT_TRUE(DataFolder::isBuildTree());
}

TEST(DataFolder, LocatePrefersOverrideThenBuildTreeThenBesideTheExecutableThenConfigured) {
    // Tests run in build/, so ../resources/ holds the pictures; a probe that
    // exists only beside the executable stands for an installed game.
    const std::string name = "datafolder-test-" + std::to_string(getpid());
    const fs::path installed = fs::path(executableFolder()).parent_path() / "share" / name;
    touch(installed / "only-installed.png");
    fs::create_directories(installed / "folder.png");
    const std::string installedFolder = installed.string() + "/";
    const char* configured = "/usr/share/configured";
    const char* variable = "DATAFOLDER_TEST_OVERRIDE";

    const struct {
        const char* why;
        const char* override; // null: unset
        std::vector<std::string> probes;
        std::string expected;
    } rows[] = {
        {"build tree", nullptr, {"sub.png"}, "../resources/"},
        {"one of the probes is enough", nullptr, {"gone.png", "coin.png"}, "../resources/"},
        {"build tree before the installed folder",
         nullptr,
         {"only-installed.png", "sub.png"},
         "../resources/"},
        {"beside the executable", nullptr, {"gone.png", "only-installed.png"}, installedFolder},
        {"a folder is no probe", nullptr, {"folder.png"}, "/usr/share/configured/"},
        {"nowhere: the configured folder", nullptr, {"gone.png"}, "/usr/share/configured/"},
        {"no probes", nullptr, {}, "/usr/share/configured/"},
        {"an empty override counts as unset", "", {"sub.png"}, "../resources/"},
        {"the override wins", "/my/data", {"sub.png"}, "/my/data/"},
        {"the override is taken as it is", "/my/data/", {"only-installed.png"}, "/my/data/"},
    };
    for (const auto& row : rows) {
        ScopedEnv env(variable, row.override);
        EXPECT_EQ(DataFolder::locate(variable, row.probes, name.c_str(), configured), row.expected)
            << row.why;
    }
    EXPECT_EQ(DataFolder::locate(nullptr, {"gone.png"}, name.c_str(), configured),
              "/usr/share/configured/");
    fs::remove_all(installed);
}

TEST(UserDataFolder, FollowsTheBaseDirectoryRules) {
    const fs::path home = harness::tempPath("home");
    fs::create_directories(home);
    const fs::path aFile = harness::tempPath("a-file");
    touch(aFile);
    const std::string xdg = (fs::path(harness::tempPath("xdg")) / "deeper").string();
    const std::string xdgSlash = xdg + "/";
    const std::string belowFile = aFile.string() + "/share";

    const struct {
        const char* name;
        const char* home;
        const char* dataHome;
        std::string expected; // empty: no folder
        const char* reason;   // part of the reason when there is none
    } rows[] = {
        {"home only", home.c_str(), nullptr, home.string() + "/.local/share/game/", ""},
        {"empty data home counts as unset", home.c_str(), "", home.string() + "/.local/share/game/",
         ""},
        {"absolute data home, made on the way", home.c_str(), xdg.c_str(), xdg + "/game/", ""},
        {"data home with a trailing slash", nullptr, xdgSlash.c_str(), xdg + "/game/", ""},
        {"relative data home", home.c_str(), "relative/share", "", "absolute"},
        {"no home", nullptr, nullptr, "", "HOME"},
        {"empty home", "", nullptr, "", "HOME"},
        {"relative home", "home", nullptr, "", "HOME"},
        {"home that is a file", aFile.c_str(), nullptr, "", "HOME"},
        {"missing home", "/nonexistent-home-for-test", nullptr, "", "HOME"},
        {"data home below a file", home.c_str(), belowFile.c_str(), "", "cannot make"},
    };
    for (const auto& row : rows) {
        ScopedEnv homeEnv("HOME", row.home);
        ScopedEnv dataEnv("XDG_DATA_HOME", row.dataHome);
        std::string reason;
        std::string folder = UserDataFolder::prepare("game", reason);
        EXPECT_EQ(folder, row.expected) << row.name;
        if (row.expected.empty()) {
            EXPECT_NE(reason.find(row.reason), std::string::npos) << row.name << ": " << reason;
        } else {
            EXPECT_TRUE(fs::is_directory(folder)) << row.name;
            struct stat info;
            ASSERT_EQ(stat(folder.c_str(), &info), 0);
            EXPECT_EQ(info.st_mode & 0777, 0700u) << row.name;
        }
    }
}

TEST(UserDataFolder, AnExistingFolderIsKeptAsItIs) {
    const fs::path dataHome = harness::tempPath("existing");
    fs::create_directories(dataHome / "game");
    fs::permissions(dataHome / "game", fs::perms(0755));
    touch(dataHome / "game" / "highscore.log");
    ScopedEnv dataEnv("XDG_DATA_HOME", dataHome.c_str());
    std::string reason;
    EXPECT_EQ(UserDataFolder::prepare("game", reason), dataHome.string() + "/game/");
    EXPECT_TRUE(fs::exists(dataHome / "game" / "highscore.log"));
    EXPECT_EQ(fs::status(dataHome / "game").permissions() & fs::perms::all, fs::perms(0755));
}
