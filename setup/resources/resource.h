// Resource identifiers of the setup program.
#pragma once

// Identifiers are unique only within a resource type. 103 is both a string and a dialog, and 109
// is both a string and an accelerator table, without conflict.
#define IDS_OWNER_TITLE 103
#define IDS_OWNER_CLASS 109
#define IDR_ACCELERATORS 109
#define IDI_FLOPPY 130
#define IDB_FLAG_UK 131
#define IDB_FLAG_DE 132
#define IDB_MASCOT 149
#define IDR_PAYLOAD 150

#define IDD_SETUP 103
#define IDD_RESULT 134
#define IDD_DISCLAIMER 139
#define IDD_INFO 140

#define IDM_ABOUT 104

#define IDC_EXIT 1000
#define IDC_INSTALL 1001
#define IDC_DISCLAIMER 1002
#define IDC_INFO 1003
#define IDC_PATH 1010
#define IDC_FLAG_DE 1011
#define IDC_FLAG_UK 1012
#define IDC_WEB_FRAME 1013
// A control of the result dialog and of both pages, each of which closes on it.
#define IDC_DONE 1015
#define IDC_RESULT_TEXT 1016
#define IDC_PAGE_TEXT 1017
