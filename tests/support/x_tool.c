/* Test helper for the X display under Xvfb.
 *   x_tool list          one line per top-level client window: "<name>\t<w>x<h>\t<viewable|hidden>"
 *   x_tool close <name>  sends WM_DELETE_WINDOW (a close request) to each viewable window so named
 */
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* The window's title as UTF-8 (_NET_WM_NAME), else its WM_NAME; NULL when it has neither.
 * A title outside Latin-1 ("Lumetta — Log Browser") has no plain WM_NAME. */
static char* window_name(Display* d, Window w) {
    Atom type;
    int format;
    unsigned long count, rest;
    unsigned char* data = NULL;
    Atom net_name = XInternAtom(d, "_NET_WM_NAME", False), utf8 = XInternAtom(d, "UTF8_STRING", False);
    if (XGetWindowProperty(d, w, net_name, 0, 1024, False, utf8, &type, &format, &count, &rest, &data) == Success &&
        data && type == utf8 && count > 0)
        return (char*)data;
    if (data) XFree(data);
    char* name = NULL;
    return XFetchName(d, w, &name) ? name : NULL;
}

/* A window may be destroyed while the tree is walked (a window closing as the test looks):
 * that window is skipped instead of ending the tool. Other errors still end it. */
static int ignore_gone_windows(Display* d, XErrorEvent* e) {
    if (e->error_code == BadWindow || e->error_code == BadDrawable) return 0;
    char text[256];
    XGetErrorText(d, e->error_code, text, sizeof text);
    fprintf(stderr, "x_tool: X error: %s\n", text);
    exit(3);
}

static void walk(Display* d, Window w, int depth, const char* close_name, int* closed) {
    Window root, parent, *children = NULL;
    unsigned int n = 0;
    char* name = window_name(d, w);
    if (name) {
        XWindowAttributes a;
        if (!XGetWindowAttributes(d, w, &a)) {
            XFree(name);
            return;
        }
        int viewable = a.map_state == IsViewable;
        if (!close_name) {
            printf("%s\t%dx%d\t%s\n", name, a.width, a.height, viewable ? "viewable" : "hidden");
        } else if (viewable && strcmp(name, close_name) == 0) {
            XEvent e;
            memset(&e, 0, sizeof e);
            e.xclient.type = ClientMessage;
            e.xclient.window = w;
            e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
            e.xclient.format = 32;
            e.xclient.data.l[0] = (long)XInternAtom(d, "WM_DELETE_WINDOW", False);
            e.xclient.data.l[1] = CurrentTime;
            XSendEvent(d, w, False, NoEventMask, &e);
            ++*closed;
        }
        XFree(name);
        return;
    }
    if (depth > 3 || !XQueryTree(d, w, &root, &parent, &children, &n)) return;
    for (unsigned int i = 0; i < n; ++i) walk(d, children[i], depth + 1, close_name, closed);
    if (children) XFree(children);
}

int main(int argc, char** argv) {
    Display* d = XOpenDisplay(NULL);
    if (!d) return 2;
    XSetErrorHandler(ignore_gone_windows);
    int closed = 0;
    if (argc == 2 && strcmp(argv[1], "list") == 0) {
        walk(d, DefaultRootWindow(d), 0, NULL, &closed);
    } else if (argc == 3 && strcmp(argv[1], "close") == 0) {
        walk(d, DefaultRootWindow(d), 0, argv[2], &closed);
        XFlush(d);
        if (!closed) return 1;
    } else {
        return 2;
    }
    XCloseDisplay(d);
    return 0;
}
