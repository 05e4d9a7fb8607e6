// Screenshots of the X screen as binary PPM, and reads of them, for the
// end-to-end tests: ImageMagick's import and convert take a few tenths of a
// second each, which the tests' polling pays many times over.
//   x_shot shot FILE            the root window into FILE
//   x_shot pixels FILE X Y ...  one RRGGBB line per point
//   x_shot crop FILE WxH+X+Y    the rectangle's RGB bytes, to standard output
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static int fail(const char* what) {
    fprintf(stderr, "x_shot: %s\n", what);
    return 1;
}

static int shift_of(unsigned long mask) {
    int shift = 0;
    while (mask && !(mask & 1)) {
        mask >>= 1;
        shift++;
    }
    return shift;
}

static int shot(const char* path) {
    Display* display = XOpenDisplay(NULL);
    if (!display)
        return fail("cannot open the display");
    Window root = DefaultRootWindow(display);
    XWindowAttributes attributes;
    XGetWindowAttributes(display, root, &attributes);
    int w = attributes.width, h = attributes.height;
    XImage* image = XGetImage(display, root, 0, 0, w, h, AllPlanes, ZPixmap);
    if (!image)
        return fail("cannot read the screen");
    int rs = shift_of(image->red_mask), gs = shift_of(image->green_mask),
        bs = shift_of(image->blue_mask);
    unsigned char *rgb = malloc((size_t)w * h * 3), *p = rgb;
    if (!rgb)
        return fail("out of memory");
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            unsigned long pixel = XGetPixel(image, x, y);
            *p++ = (pixel & image->red_mask) >> rs;
            *p++ = (pixel & image->green_mask) >> gs;
            *p++ = (pixel & image->blue_mask) >> bs;
        }
    XDestroyImage(image);
    XCloseDisplay(display);
    // Written under another name and renamed, so a reader never sees half.
    char partial[4096];
    snprintf(partial, sizeof partial, "%s.part", path);
    FILE* file = fopen(partial, "wb");
    if (!file)
        return fail("cannot write the picture");
    fprintf(file, "P6\n%d %d\n255\n", w, h);
    int ok = fwrite(rgb, 3, (size_t)w * h, file) == (size_t)w * h;
    ok = fclose(file) == 0 && ok;
    free(rgb);
    if (!ok || rename(partial, path) != 0)
        return fail("cannot write the picture");
    return 0;
}

// Reads a PPM this tool wrote; the pixels stay in *rgb.
static int load(const char* path, unsigned char** rgb, int* w, int* h) {
    FILE* file = fopen(path, "rb");
    if (!file)
        return 0;
    int ok = fscanf(file, "P6 %d %d 255", w, h) == 2 && fgetc(file) == '\n' && *w > 0 && *h > 0;
    *rgb = ok ? malloc((size_t)*w * *h * 3) : NULL;
    ok = *rgb && fread(*rgb, 3, (size_t)*w * *h, file) == (size_t)*w * *h;
    fclose(file);
    return ok;
}

int main(int argc, char** argv) {
    if (argc == 3 && strcmp(argv[1], "shot") == 0)
        return shot(argv[2]);
    unsigned char* rgb;
    int w, h;
    if (argc >= 3 && strcmp(argv[1], "pixels") == 0 && argc % 2 == 1) {
        if (!load(argv[2], &rgb, &w, &h))
            return fail("cannot read the picture");
        for (int i = 3; i < argc; i += 2) {
            int x = atoi(argv[i]), y = atoi(argv[i + 1]);
            if (x < 0 || y < 0 || x >= w || y >= h)
                return fail("a point outside the picture");
            const unsigned char* p = rgb + ((size_t)y * w + x) * 3;
            printf("%02X%02X%02X\n", p[0], p[1], p[2]);
        }
        return 0;
    }
    int cw, ch, cx, cy;
    if (argc == 4 && strcmp(argv[1], "crop") == 0 &&
        sscanf(argv[3], "%dx%d+%d+%d", &cw, &ch, &cx, &cy) == 4) {
        if (!load(argv[2], &rgb, &w, &h))
            return fail("cannot read the picture");
        if (cw <= 0 || ch <= 0 || cx < 0 || cy < 0 || cx + cw > w || cy + ch > h)
            return fail("a rectangle outside the picture");
        for (int y = cy; y < cy + ch; y++)
            fwrite(rgb + ((size_t)y * w + cx) * 3, 3, (size_t)cw, stdout);
        return 0;
    }
    fprintf(stderr, "usage: x_shot shot FILE | pixels FILE X Y ... | crop FILE WxH+X+Y\n");
    return 64;
}
