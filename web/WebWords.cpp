#include "WebWords.h"

#include <emscripten.h>

#include <string>

#include "ActionTable.h"
#include "MyProjectMain.h"
#include "SceneSlot.h"
#include "Settings.h"
#include "StateTable.h"
#include "StatusBar.h"

namespace {
MyProjectMain* game = nullptr;
// The last label handed out; the page copies it at once.
std::string label;
std::string barText;
} // namespace

void WebWords::follow(MyProjectMain* followed) {
    game = followed;
}

extern "C" {

EMSCRIPTEN_KEEPALIVE int fd_state_count() {
    return static_cast<int>(StateTable::rows().size());
}

// A state's name by its number (fd_state's), or none.
EMSCRIPTEN_KEEPALIVE const char* fd_state_name(int state) {
    return state >= 0 && state < fd_state_count() ? StateTable::rows()[state].name : "";
}

EMSCRIPTEN_KEEPALIVE int fd_action_count() {
    return actionCount;
}

// An action's name by its number (fd_action's), or none.
EMSCRIPTEN_KEEPALIVE const char* fd_action_name(int action) {
    return action >= 0 && action < actionCount ? ActionTable::rows()[action].name : "";
}

// The label of the key an action is bound to now ("P"), or none.
EMSCRIPTEN_KEEPALIVE const char* fd_key_label(int action) {
    if (!game || action < 0 || action >= actionCount)
        return "";
    label = game->keyLabel(static_cast<Action>(action));
    return label.c_str();
}

// The page on a touch device: the panels say "Tap to play" and the like.
EMSCRIPTEN_KEEPALIVE void fd_touch_words(int on) {
    if (game)
        game->useTouchWords(on != 0);
}

// The status bar's texts, fuel and speaker mark, for the page's larger bar
// on small screens: "distance|points|highscore|time|fuel|mark".
EMSCRIPTEN_KEEPALIVE const char* fd_bar_text() {
    barText.clear();
    auto* bar =
        game ? dynamic_cast<StatusBar*>(game->getSceneObject(SceneSlot::StatusBar)) : nullptr;
    if (!bar)
        return "";
    for (const std::string& text : bar->texts())
        barText += text + "|";
    barText += std::to_string(static_cast<int>(bar->shownFuel())) + "|";
    barText += bar->marksSoundOff() ? "1" : "0";
    return barText.c_str();
}

// 1 while the player has the sound on (the sound control shows it), 0 off,
// -1 with no game.
EMSCRIPTEN_KEEPALIVE int fd_sound_on() {
    return game ? (game->settings().isOn(Setting::Sound) ? 1 : 0) : -1;
}

} // extern "C"
