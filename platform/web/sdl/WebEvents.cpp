#include "WebEvents.h"

#include <emscripten/html5.h>

#include <bitset>

#include "WebAudio.h"

extern "C" {
// In the page's JavaScript (fathomdrift.js).
int fd_is_page(void);
}

std::deque<SDL_Event> WebEvents::queue;
bool WebEvents::listening = false;
void (*WebEvents::pushed)() = nullptr;

namespace {

// The keys the game was handed a press of, so that it gets their release
// (and only theirs) whatever is held with it by then.
std::bitset<SDLK_LAST> held;

EM_BOOL onKey(int type, const EmscriptenKeyboardEvent* e, void*) {
    const int symbol = WebEvents::symbolFor(e->keyCode);
    if (!symbol)
        return EM_FALSE;
    const bool down = type == EMSCRIPTEN_EVENT_KEYDOWN;
    // With Ctrl, Alt or Meta a key is the browser's (reload, find, print,
    // history, tabs, its tools), never a letter for the game.
    const bool browsers = e->ctrlKey || e->altKey || e->metaKey;
    if (down && browsers)
        return EM_FALSE;
    if (!down && !held[symbol])
        return EM_FALSE;
    // Browsers allow sound only after a gesture such as this one.
    WebAudio::unlock();
    if (down && e->repeat)
        return EM_TRUE;
    held[symbol] = down;
    SDL_Event event = {};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.sym = static_cast<SDLKey>(symbol);
    WebEvents::push(event);
    // The arrows and the space bar would scroll the page.
    return browsers ? EM_FALSE : EM_TRUE;
}

void pushActive(bool gained, Uint8 what) {
    SDL_Event event = {};
    event.type = SDL_ACTIVEEVENT;
    event.active.gain = gained ? 1 : 0;
    event.active.state = what;
    WebEvents::push(event);
}

EM_BOOL onFocus(int type, const EmscriptenFocusEvent*, void*) {
    pushActive(type == EMSCRIPTEN_EVENT_FOCUS, SDL_APPINPUTFOCUS);
    return EM_FALSE;
}

EM_BOOL onVisibility(int, const EmscriptenVisibilityChangeEvent* e, void*) {
    pushActive(!e->hidden, SDL_APPACTIVE);
    return EM_FALSE;
}

} // namespace

int WebEvents::symbolFor(unsigned long keyCode) {
    switch (keyCode) {
    case 8:
        return SDLK_BACKSPACE;
    case 13:
        return SDLK_RETURN;
    case 27:
        return SDLK_ESCAPE;
    case 32:
        return SDLK_SPACE;
    case 37:
        return SDLK_LEFT;
    case 38:
        return SDLK_UP;
    case 39:
        return SDLK_RIGHT;
    case 40:
        return SDLK_DOWN;
    default:
        break;
    }
    if (keyCode >= '0' && keyCode <= '9')
        return static_cast<int>(keyCode);
    if (keyCode >= 'A' && keyCode <= 'Z')
        return static_cast<int>(keyCode - 'A' + 'a');
    return 0;
}

void WebEvents::listen() {
    if (listening)
        return;
    listening = true;
    // Under node (the replay) there is no page to listen to.
    if (!fd_is_page())
        return;
    const char* page = EMSCRIPTEN_EVENT_TARGET_WINDOW;
    emscripten_set_keydown_callback(page, nullptr, EM_TRUE, onKey);
    emscripten_set_keyup_callback(page, nullptr, EM_TRUE, onKey);
    emscripten_set_blur_callback(page, nullptr, EM_TRUE, onFocus);
    emscripten_set_focus_callback(page, nullptr, EM_TRUE, onFocus);
    emscripten_set_visibilitychange_callback(nullptr, EM_TRUE, onVisibility);
}

bool WebEvents::poll(SDL_Event* event) {
    if (queue.empty())
        return false;
    if (event)
        *event = queue.front();
    queue.pop_front();
    return true;
}

void WebEvents::push(const SDL_Event& event) {
    queue.push_back(event);
    if (pushed)
        pushed();
}

void WebEvents::onPush(void (*callback)()) {
    pushed = callback;
}
