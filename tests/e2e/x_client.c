/* A second, tiny X client for the end-to-end tests: it asks a window to
 * close the way a window manager does, or takes the keyboard focus away.
 *
 *   x_client close WINDOW     send WM_DELETE_WINDOW to WINDOW (decimal or 0x hex)
 *   x_client focus X Y SECS   map a small window at (X, Y), give it the focus,
 *                             print "focused", stay for SECS seconds
 *   x_client unshare WINDOW   detach the shared-memory images of the client
 *                             that made WINDOW (X lets any client do so), so
 *                             its next drawing fails with an X error that is
 *                             not about a window; prints how many went
 */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static int closeWindow(Display* display, Window window) {
    XEvent event;
    memset(&event, 0, sizeof event);
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = (long)XInternAtom(display, "WM_DELETE_WINDOW", False);
    event.xclient.data.l[1] = CurrentTime;
    if (!XSendEvent(display, window, False, NoEventMask, &event))
        return 1;
    XSync(display, False);
    return 0;
}

static int takeFocus(Display* display, int x, int y, int seconds) {
    Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), x, y, 60, 40, 0, 0,
                                        WhitePixel(display, DefaultScreen(display)));
    XStoreName(display, window, "focus thief");
    XSelectInput(display, window, StructureNotifyMask);
    XMapWindow(display, window);
    XEvent event;
    do
        XNextEvent(display, &event);
    while (event.type != MapNotify);
    /* Focus may only go to a viewable window, which it now is. */
    XSetInputFocus(display, window, RevertToPointerRoot, CurrentTime);
    XSync(display, False);
    printf("focused\n");
    fflush(stdout);
    sleep((unsigned)seconds);
    return 0;
}

static int quietErrors(Display* display, XErrorEvent* error) {
    (void)display;
    (void)error;
    return 0;
}

/* A client's resources share the top bits of its window's id; each one of
 * them that is a shared-memory segment is detached, the others give an
 * error here, ignored. */
static int unshare(Display* display, Window window) {
    const XID mask = 0x1FFFFF; /* the server's usual resource-id mask */
    const XID base = window & ~mask;
    int before = 0;
    XSetErrorHandler(quietErrors);
    for (XID id = 1; id < 4096; ++id) {
        XShmSegmentInfo info;
        memset(&info, 0, sizeof info);
        info.shmseg = base | id;
        XShmDetach(display, &info);
        ++before;
    }
    XSync(display, False);
    printf("tried %d\n", before);
    return 0;
}

int main(int argc, char** argv) {
    Display* display = XOpenDisplay(NULL);
    if (!display) {
        fprintf(stderr, "x_client: no display\n");
        return 2;
    }
    int result = 2;
    if (argc == 3 && strcmp(argv[1], "close") == 0)
        result = closeWindow(display, (Window)strtoul(argv[2], NULL, 0));
    else if (argc == 5 && strcmp(argv[1], "focus") == 0)
        result = takeFocus(display, atoi(argv[2]), atoi(argv[3]), atoi(argv[4]));
    else if (argc == 3 && strcmp(argv[1], "unshare") == 0)
        result = unshare(display, (Window)strtoul(argv[2], NULL, 0));
    else
        fprintf(stderr, "usage: x_client close WINDOW | focus X Y SECONDS | unshare WINDOW\n");
    XCloseDisplay(display);
    return result;
}
