// How many GPUs render together, asked by the device creation on ATI
// adapters.
//
// With the newer display-driver model the display driver is asked directly:
// a private escape on the primary display adapter, through "D3DKMTEscape" of
// "gdi32.dll", on the adapter opened from the primary display device found
// with "EnumDisplayDevicesA" of "user32.dll". The libraries come from the
// platform's library registry (nothing is registered unless a test does), so
// here neither the driver model nor the older driver query is present and the
// answer is 1.
#pragma once

#include <cstddef>
#include <cstdint>

// The failure result of QoOpenPrimaryAdapter.
constexpr int32_t kQoGpuEFail = int32_t(0x80004005u);

// The private escape record sent to the display driver: 536 bytes, all zero
// but for the request words; the driver writes the GPU count at offset 220.
constexpr uint32_t kQoGpuEscapeSize = 536;
constexpr uint32_t kQoGpuEscapeCountOffset = 220;

// One display device as the enumerator reports it (424 bytes).
struct QoDisplayDevice {
    uint32_t size;  // 424, set by the caller
    char name[32];
    char description[128];
    uint32_t stateFlags;
    char id[128];
    char key[128];
};
static_assert(sizeof(QoDisplayDevice) == 424);
static_assert(offsetof(QoDisplayDevice, stateFlags) == 164);
constexpr uint32_t kQoDisplayDevicePrimary = 4;  // state flag of the primary device

// Opening an adapter from a device context: the context in, the adapter
// handle and the display's source id out.
struct QoGpuAdapterFromDc {
    void* dc;
    uint32_t adapter;
    uint32_t luidLow;
    int32_t luidHigh;
    uint32_t sourceId;
};

// The escape call: the adapter, device 0, type 0 (driver-private), flags 0,
// the private record and its size, context 0.
struct QoGpuEscapeCall {
    uint32_t adapter;
    uint32_t device;
    uint32_t type;
    uint32_t flags;
    void* data;
    uint32_t dataSize;
    uint32_t context;
};

// The library functions, as the registered libraries export them.
// "EnumDisplayDevicesA" (user32): non-zero while index names a device.
using QoEnumDisplayDevicesFn = int32_t (*)(const char* device, uint32_t index,
                                           QoDisplayDevice* record, uint32_t flags);
// "CreateDCA" (gdi32): a device context for a display device name, or null.
using QoCreateDcFn = void* (*)(const char* driver, const char* device, const char* output,
                               const void* mode);
// "DeleteDC" (gdi32).
using QoDeleteDcFn = int32_t (*)(void* dc);
// "D3DKMTOpenAdapterFromHdc" and "D3DKMTEscape" (gdi32): 0 on success.
using QoOpenAdapterFromDcFn = int32_t (*)(QoGpuAdapterFromDc* record);
using QoGpuEscapeFn = int32_t (*)(const QoGpuEscapeCall* call);

// At least 1: the driver's count when the chosen query succeeds with a count
// other than 0.
int32_t QoGetGpuCount();

// Asks the display driver through the escape; non-zero on success with the
// driver's count in *count. Failures print an "ERROR: ..." line to standard
// output.
int32_t QoGpuCountByEscape(int32_t* count);

// Finds the primary display device with `enumerate` (index 0 up, until the
// enumeration fails or a device has kQoDisplayDevicePrimary), makes a device
// context for it, opens the adapter from it with `openAdapter` and deletes
// the context. 0 with *adapter and *sourceId stored, else kQoGpuEFail.
int32_t QoOpenPrimaryAdapter(QoEnumDisplayDevicesFn enumerate, uint32_t* sourceId,
                             uint32_t* adapter, QoOpenAdapterFromDcFn openAdapter);

// The engine's display-driver-model test: 1 when the display libraries are
// there ("gdi32.dll" loads).
int32_t QoGpuHasDriverModel();
// The engine's older driver query: no such driver interface here; 0.
int32_t QoGpuCountByDriverQuery(int32_t* count);
