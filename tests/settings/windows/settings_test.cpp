// The settings file on the real file system in the Windows directory, the
// dialog procedure on a real dialog, and the absence of an execution-level
// manifest. The options dialog's template as kelto.scr carries it is checked
// with the setup program's templates (tests/setup/resources_test.py).
#include "kelto_product.h"
#include "resources/resource.h"
#include "saver.h"
#include "settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace {

typedef std::vector<BYTE> Bytes;

std::string WindowsDirectory() {
    char directory[MAX_PATH] = "";
    GetWindowsDirectoryA(directory, MAX_PATH);
    return directory;
}

std::string SettingsPath() {
    return WindowsDirectory() + "\\kelto_scr.dat";
}

std::string CurrentDirectory() {
    char directory[MAX_PATH] = "";
    GetCurrentDirectoryA(MAX_PATH, directory);
    return directory;
}

// nullptr: no file.
void PutSettingsFile(const Bytes* bytes) {
    // Removing the file first is what makes nullptr mean no file at all; a failed remove because
    // no file is there is ignored.
    std::remove(SettingsPath().c_str());
    if (!bytes)
        return;
    FILE* file = std::fopen(SettingsPath().c_str(), "wb");
    // A fatal assertion inside this void helper returns from the helper only, so the calling test
    // goes on and fails later on the file's content.
    ASSERT_NE(file, nullptr);
    std::fwrite(bytes->data(), 1, bytes->size(), file);
    std::fclose(file);
}

// Reads the whole file byte by byte. A missing file gives an empty vector, so an expectation of
// Bytes{} holds for both a missing file and an empty one.
Bytes SettingsFile() {
    Bytes bytes;
    FILE* file = std::fopen(SettingsPath().c_str(), "rb");
    if (!file)
        return bytes;
    for (int b = std::fgetc(file); b != EOF; b = std::fgetc(file))
        bytes.push_back(BYTE(b));
    std::fclose(file);
    return bytes;
}

// The names in the Windows directory but the settings file's, so that a save
// shows whether it left another file behind.
std::set<std::string> OtherFiles() {
    // The listing also holds "." and "..", and the settings file is skipped case-insensitively.
    // Tests compare one snapshot taken before a save with one taken after it.
    std::set<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((WindowsDirectory() + "\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return names;
    do {
        if (lstrcmpiA(found.cFileName, "kelto_scr.dat") != 0)
            names.insert(found.cFileName);
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return names;
}

class SettingsFileTest : public testing::Test {
  protected:
    void SetUp() override {
        SetCurrentDirectoryA("C:\\");
        soundEnabled = 1;
    }
    void TearDown() override {
        // Removing the file leaves each test to start without a settings file.
        std::remove(SettingsPath().c_str());
        soundEnabled = 1;
    }
};

// exists false means no file is written. sound is the value expected after loading. In the cases
// below only byte 0 counts: {3, 0xFF, 0xFF, 0xFF} loads 3, {7} loads 7 and is not turned into 1,
// and an empty file loads the default 1, just like no file.
struct LoadCase {
    const char* name;
    bool exists;
    Bytes bytes;
    BYTE sound;
};

// gtest prints a failing parameter through this, so the case name appears instead of a dump of the
// struct's bytes.
void PrintTo(const LoadCase& c, std::ostream* out) {
    *out << c.name;
}

class LoadFromFile : public SettingsFileTest, public testing::WithParamInterface<LoadCase> {};

TEST_P(LoadFromFile, TakesByte0AndLeavesTheWindowsDirectoryCurrent) {
    const LoadCase& c = GetParam();
    PutSettingsFile(c.exists ? &c.bytes : nullptr);
    // Loading reports success even when there is no file or the file is empty.
    EXPECT_TRUE(LoadSettings());
    EXPECT_EQ(soundEnabled, c.sound);
    EXPECT_STRCASEEQ(CurrentDirectory().c_str(), WindowsDirectory().c_str());
    // For NoFile, c.bytes is empty. This check therefore also fails if loading created a file with
    // content.
    EXPECT_EQ(SettingsFile(), c.bytes) << "reading changed the file";
}

INSTANTIATE_TEST_SUITE_P(
    Files, LoadFromFile,
    testing::Values(LoadCase{"NoFile", false, {}, 1}, LoadCase{"Off", true, {0, 0, 0, 0}, 0},
                    LoadCase{"On", true, {1, 0, 0, 0}, 1}, LoadCase{"Seven", true, {7, 0, 0, 0}, 7},
                    LoadCase{"OneByteOff", true, {0}, 0}, LoadCase{"OneByteSeven", true, {7}, 7},
                    LoadCase{"ThreeBytes", true, {0, 1, 1}, 0}, LoadCase{"Empty", true, {}, 1},
                    LoadCase{"LongerFile", true, {0, 9, 9, 9, 9, 9, 9, 9}, 0},
                    LoadCase{"OtherBytesIgnored", true, {3, 0xFF, 0xFF, 0xFF}, 3}),
    [](const testing::TestParamInfo<LoadCase>& info) { return std::string(info.param.name); });

// before is the file present before saving, if exists is set. after is the exact content expected
// once soundEnabled is set to sound and saved.
struct SaveCase {
    const char* name;
    BYTE sound;
    bool exists;
    Bytes before;
    Bytes after;
};

void PrintTo(const SaveCase& c, std::ostream* out) {
    *out << c.name;
}

class SaveToFile : public SettingsFileTest, public testing::WithParamInterface<SaveCase> {};

// Whatever the earlier length, the file ends up as four bytes: the switch, then three zeros. For
// example, LongerFileCut turns {1, 2, 3, 4, 5, 6} into {0, 0, 0, 0}, and OneByteFileGrown turns
// {0} into {1, 0, 0, 0}.
TEST_P(SaveToFile, WritesExactlyFourBytes) {
    const SaveCase& c = GetParam();
    PutSettingsFile(c.exists ? &c.before : nullptr);
    // This snapshot is taken after the settings file is put in place, so any name that appears
    // afterwards was created by the save.
    std::set<std::string> others = OtherFiles();
    soundEnabled = c.sound;
    EXPECT_TRUE(SaveSettings());
    EXPECT_EQ(SettingsFile(), c.after);
    EXPECT_STRCASEEQ(CurrentDirectory().c_str(), WindowsDirectory().c_str());
    EXPECT_EQ(OtherFiles(), others) << "a file was left beside the settings file";
}

INSTANTIATE_TEST_SUITE_P(
    Files, SaveToFile,
    testing::Values(SaveCase{"OnNoFile", 1, false, {}, {1, 0, 0, 0}},
                    SaveCase{"OffNoFile", 0, false, {}, {0, 0, 0, 0}},
                    SaveCase{"SevenKept", 7, true, {7, 0, 0, 0}, {7, 0, 0, 0}},
                    SaveCase{"LongerFileCut", 0, true, {1, 2, 3, 4, 5, 6}, {0, 0, 0, 0}},
                    SaveCase{"OneByteFileGrown", 1, true, {0}, {1, 0, 0, 0}}),
    [](const testing::TestParamInfo<SaveCase>& info) { return std::string(info.param.name); });

// A value read is written back unchanged.
TEST_F(SettingsFileTest, SevenReadIsWrittenBackAsSeven) {
    // A one-byte file {7} loads as 7 and then saves as {7, 0, 0, 0}. Nonzero values are not
    // reduced to 1 in between.
    Bytes seven{7};
    PutSettingsFile(&seven);
    LoadSettings();
    SaveSettings();
    EXPECT_EQ(SettingsFile(), (Bytes{7, 0, 0, 0}));
}

// The file held open without leave to delete it cannot be replaced: the new
// file goes, and the file keeps the switch it had, though it could have been
// opened for writing.
TEST_F(SettingsFileTest, FileThatCannotBeReplacedKeepsItsBytes) {
    Bytes off{0, 0, 0, 0};
    PutSettingsFile(&off);
    std::set<std::string> others = OtherFiles();
    // The sharing flags allow reading and writing but not deleting. Replacing the file is refused
    // while writing into it would still be allowed.
    HANDLE held = CreateFileA(SettingsPath().c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_EXISTING, 0, NULL);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    // The file holds 0, so writing 1 would show in the bytes read back.
    soundEnabled = 1;
    // The save still reports success although the file keeps its old content.
    EXPECT_TRUE(SaveSettings());
    // The handle is closed before the checks. Without FILE_SHARE_DELETE, TearDown's remove would
    // fail while the handle is still held.
    CloseHandle(held);
    EXPECT_EQ(SettingsFile(), off);
    EXPECT_EQ(OtherFiles(), others) << "the new file was left behind";
    EXPECT_STRCASEEQ(CurrentDirectory().c_str(), WindowsDirectory().c_str());
}

// --- the program file as built ----------------------------------------------

class ProgramFile : public testing::Test {
  protected:
    void SetUp() override {
        // LOAD_LIBRARY_AS_DATAFILE maps the built program only for its resources, so none of its
        // code runs.
        program = LoadLibraryExA(KELTO_SCR_PATH, NULL, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(program, nullptr) << KELTO_SCR_PATH;
    }
    void TearDown() override {
        // program stays NULL when the assertion in SetUp failed.
        if (program)
            FreeLibrary(program);
    }
    HMODULE program = NULL;
};

// Called once for each resource name of the given type. It appends the raw bytes of that resource
// as a string and returns TRUE so that enumeration goes on.
BOOL CALLBACK CollectManifest(HMODULE module, LPCSTR type, LPSTR name, LONG_PTR found) {
    HRSRC resource = FindResourceA(module, name, type);
    const char* text = static_cast<const char*>(LockResource(LoadResource(module, resource)));
    reinterpret_cast<std::vector<std::string>*>(found)->push_back(
        std::string(text, SizeofResource(module, resource)));
    return TRUE;
}

TEST_F(ProgramFile, CarriesNoManifestThatDeclaresAnExecutionLevel) {
    std::vector<std::string> manifests;
    // Type 24 is RT_MANIFEST. When the program has no manifest the list stays empty and the test
    // passes.
    EnumResourceNamesA(program, MAKEINTRESOURCE(24), CollectManifest, LONG_PTR(&manifests));
    for (const std::string& manifest : manifests)
        EXPECT_EQ(manifest.find("requestedExecutionLevel"), std::string::npos) << manifest;
}

// --- the dialog procedure on a real dialog from the linked resources --------

class OptionsDialog : public SettingsFileTest {
  protected:
    // The switch is set before the dialog is created because the dialog procedure reads it when
    // the dialog opens. The template comes from this test program's own resources, through
    // GetModuleHandle(NULL).
    void Open(BYTE sound) {
        soundEnabled = sound;
        dialog = CreateDialogParamA(GetModuleHandle(NULL), MAKEINTRESOURCE(IDD_OPTIONS), NULL,
                                    OptionsDlgProc, 0);
        ASSERT_NE(dialog, nullptr);
    }
    // The dialog is destroyed before the base class removes the settings file.
    void TearDown() override {
        if (dialog)
            DestroyWindow(dialog);
        SettingsFileTest::TearDown();
    }
    UINT Checked(int id) { return UINT(IsDlgButtonChecked(dialog, id)); }
    std::wstring Text(HWND control) {
        wchar_t text[512] = L"";
        GetWindowTextW(control, text, 512);
        return text;
    }
    HWND dialog = NULL;
};

TEST_F(OptionsDialog, OpensWithTheButtonThatMatchesTheSwitch) {
    // 7 must open with On checked: any nonzero value counts as on.
    for (BYTE sound : {BYTE(1), BYTE(0), BYTE(7)}) {
        Open(sound);
        EXPECT_EQ(Checked(IDC_SOUND_ON), sound ? BST_CHECKED : BST_UNCHECKED) << int(sound);
        EXPECT_EQ(Checked(IDC_SOUND_OFF), sound ? BST_UNCHECKED : BST_CHECKED) << int(sound);
        DestroyWindow(dialog);
        dialog = NULL;
    }
    // After three dialogs have been opened and destroyed there is still no settings file.
    EXPECT_EQ(SettingsFile(), Bytes{}) << "opening writes nothing";
}

TEST_F(OptionsDialog, ShowsTheAboutTextAndTheUmlaut) {
    Open(1);
    std::wstring about = Text(GetDlgItem(dialog, IDC_ABOUT_TEXT));
    // The L"" prefix turns the concatenated product macro into a wide literal. Only the text up to
    // the first line feed is compared.
    EXPECT_EQ(about.substr(0, about.find(L'\n')), L"" KELTO_PRODUCT_LINE);
    EXPECT_EQ(about.find(L'\r'), std::wstring::npos) << "lines end in a single line feed";
    std::vector<std::wstring> texts;
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        texts.push_back(Text(child));
    EXPECT_NE(std::find(texts.begin(), texts.end(), L"Sound / Ger\u00e4usche"), texts.end());
}

// Every text fits its control in the dialog's own font: the about text, word
// wrapped, within the sunken box; the others on one line.
TEST_F(OptionsDialog, EveryTextFitsItsControl) {
    Open(1);
    HDC dc = GetDC(dialog);
    // The text is measured in the font the dialog draws with, and the old font is put back at the
    // end.
    HGDIOBJ old = SelectObject(dc, HGDIOBJ(SendMessageA(dialog, WM_GETFONT, 0, 0)));
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        std::wstring text = Text(child);
        RECT client;
        GetClientRect(child, &client);
        LONG room = client.right;
        int id = GetDlgCtrlID(child);
        if (id == IDC_SOUND_ON || id == IDC_SOUND_OFF)
            room -= GetSystemMetrics(SM_CXMENUCHECK) + 4;
        RECT needed = {0, 0, room, 0};
        // DT_CALCRECT with DT_WORDBREAK keeps the width at room and returns the height the wrapped
        // text needs. A single word wider than room makes needed.right exceed room.
        DrawTextW(dc, text.c_str(), -1, &needed,
                  DT_CALCRECT | DT_CENTER | DT_WORDBREAK | DT_NOPREFIX);
        SCOPED_TRACE(testing::Message() << "control " << id);
        EXPECT_LE(needed.right, room);
        EXPECT_LE(needed.bottom, client.bottom);
        SIZE line;
        GetTextExtentPoint32W(dc, text.c_str(), int(text.size()), &line);
        // The about text may wrap, so only the other controls must fit their full text on one
        // line.
        if (id != IDC_ABOUT_TEXT) {
            EXPECT_LE(line.cx, room) << "does not fit on one line";
        }
    }
    SelectObject(dc, old);
    ReleaseDC(dialog, dc);
}

struct CommandCase {
    const char* name;
    // checked is set after the dialog has opened, so it can differ from before. That lets a focus
    // notification show which button's value gets stored.
    BYTE before; // the switch the dialog opens with
    int checked; // the radio button checked when the command comes
    int id;
    int code;
    LRESULT result;
    BYTE after;
    bool writes;
};

void PrintTo(const CommandCase& c, std::ostream* out) {
    *out << c.name;
}

class DialogCommand : public OptionsDialog, public testing::WithParamInterface<CommandCase> {};

// Every notification of a radio button, a click or a focus change, stores the
// value of the button that is checked, whichever button sent it.
TEST_P(DialogCommand, SetsAndStoresTheSwitch) {
    const CommandCase& c = GetParam();
    Open(c.before);
    // This sets the check state directly, apart from the value the dialog opened with.
    CheckRadioButton(dialog, IDC_SOUND_ON, IDC_SOUND_OFF, c.checked);
    // IDOK and IDCANCEL (1 and 2) arrive with no control handle, while any higher ID comes with
    // its control's handle.
    HWND control = c.id > IDCANCEL ? GetDlgItem(dialog, c.id) : NULL;
    // The procedure is called directly rather than through the dialog manager, so its return value
    // can be checked.
    INT_PTR result = OptionsDlgProc(dialog, WM_COMMAND, MAKEWPARAM(c.id, c.code), LPARAM(control));
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(soundEnabled, c.after);
    // writes true means the file must hold after followed by three zeros; false means there must
    // be no file.
    Bytes expected = c.writes ? Bytes{c.after, 0, 0, 0} : Bytes{};
    EXPECT_EQ(SettingsFile(), expected);
}

const int kOn = IDC_SOUND_ON, kOff = IDC_SOUND_OFF;

// In OnGetsFocusWhileOffChecked, Off is checked, so 0 is stored although On sent the notification.
// In OkKeepsSeven, 7 is stored as 7 even with On checked. OK and Cancel return TRUE, every other
// command returns FALSE.
INSTANTIATE_TEST_SUITE_P(
    Commands, DialogCommand,
    testing::Values(
        CommandCase{"OnClicked", 0, kOn, kOn, BN_CLICKED, FALSE, 1, true},
        CommandCase{"OffClicked", 1, kOff, kOff, BN_CLICKED, FALSE, 0, true},
        CommandCase{"OnGetsFocusWhileOffChecked", 0, kOff, kOn, BN_SETFOCUS, FALSE, 0, true},
        CommandCase{"OffGetsFocusWhileOnChecked", 1, kOn, kOff, BN_SETFOCUS, FALSE, 1, true},
        CommandCase{"OnLosesFocusWhileOffChecked", 0, kOff, kOn, BN_KILLFOCUS, FALSE, 0, true},
        CommandCase{"OkKeepsSeven", 7, kOn, IDOK, BN_CLICKED, TRUE, 7, true},
        CommandCase{"CancelKeepsOff", 0, kOff, IDCANCEL, BN_CLICKED, TRUE, 0, true},
        CommandCase{"AboutTextClicked", 1, kOn, IDC_ABOUT_TEXT, STN_CLICKED, FALSE, 1, false}),
    [](const testing::TestParamInfo<CommandCase>& info) { return std::string(info.param.name); });

// Messages the procedure does not handle return FALSE and write no file.
TEST_F(OptionsDialog, OtherMessagesAreNotHandled) {
    Open(1);
    EXPECT_EQ(OptionsDlgProc(dialog, WM_PAINT, 0, 0), FALSE);
    EXPECT_EQ(OptionsDlgProc(dialog, WM_LBUTTONDOWN, 0, 0), FALSE);
    EXPECT_EQ(SettingsFile(), Bytes{});
}

} // namespace
