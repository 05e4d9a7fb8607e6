#include "WindowLossWatch.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <unistd.h>

#include <cstdio>

namespace {

bool lost = false;
std::function<void()> lastAction;

#if defined(SDL_VIDEO_DRIVER_X11)
Window watched[3] = {};

bool isWatched(XID id) {
    for (Window w : watched)
        if (w && w == id)
            return true;
    return false;
}

// Any other error is survived: Xlib's default handler (and SDL's, which
// hands on to it) would end the process at once, losing the run's record.
// One line tells the first; errors that go on and on (a window that can no
// longer be drawn) end the game in order, as a lost window does.
constexpr int kErrorsBeforeEnding = 100;
int errorsSurvived = 0;

int onXError(Display* display, XErrorEvent* error) {
    if ((error->error_code == BadWindow || error->error_code == BadDrawable) &&
        isWatched(error->resourceid)) {
        lost = true;
        return 0;
    }
    if (errorsSurvived == 0) {
        char text[128] = "";
        XGetErrorText(display, error->error_code, text, sizeof text);
        std::fprintf(stderr, "X error %s (request %d.%d); the game goes on.\n", text,
                     error->request_code, error->minor_code);
    }
    if (++errorsSurvived == kErrorsBeforeEnding) {
        std::fputs("X errors go on; the game ends.\n", stderr);
        lost = true;
    }
    return 0;
}

// Xlib ends the process if this returns, and every X call from here on
// would fail again: so the game's last action, then _exit (no atexit
// handler, for SDL_Quit would talk to the server).
int onXIOError(Display*) {
    std::fputs("Lost the connection to the X server; the game ends.\n", stderr);
    if (lastAction)
        lastAction();
    std::fflush(nullptr);
    _exit(WindowLossWatch::connectionLostCode);
}

// Takes the X events SDL hands out as system events; they are dropped here
// so the event queue stays as it would be without the watch.
int filterEvent(const SDL_Event* event) {
    if (event->type != SDL_SYSWMEVENT)
        return 1;
    const SDL_SysWMmsg* message = event->syswm.msg;
    if (message && message->subsystem == SDL_SYSWM_X11) {
        const XEvent& x = message->event.xevent;
        if (x.type == DestroyNotify && isWatched(x.xdestroywindow.window))
            lost = true;
    }
    return 0;
}
#endif

} // namespace

void WindowLossWatch::beforeVideo() {
#if defined(SDL_VIDEO_DRIVER_X11)
    const SDL_version* linked = SDL_Linked_Version();
    if (linked && linked->patch >= 50)
        XSetErrorHandler(onXError);
#endif
}

void WindowLossWatch::watch() {
    lost = false;
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWMInfo(&info) <= 0 || info.subsystem != SDL_SYSWM_X11 || !info.info.x11.display)
        return;
    watched[0] = info.info.x11.wmwindow;
    watched[1] = info.info.x11.window;
    watched[2] = info.info.x11.fswindow;
    errorsSurvived = 0;
    XSetErrorHandler(onXError);
    XSetIOErrorHandler(onXIOError);
    SDL_SetEventFilter(filterEvent);
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
#endif
}

bool WindowLossWatch::windowLost() {
    return lost;
}

void WindowLossWatch::onConnectionLost(std::function<void()> action) {
    lastAction = std::move(action);
}
