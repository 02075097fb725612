// libFuzzer target: any bytes as a texture-animation script, compiled from a
// memory file into the heap or a small window (first byte, bit 0), then run
// by one interpreter over an eight-entry frame table for a few hundred
// updates with changing tick steps, trigger words and run masks. Nothing may
// be read or written outside the code, the frame table or the window.
// Built by tools/fuzz.sh with clang; not part of the normal build.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "davade/pc/qoreport.h"
#include "davade/qo3d/qomtl.h"
#include "davade/qo3d/qosceneload.h"
#include "davade/qo3d/qotexanim.h"
#include "davade/qocore/qomem.h"
#include "davade/qofile/qomemfile.h"

namespace {

void TexAnimFuzzCheck(bool condition) {
    if (!condition)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool started = [] {
        QoSetWarningsOff(1);
        return true;
    }();
    (void)started;
    if (size == 0 || size > (1u << 16))
        return 0;
    const uint8_t flags = data[0];
    std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    QoTexAnimScriptsResetForTests();

    alignas(16) static uint8_t window[2048];
    uintptr_t cursor = reinterpret_cast<uintptr_t>(window);
    const uintptr_t end = cursor + sizeof window;
    const int32_t h = QoMemFileOpen(text.data(), int32_t(text.size()), 0);
    QoTexAnimScript* s = QoTexAnimCompileHandle("fuzz", h, (flags & 1) ? &cursor : nullptr, end);
    TexAnimFuzzCheck(cursor >= reinterpret_cast<uintptr_t>(window) && cursor <= end);
    if (!s)
        return 0;
    TexAnimFuzzCheck(s->codeLength >= 0 && s->codeLength <= s->codeCapacity);
    TexAnimFuzzCheck(QoTexAnimFindScript(s->name) != nullptr);

    static int16_t frames[8] = {1, 2, 3, 4, 5, 6, 7, int16_t(0x8000 | 8)};
    static QoMaterial material;
    QoTexAnimVM* vm = QoTexAnimVMCreate(nullptr, &material, frames, 8, s);
    TexAnimFuzzCheck(vm != nullptr);
    QoSceneLinkedRecord entry = {};
    entry.vm = vm;
    TexAnimFuzzCheck(QoTexAnimGroupAdd(&entry) >= 0);
    const size_t n = text.size();
    for (int32_t i = 0; i < 300; ++i) {
        const uint8_t b = n ? uint8_t(text[size_t(i) % n]) : 0;
        if (b & 0x80)
            QoTexAnimSetTriggers(uint32_t(b) * 0x01010101u >> (b & 7));
        if ((b & 0x60) == 0x60)
            QoTexAnimSetRunMask((b & 0x10) ? 2 : 0xffff);
        QoTexAnimUpdate(float(b & 0x3f) / 512.0f);
        TexAnimFuzzCheck(vm->currentFrame >= 0 && vm->currentFrame < 8);
        TexAnimFuzzCheck(vm->repeatDepth >= 0 && vm->repeatDepth <= kQoTexAnimDepth);
        TexAnimFuzzCheck(vm->callDepth >= 0 && vm->callDepth <= kQoTexAnimDepth);
        TexAnimFuzzCheck(vm->timer >= 0);
    }
    QoTexAnimGroupRemove(&entry);
    QoMemArenaFree(vm, &g_qoDefaultAllocator);
    QoTexAnimScriptFree(s);
    return 0;
}
