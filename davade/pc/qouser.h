// The per-user folder and the small platform helpers around the window and
// the engine's names.
//
// The per-user folder is the user's documents folder (folder base 1) or
// application-data folder (0), then the maker folder, then the game folder,
// each followed by '\': "<documents>\Orbisk\GameTitle\" until the start-up
// names others. Paths are bounded: one that would not fit kQoUserPathMax
// characters is refused.
#pragma once

#include <cstdint>
#include <cstdio>

constexpr int32_t kQoUserPathMax = 1024;
constexpr int32_t kQoEngineTableWords = 64;

// Writes the per-user folder path, ending in '\', into `out` (at most
// `capacity` bytes with the terminator) and creates the folder, with every
// missing level, when it does not exist and the PC settings are not disabled.
// 1 on success; 0 with `out` empty when the user's base folder is unknown or
// the path does not fit.
int32_t QoGetSaveFolder(char* out, int32_t capacity);

// The file `name` in `folder` ("" or a folder ending in '\'), below the
// per-user folder when `underUserFolder` is 1, else as the folder gives it.
// Read: `size` bytes into the buffer, 1 when all of them were read. Write:
// `size` bytes from the buffer, 1 when all were written and the file closed
// cleanly. 0 when the file cannot be opened or the path is too long.
int32_t QoReadUserFile(const char* name, const char* folder, int32_t underUserFolder, void* buffer,
                       uint32_t size);
int32_t QoWriteUserFile(const char* name, const char* folder, int32_t underUserFolder,
                        const void* buffer, uint32_t size);
// Opens the file with the C run time's mode text; when that fails, creates
// the one folder level <per-user folder><folder> and tries once more. Null on
// failure.
FILE* QoOpenUserFile(const char* name, const char* folder, int32_t underUserFolder,
                     const char* mode);

// The engine's names (davade/pc/qoappnames.h).
void QoSetTitle(const char* title);
void QoSetAppNames(const char* makerFolder, const char* gameFolder, const char* title,
                   int32_t folderBase);
// Copies the four words into the saved-game identifier; null is ignored.
void QoSetSaveGameId(const uint32_t* words);
void QoSetUserCallback(void (*callback)());
void QoCallUserCallback();

void QoSetEngineWord(int32_t value);
// Words of the engine's table by index; an index outside 0 to 63 sets
// nothing and reads 0.
void QoSetEngineTableWord(int32_t index, int32_t value);
int32_t QoGetEngineTableWord(int32_t index);

int32_t QoReturnOne();
void QoDoNothing();

// The system is always new enough.
bool QoIsVistaOrLater();

// Shows the arrow cursor or hides the cursor; returns 1 when it was showing.
int32_t QoShowCursor(int32_t show);
// The mouse in the client area, 0 to 1; either address may be null.
void QoGetMousePosition(float* x, float* y);
// Moves the mouse (and the device's cursor) to a place in the client area
// given in 0 to 1.
void QoSetMousePosition(float x, float y);

// The PC settings' source of the per-user folder: QoGetSaveFolder.
void QoUserFolderSource(char* out, int32_t capacity);

void QoUserResetForTests();
