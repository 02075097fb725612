#include "game/gizmos/GizStream.h"

#include "davade/qofile/qobinfile.h"
#include "davade/qomath/qotypes.h"

#include <algorithm>
#include <cstring>

namespace {

struct GizWriter {
    uint8_t* buffer;
    int32_t capacity;
    int32_t size;
    int32_t bigEndian;
    int32_t overrun;
    int32_t active;  // a buffer pass runs (GizWrite_Begin)
};

constinit GizWriter gizWriter = {nullptr, 0, 0, 0, 0, 0};
// The measuring pass: on, and the bytes counted.
constinit int32_t gizMeasuring = 0;
constinit int32_t gizMeasured = 0;

// n bytes in file order.
void gizPut(const void* source, int32_t n) {
    if (n <= 0)
        return;
    // A buffer pass a kind runs for itself takes its own writes, also
    // inside a measuring pass.
    GizWriter& w = gizWriter;
    if (!w.active) {
        if (gizMeasuring)
            gizMeasured += n;
        else
            BinFileWrite(source, n);
        return;
    }
    if (w.buffer) {
        if (n > w.capacity - w.size) {
            w.overrun = 1;
            return;
        }
        std::memcpy(w.buffer + w.size, source, size_t(n));
    }
    w.size += n;
}

// A value of 2 or 4 bytes, held in memory order: swapped for a big-endian
// buffer pass, or for the binary stream when its switch is on.
void gizPutValue(const void* value, int32_t n) {
    uint8_t bytes[4];
    std::memcpy(bytes, value, size_t(n));
    const bool swap = gizWriter.active ? gizWriter.bigEndian != 0 : g_binFileSwap != 0;
    if (swap)
        std::reverse(bytes, bytes + n);
    gizPut(bytes, n);
}

}  // namespace

void GizWrite_Begin(uint8_t* buffer, int32_t capacity, int32_t bigEndian) {
    gizWriter = GizWriter{buffer, buffer ? std::max(capacity, 0) : 0, 0, bigEndian ? 1 : 0, 0, 1};
}

int32_t GizWrite_End() {
    const int32_t result = gizWriter.overrun ? -1 : gizWriter.size;
    gizWriter = GizWriter{nullptr, 0, 0, 0, 0, 0};
    return result;
}

int32_t GizWrite_Size() { return gizWriter.active || !gizMeasuring ? gizWriter.size : gizMeasured; }

void GizWrite_BeginMeasure() {
    gizMeasuring = 1;
    gizMeasured = 0;
}

int32_t GizWrite_EndMeasure() {
    gizMeasuring = 0;
    return gizMeasured;
}

void GizWrite_Char(int8_t value) { gizPut(&value, 1); }
void GizWrite_UChar(uint8_t value) { gizPut(&value, 1); }
void GizWrite_Short(int16_t value) { gizPutValue(&value, 2); }
void GizWrite_UShort(uint16_t value) { gizPutValue(&value, 2); }
void GizWrite_Int(int32_t value) { gizPutValue(&value, 4); }
void GizWrite_UInt(uint32_t value) { gizPutValue(&value, 4); }
void GizWrite_Float(float value) { gizPutValue(&value, 4); }

void GizWrite_Vec3(const QoVec* value) {
    const QoVec v = value ? *value : QoVec{};
    GizWrite_Float(v.x);
    GizWrite_Float(v.y);
    GizWrite_Float(v.z);
}

void GizWrite_Bytes(const void* source, int32_t n) {
    if (source)
        gizPut(source, n);
}

void GizWrite_String(const char* text) {
    const int32_t length = text ? int32_t(std::min<size_t>(std::strlen(text), kGizNameMax)) : 0;
    if (length == 0) {
        GizWrite_Char(0);
        return;
    }
    GizWrite_Char(int8_t(length + 1));
    gizPut(text, length);
    GizWrite_Char(0);
}

int32_t GizRead_String(char* buffer, int32_t capacity) {
    if (buffer && capacity > 0)
        buffer[0] = 0;
    const int8_t length = BinFileReadChar();
    if (length < 0)
        return -1;
    if (length == 0)
        return 0;
    char name[128] = {};
    BinFileRead(name, length);
    name[length - 1] = 0;  // a record whose last byte is not the terminator stays bounded
    if (buffer && capacity > 0) {
        const size_t keep = std::min(std::strlen(name), size_t(capacity - 1));
        std::memcpy(buffer, name, keep);
        buffer[keep] = 0;
    }
    return length;
}

int32_t GizRead_String(char* buffer) {
    if (buffer)
        std::memset(buffer, 0, kGizNameField);
    const int32_t length = GizRead_String(buffer, kGizNameField);
    return length > 0 ? 1 : length;
}

void GizStreamResetForTests() {
    gizWriter = GizWriter{nullptr, 0, 0, 0, 0, 0};
    gizMeasuring = 0;
    gizMeasured = 0;
}
