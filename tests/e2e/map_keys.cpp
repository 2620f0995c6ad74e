// Gives keysyms keys of their own on the X display, as xmodmap would: "map_keys 200:agrave" binds
// keycode 200 to the keysym (lower and upper case). A script that then presses the letter by name
// (xdotool key agrave) finds it on the keyboard, so no key is remapped on the fly while the program
// reads the keyboard: a busy program would read such a key too late and lose the letter.
// "map_keys --check 200:agrave" binds nothing and fails unless keycode 200 still gives agrave: a
// display that starts afresh when its last client leaves has dropped the binding, and xdotool would
// then remap a key on the fly after all.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
    const bool check = argc > 1 && std::strcmp(argv[1], "--check") == 0;
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "no display\n");
        return 1;
    }
    int status = 0;
    for (int i = check ? 2 : 1; i < argc; ++i) {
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
        if (!check) {
            XChangeKeyboardMapping(display, code, 2, both, 1);
            continue;
        }
        int perCode = 0;
        KeySym* held = XGetKeyboardMapping(display, static_cast<KeyCode>(code), 1, &perCode);
        const KeySym first = held != nullptr && perCode > 0 ? held[0] : NoSymbol;
        if (first != both[0]) {
            const char* name = first == NoSymbol ? nullptr : XKeysymToString(first);
            std::fprintf(stderr, "keycode %d gives %s, not %s\n", code, name != nullptr ? name : "nothing",
                         arg.c_str() + colon + 1);
            status = 1;
        }
        if (held != nullptr) {
            XFree(held);
        }
    }
    XSync(display, False);
    XCloseDisplay(display);
    return status;
}
