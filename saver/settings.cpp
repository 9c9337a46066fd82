// The sound switch in kelto_scr.dat, in the Windows directory, and the options
// dialog that shows the credits and changes the switch.
#include "settings.h"

#include "resources/resource.h"
#include "saver.h"

#include <fcntl.h>
#include <io.h>

#include <cstdio>

namespace {

const char kSettingsFileName[] = "kelto_scr.dat";
const size_t kSettingsFileSize = 4;
// The switch is first written to a new file beside kelto_scr.dat, which
// GetTempFileName names from this prefix.
const char kNewFilePrefix[] = "kel";

// Wide, so that the text does not depend on the system's code page.
const wchar_t kAboutText[] = L"" KELTO_PRODUCT_LINE "\n"
                             L"by Fackelwerk\n"
                             L"\n"
                             L"Idea and pictures: Jana Moor\n"
                             L"Code: Tobias Licht\n"
                             L"Sounds: Fackelwerk studio\n"
                             L"Thanks to all who tested it!\n"
                             L"\n"
                             L"fackelwerk.example";

// The file is named bare, so both operations work in the Windows directory,
// and it stays the current directory afterwards.
void EnterWindowsDirectory() {
    char directory[MAX_PATH] = "";
    GetWindowsDirectoryA(directory, MAX_PATH);
    SetCurrentDirectoryA(directory);
}

// The radio buttons notify on focus changes too, and a press dragged off a
// button before its release moves the focus without checking it: so the
// switch follows the button that is checked, not the one that notified.
void TakeCheckedSwitch(HWND hDlg) {
    if (IsDlgButtonChecked(hDlg, IDC_SOUND_ON) == BST_CHECKED)
        soundEnabled = 1;
    else if (IsDlgButtonChecked(hDlg, IDC_SOUND_OFF) == BST_CHECKED)
        soundEnabled = 0;
}

// The new file beside kelto_scr.dat, open for writing; -1 when none could be
// made. GetTempFileName may name a file that it could not make (Wine's does),
// so only the open tells.
int MakeNewFile(char* name) {
    if (!GetTempFileNameA(".", kNewFilePrefix, 0, name))
        return -1;
    int file = _open(name, _O_WRONLY | _O_TRUNC | _O_BINARY);
    if (file == -1)
        DeleteFileA(name);
    return file;
}

// A write that fails part way (a full disk) must not cost the user the switch
// stored before: the new file replaces kelto_scr.dat in one step only once it
// is complete on the disk, and is removed otherwise.
void ReplaceSettingsFile(int file, const char* newFile, const unsigned char* bytes) {
    int written = _write(file, bytes, unsigned(kSettingsFileSize));
    int flushed = _commit(file);
    int closed = _close(file);
    if (written == int(kSettingsFileSize) && flushed == 0 && closed == 0 &&
        MoveFileExA(newFile, kSettingsFileName, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return;
    DeleteFileA(newFile);
}

void WriteSettingsInPlace(const unsigned char* bytes) {
    FILE* file = std::fopen(kSettingsFileName, "wb");
    if (file) {
        std::fwrite(bytes, 1, kSettingsFileSize, file);
        std::fclose(file);
    }
}

} // namespace

// LoadSettings - byte 0 of the file, if there is one, becomes the switch.
BOOL LoadSettings() {
    EnterWindowsDirectory();
    FILE* file = std::fopen(kSettingsFileName, "rb");
    if (file) {
        unsigned char bytes[kSettingsFileSize];
        if (std::fread(bytes, 1, kSettingsFileSize, file) >= 1)
            soundEnabled = bytes[0];
        std::fclose(file);
    }
    return TRUE;
}

// SaveSettings - the switch in byte 0, three zero bytes after it.
// Where no new file can be made beside it (a directory that lets only the
// file itself be written), it is written in place, the one way left.
BOOL SaveSettings() {
    EnterWindowsDirectory();
    const unsigned char bytes[kSettingsFileSize] = {soundEnabled, 0, 0, 0};
    char newFile[MAX_PATH];
    int file = MakeNewFile(newFile);
    if (file != -1)
        ReplaceSettingsFile(file, newFile, bytes);
    else
        WriteSettingsInPlace(bytes);
    return TRUE;
}

// OptionsDlgProc - every notification of a radio button stores the switch at
// once; OK and Escape store it once more and close.
INT_PTR CALLBACK OptionsDlgProc(HWND hDlg, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG) {
        SetDlgItemTextW(hDlg, IDC_ABOUT_TEXT, kAboutText);
        int checked = soundEnabled ? IDC_SOUND_ON : IDC_SOUND_OFF;
        CheckRadioButton(hDlg, checked, checked, checked);
        return TRUE;
    }
    if (message != WM_COMMAND)
        return FALSE;
    switch (LOWORD(wParam)) {
    case IDC_SOUND_ON:
    case IDC_SOUND_OFF:
        TakeCheckedSwitch(hDlg);
        SaveSettings();
        return FALSE;
    case IDOK:
    case IDCANCEL:
        SaveSettings();
        EndDialog(hDlg, LOWORD(wParam));
        return TRUE;
    }
    return FALSE;
}
