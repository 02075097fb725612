/*
 * Answers height questions about the world and prepares a level's scripts, rope and animated
 * scenes. The three probes all go through ProbeFloorCeiling and differ in range, mask and what
 * they take out of the physics world first; a miss comes back as an ordinary float,
 * kNoGroundHeight, which callers must test for before using the height. The loaders share the
 * caller's memory window and round its cursor up in place before they hand it on. The kill height
 * override and RopeMaterial are globals that keep their value from call to call.
 */
#include "game/maths/gameprobe.h"

#include "davade/pc/qoreport.h"
#include "davade/qo3d/qomtl.h"
#include "davade/qo3d/qoscene.h"
#include "davade/qo3d/qotex.h"
#include "davade/qo3d/qotexanim.h"
#include "davade/qo3d/qotextable.h"
#include "davade/qofile/qofpar.h"
#include "davade/qofile/qopath.h"
#include "davade/qomath/qoangle.h"
#include "dovidaz/Framework/WorldQuery.h"
#include "game/characters/CharTypes.h"
#include "game/characters/gameobject.h"
#include "game/cutscenes/cutsceneflags.h"
#include "game/flow/gameflow.h"
#include "game/levels/leveldata.h"
#include "game/levels/surfacetypes.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr int32_t kProbeExcludeMax = 16;
constexpr float kDefaultKillHeight = -4.0f;
constexpr int32_t kReflectionProbeMask = 255;

// The mask works only when to is a power of two: 0x1001 rounded to 16 gives 0x1010. Near the top
// of the address range the sum wraps to a small value, which ArenaAlloc16 tests for.
uintptr_t AlignUp(uintptr_t v, uintptr_t to) { return (v + (to - 1)) & ~(to - 1); }

// folder + "\" + name into out; false when it does not fit.
bool JoinPath(char* out, int32_t capacity, const char* folder, const char* name) {
    const int written = std::snprintf(out, static_cast<size_t>(capacity), "%s\\%s", folder, name);
    // snprintf returns the length of the full text without its terminator, so a result equal to
    // capacity was already cut: 63 characters fit a room of 64, but 64 do not.
    return written >= 0 && written < capacity;
}

// The reader's current word as 8-bit text; a word of a UTF-16 file is taken
// only when every unit is 7-bit. False when it cannot be taken.
bool WordText(const QoFPar* r, char* out, int32_t capacity) {
    if (!r->utf16) {
        const int written = std::snprintf(out, static_cast<size_t>(capacity), "%s", r->word);
        return written >= 0 && written < capacity;
    }
    int32_t i = 0;
    for (; r->wordW[i] != 0; ++i) {
        // A unit above 0x7F would lose its high bits in the cast and name another file (0x0141
        // would become 0x41, an A). The i + 1 test keeps a byte free for the terminator.
        if (r->wordW[i] > 0x7F || i + 1 >= capacity)
            return false;
        out[i] = static_cast<char>(r->wordW[i]);
    }
    out[i] = '\0';
    return true;
}

}  // namespace

constinit float KillHeightOverride = 0.0f;
constinit QoMaterial* RopeMaterial = nullptr;

float ProbeGroundHeight(GameObject* c, const QoVec* p, float range, int mask) {
    if (!World_GetCollisionScene())
        return kNoGroundHeight;

    // Each entity is listed once, so that each goes back into the world once.
    Entity* excluded[kProbeExcludeMax];
    int32_t count = 0;
    // Null, the no-entity marker and repeats are dropped, and a full list ignores further
    // entities, so the array cannot overrun.
    auto exclude = [&](Entity* e) {
        if (!e || e == EntityNone() || count >= kProbeExcludeMax)
            return;
        for (int32_t i = 0; i < count; ++i)
            if (excluded[i] == e)
                return;
        excluded[count++] = e;
    };
    if (c) {
        // The character's own entity goes in first, so a long character list cannot crowd it out.
        exclude(c->entity);
        const WorldInfo* world = WorldInfo_Current;
        if (world && world->charList && !GroundProbeSkipCharList &&
            !(c->charFlags & kCharFlagPlayerControlled)) {
            for (int32_t i = 0; i < world->charListCount && count < kProbeExcludeMax; ++i)
                if (GameObject* other = world->charList[i].character)
                    exclude(other->entity);
        }
    }
    // Between this loop and the one that puts the entities back there must be no return, or they
    // would stay out of the physics world.
    for (int32_t i = 0; i < count; ++i)
        World_SetEntityInWorld(excluded[i], 0);

    // A GroundProbeMaskBits of -1 leaves the caller's mask alone; other values strip their bits
    // for types whose probeMaskTest is 0. A mask of 0x07 with bits 0x04 leaves 0x03.
    if (GroundProbeMaskBits != -1 && c && c->type && c->type->probeMaskTest == 0.0f)
        mask &= ~GroundProbeMaskBits;
    const int32_t option = c && GroundProbeUseCharOption ? c->probeOption : 0;
    const float h = ProbeFloorCeiling(p, 0.0f, range, range, mask & 0xFF, option);

    for (int32_t i = 0; i < count; ++i)
        World_SetEntityInWorld(excluded[i], 1);
    return h;
}

float ProbeSolidGroundHeight(const QoVec* p) {
    if (!p || !World_GetCollisionScene())
        return kNoGroundHeight;
    // Nothing above p counts (no up range), and mask 0 keeps flagged
    // surfaces out of both passes.
    return ProbeFloorCeiling(p, 0.0f, kSolidGroundProbeRange, 0.0f, 0, 0);
}

float ProbeReflectionHeight(const QoVec* p) {
    GroundProbe_FlagNext();
    float h = kNoGroundHeight;
    if (World_GetCollisionScene()) {
        const float r = ReflectionProbeRange;
        h = ProbeFloorCeiling(p, 0.0f, r, r, kReflectionProbeMask, 0);
    }
    if (h != kNoGroundHeight) {
        // The surface is that of the floor just probed, so it has to be read before another probe
        // runs. The range test guards the table index.
        const int32_t s = GroundProbe_GetFloorSurface();
        if (s >= 0 && s < kSurfaceTypeCount && (SurfaceTypeTable[s].flags & kSurfaceFlagReflect))
            return h;
    }
    return kNoGroundHeight;
}

void SetKillHeightOverride(float h) { KillHeightOverride = h; }

// Since 0 stands for no override, an override cannot ask for a height of exactly 0. An override of
// 10 gives 9, a level limit of -20 gives -21, and with neither the result is -5.
float GetKillHeight(const WorldInfo* w) {
    float h = kDefaultKillHeight;
    if (KillHeightOverride != 0.0f)
        h = KillHeightOverride;
    else if (w && w->level)
        h = static_cast<float>(w->level->terrainLowLimit);
    return h - 1.0f;
}

void* ArenaAlloc16(uintptr_t* cursor, uintptr_t* end, uint32_t n) {
    if (!cursor || !end)
        return nullptr;
    const uintptr_t at = AlignUp(*cursor, 16);
    // The first test catches a wrapped round-up, and the second keeps the subtraction from going
    // below zero. Comparing n with the room left avoids overflowing at + n. With the cursor at
    // 0x1004 and the end at 0x1040, the block starts at 0x1010 with 48 bytes left: 47 are granted,
    // 48 refused.
    if (at < *cursor || at >= *end || n >= *end - at)
        return nullptr;
    void* block = reinterpret_cast<void*>(at);
    std::memset(block, 0, n);
    *cursor = at + n;
    return block;
}

int32_t LoadScriptFileList(const char* folder, const char* listName, uintptr_t* cursor,
                           uintptr_t end) {
    if (!folder || !listName)
        return 0;
    char listPath[kQoFParNameSize];
    if (!QoPathIsUserSafe(folder) || !JoinPath(listPath, kQoFParNameSize, folder, listName)) {
        QO_WARNING("script list %s in %s: not a data path", listName, folder);
        return 0;
    }
    QoFPar* reader = QoFParOpen(listPath);
    if (!reader)
        return 0;

    // Names are gathered first, so the list's reader is closed before the first script is loaded.
    char paths[kScriptListMax][kScriptPathChars];
    int32_t count = 0;
    while (QoFParGetLine(reader)) {
        if (!QoFParGetWord(reader))
            continue;
        // This comes after the word is read, so blank lines behind the last allowed name cause no
        // warning.
        if (count == kScriptListMax) {
            QO_WARNING("%s: more than %d scripts listed, the rest are ignored", listPath,
                       kScriptListMax);
            break;
        }
        char name[kScriptPathChars];
        // A rejected name leaves count as it was, so the next good name takes over the same slot.
        if (!WordText(reader, name, kScriptPathChars) || !QoPathIsUserSafe(name) ||
            !JoinPath(paths[count], kScriptPathChars, folder, name)) {
            QO_WARNING("%s line %d: script name skipped (too long or outside %s)", listPath,
                       reader->lineNumber, folder);
            continue;
        }
        ++count;
        if (cursor)
            *cursor = AlignUp(*cursor, 4);
    }
    QoFParClose(reader);

    int32_t result = 0;
    const int32_t frameRate = QoFtoI(GameFrameRate);
    for (int32_t i = 0; i < count; ++i)
        result = QoScriptFileLoad(paths[i], cursor, end, frameRate);
    return result;
}

QoMaterial* InitRopeMtl(const char* name, uintptr_t* cursor, uintptr_t* end) {
    // Cleared before anything can fail, so a failed call does not leave the previous level's
    // material in use.
    RopeMaterial = nullptr;
    if (!name)
        return nullptr;
    char path[kRopePathChars];
    const int written = std::snprintf(path, sizeof(path), "stuff\\%s", name);
    // The folder prefix takes 6 characters and the terminator 1, which leaves 57 for the name.
    if (written < 0 || written >= kRopePathChars) {
        QO_WARNING("rope texture name too long: %.32s...", name);
        return nullptr;
    }
    if (cursor)
        *cursor = AlignUp(*cursor, 16);
    QoTexture* texture = QoTexLoadToArena(path, cursor, end);
    if (!texture)
        return nullptr;
    QoMaterial* m = QoMtlCreate(-1, 0);
    if (!m)
        return nullptr;
    RopeMaterial = m;
    // These masks change only chosen bits and keep the rest as QoMtlCreate set them: from 0xFF,
    // blendByte becomes 0x30, depthByte 0xD0 and alphaByte 0xFC.
    m->blendByte = static_cast<uint8_t>(m->blendByte & ~(0x03 | 0x0C | 0xC0));
    m->depthByte = static_cast<uint8_t>(((m->depthByte & 0xF0) | 0x10) & ~0x20);
    m->alphaByte = static_cast<uint8_t>(m->alphaByte & ~0x03);
    m->alpha = 1.0f;
    m->textureHandle = QoTexTableAdd(texture, nullptr, 0);
    return QoMtlUpdate(m);
}

void ResetSceneInstanceAnims(QoScene* s) {
    if (!s)
        return;
    if (s->tracks)
        for (int32_t i = 0; i < s->trackCount; ++i)
            s->tracks[i].time = s->tracks[i].startTime;
    // The tracks above are rewound even for a static scene; only the specials are left alone.
    if (s->staticFlags != 0 || !s->specials)
        return;
    for (int32_t i = s->specialCount - 1; i >= 0; --i)
        if (QoSceneSpecialLink* link = s->specials[i].link)
            link->current = link->first;
}

uint32_t ApplyCutsceneFlagMask() { return CutsceneFlagApply(CutsceneFlagMask); }

WorldInfo* GetWorldInfo() { return WorldInfo_Current; }

// This only forgets the material; it does not release it.
void GameProbeResetForTests() {
    KillHeightOverride = 0.0f;
    RopeMaterial = nullptr;
}
