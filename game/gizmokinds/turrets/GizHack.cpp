/*
 * Builds puzzle gizmos from the "gizhack" section of the level text and runs them during play. The
 * loader picks a puzzle class by its type word, and the manager creates it through a pending
 * factory held in one shared pointer. A puzzle watches other gizmos, counts the moments they
 * switch on and raises a good or a bad output bit for other code to read. Level start must come
 * after loading, because it derives the default counts from the number of watched entries.
 * Progress keeps one active bit per gizmo, matched by list position. A separate function at the
 * end places point lights in a reusable pool.
 */
#include "game/gizmokinds/turrets/GizHack.h"

#include "davade/pc/qoreport.h"
#include "davade/qo3d/qoview.h"
#include "davade/qocore/qostr.h"
#include "davade/qofile/qofpar.h"
#include "dovidaz/Effects/DynamicLightEditor.h"
#include "dovidaz/Serialise/EdClassRegistry.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/GizDescribe.h"
#include "game/gizmos/GizFind.h"
#include "game/gizmos/GizKeep.h"
#include "game/gizmos/GizTypes.h"
#include "game/gizmos/KindSet.h"
#include "game/levels/LevelText.h"

#include <algorithm>
#include <cstring>

namespace {

using GizHackFactory = GizHack* (*)();

// One row ties a type word, compared without regard to case, to the function that makes that
// puzzle. A new puzzle class needs a factory and a row here to be reachable from level text.
struct GizHackType {
    const char* word;
    GizHackFactory create;
};

GizHack* GizHack_newSequence() { return new GizHack_SequencePuzzle; }
GizHack* GizHack_newMixer() { return new GizHack_MixerPuzzle; }

// Every game variant has the same two rows.
constexpr GizHackType kGizHackTypes[] = {{"sequence", GizHack_newSequence},
                                         {"mixer", GizHack_newMixer}};

// The factory the next CreateGizmo of the hack manager uses.
constinit GizHackFactory g_gizHackPending = nullptr;

bool GizHack_active(const GizmoBase* g) { return (g->flags & kGizmoActive) != 0; }

}  // namespace

// ---------------------------------------------------------------------------
// The base gizmo

GizHack::GizHack() { flags |= kGizmoVisible | kGizmoActive; }

int GizHack::GetOutputCount() { return outputCount; }

// The test against 32 keeps the shift within the width of a 32-bit mask, even if outputCount were
// larger. An index out of range reads as off.
int GizHack::GetOutput(int index, int) {
    if (index < 0 || index >= outputCount || index >= 32)
        return 0;
    return (outputBits >> index) & 1u;
}

const char* GizHack::GetOutputName(int index) {
    return index >= 0 && index < outputCount ? "Done" : nullptr;
}

// Returns 2 when the active bit really changed and 0 when it already had the wanted state. The
// other flags are kept.
int GizHack::SetActive(int on) {
    const uint16_t before = flags;
    flags = uint16_t(on ? flags | kGizmoActive : flags & ~kGizmoActive);
    return before != flags ? 2 : 0;
}

// Bit 0 of mode makes this a question that changes nothing: would the call alter the state? Asking
// for finished = 1 gives 1 on an active gizmo and 0 on an inactive one. Without that bit,
// finishing switches the gizmo off and unfinishing switches it on.
int GizHack::SetFinished(int finished, int mode) {
    if (mode & 1)
        return GizHack_active(this) ? finished : !finished;
    SetActive(!finished);
    return 1;
}

void GizHack::SetVisible(int on) {
    flags = uint16_t(on ? flags | kGizmoVisible : flags & ~kGizmoVisible);
}

void GizHack::Draw(WorldInfo*, float) {}

// RestoreProgress calls this first, so a gizmo without a saved record ends up active.
void GizHack::Init(WorldInfo*) { flags |= kGizmoVisible | kGizmoActive; }

void GizHack::LevelStart(WorldInfo*) {}

void GizHack::Update(WorldInfo*, float) {}

// Returning 0 means the keyword was not recognised, and the loader then logs it.
int GizHack::ParseKeyword(WorldInfo*, QoFPar*) { return 0; }

// ---------------------------------------------------------------------------
// The puzzles

GizHackWatcher::GizHackWatcher() { outputCount = 2; }

// Switching on restarts the puzzle, even if it was active already: outputs, edge mask and both
// counters go back to zero. Switching off leaves them as they were, so the last result can still
// be read.
int GizHackWatcher::SetActive(int on) {
    const int changed = GizHack::SetActive(on);
    if (!GizHack_active(this))
        return changed;
    outputBits = 0;
    seenMask = 0;
    seenCount = 0;
    goodCount = 0;
    return 0;
}

// Zero stands for "not given". The order matters, since the wrong count falls back to the match
// count just settled: with five entries and no keywords both become 5, and with match_count 3
// alone both become 3.
void GizHackWatcher::LevelStart(WorldInfo*) {
    if (matchCount == 0)
        matchCount = watchCount;
    if (wrongCount == 0)
        wrongCount = matchCount;
}

int GizHackWatcher::ParseKeyword(WorldInfo* world, QoFPar* reader) {
    char word[64];
    const char* key = QoFParWordText(reader, word, sizeof word);
    if (!QoStrICmp(key, "gizmo")) {
        char gizmoName[kGizmoNameSize * 2];
        if (!QoFParCopyWord(reader, gizmoName, sizeof gizmoName))
            gizmoName[0] = 0;
        // The entry is dropped but the keyword still counts as handled, so the loader does not
        // report it as unknown as well.
        if (watchCount >= kGizHackWatchMax) {
            QoWarning("gizhack: \"%s\" watches at most %d gizmos; \"%s\" is left out", name,
                      kGizHackWatchMax, gizmoName);
            return 1;
        }
        // The slot is taken before the lookup. A name that finds nothing keeps its place with a
        // null gizmo, which never reads as on, so the entries after it keep their index.
        GizHackWatch& w = watched[watchCount++];
        w.gizmo = world && world->gizmos && gizmoName[0]
                      ? Gizmos_FindByName(world->gizmos, -1, gizmoName)
                      : nullptr;
        w.output = 0;
        if (!w.gizmo)
            QoWarning("gizhack: \"%s\" watches \"%s\", which is no gizmo", name, gizmoName);
        return 1;
    }
    if (!QoStrICmp(key, "gizmo_output")) {
        // Read and kept nowhere: every entry watches output 0.
        QoFParGetInt(reader);
        return 1;
    }
    if (!QoStrICmp(key, "match_count")) {
        matchCount = QoFParGetInt(reader);
        return 1;
    }
    if (!QoStrICmp(key, "wrong_count")) {
        wrongCount = QoFParGetInt(reader);
        return 1;
    }
    return 0;
}

// Turns output levels into single events: seenMask remembers which entries were on at the last
// update, and Count runs just when one goes from off to on. Entries that switch on within the same
// update are counted in index order.
void GizHackWatcher::Update(WorldInfo* world, float) {
    GizmoSet* set = world ? world->gizmos : nullptr;
    for (int32_t i = 0; i < watchCount; ++i) {
        const GizHackWatch& w = watched[i];
        // One bit per entry in a 32-bit mask, so kGizHackWatchMax must not exceed 32.
        const uint32_t bit = 1u << i;
        const bool on = set && w.gizmo && Gizmo_GetOutput(set, w.gizmo, w.output, 0) != 0;
        if (!on) {
            // Forgetting the entry lets its next switch-on count as a new event.
            seenMask &= ~bit;
            continue;
        }
        if (seenMask & bit)
            continue;
        seenMask |= bit;
        Count(i);
    }
}

const char* GizHack_MixerPuzzle::GetOutputName(int index) {
    static const char* const names[2] = {"Good Mix", "Bad Mix"};
    return index >= 0 && index < 2 ? names[index] : nullptr;
}

// As the sequence: a good mix when every one of the first match-count
// entries came on and nothing else, a bad one when the wrong count is
// reached with one from outside them.
void GizHack_MixerPuzzle::Count(int32_t index) {
    ++seenCount;
    if (index < matchCount)
        ++goodCount;
    if (seenCount == matchCount && goodCount == matchCount)
        outputBits |= 1u;
    else if (seenCount >= wrongCount && goodCount < seenCount)
        outputBits |= 2u;
}

const char* GizHack_SequencePuzzle::GetOutputName(int index) {
    static const char* const names[2] = {"Correct Order", "Wrong Order"};
    return index >= 0 && index < 2 ? names[index] : nullptr;
}

// goodCount doubles as the index expected next. With three entries and both counts at 3, the order
// 0, 1, 2 brings both counters to 3 and sets bit 0. The order 0, 2, 1 ends with seenCount 3 and
// goodCount 2, which sets bit 1. A lower wrong count reports the mistake sooner.
void GizHack_SequencePuzzle::Count(int32_t index) {
    ++seenCount;
    if (index == goodCount)
        ++goodCount;
    if (seenCount == matchCount && goodCount == matchCount)
        outputBits |= 1u;
    if (seenCount >= wrongCount && goodCount < seenCount)
        outputBits |= 2u;
}

// ---------------------------------------------------------------------------
// The manager

void GizHackManager::PostUpdate(WorldInfo* world, float dt) {
    // Inactive puzzles are skipped, so they count nothing while off. The cast holds because
    // CreateGizmo makes only GizHack objects.
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next())
        if (GizHack_active(g))
            static_cast<GizHack*>(g)->Update(world, dt);
}

void GizHackManager::Draw(WorldInfo* world, float dt) {
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next())
        if (GizHack_active(g))
            g->Draw(world, dt);
}

// Runs for inactive gizmos too, so their default counts are ready if they are switched on later.
void GizHackManager::OnLevelStart(WorldInfo* world) {
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next())
        static_cast<GizHack*>(g)->LevelStart(world);
}

// Gives null when there are no gizmos; storing and restoring both accept that.
void* GizHackManager::CreateProgress(WorldInfo*) {
    return gizmos.GetCount() > 0 ? GizmoProgress_CreateArrays(1, gizmos.GetCount()) : nullptr;
}

void GizHackManager::StoreProgress(WorldInfo* world, void* progress) {
    auto* record = static_cast<GizmoProgress*>(progress);
    if (!record)
        return;
    GizHack_ResetProgress(world, record);
    GizmoProgressItem* item = record->Item(0);
    int32_t i = 0;
    // The bit number is the position in the list, so the gizmos must be in the same order when the
    // record is restored.
    for (GizmoBase* g = gizmos.Head(); g && item; g = g->Next(), ++i)
        item->SetBit(i, GizHack_active(g) ? 1 : 0);
}

void GizHackManager::RestoreProgress(WorldInfo* world, void* progress) {
    auto* record = static_cast<GizmoProgress*>(progress);
    const GizmoProgressItem* item = record ? record->Item(0) : nullptr;
    int32_t i = 0;
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next(), ++i) {
        // Init has to come before the saved bit is applied, because it sets the active flag
        // itself.
        g->Init(world);
        if (item)
            g->flags =
                uint16_t(item->GetBit(i) ? g->flags | kGizmoActive : g->flags & ~kGizmoActive);
    }
}

int GizHackManager::GetSectionVersion() { return 0; }

// Takes the pending factory and clears it, so one request makes one gizmo. With nothing pending no
// gizmo is made.
GizmoBase* GizHackManager::CreateGizmo(WorldInfo*, const QoVec*, uint16_t) {
    const GizHackFactory create = g_gizHackPending;
    g_gizHackPending = nullptr;
    return create ? create() : nullptr;
}

// ---------------------------------------------------------------------------
// The kind

GizHack* GizHack_From(void* gizmo) {
    // The negative test must come before the comparison: a kind of -1 cast to uint8_t is 255 and
    // could match a real kindIndex.
    auto* header = static_cast<GIZMO*>(gizmo);
    if (!header || !header->classFlag || GizKind_Hack < 0 ||
        header->kindIndex != uint8_t(GizKind_Hack))
        return nullptr;
    return static_cast<GizHack*>(static_cast<GizmoBase*>(header));
}

GizHackManager* GizHack_GetManager(WorldInfo* world) {
    if (!world || !world->gizmos || GizKind_Hack < 0)
        return nullptr;
    // The checked cast gives null if the manager found for this kind is of another class.
    return dynamic_cast<GizHackManager*>(Gizmos_GetManager(world->gizmos, GizKind_Hack));
}

GizHack* GizHack_CreateByType(WorldInfo* world, const char* word) {
    GizHackManager* m = GizHack_GetManager(world);
    if (!m || !word)
        return nullptr;
    for (const GizHackType& t : kGizHackTypes) {
        if (QoStrICmp(word, t.word))
            continue;
        g_gizHackPending = t.create;
        const QoVec origin = {0.0f, 0.0f, 0.0f};
        GizmoBase* g = m->AddGizmo(world, &origin, 0, 0);
        // Cleared again in case AddGizmo returned without reaching CreateGizmo; a leftover factory
        // would otherwise serve a later, unrelated request.
        g_gizHackPending = nullptr;
        return static_cast<GizHack*>(g);
    }
    return nullptr;
}

// Reads blocks between gizhack_start and gizhack_end and returns how many gizmos were made. Within
// a block the type line must come first, since it creates the object that the later keywords fill
// in. Lines outside a block are ignored.
int32_t GizHacks_Load(WorldInfo* world, const char* levelText) {
    if (!world || !levelText || world->levelTextLength <= 0)
        return 0;
    QoFPar* r = LevelText_OpenSection("gizhack", levelText,
                                      std::min(world->levelTextLength, kLevelTextSectionLength));
    if (!r)
        return 0;
    int32_t made = 0;
    bool inBlock = false;
    GizHack* open = nullptr;
    char word[64];
    while (QoFParGetLine(r)) {
        if (!QoFParGetWord(r))
            continue;
        const char* key = QoFParWordText(r, word, sizeof word);
        if (!inBlock) {
            if (!QoStrICmp(key, "gizhack_start")) {
                inBlock = true;
                open = nullptr;
            }
            continue;
        }
        if (!QoStrICmp(key, "gizhack_end")) {
            inBlock = false;
            open = nullptr;
        } else if (!open) {
            if (QoStrICmp(key, "type"))
                continue;  // nothing before the type counts
            char type[32];
            if (!QoFParCopyWord(r, type, sizeof type))
                type[0] = 0;
            open = GizHack_CreateByType(world, type);
            if (open)
                ++made;
            else
                QoWarning("gizhack: no hack type \"%s\"", type);
            // A block whose type matched nothing is skipped to its end.
        } else if (!QoStrICmp(key, "name")) {
            // A longer name is cut to the field.
            char gizmoName[kGizmoNameSize];
            if (QoFParCopyWord(r, gizmoName, sizeof gizmoName))
                QoStrNCpy(open->name, gizmoName, kGizmoNameSize);
        } else if (!open->ParseKeyword(world, r)) {
            QoDebugMsg("gizhack: \"%s\" has no keyword \"%s\"", open->name, key);
        }
    }
    QoFParClose(r);
    return made;
}

// Serves both as the progressDefaults callback and as the first step of StoreProgress.
void GizHack_ResetProgress(WorldInfo*, void* progress) {
    GizmoProgress_SetLeadingOnes(static_cast<GizmoProgress*>(progress), 1);
}

GizmoManager* GizHackManager_Create(WorldInfo* world) {
    if (GizKind_Hack < 0 || GizKind_Hack >= kGizTypeMaxKinds)
        return nullptr;
    return new GizHackManager(world, uint16_t(GizKind_Hack));
}

// The defaults are copied first so that the fields set below survive. Storing the kind is what
// lets the lookups and the manager creation work; they refuse while it is negative.
void GizHack_Describe(int32_t kind, GizmoTypeDesc* desc) {
    *desc = GizmoType_Defaults;
    desc->typeName = "GizHack";
    desc->prefix = "";
    desc->word = 0;
    desc->callbacks.createManager = GizHackManager_Create;
    desc->callbacks.progressDefaults = GizHack_ResetProgress;
    desc->callbacks.flags = 0;
    GizKind_Hack = kind;
}

// Returns 1 when a light was placed and 0 when it was not. The pool's used count is the next slot
// to fill and created is how many light objects exist, so objects made earlier are reused once
// used is lowered.
int32_t LevelLights_AddPoint(LevelLightPool* pool, const QoVec* position, float radius,
                             uint32_t colour) {
    if (!pool || !position)
        return 0;
    const int32_t capacity = std::clamp(pool->capacity, 0, kLevelLightPoolMax);
    if (pool->used < 0 || pool->used >= capacity)
        return 0;
    const QoVec lo = {position->x - radius, position->y - radius, position->z - radius};
    const QoVec hi = {position->x + radius, position->y + radius, position->z + radius};
    // Tests the box around the light's sphere before anything is created, so a light out of view
    // takes no slot.
    if (!QoViewIsBoxVisibleDefault(&lo, &hi))
        return 0;
    // Objects are made only when the pool first grows this far. As used is below capacity here,
    // created stays within the array.
    if (pool->created <= pool->used) {
        ObjectCreateArgs args{1, WorldInfo_Current ? WorldInfo_Current->levelSceneSlot : 0};
        DynamicLightObject* made = DynamicLight_Object(g_edClassRegistry.CreateObject(
            QoDynamicLightEditor::Instance(), nullptr, 0, 0, 0, nullptr, &args));
        if (!made)
            return 0;
        // A point light; its mode is the shadow method.
        made->Light()->lightType = kQoLightPoint;
        made->Light()->shadowMethod = 2;
        pool->lights[pool->created++] = made;
    }
    DynamicLightObject* object = pool->lights[pool->used];
    if (!object)
        return 0;
    QoDynamicLight* light = object->Light();
    light->innerRadius = radius * 0.5f;
    light->range = radius;
    light->position = *position;
    // The colour is packed as 0xRRGGBB and any higher byte is ignored: 0xFF8000 gives 1.0, about
    // 0.502 and 0.
    light->diffuse[0] = float((colour >> 16) & 0xFF) / 255.0f;
    light->diffuse[1] = float((colour >> 8) & 0xFF) / 255.0f;
    light->diffuse[2] = float(colour & 0xFF) / 255.0f;
    // Advanced last, so a failed call leaves the slot for the next one.
    ++pool->used;
    return 1;
}
