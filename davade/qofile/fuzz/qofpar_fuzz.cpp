// libFuzzer target: any bytes as a keyword file (8-bit or UTF-16), read with
// every word and number reader and a nesting keyword table; the same bytes as
// UTF-16 lines read straight from a handle, and as expressions.
// Built by tools/fuzz.sh with clang; not part of the normal build.
#include <cstddef>
#include <cstdint>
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

    int32_t h = QoMemFileOpen(bytes.data(), int32_t(bytes.size()), 0);
    if (flags & 4) {
        char line[32];
        char word[16];
        QoFPar* r = QoFParOpenHandleWith("fuzz", h, line, sizeof line, word, sizeof word);
        ReadAll(r, flags);
        QoFParClose(r);
    } else {
        QoFPar* r = QoFParOpenHandle("fuzz", h);
        ReadAll(r, flags);
        QoFParClose(r);
    }

    h = QoMemFileOpen(bytes.data(), int32_t(bytes.size()), 0);
    char16_t wide[64];
    for (int n = 0; QoFileReadLineW(wide, h, (flags & 8) ? 4 : 64) && n < 100000; ++n) {
    }
    QoFileClose(h);

    QoEvalInt(bytes.c_str());
    QoEvalFloat(bytes.c_str());
    return 0;
}
