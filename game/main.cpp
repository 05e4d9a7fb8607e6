#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "BoardClient.h"
#include "ClassPictures.h"
#include "CommandLine.h"
#include "DailyDive.h"
#include "DataFolder.h"
#include "GameConfig.h"
#include "MyProjectMain.h"
#include "RunVerify.h"
#include "SettingsTable.h"
#include "SignalWatch.h"
#include "StartUp.h"
#include "UserDataFolder.h"
#include "WindowIcons.h"
#include "WindowIdentity.h"
#include "WindowSystem.h"
#include "WindowUpdateLog.h"
#ifdef _WIN32
#include "MessageLog.h"
#endif

namespace {
namespace files = config::files;
// The files by which a data folder is recognised, any one of them: the
// pictures and the font.
std::vector<std::string> dataFiles() {
    std::vector<std::string> names = ClassPictures::files();
    names.push_back(files::sun);
    names.push_back(files::font);
    return names;
}
// The window's X11 class, as the desktop entry's StartupWMClass names it,
// and the application id Wayland (and SDL3, for X11 too) gives the window:
// the desktop entry's own name.
const char* const windowClass = "Fathomdrift";
const char* const applicationId = "org.fathomdrift.Fathomdrift";

// Where a program without a console keeps its messages: beside the record.
void keepMessagesBeside(const std::string& recordPath) {
#ifdef _WIN32
    const size_t slash = recordPath.find_last_of("/\\");
    if (slash != std::string::npos)
        MessageLog::keepIn(recordPath.substr(0, slash + 1) + "fathomdrift.log");
#else
    (void)recordPath;
#endif
}

// A start-up that failed, where nobody sees the standard error stream.
void showStartFailure(const std::string& text = std::string()) {
#ifdef _WIN32
    MessageLog::showFailure(text);
#else
    (void)text;
#endif
}
} // namespace

#ifndef FATHOMDRIFT_DATADIR
#define FATHOMDRIFT_DATADIR "/usr/local/share/fathomdrift"
#endif

int main(int argc, char** argv) {
    CommandLine options;
    options.parse(argc, argv);
    switch (options.action) {
    case CommandLine::Action::Help:
        return options.print(stdout, options.usage());
    case CommandLine::Action::Version:
        return options.print(stdout, options.version());
    case CommandLine::Action::UsageError:
        std::fputs(options.errorText().c_str(), stderr);
        showStartFailure(options.errorText());
        return CommandLine::usageErrorCode;
    case CommandLine::Action::Play:
    case CommandLine::Action::Verify:
        break;
    }

    // Before SDL starts, so that SDL leaves these signals to the game.
    SignalWatch::install();
    DataFolder::use(DataFolder::locate("FATHOMDRIFT_DATA", dataFiles(), files::programFolder,
                                       FATHOMDRIFT_DATADIR));
    if (options.action == CommandLine::Action::Verify) {
        // Headless whatever the environment holds: no window, no sound.
#ifdef _WIN32
        _putenv_s("SDL_VIDEODRIVER", "dummy");
#else
        setenv("SDL_VIDEODRIVER", "dummy", 1);
#endif
        return RunVerify::verify(options.runFile, stdout, stderr, options.program);
    }

    // A real window or nothing (never a text-mode driver); before SDL starts.
    WindowSystem::chooseVideo();
    WindowIdentity::nameClass(windowClass, applicationId);

    MyProjectMain game;
    // The first frame shows sooner; a picture broken in its data is found
    // a pass later, with the same line and exit code.
    game.loadPicturesAfterFirstFrame(true);
    game.openSoundAfterFirstFrame(true);
    // board= in settings.ini: finished daily dives sent in the background.
    game.sendDivesWith(BoardClient::maker());
    StartUp startUp(game);
    startUp.mute(options.mute);
    if (!DataFolder::isBuildTree()) {
        // Installed: the record lives in the player's home, not beside the
        // shared pictures.
        std::string reason;
        // A folder that cannot be written still shows its record; each
        // failed save then says so, as anywhere else.
        std::string folder =
            UserDataFolder::prepare(files::programFolder, reason, {files::record, files::settings});
        keepMessagesBeside(folder + files::record);
        if (!reason.empty())
            std::fprintf(stderr, "fathomdrift: the best score will not be kept: %s\n",
                         reason.c_str());
        startUp.keepRecordAt(folder.empty() ? std::string() : folder + files::record);
    } else {
        keepMessagesBeside(game.getHighscorePath());
    }

    // --replay: the file's passes in place of the player's; nothing is kept.
    // It plays at its own pace: as many passes a second as it was recorded
    // with (the window's one pass for each of the file's).
    int replayRate = 0;
    if (options.replay) {
        RunFile file;
        std::string why;
        if (!RunFile::load(options.runFile, file, why)) {
            std::fprintf(stderr, "%s: %s: not a readable run: %s\n", options.program.c_str(),
                         options.runFile.c_str(), why.c_str());
            return RunVerify::unreadable;
        }
        RunTapeReader tape(file.body);
        RunTapeReader::Pass pass;
        while (tape.next(pass)) {
        }
        if (tape.msRead() > 0)
            replayRate = static_cast<int>(
                std::clamp(tape.passesRead() * 1000 / tape.msRead(), 30LL, 1000LL));
        game.playBack(std::move(file));
    }
    startUp.passRate(options.passRate).screen(options.fullscreen);
    if (replayRate > 0 && options.passRate == SettingsTable::unsetRate)
        game.getPacer().setRate(replayRate);

    // Benchmarks count the window's updates.
    std::unique_ptr<WindowUpdateLog> updateLog = WindowUpdateLog::fromEnvironment();
    if (updateLog)
        game.setWindowUpdateObserver(
            [log = updateLog.get()](int count, const SDL_Rect*) { log->updated(count); });

    int code = startUp.start();
    if (code == 0) {
        // Docks read the icon whenever it comes; the first frame need not wait.
        game.afterFirstFrame([] { WindowIdentity::setIcon(windowIcons); });
        // --daily: the day's dive begins at once (today's in UTC).
        if (options.daily)
            game.startDaily(options.date.empty() ? DailyDive::dateAt(std::time(nullptr))
                                                 : options.date);
        code = game.run();
    }
    game.shutDown();
    if (code == 0 && game.hasSetupFailed())
        code = BaseEngine::setUpFailed;
    if (code != 0)
        showStartFailure();
    // Ended by a signal, in order and with the record kept: 128 + its number.
    if (code == 0 && SignalWatch::caught())
        code = SignalWatch::exitCode();
    return code;
}
