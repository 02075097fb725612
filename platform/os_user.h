// The user's own places and conventions: per-user folders, host files opened
// through the engine's name mapping, temporary files, the user's language,
// nation and date and time formats, and the millisecond tick.
//
// Per-user folders follow the XDG layout; QO_USER_ROOT moves them all below
// one folder (tests). Names with a drive letter ("C:\genShaders") never reach
// the real root: they map below a drive root, QO_DRIVE_ROOT or else the
// application-data folder followed by "/drives" ("C:\x" is <root>/c/x).
#pragma once

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>

namespace plat::os {

// ---------------------------------------------------------------------------
// Per-user folders

enum class UserFolder { Documents, AppData };

// The folder without a final '/':
//   QO_USER_ROOT set:  $QO_USER_ROOT/Documents or $QO_USER_ROOT/AppData;
//   Documents:         $XDG_DOCUMENTS_DIR, else $HOME/Documents;
//   AppData:           $XDG_DATA_HOME, else $HOME/.local/share.
// XDG values that are not absolute paths are ignored. "" when none is known
// (no home folder). The folder is not created.
std::string userFolder(UserFolder which);

// The root below which drive letters map: $QO_DRIVE_ROOT, else the
// application-data folder + "/drives", else the relative folder "drives".
std::string driveRoot();

// An engine name with '\' turned into '/' and a leading drive letter
// ("C:" followed by '\', '/' or nothing) mapped below driveRoot() as a
// lower-case folder. Other names only have their separators changed.
std::string hostName(const char* name);

// Creates the folder and every missing folder above it (engine name, mapped
// as the file layer maps names). True when the folder exists afterwards.
bool makeDirectoryAll(const char* name);

// The C run time's fopen after the file layer's name mapping. The file is
// not inherited by child processes; folders are not opened. Null on failure.
FILE* fopenHost(const char* name, const char* mode);

// Creates a new, empty file with a unique name in the folder (engine name;
// "" or null is the current folder), readable and writable by the user only,
// and returns its host path; "" on failure. The creation is exclusive: an
// existing file or link of that name is never reused.
std::string makeTempFile(const char* folder);

// ---------------------------------------------------------------------------
// Language, nation and formats

// The user's language as a Windows language id, from the first of LC_ALL,
// LC_MESSAGES and LANG that is set and not empty ("ll_TT.codeset@modifier").
// A language and territory the game knows give their own id (en_US 0x0409,
// en_GB 0x0809, fr_CA 0x0C0C, es_MX 0x080A, pt_BR 0x0416 ...); a known
// language with another territory or none gives its primary id with
// sub-language 1; an unknown language gives 0x0400; "C", "POSIX" or nothing
// set gives 0x0409.
uint16_t userLanguageId();

// The user's nation as a geographical id from the territory of the same
// variable: US 244, CA 39, MX 166, JP 122; -1 for any other or none.
int32_t userNation();

// Date and time texts in the user's LC_TIME conventions (strftime "%x" and
// "%X" of the local time); the "C" conventions when that locale is missing.
std::string shortDateText(time_t time);
std::string timeText(time_t time);

// Milliseconds of the engine clock (os.h; it follows the test clock) in 32
// bits, wrapping after about 49.7 days.
uint32_t tickCountMs();

}  // namespace plat::os
