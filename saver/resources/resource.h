// Resource identifiers of the screensaver program.
#pragma once

#define IDB_CORRIDOR 101
#define IDI_EMBLEM 102
#define IDD_OPTIONS 105
#define IDR_EMBLEM_MESH 106
#define IDB_EMBLEM 109
#define IDB_PREVIEW 112
#define IDR_DRONE 113
#define IDR_RUMBLE 114

#define IDC_ABOUT_TEXT 1001
#define IDC_SOUND_ON 1002
#define IDC_SOUND_OFF 1003
