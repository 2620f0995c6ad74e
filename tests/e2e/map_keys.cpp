// Gives keysyms keys of their own on the X display, as xmodmap would: "map_keys 200:agrave" binds
// keycode 200 to the keysym (lower and upper case). A script that then presses the letter by name
// (xdotool key agrave) finds it on the keyboard, so no key is remapped on the fly while the program
// reads the keyboard: a busy program would read such a key too late and lose the letter.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "no display\n");
        return 1;
    }
    int status = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const auto colon = arg.find(':');
        const int code = colon == std::string::npos ? 0 : std::atoi(arg.substr(0, colon).c_str());
        const KeySym sym = colon == std::string::npos ? NoSymbol : XStringToKeysym(arg.c_str() + colon + 1);
        if (code < 8 || code > 255 || sym == NoSymbol) {
            std::fprintf(stderr, "cannot map %s\n", argv[i]);
            status = 1;
            continue;
        }
        KeySym both[2] = {0, 0};
        XConvertCase(sym, &both[0], &both[1]);
        XChangeKeyboardMapping(display, code, 2, both, 1);
    }
    XSync(display, False);
    XCloseDisplay(display);
    return status;
}
