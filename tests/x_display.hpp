// The X display that a test or benchmark runs the program on: the window a
// process put up, and its pixels, read as a screen shows them.
#pragma once

#include <sys/types.h>

#include "frame_pixels.hpp"

// Last: Xlib defines macros such as None and Bool that clash with the rest.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

class XDisplay {
 public:
  XDisplay() : display_(XOpenDisplay(nullptr)) {
    // Windows come and go while the tree is searched (SDL makes a short-lived
    // one while it sets up OpenGL); asking after a gone one is no error here.
    XSetErrorHandler([](Display *, XErrorEvent *) { return 0; });
  }
  ~XDisplay() {
    if (display_ != nullptr) {
      XCloseDisplay(display_);
    }
  }
  XDisplay(const XDisplay &) = delete;
  XDisplay &operator=(const XDisplay &) = delete;

  bool is_open() const { return display_ != nullptr; }

  // The mapped window that the process pid has put up, or 0 while there is none.
  Window window_now(pid_t pid) {
    const Atom wm_pid = XInternAtom(display_, "_NET_WM_PID", False);
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count);
    Window found = 0;
    for (unsigned i = 0; i < count && found == 0; ++i) {
      if (pid_of(children[i], wm_pid) == pid && is_viewable(children[i])) {
        found = children[i];
      }
    }
    XFree(children);
    return found;
  }

  // The window's pixels, one ARGB value each; empty when it cannot be read.
  Pixels pixels_of(Window window) {
    XImage *image = XGetImage(display_, window, 0, 0, window_width, window_height, AllPlanes, ZPixmap);
    Pixels pixels;
    if (image == nullptr) {
      return pixels;
    }
    pixels.reserve(static_cast<std::size_t>(window_width) * window_height);
    for (int y = 0; y < window_height; ++y) {
      for (int x = 0; x < window_width; ++x) {
        pixels.push_back(0xFF000000u | static_cast<Uint32>(XGetPixel(image, x, y) & 0xFFFFFF));
      }
    }
    XDestroyImage(image);
    return pixels;
  }

 protected:
  Display *display() const { return display_; }

 private:
  long pid_of(Window window, Atom wm_pid) {
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char *data = nullptr;
    long pid = -1;
    if (XGetWindowProperty(display_, window, wm_pid, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after,
                           &data) == Success &&
        data != nullptr) {
      if (items == 1) {
        pid = *reinterpret_cast<long *>(data);
      }
      XFree(data);
    }
    return pid;
  }

  bool is_viewable(Window window) {
    XWindowAttributes attributes{};
    return XGetWindowAttributes(display_, window, &attributes) != 0 && attributes.map_state == IsViewable;
  }

  Display *display_;
};
