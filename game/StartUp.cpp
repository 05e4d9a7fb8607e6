/*
 * Passes start-up choices to the one game object it refers to, then starts it. The four setters
 * each return the same StartUp, so calls can be chained, and start comes last. The record's path
 * goes in before passRate, which reads the settings kept beside it.
 */
#include "StartUp.h"

#include <cstdio>
#include <ctime>
#include <utility>

#include "DataFolder.h"
#include "GameConfig.h"
#include "MyProjectMain.h"
#include "Random.h"
#include "SettingsTable.h"

StartUp& StartUp::mute(bool forThisRun) {
    if (forThisRun)
        game.muteForThisRun();
    return *this;
}

StartUp& StartUp::keepRecordAt(std::string path) {
    game.setHighscorePath(std::move(path));
    return *this;
}

StartUp& StartUp::passRate(int option) {
    // The option wins over the settings file.
    const int rate =
        option != SettingsTable::unsetRate ? option : game.settings().whole(Setting::Fps);
    // With the option at 30 and the file at 60 the rate is 30; with both unset the pacer is left
    // alone.
    if (rate != SettingsTable::unsetRate)
        game.getPacer().setRate(rate);
    return *this;
}

StartUp& StartUp::screen(bool fullscreenOption) {
    game.chooseScreen(fullscreenOption);
    return *this;
}

int StartUp::start() {
    game.setFontPath(DataFolder::file(config::files::font));
    Random::seed(static_cast<unsigned>(std::time(nullptr)));
    const int code =
        game.start(config::window::caption, config::window::width, config::window::height,
                   game.getFontPath().c_str(), config::fontSize::normal);
    if (code != 0)
        return code;
    // A missing font: start-up ends in order without running, as it does
    // for a missing class picture.
    if (!game.getDefaultFont() || !game.getDefaultFont()->handle) {
        std::fprintf(stderr, "Unable to load font: %s\n", game.getFontPath().c_str());
        // No clean-up here: main skips the run on a code other than 0 and still calls shutDown.
        return BaseEngine::setUpFailed;
    }
    return 0;
}
