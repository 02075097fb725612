/*
 * Holds the effect definitions read from a text data file: named blocks of timed commands for
 * particles, parts, sounds, other effects, scene specials and the game's own params and callbacks.
 * Loading makes the library record first, then loads the scene, then reads the text, because
 * Special lines look up their handles in the scene as they are read. The keyword handlers share
 * g_vfxRead and fill full-size scratch arrays, which are shrunk to the counts read unless the
 * library stays editable. A target is an index or id found by name; a name not found is kept with
 * its command for a later look-up. The remaining functions answer questions by index or name and
 * give a neutral result when there is no library.
 */
#include "dovidaz/Effects/VfxLibrary.h"

#include "davade/pc/qoreport.h"
#include "davade/qo3d/qomtl.h"
#include "davade/qo3d/qonamedinst.h"
#include "davade/qo3d/qosceneload.h"
#include "davade/qocore/qomem.h"
#include "davade/qocore/qostr.h"
#include "davade/qofile/qofpar.h"
#include "davade/qomath/qomtx.h"
#include "dovidaz/Effects/BeamDefs.h"
#include "dovidaz/Effects/PartDefs.h"
#include "dovidaz/Effects/ParticleTypes.h"
#include "dovidaz/Effects/VfxThing.h"
#include "dovidaz/Framework/GameFramework.h"
#include "dovidaz/Memory/FrameworkMemory.h"
#include "dovidaz/Memory/MemoryManager.h"
#include "dovidaz/Sound/SoundInterface.h"
#include "dovidaz/charsys/CharVfxHooks.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

constinit VfxLibrary* g_vfxLibrary = nullptr;

namespace {

// Loads not yet given back. Data is read only while this is 0, and Vfx_FreeData frees the library
// once it is 0 again.
constinit int32_t g_vfxLoadCount = 0;
constinit bool g_vfxBeamMaterialMade = false;

// Library memory: the framework pool when there is one (blocks come back
// with their exact size), else the heap.
void* VfxLibrary_alloc(size_t bytes) {
    // A request for 0 bytes becomes 8, so an empty array still gets a block and null can be taken
    // as failure. VfxLibrary_free makes the same substitution to keep the sizes equal.
    const int32_t size = bytes ? int32_t(bytes) : 8;
    if (g_frameworkPool) {
        void* block = g_frameworkPool->AllocMem(size, 16, "VfxLibrary");
        if (block)
            std::memset(block, 0, size_t(size));
        return block;
    }
    return std::calloc(1, size_t(size));
}

// The size must be the one asked for at allocation, since the pool takes it back with the block.
// The allocator is chosen anew here, so g_frameworkPool must not be set or cleared while library
// blocks are alive.
void VfxLibrary_free(void* block, size_t bytes) {
    if (!block)
        return;
    if (g_frameworkPool)
        g_frameworkPool->FreeMem(block, bytes ? int32_t(bytes) : 8);
    else
        std::free(block);
}

size_t VfxLibrary_commandBytes(int32_t n) { return sizeof(VfxCommand) * size_t(n); }

// ---- Parser state

struct VfxReadState {
    VfxDef* def = nullptr;  // the definition being read, null outside a block
    // The placement copied into new commands. It carries on from one command to the next until
    // Begin makes it identity again.
    QoMtx matrix;
    // Set by a Flags line, taken by the next command made and then cleared.
    uint16_t pendingFlags = 0;
};
constinit VfxReadState g_vfxRead = {};

// The next command slot of the current definition with the shared fields
// stored, or null when there is no block or it is full.
VfxCommand* VfxLibrary_newCommand(int32_t kind, bool identity) {
    VfxDef* d = g_vfxRead.def;
    if (!d || !d->commands || d->commandCount >= kVfxCommandMax)
        return nullptr;
    VfxCommand* c = &d->commands[d->commandCount++];
    *c = VfxCommand{};
    c->kind = kind;
    if (identity)
        QoMtxSetIdentity(&c->matrix);
    else
        c->matrix = g_vfxRead.matrix;
    c->flags = g_vfxRead.pendingFlags;
    // While a block is being read, length is a time cursor moved by Wait and WaitUntil. End
    // replaces it with the real length.
    c->start = d->length;
    g_vfxRead.pendingFlags = 0;
    return c;
}

// The next word as a name, or null when the line has none.
const char* VfxLibrary_word(QoFPar* r) { return QoFParGetWord(r) ? r->word : nullptr; }

// Copies the name into the library's pool, or returns null when there is no name or no room. Names
// are packed one after another and not released singly. In a pool of 100 bytes with 96 used, a
// three-letter name (4 bytes with its terminator) still fits and a four-letter one does not.
const char* VfxLibrary_storeName(const char* name) {
    VfxLibrary* lib = g_vfxLibrary;
    if (!name || !lib || !lib->namePool)
        return nullptr;
    const size_t n = std::strlen(name) + 1;
    const size_t used = size_t(lib->nameCursor - lib->namePool);
    if (used + n > size_t(kVfxNamePoolBytes))
        return nullptr;
    std::memcpy(lib->nameCursor, name, n);
    const char* copy = lib->nameCursor;
    lib->nameCursor += n;
    return copy;
}

// Opens a block. The current definition is cleared before the checks, so when a block is refused
// (no name, table full, name already used) the lines after it find no definition and are dropped
// instead of joining the previous block.
void VfxLibrary_begin(QoFPar* r) {
    QoMtxSetIdentity(&g_vfxRead.matrix);
    g_vfxRead.def = nullptr;
    VfxLibrary* lib = g_vfxLibrary;
    const char* name = VfxLibrary_word(r);
    if (!lib || !lib->defs || !name)
        return;
    if (lib->defCount >= kVfxDefMax) {
        QoWarning("VFX data: \"%.31s\" dropped, %d definitions already\n", name, kVfxDefMax);
        return;
    }
    if (Vfx_FindByName(name) != -1) {
        QoWarning("VFX data: a second \"%.31s\" is dropped\n", name);
        return;
    }
    VfxDef* d = &lib->defs[lib->defCount++];
    // The slot's command array came with the table and is used again, so setting the count to 0 is
    // enough to empty it.
    d->commandCount = 0;
    d->length = 0.0f;
    d->flags = 0;
    std::memset(d->name, 0, sizeof d->name);
    std::strncpy(d->name, name, kVfxDefNameSize - 1);
    g_vfxRead.def = d;
}

void VfxLibrary_end(QoFPar*) {
    if (VfxDef* d = g_vfxRead.def) {
        float length = 0.0f;
        for (int32_t i = 0; i < d->commandCount; ++i) {
            const float e = d->commands[i].start + Vfx_CommandDuration(&d->commands[i]);
            if (e > length)
                length = e;
        }
        d->length = length;
    }
    g_vfxRead.def = nullptr;
}

void VfxLibrary_particle(QoFPar* r) {
    const char* name = VfxLibrary_word(r);
    VfxCommand* c = VfxLibrary_newCommand(kVfxCmdParticle, false);
    if (!c)
        return;
    // The name points into the reader's word buffer, so it is looked up, and stored if need be,
    // before the numbers are read.
    c->target = name ? Particles_FindType(name) : -1;
    if (c->target == -1)
        c->pendingName = VfxLibrary_storeName(name);
    // This number is not kept, but it has to be read to reach the ones after it. PART and VFX
    // lines have one too.
    QoFParGetInt(r);
    c->extra = QoFParGetInt(r);
    c->value = QoFParGetFloat(r);
    // An extra of 0 or less is replaced by the type's own priority, or by 0 when the type was not
    // found.
    if (c->extra <= 0)
        c->extra = c->target >= 0 ? Particles_GetTypePriority(int32_t(c->target)) : 0;
}

void VfxLibrary_part(QoFPar* r) {
    const char* name = VfxLibrary_word(r);
    VfxCommand* c = VfxLibrary_newCommand(kVfxCmdPart, false);
    if (!c)
        return;
    c->target = name ? Parts_FindByName(name) : -1;
    if (c->target == -1)
        c->pendingName = VfxLibrary_storeName(name);
    QoFParGetInt(r);
    c->value = QoFParGetFloat(r);
    // Read as a word and not as a number, so that a missing entry (-1) can be told from a written
    // 0.
    c->extra = QoFParGetWord(r) ? std::atoi(r->word) : -1;
}

void VfxLibrary_sfx(QoFPar* r) {
    const char* name = VfxLibrary_word(r);
    VfxCommand* c = VfxLibrary_newCommand(kVfxCmdSfx, false);
    if (!c)
        return;
    // Without a sound interface the target is -1 and the name is kept, so Vfx_ResolveCommandName
    // can find the sample once there is one.
    c->target = (name && g_soundInterface) ? g_soundInterface->FindSample(name) : -1;
    if (c->target == -1)
        c->pendingName = VfxLibrary_storeName(name);
    c->value = QoFParGetFloat(r);
}

void VfxLibrary_vfx(QoFPar* r) {
    const char* name = VfxLibrary_word(r);
    VfxCommand* c = VfxLibrary_newCommand(kVfxCmdVfx, false);
    if (!c)
        return;
    // Only blocks already begun can be found here. A command naming a later block keeps the name
    // and gets its index from Vfx_ResolveNames.
    c->target = name ? Vfx_FindByName(name) : -1;
    if (c->target == -1)
        c->pendingName = VfxLibrary_storeName(name);
    QoFParGetInt(r);
    c->value = 0.0f;
}

void VfxLibrary_wait(QoFPar* r) {
    if (g_vfxRead.def)
        g_vfxRead.def->length += QoFParGetFloat(r);
}

// Sets the time cursor outright where Wait adds to it. After Wait 2, WaitUntil 1.5 takes it back
// to 1.5, so the commands of a definition are not necessarily stored in order of start.
void VfxLibrary_waitUntil(QoFPar* r) {
    if (g_vfxRead.def)
        g_vfxRead.def->length = QoFParGetFloat(r);
}

// Adds to the translation row, so moves build up: Move 1 0 0 twice gives x = 2. MoveTo replaces
// the row instead.
void VfxLibrary_move(QoFPar* r) {
    for (int32_t i = 0; i < 3; ++i)
        g_vfxRead.matrix.m[3][i] += QoFParGetFloat(r);
}

void VfxLibrary_moveTo(QoFPar* r) {
    for (int32_t i = 0; i < 3; ++i)
        g_vfxRead.matrix.m[3][i] = QoFParGetFloat(r);
}

// Takes the sixteen numbers row by row; number 13, counted from 0, goes to m[3][1].
void VfxLibrary_matrix(QoFPar* r) {
    for (int32_t i = 0; i < 16; ++i)
        g_vfxRead.matrix.m[i / 4][i % 4] = QoFParGetFloat(r);
}

void VfxLibrary_flags(QoFPar* r) { g_vfxRead.pendingFlags = uint16_t(QoFParGetInt(r)); }

// Param and Callback: the id of the name among the game's entries.
void VfxLibrary_named(QoFPar* r, int32_t kind, VfxLookupCountFn count, VfxLookupGetFn get) {
    const char* name = VfxLibrary_word(r);
    // Without both functions the line makes no command at all, so Vfx_SetLookup has to be called
    // before the data is read.
    if (!count || !get)
        return;
    VfxCommand* c = VfxLibrary_newCommand(kind, true);
    if (!c)
        return;
    // 0 stands for "not found", so an entry whose id is 0 cannot be told from a missing one.
    c->target = 0;
    const int32_t n = count();
    for (int32_t i = 0; name && i < n; ++i) {
        const char* entry = nullptr;
        intptr_t id = 0;
        get(i, &entry, &id);
        if (entry && QoStrICmp(entry, name) == 0) {
            c->target = id;
            break;
        }
    }
    if (c->target == 0)
        c->pendingName = VfxLibrary_storeName(name);
    c->value = QoFParGetFloat(r);
}

void VfxLibrary_param(QoFPar* r) {
    VfxLibrary* lib = g_vfxLibrary;
    if (lib)
        VfxLibrary_named(r, kVfxCmdParam, lib->paramCountFn, lib->paramGetFn);
}

void VfxLibrary_callback(QoFPar* r) {
    VfxLibrary* lib = g_vfxLibrary;
    if (lib)
        VfxLibrary_named(r, kVfxCmdCallback, lib->callbackCountFn, lib->callbackGetFn);
}

// The handle index of a special name, added when absent; -1 when all 350
// handles are in use.
int32_t VfxLibrary_addSpecial(const char* name) {
    VfxLibrary* lib = g_vfxLibrary;
    if (!lib || !name)
        return -1;
    for (int32_t i = 0; i < lib->specialCount; ++i) {
        const char* held = QoSpecialGetName(&lib->specials[i]);
        if (held && QoStrICmp(held, name) == 0)
            return i;
    }
    if (lib->specialCount >= kVfxSpecialMax)
        return -1;
    const int32_t index = lib->specialCount++;
    // The handle stays in use even when the scene has no such special; the caller tests whether it
    // exists.
    QoSpecialFind(lib->scene, &lib->specials[index], name);
    return index;
}

// The materials alone decide the no-fade flag. A value from a Flags line is cleared first, then
// the flag is set if a material's kind has 130 as its low byte, which reads as -126 in a signed
// byte.
void VfxLibrary_checkSpecialMaterial(VfxCommand* c) {
    c->flags = uint16_t(c->flags & ~kVfxCmdNoFade);
    const QoHSpecial* h = Vfx_CommandSpecial(c);
    const int32_t n = h ? QoSpecialMtlCount(h) : 0;
    for (int32_t k = 0; k < n; ++k) {
        const QoMaterial* m = QoSpecialGetMtl(h, k);
        if (m && int8_t(m->kind) == -126) {
            c->flags |= kVfxCmdNoFade;
            break;
        }
    }
}

void VfxLibrary_special(QoFPar* r) {
    const char* name = VfxLibrary_word(r);
    VfxLibrary* lib = g_vfxLibrary;
    // Tested before anything is taken, so a line refused here uses up no handle and no parameter
    // record.
    if (!lib || !g_vfxRead.def || g_vfxRead.def->commandCount >= kVfxCommandMax)
        return;
    // The name is copied before the handle look-up: the reader's word buffer
    // is reused by the number reads.
    char held[kQoFParNameSize] = {};
    if (name)
        std::strncpy(held, name, sizeof held - 1);
    const int32_t handle = name ? VfxLibrary_addSpecial(held) : -1;
    // With no parameter record left the command is still made, but its params stay null and the
    // rest of the line is not read.
    VfxSpecialParams* params = nullptr;
    if (lib->params && lib->paramCount < kVfxSpecialMax)
        params = &lib->params[lib->paramCount++];
    VfxCommand* c = VfxLibrary_newCommand(kVfxCmdSpecial, false);
    c->target = handle;
    c->value = QoFParGetFloat(r);
    c->fadeIn = QoFParGetFloat(r);
    c->fadeOut = QoFParGetFloat(r);
    c->opacity = QoFParGetFloat(r);
    // Keeps the name of a special the scene lacks, so Vfx_GetCommandTargetName can fall back on
    // it.
    if (!Vfx_CommandSpecial(c) || !QoSpecialExists(Vfx_CommandSpecial(c)))
        c->pendingName = VfxLibrary_storeName(held);
    if (params) {
        *params = VfxSpecialParams{};
        // Twenty numbers are stored through one pointer, so the twenty floats from scaleFrom on
        // must stay side by side in the struct, in the order the data file gives them.
        float* f = &params->scaleFrom;
        for (int32_t i = 0; i < 20; ++i)
            f[i] = QoFParGetFloat(r);
        params->easing = QoFParGetInt(r);
        params->pass = QoFParGetInt(r);
        params->defaultLighting = QoFParGetInt(r) == 1 ? 1 : 0;
        // A scale of 0 counts as not given and becomes 1, so the data cannot ask for a scale of
        // exactly 0.
        float* scales[8] = {&params->scaleFrom,  &params->scaleTo,    &params->scaleXFrom,
                            &params->scaleXTo,   &params->scaleYFrom, &params->scaleYTo,
                            &params->scaleZFrom, &params->scaleZTo};
        for (float* s : scales)
            if (*s == 0.0f)
                *s = 1.0f;
        c->params = params;
    }
    // The value is the command's duration (see Vfx_CommandDuration), so the default has to be in
    // place before End works out the block's length.
    if (c->value == 0.0f)
        c->value = 1.0f;
    if (c->opacity == 0.0f)
        c->opacity = 1.0f;
    VfxLibrary_checkSpecialMaterial(c);
}

constexpr QoFParCommand kVfxDataKeywords[] = {
    {"Begin", VfxLibrary_begin},
    {"Particle", VfxLibrary_particle},
    {"PART", VfxLibrary_part},
    {"SFX", VfxLibrary_sfx},
    {"VFX", VfxLibrary_vfx},
    {"Wait", VfxLibrary_wait},
    {"WaitUntil", VfxLibrary_waitUntil},
    {"Move", VfxLibrary_move},
    {"MoveTo", VfxLibrary_moveTo},
    {"Matrix", VfxLibrary_matrix},
    {"Param", VfxLibrary_param},
    {"Special", VfxLibrary_special},
    {"Callback", VfxLibrary_callback},
    {"Flags", VfxLibrary_flags},
    {"End", VfxLibrary_end},
    {nullptr, nullptr},
};

// Compaction: each array shrinks to the count read; a Special's parameter
// pointer becomes the same index in the new array.
void VfxLibrary_compact(VfxLibrary* lib) {
    // Both new arrays are obtained before the old ones are touched, so after a failure the scratch
    // arrays are still whole and stay in use.
    VfxSpecialParams* params = static_cast<VfxSpecialParams*>(
        VfxLibrary_alloc(sizeof(VfxSpecialParams) * lib->paramCount));
    VfxDef* defs = static_cast<VfxDef*>(VfxLibrary_alloc(sizeof(VfxDef) * lib->defCount));
    if (!params || !defs) {
        VfxLibrary_free(params, sizeof(VfxSpecialParams) * lib->paramCount);
        VfxLibrary_free(defs, sizeof(VfxDef) * lib->defCount);
        lib->flags |= 1;  // keep the scratch arrays
        return;
    }
    if (lib->paramCount)
        std::memcpy(params, lib->params, sizeof(VfxSpecialParams) * lib->paramCount);
    // Goes over all the scratch slots and not just those read, because the unused ones own
    // full-size command arrays that have to be freed too.
    for (int32_t i = 0; i < kVfxDefMax; ++i) {
        VfxDef& old = lib->defs[i];
        if (i < lib->defCount) {
            defs[i] = old;
            defs[i].commands = static_cast<VfxCommand*>(
                VfxLibrary_alloc(VfxLibrary_commandBytes(old.commandCount)));
            if (defs[i].commands && old.commandCount)
                std::memcpy(defs[i].commands, old.commands,
                            VfxLibrary_commandBytes(old.commandCount));
            // A definition whose commands could not be allocated stays in the table, empty, so the
            // indices of the others do not shift.
            if (!defs[i].commands)
                defs[i].commandCount = 0;
            for (int32_t k = 0; k < defs[i].commandCount; ++k) {
                VfxCommand& c = defs[i].commands[k];
                // The copied pointer still leads into the old array, so its index is worked out
                // against that: a record at lib->params + 5 becomes params + 5. This has to happen
                // before the old array is let go.
                if (c.params)
                    c.params = params + (c.params - lib->params);
            }
        }
        VfxLibrary_free(old.commands, VfxLibrary_commandBytes(kVfxCommandMax));
    }
    VfxLibrary_free(lib->defs, sizeof(VfxDef) * kVfxDefMax);
    VfxLibrary_free(lib->params, sizeof(VfxSpecialParams) * kVfxSpecialMax);
    lib->defs = defs;
    lib->params = params;
}

bool VfxLibrary_editable(const VfxLibrary* lib) { return (lib->flags & 1) != 0; }

// The editable flag tells how big the blocks are: full scratch size when set, the exact counts
// when clear. It has to match the arrays when this runs, or blocks would be given back with the
// wrong size.
void VfxLibrary_freeArrays(VfxLibrary* lib) {
    const bool scratch = VfxLibrary_editable(lib);
    const int32_t defSlots = scratch ? kVfxDefMax : lib->defCount;
    if (lib->defs) {
        for (int32_t i = 0; i < defSlots; ++i)
            VfxLibrary_free(
                lib->defs[i].commands,
                VfxLibrary_commandBytes(scratch ? kVfxCommandMax : lib->defs[i].commandCount));
        VfxLibrary_free(lib->defs, sizeof(VfxDef) * defSlots);
    }
    VfxLibrary_free(lib->params,
                    sizeof(VfxSpecialParams) * (scratch ? kVfxSpecialMax : lib->paramCount));
    lib->defs = nullptr;
    lib->params = nullptr;
    lib->defCount = lib->paramCount = 0;
}

// The four hooks the character system's animation triggers call.
int32_t VfxLibrary_hookStart(int32_t def, const QoMtx* matrix) {
    VfxThing* t = VfxThing::Current();
    return t ? t->Start(def, matrix, -1, 0) : -1;
}
void VfxLibrary_hookStop(int32_t id) {
    if (VfxThing* t = VfxThing::Current())
        t->Stop(id);
}
void VfxLibrary_hookMove(int32_t id, const QoMtx* matrix) {
    if (VfxThing* t = VfxThing::Current())
        t->SetMatrix(id, matrix);
}

}  // namespace

// ---------------------------------------------------------------------------
// Life

void Vfx_InitData(int32_t keepEditable) {
    if (!g_vfxBeamMaterialMade) {
        // The beams' plain material is made by the beam drawing when it
        // first draws; only the once-only mark lives here.
        g_vfxBeamMaterialMade = true;
    }
    // A later call keeps the record and its look-up functions. It rewinds the name pool, so new
    // names overwrite the old ones, and sets the editable flag anew.
    if (!g_vfxLibrary) {
        // The block comes back zeroed, and the null and zero tests on the library's fields rely on
        // that.
        g_vfxLibrary = static_cast<VfxLibrary*>(VfxLibrary_alloc(sizeof(VfxLibrary)));
        if (!g_vfxLibrary)
            return;
        g_vfxLibrary->namePool = static_cast<char*>(VfxLibrary_alloc(kVfxNamePoolBytes));
    }
    VfxLibrary* lib = g_vfxLibrary;
    lib->nameCursor = lib->namePool;
    lib->flags = uint8_t((lib->flags & ~1) | (keepEditable ? 1 : 0));
    // Static, so the address handed over stays valid after this function returns.
    static constexpr CharVfxHooks kHooks = {Vfx_FindByName, VfxLibrary_hookStart,
                                            VfxLibrary_hookStop, VfxLibrary_hookMove};
    CharAnim_SetVfxHooks(&kHooks);
}

int32_t Vfx_LoadData() {
    if (g_vfxLoadCount != 0)
        return 0;
    Vfx_InitData(0);
    if (!g_vfxLibrary)
        return 0;
    g_vfxLibrary->keepAliveFrames = 0;
    const GameFramework* fw = g_gameFramework;
    if (fw && fw->defaults.effectsSceneFile)
        Vfx_LoadScene(fw->defaults.effectsSceneFile);
    // Without a data file the load still counts, so it is given back through Vfx_FreeData like any
    // other.
    if (!fw || !fw->defaults.effectsConfigFile)
        return ++g_vfxLoadCount;
    const int32_t loads = Vfx_ReadDataFile(fw->defaults.effectsConfigFile, 0);
    char line[200];
    std::snprintf(line, sizeof line, "vfx library: %s, %d definitions, %d beams, scene %s\n",
                  fw->defaults.effectsConfigFile, int(Vfx_GetDefCount()), VfxBeamDefs.Count(),
                  g_vfxLibrary->scene ? "loaded" : "none");
    QoDebugPrint(line);
    return loads;
}

void Vfx_LoadScene(const char* fileName) {
    VfxLibrary* lib = g_vfxLibrary;
    if (!lib || !fileName || lib->scene)
        return;
    MemoryManager* pool = g_frameworkPool;
    uintptr_t top = 0, end = 0;
    // The pool is locked while the scene is loaded straight into the range between top and end.
    // The unlock below hands back the new top, so no path may leave before it.
    if (pool)
        pool->LockGetTop(&top, &end);
    const uintptr_t before = top;
    QoScene* scene = nullptr;
    if (pool && QoArenaAlign(&top, end, 16)) {
        const QoAllocDesc desc = QoAllocatorArena(&top, end);
        scene = QoSceneLoadNamed(fileName, &desc);
    }
    // Aligning or a failed load may have moved top already; putting it back returns that space to
    // the pool.
    if (!scene)
        top = before;
    if (pool)
        pool->UnlockSetTop(top);
    if (!scene) {
        QoWarning("VFX scene %s did not load; effects draw no specials\n", fileName);
        return;
    }
    lib->scene = scene;
    lib->sceneStart = before;
    // Measured from the top before alignment, so the padding is included. With a top of 1000,
    // aligned to 1008 and used up to 5008, the size is 4008.
    lib->sceneSize = top - before;
}

namespace {

// Reads an opened data file (null: none) into the library.
int32_t VfxLibrary_read(const char* fileName, QoFPar* r, int32_t keepEditable) {
    VfxLibrary* lib = g_vfxLibrary;
    // The reader belongs to this function once passed in, so it is closed here too when the read
    // is refused.
    if (!lib || !fileName || g_vfxLoadCount != 0) {
        if (r)
            QoFParClose(r);
        return g_vfxLoadCount;
    }
    // Has to be looked at before the flag is set for the scratch arrays below, or every library
    // would seem to be editable.
    if (VfxLibrary_editable(lib))
        keepEditable = 1;
    // Comes before the flag changes, while it still describes the arrays to be freed. It also sets
    // the definition and parameter counts to 0.
    VfxLibrary_freeArrays(lib);
    lib->specialCount = 0;
    std::memset(lib->fileName, 0, sizeof lib->fileName);
    std::strncpy(lib->fileName, fileName, sizeof lib->fileName - 1);
    // The scratch arrays, kept while editable.
    lib->flags |= 1;
    lib->defs = static_cast<VfxDef*>(VfxLibrary_alloc(sizeof(VfxDef) * kVfxDefMax));
    lib->params =
        static_cast<VfxSpecialParams*>(VfxLibrary_alloc(sizeof(VfxSpecialParams) * kVfxSpecialMax));
    for (int32_t i = 0; lib->defs && i < kVfxDefMax; ++i)
        lib->defs[i].commands =
            static_cast<VfxCommand*>(VfxLibrary_alloc(VfxLibrary_commandBytes(kVfxCommandMax)));
    // Counted before the text is read, so a file that did not open also leaves a load behind, with
    // no definitions.
    ++g_vfxLoadCount;

    if (!r) {
        QoWarning("VFX data file %s did not open; no effects\n", fileName);
    } else {
        g_vfxRead = VfxReadState{};
        QoMtxSetIdentity(&g_vfxRead.matrix);
        VfxBeamCurrent = nullptr;
        // Both keyword tables are in force for the whole file, so effect and beam definitions can
        // stand side by side in it.
        QoFParPushCommands2(r, kVfxDataKeywords, VfxBeamKeywords);
        while (QoFParGetLine(r))
            if (QoFParGetWord(r))
                QoFParInterpretWord(r);
        QoFParClose(r);
        g_vfxRead.def = nullptr;
        VfxBeamCurrent = nullptr;
    }
    VfxBeamDefs_ResolveMaterials(lib->scene);
    if (!keepEditable) {
        lib->flags &= uint8_t(~1);
        // If either scratch array is missing there is nothing to compact, and the flag is set
        // again so that VfxLibrary_freeArrays goes by the scratch sizes.
        if (lib->defs && lib->params)
            VfxLibrary_compact(lib);
        else
            lib->flags |= 1;
    }
    return g_vfxLoadCount;
}

}  // namespace

int32_t Vfx_ReadDataFile(const char* fileName, int32_t keepEditable) {
    QoFPar* r = (fileName && g_vfxLibrary && g_vfxLoadCount == 0) ? QoFParOpen(fileName) : nullptr;
    return VfxLibrary_read(fileName, r, keepEditable);
}

int32_t Vfx_ReadDataTextForTests(const char* text, int32_t keepEditable) {
    if (!g_vfxLibrary)
        Vfx_InitData(keepEditable);
    const int32_t length = text ? int32_t(std::strlen(text)) : 0;
    QoFPar* r = text ? QoFParOpenText("vfx test data", text, length) : nullptr;
    return VfxLibrary_read("vfx test data", r, keepEditable);
}

// Gives back one load and frees everything when none is left. If the count is already 0, a library
// made by Vfx_InitData alone is freed as well.
void Vfx_FreeData() {
    if (g_vfxLoadCount > 0)
        --g_vfxLoadCount;
    if (g_vfxLoadCount != 0 || !g_vfxLibrary)
        return;
    VfxLibrary* lib = g_vfxLibrary;
    if (lib->scene) {
        QoSceneFree(lib->scene);
        lib->scene = nullptr;
    }
    VfxLibrary_freeArrays(lib);
    VfxLibrary_free(lib->namePool, kVfxNamePoolBytes);
    VfxLibrary_free(lib, sizeof(VfxLibrary));
    g_vfxLibrary = nullptr;
    VfxBeamDefs_Clear();
}

// ---------------------------------------------------------------------------
// Look-ups

int32_t Vfx_FindByName(const char* name) {
    VfxLibrary* lib = g_vfxLibrary;
    if (!lib || !lib->defs || !name)
        return -1;
    for (int32_t i = 0; i < lib->defCount; ++i)
        if (QoStrICmp(lib->defs[i].name, name) == 0)
            return i;
    return -1;
}

int32_t Vfx_GetDefCount() { return g_vfxLibrary ? g_vfxLibrary->defCount : 0; }

// The pointer leads into the table itself, so it does not hold across Vfx_DeleteDef or a new read.
VfxDef* Vfx_GetDef(int32_t index) {
    VfxLibrary* lib = g_vfxLibrary;
    if (!lib || !lib->defs || index < 0 || index >= lib->defCount)
        return nullptr;
    return &lib->defs[index];
}

const char* Vfx_GetDefName(int32_t index) {
    const VfxDef* d = Vfx_GetDef(index);
    return d ? d->name : nullptr;
}

float Vfx_GetDefLength(int32_t index) {
    const VfxDef* d = Vfx_GetDef(index);
    return d ? d->length : 0.0f;
}

// The time a command adds after its start. Particles and parts use their own value when it is
// above 0, else a time taken from the target: a part with a longest burst of 0.5 and a longest gap
// of 0.25 gives 0.75. Sounds, nested effects, params and callbacks count as 0.1, however long what
// they start goes on.
float Vfx_CommandDuration(const VfxCommand* c) {
    if (!c)
        return 0.0f;
    const int32_t target = int32_t(c->target);
    switch (c->kind) {
        case kVfxCmdParticle:
            return c->value > 0.0f ? c->value : Particles_GetCycleLength(target);
        case kVfxCmdPart:
            return c->value > 0.0f
                       ? c->value
                       : (target >= 0 ? Parts_MaxBurstTime(target) + Parts_MaxGapTime(target)
                                      : 0.0f);
        case kVfxCmdSpecial:
            return c->value;
        default:
            return 0.1f;
    }
}

const QoHSpecial* Vfx_CommandSpecial(const VfxCommand* c) {
    VfxLibrary* lib = g_vfxLibrary;
    // The range test also catches the -1 of a special that got no handle.
    if (!lib || !c || c->kind != kVfxCmdSpecial || c->target < 0 || c->target >= lib->specialCount)
        return nullptr;
    return &lib->specials[c->target];
}

const char* Vfx_GetCommandTargetName(const VfxCommand* c) {
    if (!c)
        return nullptr;
    const char* name = nullptr;
    const int32_t target = int32_t(c->target);
    switch (c->kind) {
        case kVfxCmdParticle:
            if (const ParticleType* t = Particles_GetType(target))
                name = t->name;
            break;
        case kVfxCmdPart:
            name = target >= 0 ? Parts_NameOf(target) : nullptr;
            if (name && !*name)
                name = nullptr;
            break;
        case kVfxCmdSfx:
            name = (target >= 0 && g_soundInterface) ? g_soundInterface->GetSampleName(target)
                                                     : nullptr;
            break;
        case kVfxCmdVfx:
            name = Vfx_GetDefName(target);
            break;
        case kVfxCmdSpecial:
            if (const QoHSpecial* h = Vfx_CommandSpecial(c))
                name = QoSpecialGetName(h);
            break;
        case kVfxCmdParam:
            name = Vfx_FindParamName(c->target);
            break;
        case kVfxCmdCallback:
            name = Vfx_FindCallbackName(c->target);
            break;
        default:
            break;
    }
    // The name found through the target comes first; the stored one serves while the target is
    // unresolved, and null is returned when there is neither.
    return name ? name : c->pendingName;
}

// The stored name is kept after a hit, so the look-up can be repeated when indices change.
// Commands found while reading have no stored name and are left alone, as are specials, params and
// callbacks.
void Vfx_ResolveCommandName(VfxCommand* c) {
    if (!c || !c->pendingName)
        return;
    switch (c->kind) {
        case kVfxCmdParticle:
            c->target = Particles_FindType(c->pendingName);
            break;
        case kVfxCmdPart:
            c->target = Parts_FindByName(c->pendingName);
            break;
        case kVfxCmdSfx:
            c->target = g_soundInterface ? g_soundInterface->FindSample(c->pendingName) : -1;
            break;
        case kVfxCmdVfx:
            c->target = Vfx_FindByName(c->pendingName);
            break;
        default:
            break;
    }
}

void Vfx_ResolveNames() {
    for (int32_t i = 0; i < Vfx_GetDefCount(); ++i) {
        VfxDef* d = Vfx_GetDef(i);
        for (int32_t k = 0; d && k < d->commandCount; ++k)
            Vfx_ResolveCommandName(&d->commands[k]);
    }
}

// The pointer is cast by slot without a check, so it must have that slot's function type. Without
// a library the setting is lost, so Vfx_InitData has to come first.
void Vfx_SetLookup(int32_t slot, void* function) {
    VfxLibrary* lib = g_vfxLibrary;
    if (!lib)
        return;
    switch (slot) {
        case kVfxLookupParamCount:
            lib->paramCountFn = reinterpret_cast<VfxLookupCountFn>(function);
            break;
        case kVfxLookupParamGet:
            lib->paramGetFn = reinterpret_cast<VfxLookupGetFn>(function);
            break;
        case kVfxLookupCallbackCount:
            lib->callbackCountFn = reinterpret_cast<VfxLookupCountFn>(function);
            break;
        case kVfxLookupCallbackGet:
            lib->callbackGetFn = reinterpret_cast<VfxLookupGetFn>(function);
            break;
        default:
            break;
    }
}

namespace {
const char* VfxLibrary_findName(intptr_t id, VfxLookupCountFn count, VfxLookupGetFn get) {
    // 0 is what VfxLibrary_named stores for an entry not found, so it has no name to give.
    if (id == 0 || !count || !get)
        return nullptr;
    const int32_t n = count();
    for (int32_t i = 0; i < n; ++i) {
        const char* name = nullptr;
        intptr_t entry = 0;
        get(i, &name, &entry);
        if (entry == id)
            return name;
    }
    return nullptr;
}
}  // namespace

const char* Vfx_FindParamName(intptr_t id) {
    VfxLibrary* lib = g_vfxLibrary;
    return lib ? VfxLibrary_findName(id, lib->paramCountFn, lib->paramGetFn) : nullptr;
}

const char* Vfx_FindCallbackName(intptr_t id) {
    VfxLibrary* lib = g_vfxLibrary;
    return lib ? VfxLibrary_findName(id, lib->callbackCountFn, lib->callbackGetFn) : nullptr;
}

// Kept in a byte, so 256 becomes 0. Vfx_LoadData sets it back to 0, so a value has to be set after
// loading.
void Vfx_SetKeepAliveFrames(int32_t frames) {
    if (g_vfxLibrary)
        g_vfxLibrary->keepAliveFrames = uint8_t(frames);
}

namespace {
constinit const VfxPartStyle* g_vfxPartStyles = nullptr;
constinit int32_t g_vfxPartStyleCount = 0;
}  // namespace

// The table is not copied and must outlive its use here. A null table or a count of 0 or less
// removes the styles.
void Vfx_SetPartStyles(const VfxPartStyle* table, int32_t count) {
    g_vfxPartStyles = count > 0 ? table : nullptr;
    g_vfxPartStyleCount = table && count > 0 ? count : 0;
}

const PartSpawnerCallbacks* Vfx_GetPartStyle(int32_t index) {
    if (!g_vfxPartStyles || index < 0 || index >= g_vfxPartStyleCount)
        return nullptr;
    return &g_vfxPartStyles[index].block;
}

// Marks the samples of the definition's own SFX commands. Effects it starts through VFX commands
// are not followed and need a call of their own.
void Vfx_MarkDefSoundsUsed(int32_t index) {
    const VfxDef* d = Vfx_GetDef(index);
    for (int32_t k = 0; d && g_soundInterface && k < d->commandCount; ++k) {
        const VfxCommand& c = d->commands[k];
        if (c.kind != kVfxCmdSfx || c.target < 0)
            continue;
        if (const SoundSample* s = g_soundInterface->GetSample(int32_t(c.target)))
            g_soundInterface->MarkSampleUsed(s);
    }
}

void Vfx_DeleteDef(int32_t index) {
    VfxLibrary* lib = g_vfxLibrary;
    // Only an editable library keeps its scratch arrays, whose slots can be
    // moved about; a compacted one has exact-size arrays and is left alone.
    if (!Vfx_GetDef(index) || !VfxLibrary_editable(lib))
        return;
    // The last definition fills the gap, so its index changes while the others keep theirs:
    // deleting 2 out of 10 moves definition 9 to 2.
    const int32_t last = lib->defCount - 1;
    VfxCommand* gone = lib->defs[index].commands;
    lib->defs[index] = lib->defs[last];
    lib->defs[last] = VfxDef{};
    // The deleted definition's command array goes to the vacated slot, so each slot still owns one
    // full-size array for Begin to fill again. When the last definition itself is deleted, this
    // gives its slot the array back.
    lib->defs[last].commands = gone;
    VfxThing::RenumberDefinition(index, last);
    --lib->defCount;
}

void VfxLibraryResetForTests() {
    // Cut down to one load at most, so a single Vfx_FreeData frees everything however many were
    // counted.
    g_vfxLoadCount = g_vfxLoadCount > 0 ? 1 : 0;
    Vfx_FreeData();
    g_vfxLoadCount = 0;
    g_vfxPartStyles = nullptr;
    g_vfxPartStyleCount = 0;
    g_vfxRead = VfxReadState{};
}
