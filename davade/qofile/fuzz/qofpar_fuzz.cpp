// libFuzzer target: any bytes as a keyword file (8-bit or UTF-16), read with
// every word and number reader and a nesting keyword table; the same bytes as
// UTF-16 lines read straight from a handle, and as expressions. The file is a
// memory file, or (flag 16) a stand-in archive member that delivers short
// reads and fails part of the way, as a damaged member does.
// Built by tools/fuzz.sh with clang; not part of the normal build.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "davade/pc/qoreport.h"
#include "davade/qofile/qoexpr.h"
#include "davade/qofile/qofile.h"
#include "davade/qofile/qofpar.h"

namespace {

void OnOpen(QoFPar* r);
void OnClose(QoFPar* r) { QoFParPopCommands(r); }
void OnValue(QoFPar* r) {
    QoFParGetInt(r);
    QoFParGetExpr(r);
}
const QoFParCommand kInner[] = {{"close", OnClose}, {"value", OnValue}, {nullptr, nullptr}};
const QoFParCommand kTop[] = {{"open", OnOpen}, {"value", OnValue}, {nullptr, nullptr}};
void OnOpen(QoFPar* r) { QoFParPushCommands2(r, kInner, kTop); }
void OnUnknown(QoFPar* r) { QoFParGetWord(r); }

// A stand-in archive member behind the first member handle: the bytes, read
// at most `chunk` at a time, failing with -1 from `failAt` on.
struct FailingMember {
    const uint8_t* bytes;
    int64_t size;
    int64_t position;
    int64_t failAt;
    int32_t chunk;
} g_member;

int32_t MemberOpen(QoPakList*, const char*, int32_t) { return 0; }
int32_t MemberRead(int32_t, void* buffer, int32_t count) {
    if (g_member.position >= g_member.failAt)
        return -1;
    int64_t n = count;
    n = n < g_member.chunk ? n : g_member.chunk;
    n = n < g_member.size - g_member.position ? n : g_member.size - g_member.position;
    n = n < g_member.failAt - g_member.position ? n : g_member.failAt - g_member.position;
    if (n <= 0)
        return 0;
    std::memcpy(buffer, g_member.bytes + g_member.position, size_t(n));
    g_member.position += n;
    return int32_t(n);
}
int64_t MemberSeek(int32_t, int32_t offset, int32_t origin) {
    const int64_t base = origin == 0 ? 0 : origin == 1 ? g_member.position : g_member.size;
    int64_t target = base + offset;
    target = target < 0 ? 0 : target > g_member.size ? g_member.size : target;
    g_member.position = target;
    return target;
}
int64_t MemberTell(int32_t) { return g_member.position; }
int64_t MemberLength(int32_t) { return g_member.size; }
void MemberClose(int32_t) {}
int64_t MemberSize(QoPakList*, const char*) { return -1; }
constexpr QoPakFileOps kFailingOps = {MemberOpen,   MemberRead,  MemberSeek, MemberTell,
                                      MemberLength, MemberClose, MemberSize};

// A handle on the bytes: a memory file, or the failing member.
int32_t OpenBytes(std::string& bytes, uint8_t flags) {
    if (!(flags & 16))
        return QoMemFileOpen(bytes.data(), int32_t(bytes.size()), 0);
    const size_t cut = bytes.empty() ? 0 : uint8_t(bytes[0]);
    g_member = FailingMember{reinterpret_cast<const uint8_t*>(bytes.data()), int64_t(bytes.size()),
                             0, int64_t(bytes.size() * cut / 255), 1 + (flags >> 5) * 997};
    return kQoPakHandleBase;
}

void ReadAll(QoFPar* r, uint8_t flags) {
    if (flags & 1)
        r->singleTokens = ":=\"";
    if (flags & 2)
        r->extraSeparators = "|;";
    QoFParPushCommands(r, kTop);
    float f = 0.0f;
    for (int lines = 0; QoFParGetLine(r) && lines < 100000; ++lines) {
        for (int op = 0; op < 24; ++op) {
            switch ((op + lines + flags) % 9) {
                case 0:
                    if (QoFParGetWord(r))
                        QoFParInterpretWord(r);
                    break;
                case 1:
                    QoFParGetInt(r);
                    break;
                case 2:
                    QoFParGetFloat(r);
                    break;
                case 3:
                    QoFParGetExprInt(r);
                    break;
                case 4:
                    QoFParGetFloatInto(r, &f);
                    break;
                case 5:
                    QoFParGetFloatIfNumber(r, &f);
                    break;
                case 6:
                    QoFParUngetWord(r);
                    break;
                case 7:
                    QoFParInterpretWordArg(r, nullptr);
                    break;
                default:
                    QoFParGetWord(r);
                    break;
            }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool started = [] {
        QoSetWarningsOff(1);
        QoFParSetUnknownHook(OnUnknown);
        return true;
    }();
    (void)started;
    if (size == 0 || size > (1u << 20))
        return 0;
    const uint8_t flags = data[0];
    std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    const QoPakFileOps* previousOps = QoFileSetPakOps(&kFailingOps);

    int32_t h = OpenBytes(bytes, flags);
    char line[32];
    char word[16];
    QoFPar* r = (flags & 4) ? QoFParOpenHandleWith("fuzz", h, line, sizeof line, word, sizeof word)
                            : QoFParOpenHandle("fuzz", h);
    ReadAll(r, flags);
    // Only a read that really failed marks the reader.
    if (r->readFailed && (!(flags & 16) || g_member.failAt >= g_member.size))
        std::abort();
    QoFParClose(r);

    h = OpenBytes(bytes, flags);
    char16_t wide[64];
    for (int n = 0; QoFileReadLineW(wide, h, (flags & 8) ? 4 : 64) && n < 100000; ++n) {
    }
    QoFileClose(h);
    QoFileSetPakOps(previousOps);

    QoEvalInt(bytes.c_str());
    QoEvalFloat(bytes.c_str());
    return 0;
}
