// File devices: the records that turn the engine's portable file names into
// host paths. The host device maps names below its root folder; a device of
// kind 1 is a null device on which every open succeeds and nothing is read or
// written.
#pragma once

#include <cstdint>

// Longest host path (terminator included) the file layer builds. Host roots on
// Linux are often deeper than the 259 characters an engine name may have.
constexpr int32_t kQoFileHostPathMax = 1024;
// Engine names and the work buffers of the path routines.
constexpr int32_t kQoPathMax = 260;

enum : int32_t {
    kQoFileDeviceNull = 1,    // opens give the null handle, nothing is read or written
    kQoFileDeviceSuffix = 2,  // names on this device take a ";1" suffix in searches
};

enum : int32_t {
    kQoFileDeviceWritesToHost = 1 << 0,  // writes and appends go to the host device
};

struct QoFileDevice;

// Writes the host path of an engine name into output; 1 on success, 0 when it
// does not fit in capacity bytes (output is then left unchanged).
using QoFileDeviceMapFn = int32_t (*)(QoFileDevice* device, char* output, const char* name,
                                      int32_t capacity);
using QoFileDeviceStartFn = int32_t (*)(QoFileDevice* device);

struct QoFileDevice {
    int32_t kind;
    int32_t flags;
    int32_t ready;  // set by the start operation
    char separator;
    char prefix[16];                // names carrying it belong to this device
    char root[kQoFileHostPathMax];  // put in front of every mapped relative name
    const char* name;               // "Host pc filesystem" for the host device
    char current[256];              // relative names are taken from here
    char system[128];
    char data[128];
    QoFileDeviceMapFn map;
    QoFileDeviceStartFn start;
    const char* platform;  // "PC"
};

// The default start operation of a device record (the host device's): sets
// its ready word and returns 1; 0 for a null record.
int32_t QoMarkDoneCallback(QoFileDevice* device);

// The host device and the current default device (the host device until set).
extern QoFileDevice g_qoHostDevice;
QoFileDevice* QoFileGetDefaultDevice();
// Returns the previous default device; null restores the host device.
QoFileDevice* QoFileSetDefaultDevice(QoFileDevice* device);

// Adds a device to the devices the lookup asks (at most 8); false when full
// or when the device has no prefix.
bool QoFileAddDevice(QoFileDevice* device);
// True when name starts with the device's name prefix, compared without case.
bool QoFileHasDevicePrefix(const QoFileDevice* device, const char* name);

// The device whose name prefix the name carries (compared without case), or
// null when none does; the host device, whose prefix is empty, claims nothing
// and serves as the default.
QoFileDevice* QoFileFindDevice(const char* name);

// Forgets added devices and restores the host device's start-up record.
void QoFileDevicesResetForTests();
