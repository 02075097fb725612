/*
 * Answers how many GPUs render together by asking the display driver, and falls back to 1 when no
 * usable count comes back. QoGetGpuCount picks the query by whether gdi32.dll loads. The escape
 * query then looks up its functions by name, opens the primary display adapter, sends a filled
 * request record and reads the count out of the same bytes. The count travels through an out
 * parameter, while the return value tells success from failure.
 */
#include "davade/pc/qogpucount.h"

#include "platform/os_system.h"

#include <cstdio>
#include <cstring>

namespace {

// Request words of the escape record: {offset, value}.
struct GpuCountEscapeWord {
    uint32_t offset;
    uint32_t value;
};
// The highest word sits at offset 216 and ends at 220, where the reply's count begins, so filling
// the request leaves the count field zero.
constexpr GpuCountEscapeWord kGpuCountEscapeWords[] = {
    {0, 128},          {4, 0x00010000}, {8, 0x03000003}, {128, 80},  {132, 16},
    {136, 0x00400134}, {148, 64},       {152, 1},        {212, 320}, {216, 320},
};

// Written a byte at a time so that the record is little-endian on any host: 0x00400134 becomes 34
// 01 40 00.
void GpuCountPut32(uint8_t* at, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        at[i] = uint8_t(value >> (8 * i));
}

uint32_t GpuCountGet32(const uint8_t* at) {
    return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}

void GpuCountPrint(const char* text) {
    std::fputs(text, stdout);
    std::fflush(stdout);
}

// The device-context calls of "gdi32.dll"; null or 0 when it is not there.
void* GpuCountCreateDc(const char* device) {
    plat::os::Library gdi = plat::os::loadLibrary("gdi32.dll");
    auto create = reinterpret_cast<QoCreateDcFn>(plat::os::findSymbol(gdi, "CreateDCA"));
    void* dc = create ? create(nullptr, device, nullptr, nullptr) : nullptr;
    plat::os::freeLibrary(gdi);
    return dc;
}

void GpuCountDeleteDc(void* dc) {
    plat::os::Library gdi = plat::os::loadLibrary("gdi32.dll");
    auto destroy = reinterpret_cast<QoDeleteDcFn>(plat::os::findSymbol(gdi, "DeleteDC"));
    if (destroy)
        destroy(dc);
    plat::os::freeLibrary(gdi);
}

// The request, little-endian, in kQoGpuEscapeSize bytes.
void GpuCountEscapeFill(uint8_t* record) {
    std::memset(record, 0, kQoGpuEscapeSize);
    for (const GpuCountEscapeWord& w : kGpuCountEscapeWords)
        GpuCountPut32(record + w.offset, w.value);
}

}  // namespace

int32_t QoGpuHasDriverModel() {
    plat::os::Library gdi = plat::os::loadLibrary("gdi32.dll");
    if (!gdi)
        return 0;
    plat::os::freeLibrary(gdi);
    return 1;
}

int32_t QoGpuCountByDriverQuery(int32_t*) { return 0; }

int32_t QoGetGpuCount() {
    int32_t count = 0;
    const int32_t ok =
        QoGpuHasDriverModel() == 1 ? QoGpuCountByEscape(&count) : QoGpuCountByDriverQuery(&count);
    return ok && count > 0 ? count : 1;  // a driver count below 1 counts as none
}

int32_t QoOpenPrimaryAdapter(QoEnumDisplayDevicesFn enumerate, uint32_t* sourceId,
                             uint32_t* adapter, QoOpenAdapterFromDcFn openAdapter) {
    if (!enumerate || !openAdapter)
        return kQoGpuEFail;
    QoDisplayDevice device;
    bool found = false;
    for (uint32_t index = 0;; ++index) {
        // The enumerator writes into this record, so it is cleared and given its size again before
        // the next index is tried.
        std::memset(&device, 0, sizeof device);
        device.size = sizeof device;
        if (!enumerate(nullptr, index, &device, 0))
            break;
        // Ending the loop here keeps the primary device's record in place, since its name is used
        // below; a failed enumeration leaves found false instead.
        if (device.stateFlags & kQoDisplayDevicePrimary) {
            found = true;
            break;
        }
    }
    if (!found)
        return kQoGpuEFail;
    device.name[sizeof device.name - 1] = '\0';  // the library's text, kept in bounds
    void* dc = GpuCountCreateDc(device.name);
    if (!dc)
        return kQoGpuEFail;
    QoGpuAdapterFromDc open{};
    open.dc = dc;
    const int32_t status = openAdapter(&open);
    // The context serves only to open the adapter, so it goes before the status is tested and both
    // outcomes release it.
    GpuCountDeleteDc(dc);
    if (status != 0)
        return kQoGpuEFail;
    *adapter = open.adapter;
    *sourceId = open.sourceId;
    return 0;
}

// The escape and open functions are called through pointers into the loaded libraries, so both
// libraries stay loaded until the last call; an early return frees just those loaded so far. The
// caller's count is written on success alone.
int32_t QoGpuCountByEscape(int32_t* count) {
    plat::os::Library user = plat::os::loadLibrary("user32.dll");
    if (!user) {
        GpuCountPrint("ERROR: Could Not Load user32.dll\n");
        return 0;
    }
    auto enumerate =
        reinterpret_cast<QoEnumDisplayDevicesFn>(plat::os::findSymbol(user, "EnumDisplayDevicesA"));
    if (!enumerate) {
        GpuCountPrint("ERROR: Could Not Find Required procs in user32.dll\n");
        plat::os::freeLibrary(user);
        return 0;
    }
    plat::os::Library gdi = plat::os::loadLibrary("gdi32.dll");
    if (!gdi) {
        GpuCountPrint("ERROR: Could Not Load gdi32.dll\n");
        plat::os::freeLibrary(user);
        return 0;
    }
    auto escape = reinterpret_cast<QoGpuEscapeFn>(plat::os::findSymbol(gdi, "D3DKMTEscape"));
    auto openAdapter = reinterpret_cast<QoOpenAdapterFromDcFn>(
        plat::os::findSymbol(gdi, "D3DKMTOpenAdapterFromHdc"));
    // Tested together first, so that when both names are missing both get a line before the
    // return.
    if (!escape || !openAdapter) {
        GpuCountPrint("ERROR: \n");
        if (!escape)
            GpuCountPrint("\tCould Not Find D3DKMTEscape in gdi32.dll\n");
        if (!openAdapter)
            GpuCountPrint("\tCould Not Find D3DKMTOpenAdapterFromHdc in gdi32.dll\n");
        plat::os::freeLibrary(gdi);
        plat::os::freeLibrary(user);
        return 0;
    }
    uint32_t sourceId = 0;
    uint32_t adapter = 0;
    if (QoOpenPrimaryAdapter(enumerate, &sourceId, &adapter, openAdapter) != 0) {
        plat::os::freeLibrary(gdi);
        plat::os::freeLibrary(user);
        GpuCountPrint("ERROR: Could Not Get Primary Adapter Handle\n");
        return 0;
    }
    uint8_t record[kQoGpuEscapeSize];
    GpuCountEscapeFill(record);
    QoGpuEscapeCall call{};
    call.adapter = adapter;
    call.device = 0;
    call.type = 0;
    call.flags = 0;
    call.data = record;
    call.dataSize = kQoGpuEscapeSize;
    call.context = 0;
    int32_t ok = 0;
    // Zero is success here, the reverse of this function's own result; the driver's answer is in
    // the buffer that carried the request.
    if (escape(&call) == 0) {
        *count = int32_t(GpuCountGet32(record + kQoGpuEscapeCountOffset));
        ok = 1;
    }
    plat::os::freeLibrary(gdi);
    plat::os::freeLibrary(user);
    return ok;
}
