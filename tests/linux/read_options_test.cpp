// The command line as XScreenSaver and a user give it.
#include "options.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// One row of the table: the arguments and the XSCREENSAVER_WINDOW value, whether ReadOptions
// should succeed, and what it should yield when it does. The window, id, sound and help fields are
// checked only when read is true.
struct OptionsCase {
    std::vector<const char*> arguments; // after the program's name
    const char* saverWindow;            // XSCREENSAVER_WINDOW, null when unset
    bool read;
    WindowChoice window;
    unsigned long windowId;
    bool sound;
    bool help;
};

// The rows show how the choices combine. A non-empty XSCREENSAVER_WINDOW gives kGiven even over
// --root, while an empty one counts as unset. --window-id wins over the environment value. One or
// two dashes are accepted, but none or three are not. The later of --sound and -no-sound wins. An
// unreadable environment value fails the whole read, even with --root given.
const OptionsCase kOptionsCases[] = {
    {{}, nullptr, true, WindowChoice::kOwn, 0, true, false},
    {{"--root"}, nullptr, true, WindowChoice::kRoot, 0, true, false},
    {{"-root"}, nullptr, true, WindowChoice::kRoot, 0, true, false},
    {{"--root"}, "0x1a00007", true, WindowChoice::kGiven, 0x1a00007, true, false},
    {{}, "4194311", true, WindowChoice::kGiven, 4194311, true, false},
    {{}, "", true, WindowChoice::kOwn, 0, true, false},
    {{"--window-id", "0x400007"}, "12", true, WindowChoice::kGiven, 0x400007, true, false},
    {{"-window-id", "123"}, nullptr, true, WindowChoice::kGiven, 123, true, false},
    {{"--no-sound"}, nullptr, true, WindowChoice::kOwn, 0, false, false},
    {{"-no-sound", "--sound"}, nullptr, true, WindowChoice::kOwn, 0, true, false},
    {{"--sound", "-no-sound"}, nullptr, true, WindowChoice::kOwn, 0, false, false},
    {{"--help"}, nullptr, true, WindowChoice::kOwn, 0, true, true},
    {{"-h"}, nullptr, true, WindowChoice::kOwn, 0, true, true},
    {{"--bogus"}, nullptr, false, WindowChoice::kOwn, 0, true, false},
    {{"root"}, nullptr, false, WindowChoice::kOwn, 0, true, false},
    {{"---root"}, nullptr, false, WindowChoice::kOwn, 0, true, false},
    {{"--window-id"}, nullptr, false, WindowChoice::kOwn, 0, true, false},
    {{"--window-id", "0x"}, nullptr, false, WindowChoice::kOwn, 0, true, false},
    {{"--root"}, "junk", false, WindowChoice::kOwn, 0, true, false},
};

TEST(Options, ReadAsXScreenSaverGivesThem) {
    for (const OptionsCase& c : kOptionsCases) {
        // The program name goes first because ReadOptions is handed an argc that counts it, as
        // main would.
        std::vector<char*> argv{const_cast<char*>("kelto")};
        for (const char* argument : c.arguments)
            argv.push_back(const_cast<char*>(argument));
        SCOPED_TRACE(testing::PrintToString(c.arguments) +
                     " XSCREENSAVER_WINDOW=" + (c.saverWindow ? c.saverWindow : "(unset)"));
        Options options;
        std::string error;
        ASSERT_EQ(ReadOptions(int(argv.size()), argv.data(), c.saverWindow, &options, &error),
                  c.read);
        // On failure only the message is checked: it must be non-empty and a single line. The
        // options are not looked at.
        if (!c.read) {
            EXPECT_FALSE(error.empty());
            EXPECT_EQ(error.find('\n'), std::string::npos) << "not one line: " << error;
            continue;
        }
        EXPECT_EQ(options.window, c.window);
        // The id is compared only for kGiven, so the 0 in the other rows is never checked.
        if (c.window == WindowChoice::kGiven) {
            EXPECT_EQ(options.windowId, c.windowId);
        }
        EXPECT_EQ(options.sound, c.sound);
        EXPECT_EQ(options.help, c.help);
    }
}

TEST(Options, TheMessageNamesWhatWasWrong) {
    // Arrays rather than literals, so argv holds writable strings without a const_cast.
    char program[] = "kelto", option[] = "--colour";
    char* argv[] = {program, option};
    Options options;
    std::string error;
    ASSERT_FALSE(ReadOptions(2, argv, nullptr, &options, &error));
    EXPECT_NE(error.find("--colour"), std::string::npos) << error;
}

struct WindowIdCase {
    const char* text;
    bool read;
    unsigned long id;
};

// Accepted ids are decimal, or hex after 0x or 0X, nonzero and within 32 bits. A leading zero
// stays decimal. Signs, spaces, stray letters and values past 0xFFFFFFFF fail.
const WindowIdCase kWindowIds[] = {
    {"1", true, 1},
    {"4194311", true, 4194311},
    {"0x400007", true, 0x400007},
    {"0X1A00007", true, 0x1a00007},
    {"0xffffffff", true, 0xffffffff},
    {"4294967295", true, 4294967295ul},
    {"010", true, 10}, // decimal, never octal
    {"0", false, 0},
    {"0x0", false, 0},
    {"", false, 0},
    {"0x", false, 0},
    {"0x100000000", false, 0},
    {"4294967296", false, 0},
    {"-5", false, 0},
    {"+5", false, 0},
    {" 5", false, 0},
    {"5 ", false, 0},
    {"12ab", false, 0},
    {"0xg", false, 0},
};

TEST(Options, WindowIdsReadDecimalOrHex) {
    for (const WindowIdCase& c : kWindowIds) {
        SCOPED_TRACE(c.text);
        // 99 marks the untouched value: a failed read must leave id as it was.
        unsigned long id = 99;
        ASSERT_EQ(ReadWindowId(c.text, &id), c.read);
        EXPECT_EQ(id, c.read ? c.id : 99ul);
    }
}

} // namespace
