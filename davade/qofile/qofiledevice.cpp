/*
 * Keeps the added file devices in a fixed table and finds the one whose prefix a name carries. The
 * table is searched in the order of adding, so with overlapping prefixes the earlier device wins.
 * The default device is a separate pointer, where null stands for the host device. Only pointers
 * are stored, so an added record has to outlive its use here.
 */
#include "davade/qofile/qofiledevice.h"

#include "davade/qocore/qostr.h"
#include "davade/qofile/qopath.h"

namespace {

constexpr int32_t kDeviceMax = 8;

QoFileDevice* g_devices[kDeviceMax] = {};
int32_t g_deviceCount = 0;
QoFileDevice* g_defaultDevice = nullptr;

constexpr QoFileDevice hostDeviceRecord() {
    return QoFileDevice{
        0,    0, 0, '\\', "", "", "Host pc filesystem", "", "", "", QoHostMap, QoMarkDoneCallback,
        "PC",
    };
}

}  // namespace

constinit QoFileDevice g_qoHostDevice = hostDeviceRecord();

int32_t QoMarkDoneCallback(QoFileDevice* device) {
    if (!device)
        return 0;
    device->ready = 1;
    return 1;
}

bool QoFileHasDevicePrefix(const QoFileDevice* device, const char* name) {
    const char* prefix = device->prefix;
    // A name shorter than the prefix stops at its own terminator, which differs from the prefix
    // character there, so nothing past its end is read.
    for (; *prefix; ++prefix, ++name) {
        if (QoToUpper(static_cast<unsigned char>(*name)) !=
            QoToUpper(static_cast<unsigned char>(*prefix)))
            return false;
    }
    return true;
}

QoFileDevice* QoFileGetDefaultDevice() {
    return g_defaultDevice ? g_defaultDevice : &g_qoHostDevice;
}

QoFileDevice* QoFileSetDefaultDevice(QoFileDevice* device) {
    QoFileDevice* previous = QoFileGetDefaultDevice();
    g_defaultDevice = device;
    return previous;
}

bool QoFileAddDevice(QoFileDevice* device) {
    // An empty prefix would match every name and hide all devices added later.
    if (!device || !device->prefix[0] || g_deviceCount >= kDeviceMax)
        return false;
    g_devices[g_deviceCount++] = device;
    return true;
}

QoFileDevice* QoFileFindDevice(const char* name) {
    if (!name)
        return nullptr;
    for (int32_t i = 0; i < g_deviceCount; ++i) {
        if (QoFileHasDevicePrefix(g_devices[i], name))
            return g_devices[i];
    }
    return nullptr;
}

void QoFileDevicesResetForTests() {
    g_qoHostDevice = hostDeviceRecord();
    for (QoFileDevice*& d : g_devices)
        d = nullptr;
    g_deviceCount = 0;
    g_defaultDevice = nullptr;
}
