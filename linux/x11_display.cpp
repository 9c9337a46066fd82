#include "x11_display.h"

#include "frame.h"
#include "loop.h"

#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xrender.h>
#include <X11/keysym.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <vector>

Display* display = nullptr;
Window window = 0;
bool ownWindow = false;
int windowWidth = 0;
int windowHeight = 0;

namespace {

Visual* windowVisual = nullptr;
Atom deleteWindow = 0;
int lastXError = 0;

Pixmap framePixmap = 0;
Picture framePicture = 0;
Picture windowPicture = 0;
GC frameGc = nullptr;
XImage* frameImage = nullptr;
std::vector<uint32_t> imagePixels; // the image's own bytes without shared memory
XShmSegmentInfo sharedImage = {};
bool imageShared = false;
FramePlace lastPlace = {};

// A window that goes while we draw into it, a shared memory segment the
// server cannot attach: errors to note and live with, never to die of. An
// error about the window, or the picture that went with it, ends the program
// as its DestroyNotify does: a window destroyed before we watched it sends
// none.
int NoteXError(Display*, XErrorEvent* error) {
    lastXError = error->error_code;
    if (window &&
        (error->resourceid == window || (windowPicture && error->resourceid == windowPicture)))
        quitRequested = true;
    return 0;
}

void ReadWindowSize(Window id, const XWindowAttributes& attributes) {
    window = id;
    windowWidth = attributes.width;
    windowHeight = attributes.height;
    windowVisual = attributes.visual;
}

bool AttachSharedMemory(size_t size) {
    sharedImage.shmid = shmget(IPC_PRIVATE, size, IPC_CREAT | 0600);
    if (sharedImage.shmid < 0)
        return false;
    void* address = shmat(sharedImage.shmid, nullptr, 0);
    bool attached = false;
    if (address != reinterpret_cast<void*>(-1)) {
        sharedImage.shmaddr = frameImage->data = static_cast<char*>(address);
        sharedImage.readOnly = False;
        lastXError = 0;
        XShmAttach(display, &sharedImage);
        XSync(display, False);
        attached = lastXError == 0;
        if (!attached)
            shmdt(address);
    }
    // Marked for removal once the server has it: the segment goes when both
    // sides let go, however the program ends.
    shmctl(sharedImage.shmid, IPC_RMID, nullptr);
    return attached;
}

// ConvertFrame writes 32 bits a pixel: an image of any other size is not used.
void DropImage() {
    frameImage->data = nullptr;
    XDestroyImage(frameImage);
    frameImage = nullptr;
}

// Asked by name first: Xlib's own query prints a warning where it is missing.
bool MakeSharedImage(Visual* visual) {
    int opcode, event, error;
    if (!XQueryExtension(display, "MIT-SHM", &opcode, &event, &error))
        return false;
    frameImage = XShmCreateImage(display, visual, 24, ZPixmap, nullptr, &sharedImage, kScreenWidth,
                                 kScreenHeight);
    if (!frameImage)
        return false;
    imageShared = frameImage->bits_per_pixel == 32 &&
                  AttachSharedMemory(size_t(frameImage->bytes_per_line) * kScreenHeight);
    if (!imageShared)
        DropImage();
    return imageShared;
}

// A server on another machine, or one without the extension: the frame goes
// through the connection with XPutImage.
bool MakePlainImage(Visual* visual) {
    imagePixels.assign(size_t(kScreenWidth) * kScreenHeight, 0);
    frameImage =
        XCreateImage(display, visual, 24, ZPixmap, 0, reinterpret_cast<char*>(imagePixels.data()),
                     kScreenWidth, kScreenHeight, 32, kScreenWidth * 4);
    if (!frameImage)
        return false;
    // Our pixels are in this machine's order; Xlib swaps them for a server
    // of the other.
    const uint32_t one = 1;
    frameImage->byte_order = *reinterpret_cast<const uint8_t*>(&one) ? LSBFirst : MSBFirst;
    return true;
}

// The 565 frame as the 24-bit pixmap's 0x00RRGGBB values, each field widened
// by repeating its top bits, as a 565 display shows it.
void ConvertFrame() {
    for (int y = 0; y < kScreenHeight; ++y) {
        const uint16_t* from = framePixels + y * kScreenWidth;
        uint32_t* to =
            reinterpret_cast<uint32_t*>(frameImage->data + y * frameImage->bytes_per_line);
        for (int x = 0; x < kScreenWidth; ++x) {
            const uint32_t p = from[x];
            const uint32_t r = p >> 11, g = (p >> 5) & 63, b = p & 31;
            to[x] = (r << 3 | r >> 2) << 16 | (g << 2 | g >> 4) << 8 | (b << 3 | b >> 2);
        }
    }
}

// The server maps each window pixel back into the frame: its transform takes
// window coordinates to frame coordinates.
void SetFrameScale(const FramePlace& place) {
    XTransform scale = {{{XDoubleToFixed(double(kScreenWidth) / place.width), 0, 0},
                         {0, XDoubleToFixed(double(kScreenHeight) / place.height), 0},
                         {0, 0, XDoubleToFixed(1.0)}}};
    XRenderSetPictureTransform(display, framePicture, &scale);
}

void FillBars(const FramePlace& place) {
    const XRenderColor black = {0, 0, 0, 0xFFFF};
    const int right = place.x + place.width, bottom = place.y + place.height;
    XRectangle bars[2];
    int count = 0;
    if (place.x > 0) {
        bars[count++] = {0, 0, uint16_t(place.x), uint16_t(windowHeight)};
        bars[count++] = {short(right), 0, uint16_t(windowWidth - right), uint16_t(windowHeight)};
    } else if (place.y > 0) {
        bars[count++] = {0, 0, uint16_t(windowWidth), uint16_t(place.y)};
        bars[count++] = {0, short(bottom), uint16_t(windowWidth), uint16_t(windowHeight - bottom)};
    }
    if (count > 0)
        XRenderFillRectangles(display, PictOpSrc, windowPicture, &black, bars, count);
}

} // namespace

bool OpenDisplay() {
    display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    XSetErrorHandler(NoteXError);
    return true;
}

bool UseGivenWindow(Window id) {
    XWindowAttributes attributes;
    lastXError = 0;
    if (!XGetWindowAttributes(display, id, &attributes) || lastXError != 0)
        return false;
    ReadWindowSize(id, attributes);
    XSelectInput(display, window, StructureNotifyMask);
    return true;
}

void UseRootWindow() {
    XWindowAttributes attributes;
    const Window root = RootWindow(display, DefaultScreen(display));
    XGetWindowAttributes(display, root, &attributes);
    ReadWindowSize(root, attributes);
    XSelectInput(display, window, StructureNotifyMask);
}

void MakeOwnWindow() {
    const int screen = DefaultScreen(display);
    window =
        XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, kScreenWidth, kScreenHeight,
                            0, BlackPixel(display, screen), BlackPixel(display, screen));
    ownWindow = true;
    windowWidth = kScreenWidth;
    windowHeight = kScreenHeight;
    windowVisual = DefaultVisual(display, screen);
    XStoreName(display, window, "KELTO");
    char name[] = "kelto", className[] = "KELTO";
    XClassHint hint = {name, className};
    XSetClassHint(display, window, &hint);
    deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(display, window, &deleteWindow, 1);
    XSelectInput(display, window, KeyPressMask | StructureNotifyMask);
    XMapWindow(display, window);
}

bool InitX11Display() {
    int eventBase, errorBase;
    if (!XRenderQueryExtension(display, &eventBase, &errorBase))
        return false;
    XRenderPictFormat* windowFormat = XRenderFindVisualFormat(display, windowVisual);
    XRenderPictFormat* frameFormat = XRenderFindStandardFormat(display, PictStandardRGB24);
    XVisualInfo frameVisual;
    XWindowAttributes attributes;
    if (!windowFormat || !frameFormat || !XGetWindowAttributes(display, window, &attributes) ||
        !XMatchVisualInfo(display, XScreenNumberOfScreen(attributes.screen), 24, TrueColor,
                          &frameVisual))
        return false;
    framePixmap = XCreatePixmap(display, window, kScreenWidth, kScreenHeight, 24);
    // Pad: the filter's samples beyond the frame's edge repeat the edge
    // instead of fading it into transparent black.
    XRenderPictureAttributes pad = {};
    pad.repeat = RepeatPad;
    framePicture = XRenderCreatePicture(display, framePixmap, frameFormat, CPRepeat, &pad);
    XRenderSetPictureFilter(display, framePicture, FilterBilinear, nullptr, 0);
    windowPicture = XRenderCreatePicture(display, window, windowFormat, 0, nullptr);
    frameGc = XCreateGC(display, framePixmap, 0, nullptr);
    return MakeSharedImage(frameVisual.visual) || MakePlainImage(frameVisual.visual);
}

void ShowFrame() {
    if (!frameImage)
        return;
    ConvertFrame();
    if (imageShared)
        XShmPutImage(display, framePixmap, frameGc, frameImage, 0, 0, 0, 0, kScreenWidth,
                     kScreenHeight, False);
    else
        XPutImage(display, framePixmap, frameGc, frameImage, 0, 0, 0, 0, kScreenWidth,
                  kScreenHeight);
    const FramePlace place = PlaceFrame(windowWidth, windowHeight);
    if (place.width != lastPlace.width || place.height != lastPlace.height)
        SetFrameScale(place);
    lastPlace = place;
    XRenderComposite(display, PictOpSrc, framePicture, None, windowPicture, 0, 0, 0, 0, place.x,
                     place.y, unsigned(place.width), unsigned(place.height));
    FillBars(place);
    // The server has read the shared image before the next frame rewrites it,
    // and has drawn this frame before the program sleeps.
    XSync(display, False);
}

void HandleX11Events() {
    while (XPending(display)) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == ConfigureNotify && event.xconfigure.window == window) {
            windowWidth = event.xconfigure.width;
            windowHeight = event.xconfigure.height;
        } else if (event.type == DestroyNotify && event.xdestroywindow.window == window) {
            quitRequested = true;
        } else if (ownWindow && event.type == KeyPress) {
            const KeySym key = XLookupKeysym(&event.xkey, 0);
            if (key == XK_Escape || key == XK_q)
                quitRequested = true;
        } else if (ownWindow && event.type == ClientMessage &&
                   Atom(event.xclient.data.l[0]) == deleteWindow) {
            quitRequested = true;
        }
    }
}

void ReleaseX11Display() {
    if (!display)
        return;
    if (frameImage) {
        if (imageShared) {
            XShmDetach(display, &sharedImage);
            shmdt(sharedImage.shmaddr);
        }
        DropImage();
    }
    if (frameGc)
        XFreeGC(display, frameGc);
    if (windowPicture)
        XRenderFreePicture(display, windowPicture);
    if (framePicture)
        XRenderFreePicture(display, framePicture);
    if (framePixmap)
        XFreePixmap(display, framePixmap);
    if (ownWindow)
        XDestroyWindow(display, window);
    XCloseDisplay(display);
    display = nullptr;
}
