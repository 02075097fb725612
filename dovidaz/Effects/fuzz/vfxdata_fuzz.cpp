// libFuzzer target for the VFX data file and the level's placement file: the
// first byte's bit 0 keeps the library editable (scratch arrays, no
// compaction); the rest is the data file's text, read into the library with
// the game's callback names looked up, or with bit 1 that text cut at the
// first 0xFF byte and after it a placement file read into a group. Each
// definition's commands stay within its array and its name terminated, every
// command's name is resolved, every placement names a definition or none, and
// once the placements, the library and its beams are freed the pool is back
// where it was.
// Built by tools/fuzz.sh with clang; not part of the normal build.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <unistd.h>

#include "davade/pc/qoreport.h"
#include "davade/qofile/qofile.h"
#include "davade/qofile/qofiledevice.h"
#include "davade/qofile/qofpar.h"
#include "dovidaz/Effects/BeamDefs.h"
#include "dovidaz/Effects/VfxLibrary.h"
#include "dovidaz/Effects/VfxPlacement.h"
#include "dovidaz/Memory/FrameworkMemory.h"
#include "dovidaz/Memory/MemoryManager.h"
#include "dovidaz/Memory/tests/arena_pool.h"

namespace {

constexpr uintptr_t kVfxdataFuzzPool = 4u << 20;

// The pool and the folder the placement files are written to.
struct VfxdataFuzzEnv {
    TestArenaPool arena{"vfxdata fuzz", kVfxdataFuzzPool};
    std::string dir;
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
    static VfxdataFuzzEnv* env = [] {
        auto* p = new VfxdataFuzzEnv;
        g_frameworkPool = &p->arena.pool;
        QoSetWarningHook([](const char*) {});
        char pattern[] = "/tmp/qo-vfxdata-fuzz-XXXXXX";
        if (!mkdtemp(pattern))
            __builtin_trap();
        p->dir = pattern;
        QoFileInitEx(nullptr, nullptr, 0, 0, 0);
        std::snprintf(g_qoHostDevice.root, sizeof g_qoHostDevice.root, "%s/", pattern);
        return p;
    }();
    const int32_t editable = data[0] & 1;
    const bool placed = data[0] & 2;
    const uint8_t* rest = data + 1;
    const size_t length = size - 1;
    const auto* cut = static_cast<const uint8_t*>(std::memchr(rest, 0xFF, length));
    const size_t first = placed && cut ? size_t(cut - rest) : length;
    // The reader takes a terminated text: cut at a 0 byte as a file's text would be.
    const std::string text(reinterpret_cast<const char*>(rest), first);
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
    if (placed) {
        if (FILE* f = std::fopen((env->dir + "/placed.cfg").c_str(), "wb")) {
            if (cut)
                std::fwrite(cut + 1, 1, length - first - 1, f);
            std::fclose(f);
        }
        auto* group = new VfxPlacementGroup;
        if (!group)
            __builtin_trap();
        std::strcpy(group->fileName, "placed.cfg");
        if (group->Load() != 1)
            __builtin_trap();
        for (const VfxPlacement* p = group->placements.Head(); p; p = p->Next())
            if (p->def < -1 || p->def >= Vfx_GetDefCount())
                __builtin_trap();
        const QoVec origin = {0.0f, 0.0f, 0.0f};
        float distance2 = 0.0f;
        group->FindNearest(&origin, &distance2);
        NodeList96::Clear(&group->placements);
        delete group;
    }
    Vfx_FreeData();
    VfxLibraryResetForTests();
    VfxBeamDefs_Clear();
    QoFParResetForTests();
    if (!env->arena.AllReturned())
        __builtin_trap();
    return 0;
}
