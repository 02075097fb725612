/*
 * Runs the hint gizmos: round volumes in the level that show or request a hint when a player's
 * character stands in them. PostUpdate counts down cooldowns, marks the gizmos with a player in
 * range and moves their centres; UpdateCharacter then picks the nearest fitting gizmo for one
 * character and acts on that mark, so it depends on PostUpdate having run. Loading ties each gizmo
 * to a hint record, a text and an optional anchor object by name. Progress holds one bit per gizmo
 * in four arrays, matched by list position. The filter and the marker particle types are shared by
 * all hint gizmos.
 */
#include "game/gizmokinds/scenes/GizmoHint.h"

#include "davade/qo3d/qoinsthandle.h"
#include "davade/qocore/qostr.h"
#include "davade/qocore/qotexttable.h"
#include "davade/qofile/qobinfile.h"
#include "dovidaz/Effects/EmitterCalls.h"
#include "dovidaz/Effects/ParticleTypes.h"
#include "game/characters/CharStateSeams.h"
#include "game/characters/CharSupport.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/flow/gameflow.h"
#include "game/flow/savegamedata.h"
#include "game/gizmokinds/GizDescribe.h"
#include "game/gizmos/GizFind.h"
#include "game/gizmos/GizKeep.h"
#include "game/gizmos/GizStream.h"
#include "game/gizmos/GizTypes.h"
#include "game/hud/HintBoxes.h"
#include "game/hud/HintSystem.h"
#include "game/maths/gamemaths.h"

#include <cstring>

const char* const kGizHintMarkerNames[kGizHintMarkerTypes] = {
    "GizHint_Blue",   "GizHint_Green",  "GizHint_Purple", "GizHint_Red",
    "GizHint_Yellow", "GizHint_Orange", "GizHint_Cyan"};

namespace {

// The progress arrays.
enum : int32_t { kGizHintActiveBits, kGizHintVisibleBits, kGizHintBit6Bits, kGizHintFinishedBits };

struct GizmoHintGlobals {
    GizmoHintFilter filter = nullptr;
    int32_t markers[kGizHintMarkerTypes] = {-1, -1, -1, -1, -1, -1, -1};
    // Set before the lookup starts, so the names are searched once, not every frame.
    bool markersFound = false;
};
constinit GizmoHintGlobals g_gizmoHint;

// The cast is unchecked: pass only gizmos from the hint manager's own list.
GizmoHint* GizmoHint_of(GizmoBase* g) { return static_cast<GizmoHint*>(g); }

bool GizmoHint_isPlayer(const GameObject* ch) {
    return ch && (ch->charFlags & kCharFlagPlayerControlled) != 0;
}

// Height is ignored and the result stays squared, so callers compare it with a squared reach.
float GizmoHint_horizontalSqr(const QoVec& a, const QoVec& b) {
    const float dx = a.x - b.x;
    const float dz = a.z - b.z;
    return dx * dx + dz * dz;
}

// The character's squared horizontal distance to the volume's centre when
// it stands inside the volume (its box vertically within the volume and
// horizontally nearer than the radii), else -1.
float GizmoHint_insideSqr(const GizmoHint* h, const GameObject* c) {
    if (c->boxMin.y < h->triggerCentre.y - h->radius ||
        c->boxMax.y > h->triggerCentre.y + h->radius)
        return -1.0f;
    const float reach = h->radius + c->radius;
    const float d = GizmoHint_horizontalSqr(c->pos, h->triggerCentre);
    // With radius 2 and a character radius of 0.5 the reach is 2.5: at distance 2 this gives 4, at
    // exactly 2.5 it gives -1. 0 is a valid result at the centre, so callers must test the sign.
    return d < reach * reach ? d : -1.0f;
}

// The text of a label, "DEFAULT" when the tables have none.
const char* GizmoHint_textOf(const char* label) {
    const void* t = QoTextTableFind(label);
    // The table can report a missing label in two ways, as null or as the missing marker; both end
    // as "DEFAULT".
    return !t || t == kQoTextMissing ? "DEFAULT" : static_cast<const char*>(t);
}

// The hint name's record of the table takes the gizmo's options.
void GizmoHint_giveOptions(const GizmoHint* h) {
    HintRecord* r = Hints_FindByName(h->hintName, false);
    if (!r)
        return;
    // The whole field is replaced, so options the gizmo lacks are cleared. Gizmos with the same
    // hint name share one record, and the last one to get here decides.
    r->gizmoOptions = ((h->stateFlags & kGizHintOption3) ? uint32_t(kHintGizmoOption3) : 0u) |
                      ((h->stateFlags & kGizHintOption1) ? uint32_t(kHintGizmoOption1) : 0u) |
                      ((h->stateFlags & kGizHintOption2) ? uint32_t(kHintGizmoOption2) : 0u);
}

void GizmoHint_setOption(GizmoHint* h, uint32_t bit, int32_t value) {
    if (value)
        h->stateFlags |= bit;
    else
        h->stateFlags &= ~bit;
}

// A string field of the section: zero length leaves the field as it was.
void GizmoHint_readString(char* field) {
    // Reading into a temporary buffer lets an empty string be consumed from the stream while the
    // caller's preset survives.
    char buffer[kGizHintNameSize] = {};
    if (GizRead_String(buffer, kGizHintNameSize) > 0)
        QoStrNCpy(field, buffer, kGizHintNameSize);
}

void GizmoHint_resolveAnchor(GizmoHint* h, WorldInfo* world) {
    // Cleared first, so that without a scene or a name no earlier anchor stays in use.
    QoSpecialClear(&h->anchor);
    if (world && world->levelScene && h->anchorName[0])
        QoSpecialFind(world->levelScene, &h->anchor, h->anchorName);
}

void GizmoHint_resolveHint(GizmoHint* h, const char* name) {
    if (HintRecord* r = Hints_FindByName(name, false)) {
        h->hintEntry = r;
        QoStrNCpy(h->hintName, name, kGizHintNameSize);
    } else {
        // An unknown name is replaced and not kept, so a later save writes "DEFAULT". hintEntry is
        // left as it was.
        QoStrNCpy(h->hintName, "DEFAULT", kGizHintNameSize);
    }
}

void GizmoHint_resolveText(GizmoHint* h, const char* label) {
    h->text = GizmoHint_textOf(label);
    // The test compares the text itself, so a label whose real text is "DEFAULT" also counts as
    // missing and loses its label.
    const bool missing = std::strcmp(h->text, "DEFAULT") == 0;
    QoStrNCpy(h->textLabel, missing ? "DEFAULT" : label, kGizHintNameSize);
}

void GizmoHint_findMarkers() {
    if (g_gizmoHint.markersFound)
        return;
    g_gizmoHint.markersFound = true;
    for (int32_t i = 0; i < kGizHintMarkerTypes; ++i)
        g_gizmoHint.markers[i] = Particles_FindType(kGizHintMarkerNames[i]);
}

bool GizmoHint_levelCompleted(const WorldInfo* world) {
    // Without a world or save data the level counts as not completed.
    if (!world || !g_saveGameData)
        return false;
    const SaveLevelRecord* r = g_saveGameData->Level(world->levelIndex);
    return r && (r->storyFlags & kSaveLevelStoryDone);
}

}  // namespace

// ---------------------------------------------------------------------------
// The gizmo

GizmoHint::~GizmoHint() { HintBoxes_ForgetGizmo(this); }

int GizmoHint::GetOutputCount() { return 2; }

int GizmoHint::GetOutput(int index, int) {
    const int active = (flags & kGizmoActive) ? 1 : 0;
    // Output 0 reads 0 only while the gizmo is inactive and no play has been counted; output 1
    // follows the active flag alone.
    if (index == 0)
        return playedCount != 0 ? 1 : active;
    return index == 1 ? active : 0;
}

const char* GizmoHint::GetOutputName(int index) {
    return index == 0 ? "Played" : index == 1 ? "Active" : nullptr;
}

int GizmoHint::SetActive(int on) {
    // A finished hint cannot be switched on again until SetComplete(0) clears the finished bit.
    // Switching off still goes through.
    if (on && (stateFlags & kGizHintFinished))
        return 0;
    return GizmoBase::SetActive(on);
}

void GizmoHint::Init(WorldInfo*) {
    // The finished bit, the cooldown and the play count are left alone, so Init by itself does not
    // revive a finished hint.
    flags |= kGizmoVisible | kGizmoActive;
    stateFlags &= ~(kGizHintStateBit6 | kGizHintStateBit9);
    scratch = 0;
}

void GizmoHint::SetComplete(int on) {
    if (on) {
        stateFlags |= kGizHintFinished;
        flags &= uint16_t(~(kGizmoVisible | kGizmoActive));
    } else {
        // Only the finished bit is undone; the visible and active flags stay off until something
        // else sets them.
        stateFlags &= ~kGizHintFinished;
    }
}

int GizmoHint::LoadData(WorldInfo* world, int sectionVersion) {
    // Older sections have another field order and go to LoadOld. From here on the reads must match
    // the writes of SaveData one for one.
    if (sectionVersion < kGizHintSectionVersion)
        return LoadOld(world, sectionVersion);
    settingWord = BinFileReadInt();
    BinFileReadVec(&triggerCentre);
    radius = BinFileReadFloat();
    BinFileReadVec(&secondPoint);
    displayTime = BinFileReadFloat();
    reshowDelay = BinFileReadFloat();
    GizmoHint_readString(anchorName);
    GizmoHint_resolveAnchor(this, world);
    // Read and dropped to keep the stream in step: SaveData writes a placeholder string at this
    // place.
    char ignored[kGizHintNameSize] = {};
    GizmoHint_readString(ignored);
    followed = nullptr;
    // The preset is what gets looked up when the stored string is empty; this local hides the
    // gizmo's own name inside this function.
    char name[kGizHintNameSize] = "DEFAULT";
    GizmoHint_readString(name);
    GizmoHint_resolveHint(this, name);
    char label[kGizHintNameSize] = "DEFAULT";
    GizmoHint_readString(label);
    GizmoHint_resolveText(this, label);
    // The stored order is option 3, 1, 2, the same as in SaveData.
    GizmoHint_setOption(this, kGizHintOption3, BinFileReadInt());
    GizmoHint_setOption(this, kGizHintOption1, BinFileReadInt());
    GizmoHint_setOption(this, kGizHintOption2, BinFileReadInt());
    styleFlags = BinFileReadUInt();
    abilityFilter = BinFileReadUInt();
    // Must come after the hint name and the options are read, since it uses both.
    GizmoHint_giveOptions(this);
    return kGizHintSectionVersion;
}

int GizmoHint::LoadOld(WorldInfo* world, int v) {
    // Up to version 4 the name is a fixed block of 16 bytes; from version 5 on it is a string.
    if (v <= 4) {
        char raw[16] = {};
        BinFileRead(raw, 16);
        std::memset(name, 0, sizeof name);
        std::memcpy(name, raw, sizeof raw);  // 16 raw bytes; the field terminates them
    } else {
        GizRead_String(name);
    }
    BinFileReadVec(&position);
    (void)BinFileReadFloat();
    styleFlags = BinFileReadUInt();
    settingWord = BinFileReadInt();
    displayTime = BinFileReadFloat();
    reshowDelay = BinFileReadFloat();
    // Each test adds the fields that its version introduced. A version 3 section, for example, has
    // the anchor, the volume and the hint names, but no options and no ability filter; those keep
    // their earlier values.
    if (v >= 2) {
        GizmoHint_readString(anchorName);
        GizmoHint_resolveAnchor(this, world);
        char ignored[kGizHintNameSize] = {};
        GizmoHint_readString(ignored);
        followed = nullptr;
    }
    // Below version 3 no volume is stored, so the centre and radius stay as they were before
    // loading.
    if (v >= 3) {
        BinFileReadVec(&triggerCentre);
        BinFileReadVec(&secondPoint);
        char name2[kGizHintNameSize] = "DEFAULT";
        GizmoHint_readString(name2);
        GizmoHint_resolveHint(this, name2);
        char label[kGizHintNameSize] = "DEFAULT";
        GizmoHint_readString(label);
        GizmoHint_resolveText(this, label);
        radius = BinFileReadFloat();
    }
    if (v >= 4) {
        GizmoHint_setOption(this, kGizHintOption3, BinFileReadInt());
        GizmoHint_setOption(this, kGizHintOption1, BinFileReadInt());
        GizmoHint_setOption(this, kGizHintOption2, BinFileReadInt());
    }
    if (v >= 6)
        abilityFilter = BinFileReadUInt();
    GizmoHint_giveOptions(this);
    return 0;
}

int GizmoHint::SaveData(GizSaveContext*) {
    GizWrite_Int(settingWord);
    GizWrite_Vec3(&triggerCentre);
    GizWrite_Float(radius);
    GizWrite_Vec3(&secondPoint);
    GizWrite_Float(displayTime);
    GizWrite_Float(reshowDelay);
    // An anchor that is not resolved is saved as "DEFAULT", even when a name was loaded for it.
    GizWrite_String(QoSpecialExists(&anchor) && anchorName[0] ? anchorName : "DEFAULT");
    GizWrite_String("DEFAULT");  // the followed character is never kept
    GizWrite_String(hintName[0] ? hintName : "DEFAULT");
    GizWrite_String(textLabel[0] ? textLabel : "DEFAULT");
    GizWrite_Int((stateFlags & kGizHintOption3) ? 1 : 0);
    GizWrite_Int((stateFlags & kGizHintOption1) ? 1 : 0);
    GizWrite_Int((stateFlags & kGizHintOption2) ? 1 : 0);
    GizWrite_UInt(styleFlags);
    GizWrite_UInt(abilityFilter);
    return kGizHintSectionVersion;
}

// ---------------------------------------------------------------------------
// The manager

void GizmoHintManager::PostUpdate(WorldInfo*, float dt) {
    GizmoHint_findMarkers();
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next()) {
        GizmoHint* h = GizmoHint_of(g);
        // The cooldown of a hidden, inactive or paused gizmo stands still, and its in-range bit
        // keeps its last value.
        if (!(h->flags & kGizmoVisible) || !(h->flags & kGizmoActive) ||
            (h->stateFlags & kGizHintPaused))
            continue;
        // The value may dip below 0 for one frame, as 0.01 - 0.016 = -0.006, and is 0 on the next;
        // readers therefore test for above 0.
        h->cooldown = h->cooldown > 0.0f ? h->cooldown - dt : 0.0f;
        // Worked out afresh each frame: either of the two player characters in reach sets it again
        // below.
        h->stateFlags &= ~kGizHintInRange;
        for (int32_t i = 0; i < 2; ++i) {
            const GameObject* ch = PlayerCharacters[i];
            if (!ch || !(ch->charFlags & kCharFlagInUse))
                continue;
            // No height test here, so a character far above the volume still counts as in range;
            // FindForCharacter makes the stricter test.
            const float reach = h->radius + ch->radius;
            if (GizmoHint_horizontalSqr(ch->pos, h->triggerCentre) < reach * reach)
                h->stateFlags |= kGizHintInRange;
        }
        // The centre moves after the range test, so that test used the centre from before this
        // move. The anchor goes before the followed character.
        if (QoSpecialExists(&h->anchor)) {
            if (const QoVec* p = QoSpecialGetPosition(&h->anchor)) {
                h->triggerCentre = *p;
                h->triggerCentre.y += 0.3f;
            }
        } else if (h->followed) {
            h->triggerCentre = h->followed->pos;
            h->triggerCentre.y += 0.3f;
        }
        if (h->styleFlags & kGizHintStyleMarkers) {
            // Dividing a 16-bit value by 9363 gives 0 to 6, one per marker type: 20000 gives 2,
            // the purple marker, and 65535 gives 6. The clamp guards the array against larger
            // values.
            int32_t index = Rand16() / 9363;
            if (index >= kGizHintMarkerTypes)
                index = kGizHintMarkerTypes - 1;
            Particles_EmitRotated(g_gizmoHint.markers[index],
                                  reinterpret_cast<const VuVec*>(&h->triggerCentre), 10, dt, 0, 0,
                                  nullptr);
        }
    }
}

GizmoHint* GizmoHintManager::FindForCharacter(GameObject* c, int32_t mode) {
    if (!GizmoHint_isPlayer(c))
        return nullptr;
    GizmoHint* best = nullptr;
    // Squared like the distances, so a volume whose centre is 1000 units or more away is not
    // found.
    float bestDist = 1000000.0f;
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next()) {
        GizmoHint* h = GizmoHint_of(g);
        // Mode 2 also considers hidden and inactive gizmos; the finished and cooldown tests below
        // hold in every mode.
        if (mode != 2 && (!(h->flags & kGizmoVisible) || !(h->flags & kGizmoActive)))
            continue;
        if ((h->stateFlags & kGizHintFinished) || h->cooldown > 0.0f)
            continue;
        // Without a filter function, or with an ability filter of 0, the gizmo is open to each
        // player character.
        if (g_gizmoHint.filter && h->abilityFilter && !g_gizmoHint.filter(c, h->abilityFilter))
            continue;
        const float d = GizmoHint_insideSqr(h, c);
        // At equal distance the gizmo earlier in the list wins.
        if (d < 0.0f || d >= bestDist)
            continue;
        best = h;
        bestDist = d;
    }
    return best;
}

void GizmoHintManager::UpdateCharacter(GameObject* c) {
    GizmoHint* h = FindForCharacter(c, 0);
    if (!h)
        return;
    if (h->stateFlags & kGizHintInRange) {
        // A request gizmo fires once: it switches itself off, so the next search in mode 0 passes
        // over it. The play is counted even when no hint record is bound.
        if (h->styleFlags & kGizHintStyleRequest) {
            if (h->hintEntry)
                Hint_Request(h->hintEntry->id);
            ++h->playedCount;
            h->flags &= uint16_t(~kGizmoActive);
        } else if (Hint_ShowForGizmo(h)) {
            ++h->playedCount;
        }
    }
    // Set after the show test, so it has no effect on this call; the next PostUpdate clears it
    // again if the gizmo is still visible, active and not paused.
    if (Char_InHoldingState(c) || Char_IsWaitingFor(c, kCharStateDigIt))
        h->stateFlags |= kGizHintInRange;
}

GizmoHint* GizmoHintManager::FindByName(const char* name) {
    if (!name)
        return nullptr;
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next())
        if (Gizmo_NameIs(g, name))
            return GizmoHint_of(g);
    return nullptr;
}

void* GizmoHintManager::CreateProgress(WorldInfo*) {
    // Sized by the number of gizmos at this moment; entry i belongs to the i-th gizmo of the list,
    // so the order must not change between store and restore.
    return GizmoProgress_CreateArrays(4, gizmos.GetCount());
}

void GizmoHintManager::StoreProgress(WorldInfo* world, void* progress) {
    auto* record = static_cast<GizmoProgress*>(progress);
    if (!record)
        return;
    GizmoHint_ResetProgress(world, record);
    int32_t i = 0;
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next(), ++i) {
        const GizmoHint* h = GizmoHint_of(g);
        // The order must match the progress array enum, which RestoreProgress uses to read the
        // bits back.
        const int32_t bits[4] = {(h->flags & kGizmoActive) ? 1 : 0,
                                 (h->flags & kGizmoVisible) ? 1 : 0,
                                 (h->stateFlags & kGizHintStateBit6) ? 1 : 0,
                                 (h->stateFlags & kGizHintFinished) ? 1 : 0};
        for (int32_t k = 0; k < 4; ++k)
            if (GizmoProgressItem* item = record->Item(k))
                item->SetBit(i, bits[k]);
    }
}

void GizmoHintManager::RestoreProgress(WorldInfo* world, void* progress) {
    auto* record = static_cast<GizmoProgress*>(progress);
    const bool completed = GizmoHint_levelCompleted(world ? world : GetWorld());
    int32_t i = 0;
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next(), ++i) {
        GizmoHint* h = GizmoHint_of(g);
        // Init comes first, so without a record the gizmo starts visible and active; a record then
        // overrides both flags.
        h->Init(world);
        // When the lookup fails, the record bound at load time is kept.
        if (HintRecord* r = Hints_FindByName(h->hintName, true))
            h->hintEntry = r;
        if (record) {
            auto bit = [&](int32_t k) {
                const GizmoProgressItem* item = record->Item(k);
                // A missing array reads as 0, which leaves the gizmo inactive or hidden.
                return item && item->GetBit(i);
            };
            h->flags = uint16_t((h->flags & ~(kGizmoActive | kGizmoVisible)) |
                                (bit(kGizHintActiveBits) ? kGizmoActive : 0) |
                                (bit(kGizHintVisibleBits) ? kGizmoVisible : 0));
            GizmoHint_setOption(h, kGizHintStateBit6, bit(kGizHintBit6Bits));
            GizmoHint_setOption(h, kGizHintFinished, bit(kGizHintFinishedBits));
        }
        // Applied after the record, so a completed level wins over a stored unfinished state. The
        // visible and active flags stay as restored.
        if (completed)
            h->stateFlags |= kGizHintFinished;
    }
}

int GizmoHintManager::GetSectionVersion() { return kGizHintSectionVersion; }

void GizmoHintManager::OnGizmoDeleted(GizmoBase*) {}

GizmoBase* GizmoHintManager::CreateGizmo(WorldInfo*, const QoVec* position, uint16_t) {
    auto* h = new GizmoHint;
    if (!h)
        return nullptr;
    const QoVec at = position ? *position : QoVec{};
    // Both points start at the place of creation, or at the origin when no position is given;
    // loading may replace them.
    h->triggerCentre = at;
    h->secondPoint = at;
    return h;
}

// ---------------------------------------------------------------------------
// The kind

void GizmoHint_SetFilter(GizmoHintFilter filter) { g_gizmoHint.filter = filter; }
GizmoHintFilter GizmoHint_GetFilter() { return g_gizmoHint.filter; }

void GizmoHint_UpdateCharacter(WorldInfo* world, GameObject* character) {
    if (!world || !character)
        return;
    // The cast gives null when there is no manager or it is of another type, and the call is then
    // skipped.
    if (auto* m = dynamic_cast<GizmoHintManager*>(Gizmos_GetManager(world->gizmos, GizKind_Hint)))
        m->UpdateCharacter(character);
}

int32_t GizmoHint_IsInside(WorldInfo* world, const GameObject* character) {
    if (!world || !world->gizmos || !character || GizKind_Hint < 0)
        return 0;
    GizmoManager* m = Gizmos_GetManager(world->gizmos, GizKind_Hint);
    for (GizmoBase* g = m ? m->gizmos.Head() : nullptr; g; g = g->Next()) {
        const GizmoHint* h = GizmoHint_of(g);
        // Looser than FindForCharacter: cooldown, ability filter and player control are not looked
        // at, so a character not controlled by a player counts too.
        if ((h->flags & kGizmoVisible) && (h->flags & kGizmoActive) &&
            !(h->stateFlags & kGizHintFinished) && GizmoHint_insideSqr(h, character) >= 0.0f)
            return 1;
    }
    return 0;
}

void GizmoHint_ResetProgress(WorldInfo*, void* progress) {
    auto* record = static_cast<GizmoProgress*>(progress);
    if (!record)
        return;
    for (int32_t k = 0; k < 4; ++k)
        if (GizmoProgressItem* item = record->Item(k))
            item->SetAll(k < 2 ? 1 : 0);
}

GizmoManager* GizmoHint_CreateManager(WorldInfo* world) {
    if (GizKind_Hint < 0 || GizKind_Hint >= kGizTypeMaxKinds)
        return nullptr;
    return new GizmoHintManager(world, uint16_t(GizKind_Hint));
}

void GizHint_Describe(int32_t kind, GizmoTypeDesc* desc) {
    *desc = GizmoType_Defaults;
    desc->typeName = "GizHint";
    desc->prefix = "";
    desc->word = -1;  // 0xFFFF
    desc->callbacks.createManager = GizmoHint_CreateManager;
    desc->callbacks.progressDefaults = GizmoHint_ResetProgress;
    desc->callbacks.flags = 0x280;
    // The manager creation and the lookups by kind use this number, so the kind must be described
    // before they are called.
    GizKind_Hint = kind;
}

// Also drops the filter, and the next PostUpdate looks the marker names up again.
void GizmoHintResetForTests() { g_gizmoHint = GizmoHintGlobals{}; }

void GizmoHintSetMarkerTypesForTests(int32_t first) {
    // Marked as found so that PostUpdate does not replace the test values; first = 10 gives types
    // 10 to 16.
    g_gizmoHint.markersFound = true;
    for (int32_t i = 0; i < kGizHintMarkerTypes; ++i)
        g_gizmoHint.markers[i] = first + i;
}
