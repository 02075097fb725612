// libFuzzer target for chunked binary files: the bytes (after a flag byte)
// walked as nested chunks in a memory file, every chunk's payload partly
// read; written as a chunk program (begins, ends, pointers, targets and
// payload chosen by the bytes) into a small memory file and resolved; and
// checked as a relocatable image, every listed field then resolved and its
// target read. Positions stay inside the file and resolved targets inside
// the image.
// Built by tools/fuzz.sh with clang; not part of the normal build.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "davade/pc/qoreport.h"
#include "davade/qofile/qochunk.h"
#include "davade/qofile/qofile.h"

namespace {

int g_chunks = 0;
volatile uint8_t g_sink = 0;

void Walk(int32_t h, int64_t size) {
    while (g_chunks < 10000 && QoChunkReadBegin(h)) {
        ++g_chunks;
        uint8_t peek[3];
        QoFileRead(h, peek, sizeof peek);
        Walk(h, size);
        QoChunkReadEnd(h);
        const int64_t at = QoFileTell(h);
        if (at < 0 || at > size)
            std::abort();
    }
}

void Write(const std::vector<uint8_t>& program) {
    std::vector<uint8_t> out(4096);
    const int32_t h = QoMemFileOpen(out.data(), int32_t(out.size()), 1);
    QoChunkFixupReset(8);
    for (size_t i = 0; i + 1 < program.size() && i < 2000; i += 2) {
        const uint8_t op = program[i], arg = program[i + 1];
        switch (op % 6) {
            case 0:
                QoChunkBegin(h, arg + 1, op >> 7);
                break;
            case 1:
                QoChunkEnd(h);
                break;
            case 2:
                QoChunkWritePointer(h, arg % 5);
                break;
            case 3:
                QoChunkWriteTarget(h, arg % 5);
                break;
            case 4:
                QoFileWrite(h, program.data() + i,
                            int32_t(std::min<size_t>(arg % 40, program.size() - i)));
                break;
            default:
                QoFileSeek(h, arg, 1);
                break;
        }
    }
    QoChunkResolve(h);
    QoFileClose(h);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool started = [] {
        QoSetWarningsOff(1);
        return true;
    }();
    (void)started;
    if (size == 0 || size > (1u << 20))
        return 0;
    const uint8_t flags = data[0];
    std::vector<uint8_t> bytes(data + 1, data + size);
    QoChunkResetForTests();

    int32_t h = QoMemFileOpen(bytes.data(), int32_t(bytes.size()), 0);
    g_chunks = 0;
    Walk(h, int64_t(bytes.size()));
    QoChunkResetForTests();
    QoFileClose(h);

    Write(bytes);
    QoChunkResetForTests();

    // The image starts at the cursor, a few bytes in.
    const size_t skip = std::min<size_t>(flags % 8, bytes.size());
    h = QoMemFileOpen(bytes.data(), int32_t(bytes.size()), 0);
    QoFileSeek(h, int64_t(skip), 0);
    if (QoMemFileRelocate(h)) {
        uint8_t* image = bytes.data() + skip;
        uint8_t* end = bytes.data() + bytes.size();
        uint32_t tableAt, count;
        std::memcpy(&tableAt, image, 4);
        std::memcpy(&count, image + tableAt, 4);
        for (uint32_t k = 0; k < count; ++k) {
            uint8_t* word = image + tableAt + 4 + 4 * k;
            int32_t toField;
            std::memcpy(&toField, word, 4);
            uint8_t* field = word + toField;
            auto* target = static_cast<uint8_t*>(QoRelPtr(field));
            if (target && (target < image || target > end))
                std::abort();
            if (target && target < end)
                g_sink = g_sink + *target;
        }
    }
    QoFileClose(h);
    return 0;
}
