/*
 * Reads and replaces the folder text inside the default device's record, so changing the default
 * device changes the current folder too.
 */
#include "davade/qofile/qofilefolder.h"

#include "davade/pc/qoreport.h"
#include "davade/qocore/qostr.h"
#include "davade/qofile/qofiledevice.h"

static_assert(sizeof(QoFileDevice::current) == kQoFileFolderMax);

void QoFileGetFolder(char* buffer) {
    if (!buffer)
        return;
    QoStrNCpy(buffer, QoFileGetDefaultDevice()->current, kQoFileFolderMax);
}

bool QoFileSetFolder(const char* path) {
    QoFileDevice* device = QoFileGetDefaultDevice();
    if (!path || !*path) {
        device->current[0] = '\0';
        return true;
    }
    const int length = QoStrLen(path);
    // 255 characters still fit with the terminator; refusing 256 here keeps the copy below from
    // cutting a path.
    if (length >= kQoFileFolderMax) {
        QO_WARNING("QoFileSetFolder: folder of %d characters is too long", length);
        return false;
    }
    QoStrNCpy(device->current, path, kQoFileFolderMax);
    return true;
}
