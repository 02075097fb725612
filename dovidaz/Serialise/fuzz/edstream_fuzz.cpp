// libFuzzer target for editor streams: the bytes as a stream (the first byte
// picks bit mode and a bit width), walked chunk by chunk with strings, plain
// values, skips and bit reads in both modes; then the bytes drive a writer
// whose output is read back the same way.
// Built by tools/fuzz.sh with clang; not part of the normal build.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "davade/pc/qoreport.h"
#include "davade/qofile/qofile.h"
#include "dovidaz/Memory/MemoryManager.h"
#include "dovidaz/Serialise/EdStream.h"

namespace {

constexpr uint32_t kPoolBytes = 1 << 20;
alignas(16) uint8_t g_region[kPoolBytes + 64];
MemoryManager g_pool("edstream fuzz");

// Reads whatever the chunk holds, as the byte at `op` says, and the chunks
// inside it.
void Walk(EdFileInputStream* in, const uint8_t* ops, size_t opCount, size_t* op) {
    // Each level takes at most 64 steps. The position `op` is shared with the nested calls, so an
    // inner walk uses up operations and the outer one continues after them; it wraps round at
    // opCount. With no operations every step is case 0, which goes deeper until BeginChunk returns
    // false.
    for (int steps = 0; steps < 64; ++steps) {
        const uint8_t what = opCount ? ops[(*op)++ % opCount] : 0;
        switch (what % 8) {
            case 0:
                if (in->BeginChunk(nullptr)) {
                    Walk(in, ops, opCount, op);
                    in->EndChunk();
                } else {
                    return;
                }
                break;
            case 1: {
                char buffer[24];
                // Since `what` leaves 1 when divided by 8, the sizes that occur are 2, 10 and 18,
                // all within the buffer.
                in->SerialiseStringBuf(buffer, 1 + what % 24);
                break;
            }
            case 2: {
                char* fresh = nullptr;
                in->SerialiseString(&fresh, 0);
                break;
            }
            case 3: {
                int32_t values[4];
                // The first number is always 4 here, as `what` leaves 3 when divided by 8; the
                // second is 1 to 4. For 0x3B both are 4, and 4 times 4 is exactly the 16 bytes of
                // `values`.
                in->Transfer(values, 1 + what % 4, 1 + (what >> 4) % 4);
                break;
            }
            case 4:
                in->Skip(1 + what % 3, what >> 3);
                break;
            case 5: {
                uint8_t bits[4];
                // The bit counts that occur are 5, 13, 21, 29 and 37; the last is more than the 32
                // bits the buffer holds.
                in->ReadBits(bits, 4, what % 40);
                break;
            }
            case 6:
                // Unlike case 0, a refused chunk does not end this level.
                if (in->BeginChunk("Obj")) {
                    Walk(in, ops, opCount, op);
                    in->EndChunk();
                }
                break;
            default:
                // Ends a chunk and leaves the level, after which a calling Walk ends one too, so
                // EndChunk also runs without a matching BeginChunk.
                in->EndChunk();
                return;
        }
    }
}

void Read(std::string& bytes, bool bits, int32_t width, const uint8_t* ops, size_t opCount) {
    g_pool.Reset();
    const int32_t handle = QoMemFileOpen(bytes.data(), int32_t(bytes.size()), 0);
    EdFileInputStream in(&g_pool);
    in.SetBitMode(bits);
    in.Open(handle);
    in.bitWidth = width;
    size_t op = 0;
    // A walk can return early with bytes left, so up to 8 are made; `op` carries on from one to
    // the next.
    for (int round = 0; round < 8 && !QoFileEof(handle); ++round)
        Walk(&in, ops, opCount, &op);
    in.Close();
    QoFileClose(handle);
}

// Writes chunks, strings and values as the bytes say.
std::string Write(const uint8_t* data, size_t size, bool bits, int32_t width) {
    std::string out(4096, '\0');
    const int32_t handle = QoMemFileOpen(out.data(), int32_t(out.size()), 1);
    EdFileOutputStream stream;
    stream.SetBitMode(bits);
    stream.Open(handle);
    stream.bitWidth = width;
    // Lengths 3, 6, 31 and 40, picked by bits 3 and 4 of the byte.
    const std::string tags[] = {"Obj", "Params", std::string(31, 'T'), std::string(40, 'L')};
    for (size_t i = 0; i < size; ++i) {
        const uint8_t what = data[i];
        switch (what % 5) {
            case 0:
                stream.BeginChunk(tags[(what >> 3) % 4].c_str());
                break;
            case 1:
                // Begins and ends are chosen independently, so chunks may be ended too often or
                // still be open at Close.
                stream.EndChunk();
                break;
            case 2: {
                std::string text(what >> 3, 's');
                // 0x57 writes ten characters (87 >> 3). From 0x80 up the pointer is null, so real
                // strings have at most 15.
                char* chars = what & 0x80 ? nullptr : text.data();
                stream.SerialiseString(&chars, 0);
                break;
            }
            case 3: {
                int32_t value = what * 977;
                stream.Transfer(&value, 1 + (what >> 3) % 4, 1);
                break;
            }
            default: {
                const uint8_t pair[2] = {what, uint8_t(what * 7)};
                // 0 to 16 bits, never more than `pair` holds.
                stream.WriteBits(pair, (what >> 3) % 17);
                break;
            }
        }
    }
    stream.Close();
    // Read after Close, to count what Close may write, and before the handle is closed.
    const int64_t written = QoFileTell(handle);
    QoFileClose(handle);
    out.resize(size_t(written));
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool started = [] {
        QoSetWarningsOff(1);
        uintptr_t cursor = reinterpret_cast<uintptr_t>(g_region);
        uintptr_t end = cursor + sizeof g_region;
        g_pool.CarveRegion(&cursor, &end, kPoolBytes);
        g_pool.Init();
        return true;
    }();
    (void)started;
    if (size == 0 || size > (1u << 16))
        return 0;
    const bool bits = data[0] & 1;
    // 0 to 11; a first byte of 0x17 gives bit mode on and width 11.
    const int32_t width = (data[0] >> 1) % 12;
    std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    // The same bytes are both the stream and the list of operations.
    Read(bytes, bits, width, data + 1, size - 1);
    std::string written = Write(data + 1, size - 1, bits, width);
    // Bit mode and width match those of the writer.
    Read(written, bits, width, data + 1, size - 1);
    return 0;
}
