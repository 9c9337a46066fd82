/*
 * Reads the command line and XSCREENSAVER_WINDOW into Options, and holds the usage text. IsOption
 * matches each argument in both its dash spellings. A window id goes through ReadWindowId, which
 * chooses the base from a 0x prefix and leaves the digits to ReadDigits. The first bad argument
 * ends the read with one line in *error. Where to draw is decided only after every argument is
 * read, so --root and --window-id may come in any order.
 */
#include "options.h"

#include <cctype>
#include <cstring>

const char kUsage[] =
    "Usage: kelto [--root | --window-id ID] [--sound | --no-sound] [--help]\n"
    "KELTO: a stone corridor lit by six green torch flames, an emblem spinning in\n"
    "front, a drone and a rumble.\n"
    "\n"
    "  --root            draw on the root window (or XScreenSaver's, from\n"
    "                    XSCREENSAVER_WINDOW)\n"
    "  --window-id ID    draw in the window ID (decimal or 0x hex)\n"
    "  --sound           play the drone and the rumble (the default)\n"
    "  --no-sound        stay silent\n"
    "  --help            show this and end\n"
    "Every option also takes a single dash (-root, -window-id ...). With no\n"
    "window given, KELTO opens a 640x480 window of its own: Escape or q ends it.\n"
    "The environment variable XSCREENSAVER_WINDOW names a window as --window-id\n"
    "does. Exit status: 0, 1 when the X display cannot be opened or used, 2 for a\n"
    "bad option or a window that does not exist.\n";

namespace {

// Both spellings of every option: XScreenSaver's single dash and the double.
bool IsOption(const char* argument, const char* name) {
    return argument[0] == '-' && (std::strcmp(argument + 1, name) == 0 ||
                                  (argument[1] == '-' && std::strcmp(argument + 2, name) == 0));
}

bool ReadDigits(const char* text, int base, unsigned long* value) {
    // An empty string fails, so neither "" nor a bare "0x" reads as an id.
    if (*text == '\0')
        return false;
    unsigned long long result = 0;
    for (; *text; ++text) {
        const int c = std::tolower(static_cast<unsigned char>(*text));
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else
            return false;
        // The sum is kept in 64 bits and checked after every digit, so it cannot wrap before the
        // check: "4294967295" reads, while "4294967296" fails on its last digit.
        result = result * unsigned(base) + unsigned(digit);
        if (result > 0xFFFFFFFFull)
            return false;
    }
    *value = static_cast<unsigned long>(result);
    return true;
}

} // namespace

bool ReadWindowId(const char* text, unsigned long* id) {
    unsigned long value = 0;
    // Only a 0x or 0X prefix selects hex, so "0x1f" reads 31 and "012" reads decimal 12.
    const bool read = text[0] == '0' && (text[1] == 'x' || text[1] == 'X')
                          ? ReadDigits(text + 2, 16, &value)
                          : ReadDigits(text, 10, &value);
    // Zero is refused however it is spelled, whether "0" or "0x0".
    if (!read || value == 0)
        return false;
    *id = value;
    return true;
}

bool ReadOptions(int argc, char** argv, const char* saverWindow, Options* options,
                 std::string* error) {
    bool root = false, given = false;
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        if (IsOption(argument, "root")) {
            root = true;
        } else if (IsOption(argument, "window-id")) {
            if (i + 1 == argc) {
                *error = std::string(argument) + " needs a window id (decimal or 0x hex)";
                return false;
            }
            // The pre-increment consumes the id, so the loop does not read it again as an option.
            if (!ReadWindowId(argv[++i], &options->windowId)) {
                *error = "bad window id '" + std::string(argv[i]) + "' (decimal or 0x hex)";
                return false;
            }
            given = true;
        } else if (IsOption(argument, "sound")) {
            // Between --sound and --no-sound, whichever comes last wins.
            options->sound = true;
        } else if (IsOption(argument, "no-sound")) {
            options->sound = false;
        } else if (IsOption(argument, "help") || std::strcmp(argument, "-h") == 0) {
            options->help = true;
        } else {
            *error = "unknown option '" + std::string(argument) + "' (see --help)";
            return false;
        }
    }
    // The variable counts only when no --window-id was given; an empty value is treated like an
    // unset one.
    if (!given && saverWindow && *saverWindow) {
        if (!ReadWindowId(saverWindow, &options->windowId)) {
            *error = "bad window id '" + std::string(saverWindow) +
                     "' in XSCREENSAVER_WINDOW (decimal or 0x hex)";
            return false;
        }
        given = true;
    }
    // A given window beats --root, and with neither the program opens its own window.
    options->window = given  ? WindowChoice::kGiven
                      : root ? WindowChoice::kRoot
                             : WindowChoice::kOwn;
    return true;
}
