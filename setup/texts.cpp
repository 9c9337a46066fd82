// Texts of the setup program. Kept as wide strings so that umlauts and "ß"
// show whatever the system's ANSI code page is.
#include "texts.h"

#include "setup.h"

// The default table, since germanTexts starts true. pathTooLong carries exactly one %u, which
// ReportPathTooLong fills with kLongestDirectory: MAX_PATH 260 minus 2 minus the 11 characters of
// "kelFFFF.tmp" gives 247. It is written with swprintf into a 256-character buffer, so the
// formatted text must stay below that. writeFailed promises an unchanged kelto.scr, which holds
// because WriteSaverFile writes a new file and replaces kelto.scr only after the write succeeds.
const SetupTexts germanSetupTexts = {
    .exitButton = L"Beenden",
    .installButton = L"Installieren",
    .disclaimerButton = L"Haftungsausschluß",
    .infoButton = L"Information",
    .resultText = L"Installation erfolgreich",
    .resultButton = L"Fertig",
    .backButton = L"Zurück",
    .disclaimerPage =
        L"Dieses Programm ist Freeware und darf weitergegeben werden, solange dies kostenlos "
        L"geschieht.\n"
        L"Für Schäden, die durch seine Benutzung entstehen, wird keine Haftung übernommen.\n"
        L"Die Benutzung erfolgt auf eigene Gefahr.\n"
        L"Die Rechte an jedem Beitrag liegen bei seinem Urheber.",
    .infoPage =
        L"Information\n"
        L"-----------------\n"
        L"Der Bildschirmschoner muss im Windows-Verzeichnis liegen, damit er benutzt werden kann. "
        L"Das Setup-Programm sollte dieses Verzeichnis selbst finden und bietet es als Vorgabe an. "
        L"Andernfalls kann der Bildschirmschoner in ein beliebiges anderes Verzeichnis installiert "
        L"und von Hand ins Windows-Verzeichnis verschoben werden.\n"
        L"\n"
        L"[FAQ]\n"
        L"Q:In der Vorschau bewegt sich nichts.\n"
        L"A:Die Vorschau zeigt nur ein Standbild des Bildschirmschoners.\n"
        L"Q:Ich höre keinen Ton oder möchte keinen hören.\n"
        L"A:Der Ton wird in den Optionen des Bildschirmschoners ein- und ausgeschaltet.",
    .failureCaption = L"KELTO Setup",
    .directoryMissing = L"Das Verzeichnis wurde nicht gefunden.",
    .payloadMissing = L"Die Installationsdaten fehlen in diesem Setup-Programm.",
    .writeFailed =
        L"Die Datei kelto.scr konnte nicht geschrieben werden. Eine vorhandene kelto.scr ist "
        L"unverändert.",
    .pathTooLong =
        L"Der Pfad ist zu lang. Das Zielverzeichnis darf höchstens %u Zeichen lang sein.",
};

// Same fields as the German table. Designated initializers in C++ must follow the member order of
// SetupTexts, so reordering the struct means reordering both tables. The caption is identical in
// both languages, while every other text differs. Like the German table, pathTooLong needs its
// single %u for the unsigned length argument.
const SetupTexts englishSetupTexts = {
    .exitButton = L"Exit",
    .installButton = L"Install",
    .disclaimerButton = L"Disclaimer",
    .infoButton = L"Information",
    .resultText = L"Installation successful",
    .resultButton = L"Ready",
    .backButton = L"Back",
    .disclaimerPage =
        L"This program is freeware and may be passed on as long as this is free of charge.\n"
        L"No liability is taken for any damage caused by its use.\n"
        L"USE IT AT YOUR OWN RISK.\n"
        L"The rights in each contribution belong to its author.",
    .infoPage =
        L"Information\n"
        L"-----------------\n"
        L"The screensaver has to be in the Windows directory to be used. The setup program should "
        L"find that directory by itself and offers it as the default. Otherwise the screensaver "
        L"can be installed into any other directory and moved into the Windows directory by "
        L"hand.\n"
        L"\n"
        L"[FAQ]\n"
        L"Q:Nothing moves in the preview.\n"
        L"A:The preview shows only a still picture of the screensaver.\n"
        L"Q:I hear no sound, or I want none.\n"
        L"A:The sound is switched on and off in the screensaver's options.",
    .failureCaption = L"KELTO Setup",
    .directoryMissing = L"The directory was not found.",
    .payloadMissing = L"The installation data is missing from this setup program.",
    .writeFailed =
        L"The file kelto.scr could not be written. An existing kelto.scr is left unchanged.",
    .pathTooLong = L"The path is too long. The target directory may have at most %u characters.",
};

// Reads germanTexts at each call, so every text fetched after a flag click follows the new
// language. Texts set when a dialog opened stay as they were. For example, after a click on the
// British flag, an install into a missing directory shows "The directory was not found." under the
// caption "KELTO Setup".
const SetupTexts& CurrentTexts() {
    return germanTexts ? germanSetupTexts : englishSetupTexts;
}
