// Every text the setup program sets at run time, in German and English. The
// tables name each field they fill, so a text cannot land in the wrong place
// by its position, and a field left out does not compile.
#pragma once

struct SetupTexts {
    const wchar_t* exitButton;
    const wchar_t* installButton;
    const wchar_t* disclaimerButton;
    const wchar_t* infoButton;
    const wchar_t* resultText;
    const wchar_t* resultButton;
    const wchar_t* backButton;
    const wchar_t* disclaimerPage;
    const wchar_t* infoPage;
    const wchar_t* failureCaption;
    const wchar_t* directoryMissing;
    const wchar_t* payloadMissing;
    const wchar_t* writeFailed;
    // A format for the longest directory path, in characters.
    const wchar_t* pathTooLong;
};

extern const SetupTexts germanSetupTexts;
extern const SetupTexts englishSetupTexts;

// The table of the language the user chose last (germanTexts).
const SetupTexts& CurrentTexts();
