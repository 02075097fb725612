/*
 * Builds length-checked paths for the user's files, reads, writes and opens those files, and sets
 * or hands out a few engine values. Each file call goes through UserFilePath, which joins the
 * per-user folder, the given folder and the name, and refuses before anything is opened when a
 * piece does not fit. The folder names and base are globals that QoSetAppNames sets and that are
 * read again at each call, so a change of names moves later paths. Only QoGetSaveFolder and
 * QoOpenUserFile ask for a missing folder to be made.
 */
#include "davade/pc/qouser.h"

#include "davade/pc/pcsettings.h"
#include "davade/pc/qoappnames.h"
#include "davade/pc/qowindow.h"
#include "davade/qo3d/qodevice.h"
#include "davade/qocore/qocritsect.h"
#include "platform/gfx/device.h"
#include "platform/os_file.h"
#include "platform/os_user.h"
#include "platform/ui_window.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <string>

namespace {

constinit int32_t g_userTableWords[kQoEngineTableWords] = {};

// Appends `text`; false (the path left as it was) when the path would reach
// kQoUserPathMax characters with its terminator.
bool UserAppend(std::string& path, const char* text) {
    // A null piece counts as an empty one and succeeds, so a null folder simply adds nothing.
    const size_t length = text ? std::strlen(text) : 0;
    // The limit of 1024 includes the terminator: 1000 characters plus 23 pass, 1000 plus 24 are
    // refused.
    if (path.size() + length >= size_t(kQoUserPathMax))
        return false;
    if (length)
        path.append(text, length);
    return true;
}

// The per-user folder without its final '\'; false when the user's base
// folder is unknown or the path is too long.
bool UserFolderPath(std::string& path) {
    // Any base other than 0 selects the documents folder. Its length is first checked by the
    // append that follows.
    path = plat::os::userFolder(QoFolderBase ? plat::os::UserFolder::Documents
                                             : plat::os::UserFolder::AppData);
    // Without this test an unknown base would give a path that starts at '\' and looks usable.
    if (path.empty())
        return false;
    // The chain stops at the first piece that does not fit and leaves the earlier ones in `path`,
    // so a caller must drop the path on false.
    return UserAppend(path, "\\") && UserAppend(path, QoMakerFolder) && UserAppend(path, "\\") &&
           UserAppend(path, QoGameFolder);
}

// The folder of a user file: the per-user folder and `folder` when `under`
// is set, `folder` alone otherwise.
bool UserFileFolder(std::string& path, const char* folder, bool under) {
    path.clear();
    if (under && !(UserFolderPath(path) && UserAppend(path, "\\")))
        return false;
    // No '\' is added after `folder`; it has to bring its own, or the file name would run into it.
    return UserAppend(path, folder);
}

bool UserFilePath(std::string& path, const char* name, const char* folder, bool under) {
    return name && UserFileFolder(path, folder, under) && UserAppend(path, name);
}

// A fraction of a client extent in pixels (truncated) after an offset,
// clamped to the int range.
int32_t UserScaled(float fraction, int32_t extent, int32_t offset) {
    // The product is cut towards zero before the offset is added: 0.5 of 1025 is 512.5, so 512,
    // and with an offset of 100 the result is 612. Doubles hold the sum without integer overflow.
    const double v = std::trunc(double(fraction) * double(extent)) + double(offset);
    // Only a NaN differs from itself; it must be caught before the conversion to an integer, which
    // is undefined for it.
    if (v != v)
        return offset;
    if (v <= double(INT32_MIN))
        return INT32_MIN;
    return v < double(INT32_MAX) ? int32_t(v) : INT32_MAX;
}

}  // namespace

int32_t QoGetSaveFolder(char* out, int32_t capacity) {
    if (!out || capacity <= 0)
        return 0;
    // Emptied before the first step that can fail, so each later return of 0 leaves an empty
    // string.
    out[0] = '\0';
    std::string path;
    if (!UserFolderPath(path))
        return 0;
    plat::os::FileStat stat{};
    // Tested before the final '\' is added. A plain file of that name does not count as the
    // folder.
    const bool exists = plat::os::fileStat(path.c_str(), &stat) && stat.isDirectory;
    path += '\\';
    // A path of 20 characters needs a capacity of 21. The test stands before the creation, so a
    // buffer that is too small makes no folder.
    if (path.size() >= size_t(capacity))
        return 0;
    if (!exists && !g_pcSettings.settingsDisabled)
        plat::os::makeDirectoryAll(path.c_str());
    std::memcpy(out, path.c_str(), path.size() + 1);
    // A 1 says that the path was written, not that the folder exists: with the settings disabled
    // it is not created.
    return 1;
}

int32_t QoReadUserFile(const char* name, const char* folder, int32_t underUserFolder, void* buffer,
                       uint32_t size) {
    std::string path;
    // Only the value 1 selects the per-user folder. A null buffer is accepted with size 0, when
    // the call just tells whether the file opens.
    if (!UserFilePath(path, name, folder, underUserFolder == 1) || (!buffer && size))
        return 0;
    FILE* file = plat::os::fopenHost(path.c_str(), "rb");
    if (!file)
        return 0;
    const size_t read = size ? std::fread(buffer, 1, size, file) : 0;
    std::fclose(file);
    return read == size ? 1 : 0;
}

int32_t QoWriteUserFile(const char* name, const char* folder, int32_t underUserFolder,
                        const void* buffer, uint32_t size) {
    std::string path;
    if (!UserFilePath(path, name, folder, underUserFolder == 1) || (!buffer && size))
        return 0;
    FILE* file = plat::os::fopenHost(path.c_str(), "wb");
    if (!file)
        return 0;
    const size_t written = size ? std::fwrite(buffer, 1, size, file) : 0;
    // Buffered bytes may reach the disk only at the close, so a full disk can first show here.
    // Closing before the sizes are compared also releases the file after a short write.
    const bool closed = std::fclose(file) == 0;
    return written == size && closed ? 1 : 0;
}

FILE* QoOpenUserFile(const char* name, const char* folder, int32_t underUserFolder,
                     const char* mode) {
    std::string path;
    if (!mode || !UserFilePath(path, name, folder, underUserFolder == 1))
        return nullptr;
    if (FILE* file = plat::os::fopenHost(path.c_str(), mode))
        return file;
    // One folder level below the per-user folder, whatever the switch said.
    std::string directory;
    if (UserFileFolder(directory, folder, true))
        plat::os::makeDirectory(directory.c_str());
    return plat::os::fopenHost(path.c_str(), mode);
}

void QoSetTitle(const char* title) { QoWindowTitle = title; }

void QoSetAppNames(const char* makerFolder, const char* gameFolder, const char* title,
                   int32_t folderBase) {
    // The folder names are kept as pointers, so the strings must outlive every later path call.
    QoMakerFolder = makerFolder;
    QoGameFolder = gameFolder;
    QoWindowTitle = title;
    QoFolderBase = folderBase;
    QoFolderNamesSet = 1;
}

void QoSetSaveGameId(const uint32_t* words) {
    if (words)
        std::memcpy(QoSavedGameId, words, sizeof QoSavedGameId);
}

void QoSetUserCallback(void (*callback)()) { QoUserCallback = callback; }

void QoCallUserCallback() {
    if (QoUserCallback)
        QoUserCallback();
}

void QoSetEngineWord(int32_t value) { QoEngineWord = value; }

void QoSetEngineTableWord(int32_t index, int32_t value) {
    if (index >= 0 && index < kQoEngineTableWords)
        g_userTableWords[index] = value;
}

int32_t QoGetEngineTableWord(int32_t index) {
    return index >= 0 && index < kQoEngineTableWords ? g_userTableWords[index] : 0;
}

int32_t QoReturnOne() { return 1; }

void QoDoNothing() {}

bool QoIsVistaOrLater() { return true; }

int32_t QoShowCursor(int32_t show) { return plat::ui::setCursorVisible(show != 0) ? 1 : 0; }

void QoGetMousePosition(float* x, float* y) {
    if (x)
        *x = QoMouseX;
    if (y)
        *y = QoMouseY;
}

void QoSetMousePosition(float x, float y) {
    // The fractions are stored as given; only the pixel position is clamped.
    QoMouseX = x;
    QoMouseY = y;
    const int32_t screenX = UserScaled(x, QoClientWidth, QoWindowX);
    const int32_t screenY = UserScaled(y, QoClientHeight, QoWindowY);
    plat::ui::setCursorPos(screenX, screenY);
    // The lock spans both the test and the call, so code that takes the same lock cannot remove
    // the device between them.
    QoCritSectEnter(QoDeviceLock);
    if (QoDevice && QoDevice->device)
        QoDevice->device->setCursorPosition(screenX, screenY, 0);
    QoCritSectLeave(QoDeviceLock);
}

// The result is dropped; a failure shows as an empty `out`.
void QoUserFolderSource(char* out, int32_t capacity) { QoGetSaveFolder(out, capacity); }

// Clears the table alone; names, callback and mouse values set through the functions above stay.
void QoUserResetForTests() {
    for (int32_t& word : g_userTableWords)
        word = 0;
}
