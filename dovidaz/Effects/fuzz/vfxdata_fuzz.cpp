// libFuzzer target for the VFX data file: the first byte's bit 0 keeps the
// library editable (scratch arrays, no compaction); the rest is the file's
// text, read into the library with the game's callback names looked up. Each
// definition's commands stay within its array and its name terminated, every
// command's name is resolved, and once the library and its beams are freed
// the pool is back where it was.
// Built by tools/fuzz.sh with clang; not part of the normal build.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "davade/pc/qoreport.h"
#include "davade/qofile/qofpar.h"
#include "dovidaz/Effects/BeamDefs.h"
#include "dovidaz/Effects/VfxLibrary.h"
#include "dovidaz/Memory/FrameworkMemory.h"
#include "dovidaz/Memory/MemoryManager.h"

namespace {

constexpr uintptr_t kVfxdataFuzzPool = 4u << 20;

struct VfxdataFuzzPool {
    VfxdataFuzzPool() : arena(std::malloc(kVfxdataFuzzPool)), pool("vfxdata fuzz") {
        cursor = start = reinterpret_cast<uintptr_t>(arena);
        end = cursor + kVfxdataFuzzPool;
        pool.SetRegion(&cursor, &end);
    }
    bool AllReturned() {
        pool.FlushBuckets();
        uintptr_t free = 0;
        for (void* b = pool.freeListHead; b; b = pool.FreeBlockNext(b))
            free += pool.FreeBlockSize(b);
        return free == cursor - start;
    }

    void* arena;
    uintptr_t cursor = 0, start = 0, end = 0;
    MemoryManager pool;
};

void VfxdataFuzzBoom(const QoMtx*) {}
int32_t VfxdataFuzzCallbackCount() { return 1; }
void VfxdataFuzzCallbackGet(int32_t, const char** name, intptr_t* id) {
    *name = "Boom";
    *id = reinterpret_cast<intptr_t>(&VfxdataFuzzBoom);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 0x10000)
        return 0;
    static VfxdataFuzzPool* pool = [] {
        auto* p = new VfxdataFuzzPool;
        g_frameworkPool = &p->pool;
        QoSetWarningHook([](const char*) {});
        return p;
    }();
    const int32_t editable = data[0] & 1;
    // The reader takes a terminated text: cut at a 0 byte as a file's text would be.
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    Vfx_InitData(editable);
    Vfx_SetLookup(kVfxLookupCallbackCount, reinterpret_cast<void*>(&VfxdataFuzzCallbackCount));
    Vfx_SetLookup(kVfxLookupCallbackGet, reinterpret_cast<void*>(&VfxdataFuzzCallbackGet));
    Vfx_ReadDataTextForTests(text.c_str(), editable);
    for (int32_t i = 0; i < Vfx_GetDefCount(); ++i) {
        const VfxDef* def = Vfx_GetDef(i);
        if (!def || def->commandCount < 0 || def->commandCount > kVfxCommandMax ||
            !std::memchr(def->name, 0, sizeof def->name))
            __builtin_trap();
        for (int32_t k = 0; k < def->commandCount; ++k) {
            VfxCommand* command = &def->commands[k];
            Vfx_ResolveCommandName(command);
            Vfx_CommandDuration(command);
            Vfx_GetCommandTargetName(command);
        }
        Vfx_GetDefLength(i);
    }
    Vfx_FreeData();
    VfxLibraryResetForTests();
    VfxBeamDefs_Clear();
    QoFParResetForTests();
    if (!pool->AllReturned())
        __builtin_trap();
    return 0;
}
