/* xprobe: what the smoke test asks of an X window.
 *   xprobe count WINDOW X Y W H RRGGBB   pixels of that colour in the box
 *   xprobe close WINDOW                  asks the window to close, as a
 *                                        window manager's close button does
 */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Shifts mask and pixel together until the channel sits at bit 0, then scales it to 0 to 255. With
   a five-bit mask, 31 gives 255 and 16 gives 131. A zero mask returns early because the loop would
   never find a set bit. */
static unsigned long channel(unsigned long pixel, unsigned long mask) {
    if (!mask) return 0;
    while (!(mask & 1)) {
        mask >>= 1;
        pixel >>= 1;
    }
    return (pixel & mask) * 255 / mask;
}

static int count(Display *d, Window w, char **arg) {
    int x = atoi(arg[0]), y = atoi(arg[1]);
    unsigned width = (unsigned)atoi(arg[2]), height = (unsigned)atoi(arg[3]);
    unsigned long want = strtoul(arg[4], NULL, 16);
    XImage *img = XGetImage(d, w, x, y, width, height, AllPlanes, ZPixmap);
    if (!img) {
        fprintf(stderr, "xprobe: cannot read the window\n");
        return 1;
    }
    unsigned long n = 0;
    for (unsigned j = 0; j < height; ++j)
        for (unsigned i = 0; i < width; ++i) {
            unsigned long p = XGetPixel(img, (int)i, (int)j);
            /* Packing the scaled channels as RRGGBB lets the same colour argument work for
               different pixel layouts. */
            unsigned long rgb = channel(p, img->red_mask) << 16 | channel(p, img->green_mask) << 8 |
                                channel(p, img->blue_mask);
            n += rgb == want;
        }
    XDestroyImage(img);
    printf("%lu\n", n);
    /* The count goes to standard output; finding no pixel is still success. */
    return 0;
}

static int close_window(Display *d, Window w) {
    XEvent e;
    memset(&e, 0, sizeof e);
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    /* The window manager protocol for closing: a 32-bit client message of type WM_PROTOCOLS with
       WM_DELETE_WINDOW first and a timestamp second. The program decides itself how to react. */
    e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = (long)XInternAtom(d, "WM_DELETE_WINDOW", False);
    e.xclient.data.l[1] = CurrentTime;
    return XSendEvent(d, w, False, NoEventMask, &e) ? 0 : 1;
}

int main(int argc, char **argv) {
    int is_count = argc == 8 && !strcmp(argv[1], "count");
    int is_close = argc == 3 && !strcmp(argv[1], "close");
    if (!is_count && !is_close) {
        fprintf(stderr, "usage: xprobe count WINDOW X Y W H RRGGBB | xprobe close WINDOW\n");
        return 2;
    }
    Display *d = XOpenDisplay(NULL);
    if (!d) {
        fprintf(stderr, "xprobe: cannot open the display\n");
        return 1;
    }
    /* Base 0 accepts the window id in decimal or as 0x hexadecimal. */
    Window w = (Window)strtoul(argv[2], NULL, 0);
    int rc = is_count ? count(d, w, argv + 3) : close_window(d, w);
    /* Closing also flushes the output buffer, which sends the queued close message. */
    XCloseDisplay(d);
    return rc;
}
