// What the game keeps: the record and the sound setting, saved without
// holding up play.
#include "MyProjectMain.h"

#include <cmath>
#include <cstdio>

#include "HighscoreFile.h"
#include "MixerSoundPlayer.h"
#include "SoundSettings.h"
#include "StatusBar.h"

bool MyProjectMain::writeRecordIfBeaten() {
    // Unsigned, so a negative best on record is never beaten.
    if (static_cast<unsigned>(runModel.highscore) <= static_cast<unsigned>(bestPoints))
        return false;
    const int distance = static_cast<int>(std::trunc(runModel.distance));
    const int points = runModel.points;
    const std::string time = StatusBar::formatTime(runModel.playTime);
    recordSave.save(highscorePath, [path = highscorePath, distance, points,
                                    time](int waitMs, std::string& why) {
        HighscoreFile file(path);
        RecordFile::Outcome outcome = file.write(distance, points, time.c_str(), waitMs);
        why = file.why();
        return outcome;
    });
    return true;
}

void MyProjectMain::keepRecordsAtExit() {
    // Quitting mid-run keeps a record as a pause would; Paused and GameOver
    // have saved it already, or left it pending.
    if (state == GameState::Playing && statusBar && !highscorePath.empty())
        writeRecordIfBeaten();
    recordSave.finish();
    settingSave.finish();
    screenSave.finish();
}

void MyProjectMain::writeHighscore(int distance, int points, const char* time) {
    HighscoreFile file(highscorePath);
    RecordFile::Outcome outcome = file.write(distance, points, time);
    if (outcome == RecordFile::Outcome::Failed || outcome == RecordFile::Outcome::Busy)
        std::fprintf(stderr, "Highscore not saved to %s: %s\n", highscorePath.c_str(),
                     file.why().c_str());
}

void MyProjectMain::readHighscore(int& distance, int& points, std::string& time) {
    HighscoreFile(highscorePath).read(distance, points, time);
}

void MyProjectMain::setUpSound() {
    // --mute: no device is opened at all for this run.
    if (!soundPlayer && !muteThisRun) {
        auto mixer = std::make_unique<MixerSoundPlayer>();
        mixer->open(soundFolder);
        soundPlayer = std::move(mixer);
    }
    sound.setMuted(muteThisRun ||
                   !SoundSettings::readSoundOn(SoundSettings::pathBeside(highscorePath)));
    sound.attach(soundPlayer.get());
    sound.begin();
}

void MyProjectMain::toggleSound() {
    sound.setMuted(!sound.isMuted());
    const std::string path = SoundSettings::pathBeside(highscorePath);
    if (path.empty())
        return;
    settingSave.save(path, [path, on = !sound.isMuted()](int waitMs, std::string& why) {
        return SoundSettings::saveSoundOn(path, on, waitMs, why);
    });
}
