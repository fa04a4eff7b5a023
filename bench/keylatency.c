/* keylatency: key press -> changed pixels of an X window.
 *   keylatency WINDOW PRESSES [sync] KEY X Y W H KEY X Y W H
 * Presses the two keys in turn through the X test extension, PRESSES times
 * in all, and times each from the press to the first change of that key's
 * box of the window. Before a press the box must have stood still for a
 * while (a random 60 to 90 ms); with "sync" it must instead have just
 * changed by itself (a falling piece), and the key follows 0 to 60 ms
 * later, so that no change of its own falls into the measurement.
 * Prints the count, median, 95th percentile, minimum and maximum in ms.
 */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

typedef struct {
    KeyCode code;
    int x, y, w, h;
} Target;

static Display *d;
static Window win;

static double now_ms(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

static unsigned rng = 12345;
static unsigned next_random(unsigned n) {
    rng ^= rng << 13;
    rng ^= rng >> 17;
    rng ^= rng << 5;
    return rng % n;
}

static void pause_ms(double ms) {
    struct timespec t = {(time_t)(ms / 1e3), (long)((ms - (time_t)(ms / 1e3) * 1e3) * 1e6)};
    nanosleep(&t, NULL);
}

/* The box's pixels, malloc'd; size in *bytes. */
static char *grab(const Target *t, size_t *bytes) {
    XImage *img = XGetImage(d, win, t->x, t->y, (unsigned)t->w, (unsigned)t->h, AllPlanes, ZPixmap);
    if (!img) {
        fprintf(stderr, "keylatency: cannot read the window\n");
        exit(1);
    }
    *bytes = (size_t)img->bytes_per_line * (size_t)img->height;
    char *copy = malloc(*bytes);
    memcpy(copy, img->data, *bytes);
    XDestroyImage(img);
    return copy;
}

/* Waits until the box differs from `before`, at most `limit` ms; returns
 * the time of the change or -1. */
static double await_change(const Target *t, const char *before, size_t bytes, double limit) {
    double end = now_ms() + limit;
    for (;;) {
        size_t n;
        char *p = grab(t, &n);
        int changed = n != bytes || memcmp(p, before, n) != 0;
        free(p);
        double at = now_ms();
        if (changed) return at;
        if (at > end) return -1;
    }
}

/* Waits until the box has not changed for `quiet` ms. */
static void await_still(const Target *t, double quiet) {
    for (int tries = 0; tries < 100; ++tries) {
        size_t n;
        char *p = grab(t, &n);
        double changed = await_change(t, p, n, quiet);
        free(p);
        if (changed < 0) return;
    }
    fprintf(stderr, "keylatency: the box never stands still\n");
    exit(1);
}

static int parse_target(char **arg, Target *t) {
    KeySym sym = XStringToKeysym(arg[0]);
    t->code = sym == NoSymbol ? 0 : XKeysymToKeycode(d, sym);
    t->x = atoi(arg[1]);
    t->y = atoi(arg[2]);
    t->w = atoi(arg[3]);
    t->h = atoi(arg[4]);
    if (!t->code || t->w <= 0 || t->h <= 0) {
        fprintf(stderr, "keylatency: bad key or box: %s %s %s %s %s\n", arg[0], arg[1], arg[2],
                arg[3], arg[4]);
        return 0;
    }
    return 1;
}

static int by_value(const void *a, const void *b) {
    double x = *(const double *)a, y = *(const double *)b;
    return (x > y) - (x < y);
}

int main(int argc, char **argv) {
    int sync = argc == 14 && !strcmp(argv[3], "sync");
    if (argc != 13 && !sync) {
        fprintf(stderr, "usage: keylatency WINDOW PRESSES [sync] KEY X Y W H KEY X Y W H\n");
        return 2;
    }
    d = XOpenDisplay(NULL);
    int event, error, major, minor;
    if (!d || !XTestQueryExtension(d, &event, &error, &major, &minor)) {
        fprintf(stderr, "keylatency: no display with the X test extension\n");
        return 1;
    }
    win = (Window)strtoul(argv[1], NULL, 0);
    int presses = atoi(argv[2]);
    Target targets[2];
    char **arg = argv + (sync ? 4 : 3);
    if (presses <= 0 || !parse_target(arg, &targets[0]) || !parse_target(arg + 5, &targets[1]))
        return 2;

    double *ms = calloc((size_t)presses, sizeof *ms);
    int count = 0, missed = 0;
    for (int i = 0; i < presses; ++i) {
        const Target *t = &targets[i % 2];
        size_t bytes;
        if (sync) {
            char *p = grab(t, &bytes);
            await_change(t, p, bytes, 3000);
            free(p);
            pause_ms(next_random(60));
        } else {
            await_still(t, 60 + next_random(30));
        }
        char *before = grab(t, &bytes);
        XTestFakeKeyEvent(d, t->code, True, CurrentTime);
        XFlush(d);
        double pressed = now_ms();
        double changed = await_change(t, before, bytes, 1000);
        free(before);
        XTestFakeKeyEvent(d, t->code, False, CurrentTime);
        XFlush(d);
        if (changed < 0)
            ++missed;
        else
            ms[count++] = changed - pressed;
    }
    if (count == 0) {
        fprintf(stderr, "keylatency: no press changed the window\n");
        return 1;
    }
    qsort(ms, (size_t)count, sizeof *ms, by_value);
    printf("presses %d  missed %d  median %.1f ms  p95 %.1f ms  min %.1f ms  max %.1f ms\n", count,
           missed, ms[count / 2], ms[(count * 95 + 99) / 100 - 1], ms[0], ms[count - 1]);
    free(ms);
    XCloseDisplay(d);
    return missed ? 1 : 0;
}
