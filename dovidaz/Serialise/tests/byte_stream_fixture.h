// A stream over a byte vector for tests of serialisation routines: writing
// appends, reading takes from the front and refuses (moving nothing) what is
// not there. The size and count of every transfer are kept.
#pragma once

#include "dovidaz/Serialise/EdStream.h"

#include <cstdint>
#include <cstring>
#include <vector>

class ByteStream : public EdStream {
public:
    explicit ByteStream(bool reading) { mode = reading ? kEdStreamModeInput : kEdStreamModeOutput; }
    int32_t Skip(int32_t, int32_t) override { return 0; }
    int32_t Transfer(void* buffer, int32_t size, int32_t count) override {
        const size_t n = size_t(size) * size_t(count);
        sizes.push_back(size);
        counts.push_back(count);
        if (IsWriting()) {
            const uint8_t* p = static_cast<const uint8_t*>(buffer);
            bytes.insert(bytes.end(), p, p + n);
            return int32_t(n);
        }
        if (at + n > bytes.size())
            return 0;
        std::memcpy(buffer, bytes.data() + at, n);
        at += n;
        return int32_t(n);
    }
    int32_t SerialiseString(char**, int32_t) override { return 0; }
    int32_t SerialiseNewString(char**) override { return 0; }
    int32_t SerialiseStringBuf(char*, int32_t) override { return 0; }
    const char* BeginChunk(const char*) override { return nullptr; }
    void EndChunk() override {}

    std::vector<uint8_t> bytes;
    size_t at = 0;
    std::vector<int32_t> sizes, counts;
};
