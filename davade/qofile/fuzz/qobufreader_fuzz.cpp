// libFuzzer target for the buffered big-endian reader: the bytes (after a
// flag byte) as a data file in a memory file and as memory walked by a reader
// without a file, read with every typed and record reader, object references
// over a two-page table, vertex buffers and long reads and skips of lengths
// the data choose. The reader's counts and cursor must stay inside the bytes
// it was given.
// Built by tools/fuzz.sh with clang; not part of the normal build.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "davade/pc/qoreport.h"
#include "davade/qofile/qobereader.h"
#include "davade/qofile/qobufreader.h"
#include "davade/qofile/qofile.h"

namespace {

void* g_objects[2][kQoBufReaderPageSlots];

void Check(const QoBufReader* r, const uint8_t* base, uint64_t size) {
    const uint8_t* cursor = *r->cursorPointer;
    if (r->handle > 0) {
        if (cursor < r->buffer || cursor > r->buffer + kQoBufReaderBufferSize ||
            r->unread > uint64_t(r->buffer + kQoBufReaderBufferSize - cursor))
            std::abort();
    } else if (cursor < base || uint64_t(cursor - base) + r->unread > size) {
        std::abort();
    }
}

void ReadAll(QoBufReader* r, uint8_t flags, const uint8_t* base, uint64_t size) {
    r->objectPages[0] = g_objects[0];
    r->objectPages[1] = g_objects[1];
    for (int op = 0; op < 4000 && QoBufReaderAvailable(r) > 0; ++op) {
        uint8_t b;
        uint16_t s;
        uint32_t w;
        switch ((op * 7 + flags) % 10) {
            case 0:
                QoBufReadBool(r, &b);
                break;
            case 1:
                QoBufReadShortBE(r, &s);
                break;
            case 2: {
                QoBufPair pair;
                QoBufReadPair(r, &pair);
                QoBufShortsByte sb;
                QoBufReadShortsByte(r, &sb);
                break;
            }
            case 3: {
                QoVtxDecl layout;
                QoBufReadVertexFormat(r, &layout);
                break;
            }
            case 4: {
                void* object;
                QoReadObjectRef(r, &object, &w);
                break;
            }
            case 5: {
                QoVertexBuffer vb;
                if (QoVertexBufferRead(&vb, r))
                    QoVtxBufferFree(&vb.buffer);
                break;
            }
            case 6: {
                QoBufReadIntBE(r, &w);
                std::vector<uint8_t> out(w % 20000);
                QoFileBufRead(r, out.data(), uint32_t(out.size()));
                break;
            }
            case 7:
                QoBufReadIntBE(r, &w);
                QoFileBufRead(r, nullptr, w);
                break;
            case 8: {
                QoBERecord record;
                QoReadBERecord(&record, r);
                break;
            }
            default:
                QoBufSkipInt(r);
                break;
        }
        Check(r, base, size);
    }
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
    auto reader = std::make_unique<QoBufReader>();

    const int32_t h = QoMemFileOpen(bytes.data(), int32_t(bytes.size()), 0);
    ReadAll(QoBufReaderInit(reader.get(), h, nullptr), flags, nullptr, 0);
    QoFileClose(h);

    // Without a file: the caller's memory, as far as the count it sets.
    QoBufReaderInit(reader.get(), 0, nullptr);
    reader->cursor = bytes.data();
    reader->unread = uint32_t(bytes.size());
    ReadAll(reader.get(), flags, bytes.data(), bytes.size());
    return 0;
}
