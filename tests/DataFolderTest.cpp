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
#include "RecordFile.h"
#include "SettingsFile.h"
#include "UserDataFolder.h"

namespace fs = std::filesystem;

namespace {

// Sets or clears an environment variable for one test, then restores it.
class ScopedEnv {
  public:
    // Takes a null value as "unset" and an empty string as "set but empty"; the tables below use
    // both, because the code under test must treat them alike.
    ScopedEnv(const char* name, const char* value) : name(name) {
        const char* old = std::getenv(name);
        hadOld = old != nullptr;
        // The old value is copied before setenv or unsetenv runs, because the pointer from getenv
        // may no longer be valid after either.
        if (hadOld)
            oldValue = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    // A variable that was not set before is removed again, not left behind as an empty one.
    ~ScopedEnv() {
        if (hadOld)
            setenv(name, oldValue.c_str(), 1);
        else
            unsetenv(name);
    }

  private:
    // Only the pointer is kept, so the name must outlive the object; the callers here pass string
    // literals.
    const char* name;
    bool hadOld = false;
    std::string oldValue;
};

// Makes the missing parent folders too, and replaces the content of a file that already exists.
void touch(const fs::path& path) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << "x";
}

// The scratch folders of this process go when the tests end, passed or not.
class RemoveScratch : public ::testing::Environment {
  public:
    // Nothing named "end" has to exist: the path serves only to reach the parent folder that the
    // scratch paths share.
    void TearDown() override { fs::remove_all(fs::path(harness::tempPath("end")).parent_path()); }
};
// The initializer runs before main, so the environment is registered before the tests start.
// GoogleTest takes ownership of the object, so it must not be deleted here.
[[maybe_unused]] ::testing::Environment* const removeScratch =
    ::testing::AddGlobalTestEnvironment(new RemoveScratch);

// Worked out from the /proc link on its own, to give a value to compare
// DataFolder::executableFolder() with. It has no trailing slash.
std::string executableFolder() {
    return fs::read_symlink("/proc/self/exe").parent_path().string();
}

} // namespace

// Holds only while no other folder has been chosen in this process; the test after this one
// chooses some, and sets the build tree's again at its end.
TEST(DataFolder, UntilDecidedItIsTheBuildTree) {
    EXPECT_EQ(DataFolder::folder(), "../resources/");
    EXPECT_TRUE(DataFolder::isBuildTree());
    EXPECT_EQ(DataFolder::file("sub.png"), "../resources/sub.png");
}

TEST(DataFolder, UseBuildsEveryPathFromTheChosenFolder) {
    DataFolder::use("/opt/game/share/fathomdrift");
    EXPECT_EQ(DataFolder::file("coin.png"), "/opt/game/share/fathomdrift/coin.png");
    EXPECT_FALSE(DataFolder::isBuildTree());
    // Given with its slash, where the first folder had none: both must yield exactly one slash
    // before the file name.
    DataFolder::use("/elsewhere/");
    EXPECT_EQ(DataFolder::file("NotoSans-Regular.ttf"), "/elsewhere/NotoSans-Regular.ttf");
    // The choice is shared by the whole process and outlives this test, so it is put back for
    // whatever runs next.
    DataFolder::use(DataFolder::buildTreeFolder);
    EXPECT_TRUE(DataFolder::isBuildTree());
}

TEST(DataFolder, LocateDependsOnTheExecutablesPlaceNeverOnTheWorkingFolder) {
    // Tests run in build/, so ../resources/ holds the pictures: an installed
    // executable must not take it. The fixture: a build tree (CMakeCache.txt
    // beside the executable) and an installed prefix with a data folder.
    const fs::path root = harness::tempPath("locate");
    const fs::path buildTree = root / "build";
    touch(buildTree / "CMakeCache.txt");
    // The last part matches the name "game" given to locateFor: from prefix/bin the search goes up
    // one level and into share/game.
    const fs::path installed = root / "prefix" / "share" / "game";
    touch(installed / "only-installed.png");
    // A folder with a picture's name, for the row showing that a probe must be a file to count.
    fs::create_directories(installed / "folder.png");
    const fs::path bin = root / "prefix" / "bin";
    fs::create_directories(bin);
    const fs::path bare = root / "bare" / "bin"; // installed without its data
    fs::create_directories(bare);
    const std::string installedFolder = installed.string() + "/";
    // Written without a trailing slash, while the rows expect one. Nothing here creates the
    // folder, so it is the last resort whether or not it holds the probes.
    const char* configured = "/usr/share/configured";
    const char* variable = "DATAFOLDER_TEST_OVERRIDE";
    // Without this picture, the rows in which ../resources/ must be passed over would succeed
    // merely because it was missing.
    ASSERT_TRUE(fs::exists("../resources/sub.png")) << "run from the build folder";

    // The rows fix the order: a non-empty override, then the build tree, then the installed
    // folder, then the configured one. One probe found is enough: with "gone.png" and
    // "only-installed.png" the installed folder is taken although the first is missing. With no
    // probes nothing can be found, so the configured folder is the answer.
    const struct {
        const char* why;
        std::string executableFolder;
        const char* override; // null: unset
        std::vector<std::string> probes;
        std::string expected;
    } rows[] = {
        {"build tree", buildTree.string(), nullptr, {"sub.png"}, "../resources/"},
        {"build tree, whatever ../resources/ holds",
         buildTree.string(),
         nullptr,
         {"gone.png"},
         "../resources/"},
        {"unknown executable: the configured folder, even with ../resources/ whole",
         "",
         nullptr,
         {"sub.png"},
         "/usr/share/configured/"},
        {"installed, beside the executable",
         bin.string(),
         nullptr,
         {"gone.png", "only-installed.png"},
         installedFolder},
        {"installed ignores a ../resources/ that holds every probe",
         bin.string(),
         nullptr,
         {"sub.png", "only-installed.png"},
         installedFolder},
        {"installed without data: the configured folder, not ../resources/",
         bare.string(),
         nullptr,
         {"sub.png"},
         "/usr/share/configured/"},
        {"a folder is no probe", bin.string(), nullptr, {"folder.png"}, "/usr/share/configured/"},
        {"no probes", bin.string(), nullptr, {}, "/usr/share/configured/"},
        {"an empty override counts as unset",
         bin.string(),
         "",
         {"only-installed.png"},
         installedFolder},
        {"the override wins over an install",
         bin.string(),
         "/my/data",
         {"only-installed.png"},
         "/my/data/"},
        {"the override wins over a build tree",
         buildTree.string(),
         "/my/data/",
         {"sub.png"},
         "/my/data/"},
    };
    for (const auto& row : rows) {
        // Made anew for each row, so that one row's override is gone before the next is tried.
        ScopedEnv env(variable, row.override);
        EXPECT_EQ(
            DataFolder::locateFor(row.executableFolder, variable, row.probes, "game", configured),
            row.expected)
            << row.why;
    }
    // A null variable name means that there is no override to look up; the search still runs, and
    // ends at the configured folder as the probe is missing.
    EXPECT_EQ(DataFolder::locateFor(bin.string(), nullptr, {"gone.png"}, "game", configured),
              "/usr/share/configured/");
}

TEST(DataFolder, TheRunningExecutableIsKnown) {
    // The test itself runs from build/tests/, which is no build tree's top.
    EXPECT_EQ(DataFolder::executableFolder(), executableFolder());
    EXPECT_FALSE(DataFolder::isBuildTreeExecutable(executableFolder()));
    // The working folder is build/, which holds CMakeCache.txt, while the executable's own folder
    // one level down does not.
    EXPECT_TRUE(DataFolder::isBuildTreeExecutable(fs::current_path().string()));
}

TEST(UserDataFolder, FollowsTheBaseDirectoryRules) {
    const fs::path home = harness::tempPath("home");
    // The home itself must exist, as the "missing home" row shows; only the folders below it are
    // made on demand.
    fs::create_directories(home);
    const fs::path aFile = harness::tempPath("a-file");
    touch(aFile);
    // Neither level exists at first, so the first row to use it shows that parents are made as
    // well; the row with the trailing slash then finds the folder in place.
    const std::string xdg = (fs::path(harness::tempPath("xdg")) / "deeper").string();
    const std::string xdgSlash = xdg + "/";
    // A folder cannot be made below a regular file, whoever runs the test; a failure built on
    // permissions would not occur for root.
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
        {"relative data home is ignored", home.c_str(), "relative/share",
         home.string() + "/.local/share/game/", ""},
        {"relative data home and no home", nullptr, "relative/share", "", "HOME"},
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
            // The mask drops the file type bits that st_mode also carries. A folder made by
            // prepare is open to its owner alone.
            EXPECT_EQ(info.st_mode & 0777, 0700u) << row.name;
        }
    }
}

TEST(UserDataFolder, AnExistingFolderIsKeptAsItIs) {
    const fs::path dataHome = harness::tempPath("existing");
    fs::create_directories(dataHome / "game");
    // Differs from the 0700 a new folder gets, so a mode that was reset would show.
    fs::permissions(dataHome / "game", fs::perms(0755));
    touch(dataHome / "game" / "highscore.log");
    ScopedEnv dataEnv("XDG_DATA_HOME", dataHome.c_str());
    std::string reason;
    EXPECT_EQ(UserDataFolder::prepare("game", reason), dataHome.string() + "/game/");
    EXPECT_TRUE(fs::exists(dataHome / "game" / "highscore.log"));
    EXPECT_EQ(fs::status(dataHome / "game").permissions() & fs::perms::all, fs::perms(0755));
}

// Another user who may write in the folder could plant links the game would
// write through: such a folder, or a kept file linking out of it, is not
// used. One that cannot be written is still used for reading.
TEST(UserDataFolder, RefusesAFolderOthersControlAndLinksOutOfIt) {
    const fs::path root = harness::tempPath("planted");
    // Lies outside each row's data home, so a link to it leads out of the game's folder.
    const fs::path victim = root / "victim";
    touch(victim / "file");
    // The names whose links prepare is asked to check.
    const std::vector<std::string> kept = {"highscore.log", "settings.ini"};
    // VICTIM and NEW stand for absolute paths known only at run time, and are replaced in the
    // loop. Several targets do not exist, such as "other.ini" and the new file, so a link must be
    // judged by where it leads even when it dangles.
    const struct {
        const char* name;
        int mode;
        bool otherOwner;
        const char* link;   // kept file that is a link (null: none)
        const char* target; // relative to the folder, or absolute
        const char* reason; // null: the folder is used
    } rows[] = {
        {"own, private", 0700, false, nullptr, nullptr, nullptr},
        {"own, readable by all", 0755, false, nullptr, nullptr, nullptr},
        {"own, writable by all", 0777, false, nullptr, nullptr, "other users"},
        {"own, writable by the group", 0770, false, nullptr, nullptr, "other users"},
        {"another user's, writable by all", 0777, true, "highscore.log", "VICTIM", "another user"},
        {"another user's, private", 0700, true, nullptr, nullptr, "another user"},
        {"record linked out", 0700, false, "highscore.log", "VICTIM", "link out"},
        {"settings linked to a new file out", 0700, false, "settings.ini", "NEW", "link out"},
        {"settings linked to a file inside", 0700, false, "settings.ini", "other.ini", nullptr},
        {"record linked up and back in", 0700, false, "highscore.log", "../game/x.log", nullptr},
        {"record linked into a subfolder", 0700, false, "highscore.log", "sub/x.log", "link out"},
    };
    int number = 0;
    for (const auto& row : rows) {
        // Each row has its own data home, so links and modes of earlier rows cannot affect it.
        const fs::path home = root / std::to_string(++number);
        const fs::path folder = home / "game";
        // With "sub" in place, the link to "sub/x.log" has a real folder to lead to, and is
        // refused for leaving the top level, not for a missing folder.
        fs::create_directories(folder / "sub");
        if (row.link) {
            std::string target = row.target;
            if (target == "VICTIM")
                target = (victim / "file").string();
            else if (target == "NEW")
                target = (victim / "new").string();
            fs::create_symlink(target, folder / row.link);
        }
        // Giving a folder to another user usually takes root. Rows that need it are skipped
        // otherwise, and the rest still run.
        if (row.otherOwner && lchown(folder.c_str(), 65534, 65534) != 0) {
            std::printf("skipped \"%s\": cannot give a folder away (not root)\n", row.name);
            continue;
        }
        // Set explicitly because the umask trims the mode at creation: under 022 a folder asked
        // for with 0777 would become 0755, which is accepted.
        ASSERT_EQ(chmod(folder.c_str(), row.mode), 0);
        ScopedEnv dataEnv("XDG_DATA_HOME", home.c_str());
        std::string reason;
        const std::string got = UserDataFolder::prepare("game", reason, kept);
        if (row.reason) {
            EXPECT_EQ(got, "") << row.name;
            EXPECT_NE(reason.find(row.reason), std::string::npos) << row.name << ": " << reason;
        } else {
            EXPECT_EQ(got, folder.string() + "/") << row.name;
            // A reason is given only on refusal; success leaves the string empty.
            EXPECT_EQ(reason, "") << row.name;
        }
        chmod(folder.c_str(), 0700);
    }
    // A folder that is itself a link is not followed.
    const fs::path linked = root / "linked";
    fs::create_directories(linked);
    // The link's target is a real folder, so a check that looked through the link would find
    // nothing amiss; the link itself has to be examined.
    fs::create_directory_symlink(victim, linked / "game");
    ScopedEnv dataEnv("XDG_DATA_HOME", linked.c_str());
    std::string reason;
    EXPECT_EQ(UserDataFolder::prepare("game", reason, kept), "");
    EXPECT_NE(reason.find("not a folder"), std::string::npos) << reason;
    EXPECT_TRUE(fs::exists(victim / "file"));
    // Preparing the folder must not create the target of a dangling link, as opening the linked
    // file for writing would.
    EXPECT_FALSE(fs::exists(victim / "new"));
    // Links are removed as links, without following them.
    fs::remove_all(root);
}

namespace {

std::string contentOf(const fs::path& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Saves the sound setting and a record into the prepared folder's files.
void saveBoth(const std::string& folder) {
    std::string why;
    SettingsFile::update(folder + "settings.ini", {{"sound", "off"}}, 0, why);
    RecordFile record(folder + "highscore.log");
    record.replace(
        [](RecordFile::Status, const std::string&, std::string& out) {
            out = "[HIGHSCORE]\npoints=9\n";
            return true;
        },
        0);
}

} // namespace

// Every folder above the record folder is checked as well: another user who
// may rename in one of them could swap the record folder for their own.
TEST(UserDataFolder, EveryFolderAboveItIsCheckedToo) {
    const fs::path root = harness::tempPath("above");
    const bool asRoot = geteuid() == 0;
    const struct {
        const char* name;
        int mode;           // of the folder above the data home
        bool otherOwner;    // that folder another user's
        bool linkByOther;   // the data home reached through another user's link
        const char* reason; // null: used
    } rows[] = {
        {"above private", 0700, false, false, nullptr},
        {"above readable by all", 0755, false, false, nullptr},
        {"above writable by all", 0777, false, false, "other users"},
        {"above writable by the group", 0775, false, false, "other users"},
        {"above sticky and writable by all (as /tmp)", 01777, false, false, nullptr},
        {"above another user's, sticky and writable by all", 01777, true, false, "another user"},
        {"above another user's, private to them", 0755, true, false, "another user"},
        {"reached through another user's link", 0755, false, true, "another user"},
    };
    int number = 0;
    for (const auto& row : rows) {
        if ((row.otherOwner || row.linkByOther) && !asRoot) {
            std::printf("skipped \"%s\": cannot give a folder away (not root)\n", row.name);
            continue;
        }
        const fs::path above = root / std::to_string(++number);
        const fs::path dataHome = above / "data";
        fs::create_directories(dataHome);
        std::string xdg = dataHome.string();
        if (row.linkByOther) {
            fs::create_directory_symlink(dataHome, root / "link");
            ASSERT_EQ(lchown((root / "link").c_str(), 65534, 65534), 0);
            xdg = (root / "link").string();
        }
        if (row.otherOwner) {
            ASSERT_EQ(chown(above.c_str(), 65534, 65534), 0);
        }
        ASSERT_EQ(chmod(above.c_str(), row.mode), 0);
        ScopedEnv dataEnv("XDG_DATA_HOME", xdg.c_str());
        std::string reason;
        const std::string got = UserDataFolder::prepare("game", reason);
        if (row.reason) {
            EXPECT_EQ(got, "") << row.name;
            EXPECT_NE(reason.find(row.reason), std::string::npos) << row.name << ": " << reason;
        } else {
            EXPECT_EQ(got, xdg + "/game/") << row.name;
            EXPECT_EQ(reason, "") << row.name;
        }
        chmod(above.c_str(), 0700);
        fs::remove(root / "link");
    }
    // A link on the way that the player made is followed.
    const fs::path real = root / "real";
    fs::create_directories(real);
    fs::create_directory_symlink(real, root / "mine");
    ScopedEnv dataEnv("XDG_DATA_HOME", (root / "mine").c_str());
    std::string reason;
    EXPECT_EQ(UserDataFolder::prepare("game", reason), (root / "mine").string() + "/game/");
    EXPECT_EQ(reason, "");
    EXPECT_TRUE(fs::is_directory(real / "game"));
    fs::remove_all(root);
}

// The folder is opened once: swapped for another under its path after
// start-up, or with a kept file made a link out of it since, the saves still
// land in the folder opened and never through a link.
TEST(UserDataFolder, SavesNeverFollowAFolderOrLinkPlantedAfterStartUp) {
    const fs::path root = harness::tempPath("swapped");
    const fs::path victim = root / "victim";
    touch(victim / "profile");
    const std::string profile = contentOf(victim / "profile");
    fs::create_directories(root / "home");
    ScopedEnv dataEnv("XDG_DATA_HOME", (root / "home").c_str());
    std::string reason;
    const std::string folder = UserDataFolder::prepare("game", reason);
    ASSERT_EQ(folder, (root / "home" / "game").string() + "/");

    // The folder swapped for a link to the victim's, whose files are links
    // to the victim's profile.
    fs::rename(root / "home" / "game", root / "home" / "kept");
    fs::create_directory_symlink(victim, root / "home" / "game");
    fs::create_symlink(victim / "profile", victim / "settings.ini");
    fs::create_symlink(victim / "profile", victim / "highscore.log");
    saveBoth(folder);
    EXPECT_EQ(contentOf(victim / "profile"), profile);
    EXPECT_EQ(contentOf(root / "home" / "kept" / "settings.ini"), "sound=off\n");
    EXPECT_EQ(contentOf(root / "home" / "kept" / "highscore.log"), "[HIGHSCORE]\npoints=9\n");
    SettingsFile read = SettingsFile::read(folder + "settings.ini");
    EXPECT_EQ(read.get("sound"), "off");

    // In the folder opened, the files made links out of it since: not
    // followed, not read, nothing replaced.
    fs::remove(root / "home" / "kept" / "settings.ini");
    fs::remove(root / "home" / "kept" / "highscore.log");
    fs::create_symlink(victim / "profile", root / "home" / "kept" / "settings.ini");
    fs::create_symlink("../../victim/profile", root / "home" / "kept" / "highscore.log");
    saveBoth(folder);
    EXPECT_EQ(contentOf(victim / "profile"), profile);
    EXPECT_TRUE(fs::is_symlink(root / "home" / "kept" / "settings.ini"));
    EXPECT_TRUE(fs::is_symlink(root / "home" / "kept" / "highscore.log"));
    RecordFile record(folder + "highscore.log");
    std::string content;
    EXPECT_EQ(record.read(content), RecordFile::Status::Refused);
    EXPECT_NE(record.why().find("link out"), std::string::npos) << record.why();

    // A link to a file beside it in the same folder is still followed.
    fs::remove(root / "home" / "kept" / "settings.ini");
    fs::create_symlink("other.ini", root / "home" / "kept" / "settings.ini");
    saveBoth(folder);
    EXPECT_EQ(contentOf(root / "home" / "kept" / "other.ini"), "sound=off\n");
    EXPECT_TRUE(fs::is_symlink(root / "home" / "kept" / "settings.ini"));
    fs::remove_all(root);
}
