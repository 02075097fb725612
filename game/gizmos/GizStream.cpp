#include "game/gizmos/GizStream.h"

#include "davade/qofile/qobinfile.h"

#include <algorithm>
#include <cstring>

namespace {

struct GizWriter {
    uint8_t* buffer;
    int32_t capacity;
    int32_t size;
    int32_t bigEndian;
    int32_t overrun;
};

constinit GizWriter gizWriter = {nullptr, 0, 0, 0, 0};

void gizPut(const void* source, int32_t n) {
    GizWriter& w = gizWriter;
    if (n <= 0)
        return;
    if (w.buffer) {
        if (n > w.capacity - w.size) {
            w.overrun = 1;
            return;
        }
        std::memcpy(w.buffer + w.size, source, size_t(n));
    }
    w.size += n;
}

void gizPut4(const void* value) {
    uint8_t bytes[4];
    std::memcpy(bytes, value, 4);
    if (gizWriter.bigEndian)
        std::reverse(bytes, bytes + 4);
    gizPut(bytes, 4);
}

}  // namespace

void GizWrite_Begin(uint8_t* buffer, int32_t capacity, int32_t bigEndian) {
    gizWriter = GizWriter{buffer, buffer ? std::max(capacity, 0) : 0, 0, bigEndian ? 1 : 0, 0};
}

int32_t GizWrite_End() {
    const int32_t result = gizWriter.overrun ? -1 : gizWriter.size;
    gizWriter = GizWriter{nullptr, 0, 0, 0, 0};
    return result;
}

int32_t GizWrite_Size() { return gizWriter.size; }

void GizWrite_Char(int8_t value) { gizPut(&value, 1); }

void GizWrite_Int(int32_t value) { gizPut4(&value); }

void GizWrite_Float(float value) { gizPut4(&value); }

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
