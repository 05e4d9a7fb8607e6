#pragma once
#include <cstddef>
#include <functional>
#include <string>

// A small file that is read whole and replaced whole, such as the highscore
// log. It is only ever read when it is a regular file within a size bound, so
// a FIFO, a device or a huge file can neither block nor swamp the game; and it
// is replaced by a fresh file renamed over it, under a lock on its directory,
// so two games never lose each other's writes and no reader sees half a file.
class RecordFile {
  public:
    // Far more than any record needs; anything longer is not one.
    static constexpr std::size_t maxSize = 64 * 1024;
    // How long a save waits for another program's lock before giving up,
    // where it may wait at all (quitting); during play it does not wait.
    static constexpr int lockWaitMs = 2000;

    enum class Status {
        Read,    // a regular file within the bound: its whole content
        Missing, // no file there: a new one may be made
        Refused, // something else, or unreadable: never to be replaced
    };
    // Busy: another program held the lock for longer than the wait.
    enum class Outcome { Written, Kept, Failed, Busy };

    // Given what is on file, says whether to replace it and with what.
    using Decision =
        std::function<bool(Status status, const std::string& current, std::string& replacement)>;

    // bound: the largest file read or written (another kind of file than
    // a record may be larger).
    explicit RecordFile(std::string path, std::size_t bound = maxSize);

    // Reads the whole file into content (emptied first). Refused leaves the
    // reason in why().
    Status read(std::string& content);

    // Locks the directory of the file (the final target of a symbolic link),
    // reads the file again and asks decide for its replacement. A file that
    // would be Refused is never replaced. Failed and Busy leave the reason
    // in why(). waitMs 0 tries the lock once.
    Outcome replace(const Decision& decide, int waitMs = lockWaitMs);
    // The same in a folder the caller holds open (folderFd), the file by the
    // last part of its path there, never through a link (not on Windows).
    Outcome replaceInFolder(int folderFd, const Decision& decide, int waitMs = lockWaitMs);

    const std::string& why() const { return reason; }
    const std::string& path() const { return filePath; }

  private:
    Status readOpen(int fd, std::string& content, int* mode);
    Status openFailed(int error);
    Outcome replaceIn(int directoryFd, const std::string& name, const Decision& decide, int waitMs);
    bool resolve(std::string& directory, std::string& name);
    // The player's record folder, opened at start-up, when the file is in it:
    // a descriptor of it and the name to use there; -1 when the file is
    // elsewhere, -2 (the reason kept) when its link leads out of the folder.
    int openHeldFolder(std::string& name);
    bool resolveIn(int folderFd, std::string& name);
    bool lockDirectory(int directoryFd, int waitMs);
    void removeLeftovers(int directoryFd, const std::string& name);
    bool writeTemporary(int directoryFd, const std::string& name, const std::string& content,
                        int mode, std::string& temporary);
    Outcome fail(const std::string& why);

    std::string filePath;
    std::size_t limit;
    std::string reason;
};
