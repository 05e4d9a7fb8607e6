// The Windows counterparts of the POSIX-only file suites: the record's safe
// write (RecordFileWindows.cpp), the data and record folders, data files
// read through the wide calls, under names outside ASCII.
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <string>

#include "DataFile.h"
#include "DataFolder.h"
#include "Harness.h"
#include "HeldLock.h"
#include "RecordFile.h"
#include "UserDataFolder.h"
#include "WidePath.h"

namespace fs = std::filesystem;

namespace {

// A fresh folder, its name in UTF-8 with letters outside any ANSI code page.
std::string freshFolder(const std::string& name) {
    const std::string folder = harness::tempPath(name + "-\xc3\xa9\xce\xb1\xe6\xb0\xb4");
    fs::create_directories(fs::path(WidePath::wide(folder)));
    return folder;
}

void writeWide(const std::string& path, const std::string& content) {
    HANDLE file = CreateFileW(WidePath::wide(path).c_str(), GENERIC_WRITE, 0, nullptr,
                              CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << path;
    DWORD wrote = 0;
    WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &wrote, nullptr);
    CloseHandle(file);
}

std::string readWide(const std::string& path) {
    RecordFile file(path);
    std::string content;
    file.read(content);
    return content;
}

RecordFile::Decision writing(const std::string& text) {
    return [text](RecordFile::Status, const std::string&, std::string& out) {
        out = text;
        return true;
    };
}

} // namespace

TEST(WindowsRecordFile, ReadsWhatIsThereAndTellsMissingFromRefused) {
    const std::string folder = freshFolder("read");
    const std::string record = folder + "/highscore.log";
    std::string content;
    EXPECT_EQ(RecordFile(record).read(content), RecordFile::Status::Missing);
    EXPECT_EQ(RecordFile(folder + "/nowhere/highscore.log").read(content),
              RecordFile::Status::Missing);
    writeWide(record, "[HIGHSCORE]\r\npoints=3\n");
    EXPECT_EQ(RecordFile(record).read(content), RecordFile::Status::Read);
    EXPECT_EQ(content, "[HIGHSCORE]\r\npoints=3\n"); // bytes as they are, no text mode
    // A folder, a device and a file past the bound are refused, never read.
    RecordFile asFolder(folder);
    EXPECT_EQ(asFolder.read(content), RecordFile::Status::Refused);
    EXPECT_EQ(asFolder.why(), "not a regular file");
    RecordFile device("NUL");
    EXPECT_EQ(device.read(content), RecordFile::Status::Refused);
    writeWide(folder + "/big.log", std::string(RecordFile::maxSize + 1, 'x'));
    RecordFile big(folder + "/big.log");
    EXPECT_EQ(big.read(content), RecordFile::Status::Refused);
    EXPECT_NE(big.why().find("larger than"), std::string::npos) << big.why();
    EXPECT_TRUE(content.empty());
}

TEST(WindowsRecordFile, ReplacesWholeAndLeavesNothingBehind) {
    const std::string folder = freshFolder("replace");
    const std::string record = folder + "/highscore.log";
    RecordFile file(record);
    // Made where there was none, then replaced over the old one.
    EXPECT_EQ(file.replace(writing("first\n")), RecordFile::Outcome::Written) << file.why();
    EXPECT_EQ(readWide(record), "first\n");
    std::string seen;
    auto second = [&seen](RecordFile::Status status, const std::string& current, std::string& out) {
        EXPECT_EQ(status, RecordFile::Status::Read);
        seen = current;
        out = "second\n";
        return true;
    };
    EXPECT_EQ(file.replace(second), RecordFile::Outcome::Written) << file.why();
    EXPECT_EQ(seen, "first\n");
    EXPECT_EQ(readWide(record), "second\n");
    // A decision not to write keeps the file as it is.
    auto keep = [](RecordFile::Status, const std::string&, std::string&) { return false; };
    EXPECT_EQ(file.replace(keep), RecordFile::Outcome::Kept);
    EXPECT_EQ(readWide(record), "second\n");
    // Only the record and the folder's lock file remain: no temporary file.
    for (const auto& entry : fs::directory_iterator(fs::path(WidePath::wide(folder)))) {
        const std::string name = WidePath::utf8(entry.path().filename().wstring());
        EXPECT_TRUE(name == "highscore.log" || name == ".lock") << name;
    }
}

TEST(WindowsRecordFile, AWriterEndedMidWriteLeavesATemporaryFileTheNextSaveRemoves) {
    const std::string folder = freshFolder("leftover");
    const std::string record = folder + "/highscore.log";
    writeWide(record, "old\n");
    writeWide(record + ".tmp.abc123", "half");
    writeWide(record + ".tmp.keepme-not-ours", "other");
    RecordFile file(record);
    EXPECT_EQ(file.replace(writing("new\n")), RecordFile::Outcome::Written) << file.why();
    EXPECT_EQ(readWide(record), "new\n");
    EXPECT_EQ(GetFileAttributesW(WidePath::wide(record + ".tmp.abc123").c_str()),
              INVALID_FILE_ATTRIBUTES);
    EXPECT_NE(GetFileAttributesW(WidePath::wide(record + ".tmp.keepme-not-ours").c_str()),
              INVALID_FILE_ATTRIBUTES);
}

TEST(WindowsRecordFile, AnotherProgramsLockIsWaitedForThenBusy) {
    const std::string folder = freshFolder("lock");
    const std::string record = folder + "/highscore.log";
    writeWide(record, "old\n");
    RecordFile file(record);
    {
        HeldLock lock(folder);
        ASSERT_TRUE(lock.held);
        EXPECT_EQ(file.replace(writing("new\n"), 50), RecordFile::Outcome::Busy);
        EXPECT_EQ(file.why(), "locked by another program");
        EXPECT_EQ(readWide(record), "old\n");
    }
    EXPECT_EQ(file.replace(writing("new\n"), 50), RecordFile::Outcome::Written) << file.why();
    EXPECT_EQ(readWide(record), "new\n");
}

TEST(WindowsRecordFile, AFileOpenElsewhereIsStillReplacedOrTheOldOneKept) {
    const std::string folder = freshFolder("open");
    const std::string record = folder + "/highscore.log";
    writeWide(record, "old\n");
    // A reader that shares the file for deletion (as the game's own reads
    // do) does not stop the rename.
    HANDLE reader = CreateFileW(WidePath::wide(record).c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    RecordFile file(record);
    const RecordFile::Outcome outcome = file.replace(writing("new\n"));
    CloseHandle(reader);
    // Either way the record is whole: the new one, or the old one and a reason.
    if (outcome == RecordFile::Outcome::Written)
        EXPECT_EQ(readWide(record), "new\n");
    else
        EXPECT_EQ(readWide(record), "old\n") << file.why();
    // A reader that does not share it: the save fails, the old one stays.
    const std::string before = readWide(record);
    reader = CreateFileW(WidePath::wide(record).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0,
                         nullptr);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    EXPECT_EQ(file.replace(writing("third\n")), RecordFile::Outcome::Failed);
    EXPECT_FALSE(file.why().empty());
    CloseHandle(reader);
    EXPECT_EQ(readWide(record), before);
}

TEST(WindowsDataFile, ReadsThroughTheWideCallsAndRefusesWhatIsNoFile) {
    const std::string folder = freshFolder("data");
    writeWide(folder + "/sun.png", std::string("\x89PNG\r\n\x1a\n", 8));
    DataFile file;
    ASSERT_TRUE(file.read(folder + "/sun.png")) << file.why();
    EXPECT_EQ(file.bytes().size(), 8u);
    EXPECT_EQ(file.bytes()[4], '\r'); // binary: no text-mode translation
    EXPECT_FALSE(file.read(folder));
    EXPECT_FALSE(file.why().empty());
    EXPECT_FALSE(file.read("NUL"));
    EXPECT_FALSE(file.read(folder + "/missing.png"));
    EXPECT_FALSE(file.read(folder + "/sun.png", 4));
    EXPECT_TRUE(file.bytes().empty());
}

TEST(WindowsDataFolder, TheExecutablesFolderAndTheDataBesideIt) {
    const std::string exe = DataFolder::executableFolder();
    ASSERT_FALSE(exe.empty());
    EXPECT_EQ(exe.find('\\'), std::string::npos) << exe;
    EXPECT_TRUE(fs::exists(fs::path(WidePath::wide(exe)) / "fathomdrift_unit_tests.exe") ||
                fs::exists(fs::path(WidePath::wide(exe)) / "fathomdrift_game_tests.exe"))
        << exe;
    // Unpacked from the zip: data/ beside the executable, under any name.
    const std::string unpacked = freshFolder("unpacked");
    fs::create_directories(fs::path(WidePath::wide(unpacked + "/data")));
    writeWide(unpacked + "/data/sun.png", "x");
    EXPECT_EQ(DataFolder::locateFor(unpacked, nullptr, {"sun.png"}, "fathomdrift", "C:/none"),
              unpacked + "/data/");
    // Without it, the configured folder.
    const std::string bare = freshFolder("bare");
    EXPECT_EQ(DataFolder::locateFor(bare, nullptr, {"sun.png"}, "fathomdrift", "C:/none"),
              "C:/none/");
}

TEST(WindowsUserDataFolder, TheRecordFolderIsInRoamingAppData) {
    const std::string name = "fathomdrift-test-" + std::to_string(GetCurrentProcessId()) + "-" +
                             std::to_string(GetTickCount64());
    std::string reason;
    const std::string folder = UserDataFolder::prepare(name.c_str(), reason, {"highscore.log"});
    ASSERT_FALSE(folder.empty()) << reason;
    EXPECT_TRUE(reason.empty()) << reason;
    EXPECT_EQ(folder.back(), '/');
    // Capitalised, as Windows programs name their folders.
    EXPECT_NE(folder.find("/AppData/Roaming/F" + name.substr(1) + "/"), std::string::npos)
        << folder;
    const std::wstring wide = WidePath::wide(folder);
    EXPECT_TRUE(GetFileAttributesW(wide.c_str()) & FILE_ATTRIBUTE_DIRECTORY);
    // Made once, found again.
    EXPECT_EQ(UserDataFolder::prepare(name.c_str(), reason, {"highscore.log"}), folder);
    RemoveDirectoryW(wide.c_str());
}
