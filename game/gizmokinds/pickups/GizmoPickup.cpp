/*
 * Implements the pickup gizmo and its manager: loading and saving, progress, the per-frame update,
 * drawing and the look-ups other code uses. GizmoPickup_Describe registers the kind, and from then
 * on GizmoPickupManager_Create can build a manager, which owns two lists: the placed pickups from
 * the level file and the dynamic ones made during play. PostUpdate ages both lists and Draw shows
 * them, linked by state bits such as kPickupShow, set while updating, and kPickupDrawn, set while
 * drawing. Pickup_DisplayType stands between a pickup's own type and what is shown, so replaced
 * curios and slabs keep their typeIndex. Glow records point at pickups and are removed before a
 * pickup is deleted.
 */
#include "game/gizmokinds/pickups/GizmoPickup.h"

#include "davade/pc/qoframetime.h"
#include "davade/pc/qoreport.h"
#include "davade/qo3d/qocamera.h"
#include "davade/qo3d/qoinsthandle.h"
#include "davade/qo3d/qosprite.h"
#include "davade/qo3d/qozone.h"
#include "davade/qocore/qostr.h"
#include "davade/qofile/qobinfile.h"
#include "davade/qomath/qoangle.h"
#include "davade/qomath/qomtx.h"
#include "davade/qomath/qovec.h"
#include "dovidaz/Effects/CharEffectSeams.h"
#include "dovidaz/Sound/SoundInterface.h"
#include "game/characters/CharTickSeams.h"
#include "game/characters/GameObjects.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/cutscenes/CutsceneSeams.h"
#include "game/flow/AreaLoad.h"
#include "game/flow/GameCamera.h"
#include "game/flow/GameFlags.h"
#include "game/flow/LoadPerm.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/CondGizmoSeams.h"
#include "game/gizmokinds/GizDescribe.h"
#include "game/gizmokinds/building/GizmoBuildIt.h"
#include "game/gizmokinds/pickups/Curios.h"
#include "game/gizmokinds/pickups/PickupCollect.h"
#include "game/gizmokinds/pickups/PickupTypes.h"
#include "game/gizmokinds/turrets/GizmoTurret.h"
#include "game/gizmos/GizDisk.h"
#include "game/gizmos/GizFind.h"
#include "game/gizmos/GizKeep.h"
#include "game/gizmos/GizStream.h"
#include "game/gizmos/GizTypes.h"
#include "game/hud/GameMessages.h"
#include "game/levels/LevelSeams.h"
#include "game/levels/ScreenFade.h"
#include "game/levels/SuperCounter.h"
#include "game/levels/leveldata.h"
#include "game/maths/gamegeom.h"
#include "game/maths/gamemaths.h"
#include "game/maths/gameprobe.h"
#include "game/progress/PickupProgressSeams.h"
#include "game/progress/ProgressSeams.h"

#include <cmath>
#include <cstring>

constinit PickupDrawRecord PickupDraw_Record = {};

namespace {

// Indexes of the four progress arrays. StoreProgress, RestoreProgress and
// GizmoPickup_ProgressDefaults rely on this order, so a change here has to be made in their value
// lists as well.
enum : int32_t { kGizmoPickupActive, kGizmoPickupVisible, kGizmoPickupCollected, kGizmoPickupOn };

// How far below a pickup its ground is looked for.
constexpr float kGizmoPickupProbeRange = 100.0f;
// The level flags that hide pickups while a cutscene plays.
constexpr uint32_t kGizmoPickupCutsceneHides = 0xE0;
// The level flag that makes curios found before blink.
constexpr uint32_t kGizmoPickupBlinkFound = 0x8000000;
// Party abilities of the detectors.
constexpr uint32_t kGizmoPickupCurioDetector = 0x400;
constexpr uint32_t kGizmoPickupSlabDetector = 0x80000;
constexpr int32_t kGizmoPickupCurioLoopSound = 57;
// A squared distance: hovering pickups are drawn up to 20 units away, whatever the manager's draw
// distance.
constexpr float kGizmoPickupHoverCullSq = 400.0f;
constexpr float kGizmoPickupPi = 3.14159265f;

// A counter entry of the pickup that targets a turret whose flag bit 3 is
// clear or a build-it in state 2.
bool GizmoPickup_entryBlocked(const SuperCounterSet* counter, const char* name) {
    // The loop stops at the array size as well as at the stored count, so a count that is too
    // large cannot lead past the entries. A null counter blocks nothing.
    for (int32_t i = 0; counter && i < counter->entryCount && i < kSuperCounterEntries; ++i) {
        const SuperCounterEntry& e = counter->entries[i];
        if (QoStrICmp(e.name, name) != 0 || !e.drawAtGizmo)
            continue;
        const int32_t kind = e.drawAtGizmo->kindIndex;
        if (kind == GizKind_Turret && !(GizmoTurret_StateFlags(e.drawAtGizmo) & 0x8))
            return true;
        if (GizmoBuildIt_IsFinished(GizmoBuildIt_From(const_cast<GIZMO*>(e.drawAtGizmo))))
            return true;
    }
    return false;
}

bool GizmoPickup_vehicleArea() { return (Areas_CurrentFlags() & kAreaFlagVehicle) != 0; }

float GizmoPickup_fmod(float a, float b) { return QoFMod(a, b); }

// The model table entry of the index; null when the level does not have it.
const QoHSpecial* GizmoPickup_model(const WorldInfo* world, int32_t index) {
    if (index < 0)
        return nullptr;
    return WorldInfo_GetSpecial(world, index);
}

}  // namespace

// ---------------------------------------------------------------------------
// Look-ups

GizmoPickupManager* GizmoPickupManager_Of(const WorldInfo* world) {
    if (!world)
        return nullptr;
    if (world->pickupManager)
        return static_cast<GizmoPickupManager*>(world->pickupManager);
    // A set made for another world record (a loaded level's record is
    // copied): its manager is found through the set.
    return dynamic_cast<GizmoPickupManager*>(Gizmos_GetManager(world->gizmos, GizKind_Pickup));
}

// The checked way down from a base gizmo. The kind is compared as a byte, so an unregistered kind
// is ruled out first: -1 would turn into 255 and could match by accident.
GizmoPickup* GizmoPickup_From(GizmoBase* gizmo) {
    if (!gizmo || GizKind_Pickup < 0 || gizmo->kindIndex != uint8_t(GizKind_Pickup) ||
        !gizmo->classFlag)
        return nullptr;
    return static_cast<GizmoPickup*>(gizmo);
}

const GizmoPickup* GizmoPickup_From(const GizmoBase* gizmo) {
    // Dropping const picks the overload above, so this does not call itself.
    return GizmoPickup_From(const_cast<GizmoBase*>(gizmo));
}

// Gives the row to show, not the row the pickup counts as. The curio replacement is tried before
// the slab one, and a level without a row for the role falls back to the pickup's own type. The
// result can be null, which callers have to check.
const PickupTypeRow* Pickup_DisplayType(const GizmoPickup* pickup) {
    if (!pickup)
        return nullptr;
    if (pickup->state & kPickupCurioReplaced) {
        const int32_t r = Pickups_RoleRow(kPickupRoleCurioReplacement);
        if (r >= 0)
            return Pickups_Row(r);
    }
    if (pickup->state & kPickupRedSlabReplaced) {
        const int32_t r = Pickups_RoleRow(kPickupRoleRedSlabReplacement);
        if (r >= 0)
            return Pickups_Row(r);
    }
    return Pickups_Row(pickup->typeIndex);
}

// ---------------------------------------------------------------------------
// The gizmo

int GizmoPickup::GetOutputCount() { return 1; }

int GizmoPickup::GetOutput(int, int) { return (state & kPickupCollected) ? 1 : 0; }

const char* GizmoPickup::GetOutputName(int) { return "Collected"; }

int GizmoPickup::SetActive(int on) {
    // A one-shot request: it is read and cleared before anything can return, so it silences this
    // call and does not leak into the next pickup's.
    const int32_t silent = Pickups_Level.silentAppear;
    Pickups_Level.silentAppear = 0;
    WorldInfo* world = WorldInfo_Current;
    if (!world)
        return 1;
    GizmoPickupManager* m = static_cast<GizmoPickupManager*>(manager);
    const PickupTypeRow* type = Pickup_DisplayType(this);
    if (on) {
        SuperCounter_Notify(this, 0);
        // The appearance effects and the glow are for a pickup whose active flag is already set
        // when the call comes in. For a pickup outside a group, this method does not set that flag
        // itself.
        if (flags & kGizmoActive) {
            state |= kPickupSwitchedOn;
            const bool charkit = type && (type->flags & kPickupCharkit);
            // Charkits announce themselves during a challenge and the other types outside one, so
            // the two conditions have to agree.
            const bool appears = (Game_ChallengeState != 0) == charkit;
            if (type && appears && !Mission_GetActive()) {
                if (!silent && type->appearSound)
                    SoundObj_PlayNamedAt(type->appearSound, &position.x);
                if (type->appearEffect >= 0)
                    Particles_FireEffect(type->appearEffect, &position, 1.0f);
            }
            if (type && (type->flags & kPickupCurio))
                PickupManager_AddLight(m, world, this);
        }
    } else {
        PickupManager_RemoveLightOf(m, this);
    }
    // Group 0 means no group. Otherwise switching one member sets or clears both flags on every
    // placed pickup of the group, itself included; the others get no sound, effect or glow change.
    if (group != 0 && m) {
        for (GizmoBase* g = m->gizmos.Head(); g; g = g->Next()) {
            GizmoPickup* p = static_cast<GizmoPickup*>(g);
            if (p->group != group)
                continue;
            if (on)
                p->flags |= kGizmoVisible | kGizmoActive;
            else
                p->flags &= uint16_t(~(kGizmoVisible | kGizmoActive));
        }
    }
    return 1;
}

int GizmoPickup::SetFinished(int finished, int testFlags) {
    const bool active = (flags & kGizmoActive) != 0;
    // With bit 0 of testFlags the call changes nothing and answers whether it would: an active
    // pickup asked to finish gives 1, and an inactive one asked the same gives 0.
    if (testFlags & 1)
        return active ? (finished ? 1 : 0) : (finished ? 0 : 1);
    if (finished)
        flags &= uint16_t(~kGizmoActive);
    else
        flags |= kGizmoActive;
    return 1;
}

void GizmoPickup::SetVisible(int on) {
    if (on)
        flags |= kGizmoVisible;
    else
        flags &= uint16_t(~kGizmoVisible);
}

// Derives everything that depends on key and position, so both must be set first. It also resets
// collected, visible and active state, which is why RestoreProgress calls it before applying the
// saved bits.
void GizmoPickup::Init(WorldInfo* world) {
    const int32_t row = Pickups_RowOfKey(char(key));
    // A key without a row falls back to row 0, so typeIndex stays an index and not a negative
    // number squeezed into a byte.
    typeIndex = uint8_t(row < 0 ? 0 : row);
    groundHeight = kPickupNoGround;
    shadowAngleX = shadowAngleZ = 0;
    if (world && world->levelScene) {
        const float h = ProbeGroundHeight(nullptr, &position, kGizmoPickupProbeRange, 0);
        // Ground at or above the pickup is ignored; groundHeight then stays kPickupNoGround and no
        // shadow is drawn.
        if (h != kPickupNoGround && h < position.y) {
            groundHeight = h;
            // The probe gives no slope: the shadow lies flat.
            const QoVec up = {0.0f, 1.0f, 0.0f};
            DirToAnglesXZ(&up, &shadowAngleX, &shadowAngleZ);
        }
    }
    const PickupTypeRow* type = Pickups_Row(typeIndex);
    const int32_t n = type ? type->variants : 0;
    // Splits the 16-bit random range into n equal parts. With 4 variants the divisor is 16383 + 1
    // = 16384, so 65535 gives 3, the highest variant; the + 1 keeps the result below n.
    variant = n > 0 ? uint8_t(Rand16() / (0xFFFF / n + 1)) : 0;
    zone = -1;
    if (world && world->levelScene) {
        const uint16_t z = QoSceneFindZone(world->levelScene, &position);
        zone = z == kQoNoZone ? int8_t(-1) : int8_t(z);
    }
    flags |= kGizmoVisible | kGizmoActive;
    fade = 1.0f;
    // Other state bits, such as kPickupSwitchedOn and kPickupDynamic, pass through unchanged.
    state = uint16_t((state & ~(kPickupCollected | kPickupDrawn | kPickupCurioReplaced)) |
                     kPickupPresent | kPickupShow);
    // A random start angle keeps neighbouring pickups from turning in step.
    spin = uint16_t(Rand16());
    // A life of 0 means no time limit, as the update counts down positive values.
    life = 0.0f;
    respawnTimer = 0.0f;
}

// Reads must follow the order and widths of the file, since a skipped or extra one shifts the rest
// of the section. Fields newer than the section keep their present values: a version 3 record
// gives name, position, key and options, but no group or respawn time.
int GizmoPickup::LoadData(WorldInfo*, int sectionVersion) {
    if (sectionVersion <= 8) {
        // The older records carry the gizmo's own name and position.
        char oldName[kPickupOldNameBytes + 1] = {};
        BinFileRead(oldName, kPickupOldNameBytes);
        // The whole field is cleared first because the old name is shorter than the present one;
        // oldName has a spare zero byte, so the copy is terminated.
        std::memset(name, 0, sizeof name);
        std::memcpy(name, oldName, sizeof oldName);
        BinFileReadVec(&position);
    }
    key = BinFileReadByte();
    if (sectionVersion >= 2)
        options = BinFileReadByte();
    if (sectionVersion >= 4)
        group = BinFileReadByte();
    if (sectionVersion >= 10)
        storedWord = BinFileReadShort();
    if (sectionVersion >= 11)
        respawnTime = BinFileReadFloat();
    return sectionVersion >= 8 ? 1 : 0;
}

// The order matches what LoadData reads from version 11 on. Name and position are not written
// here, as they belonged to the records up to version 8.
int GizmoPickup::SaveData(GizSaveContext*) {
    GizWrite_UChar(key);
    GizWrite_UChar(options);
    GizWrite_UChar(group);
    GizWrite_Short(storedWord);
    GizWrite_Float(respawnTime);
    return 1;
}

// ---------------------------------------------------------------------------
// The manager

GizmoPickupManager::~GizmoPickupManager() {
    // Dynamic pickups belong to this manager alone and are deleted here. Each glow record goes
    // first, because it holds a pointer to its pickup.
    while (GizmoBase* g = dynamicList.Head()) {
        PickupManager_RemoveLightOf(this, static_cast<GizmoPickup*>(g));
        dynamicList.Remove(g);
        delete g;
    }
    PickupManager_RemoveAllLights(this);
    // The world may already point to another manager, so the pointer is cleared if it is still
    // this one.
    if (world && world->pickupManager == this)
        world->pickupManager = nullptr;
}

int GizmoPickupManager::GetSectionVersion() { return kPickupSectionVersion; }

// Reads version, count, header and then the records. It returns 1 even when it stops early, and
// the pickups read up to that point stay.
int GizmoPickupManager::LoadSection(WorldInfo* w, int fileVersion) {
    GizLoad_StartRecords();
    sectionVersion = BinFileReadInt();
    int32_t count = BinFileReadInt();
    if (sectionVersion < 1 || sectionVersion > kPickupSectionVersion) {
        QoWarning("gizmo file: pickup section of version %d is not read\n", int(sectionVersion));
        return 1;
    }
    // The header words lie between the count and the first record, so this has to run before the
    // loop even when the count is 0.
    PrepareLoad(w);
    if (count < 0)
        count = 0;
    for (int32_t i = 0; i < count; ++i) {
        // The count is not taken at its word: the loop also ends when the section runs out of
        // bytes.
        if (GizLoad_BytesLeft() <= 0)
            break;
        GizmoBase* g = AddGizmo(w, nullptr, 0, 0);
        if (!g)
            break;
        g->Load(w, fileVersion, sectionVersion);
        // After a damaged name the read position can no longer be relied on, so the half-read
        // pickup is taken out again and the remaining records are left alone.
        if (GizLoad_DamagedName()) {
            QoWarning("gizmo file: pickup %d holds a damaged name; the rest is not read\n", int(i));
            RemoveGizmo(g, 1);
            break;
        }
        // The type and the ground once the whole record (its position too)
        // is read.
        g->Init(w);
    }
    return 1;
}

void GizmoPickupManager::PrepareLoad(WorldInfo*) {
    if (sectionVersion >= 3)
        headerWord = BinFileReadInt();
    if (sectionVersion >= 5) {
        drawDistance = BinFileReadFloat();
        pickupScale = BinFileReadFloat();
    } else {
        pickupScale = 1.0f;
    }
    // Version 5 stores a scale, but the area's own value replaces it. It still has to be read
    // above to keep the file position right.
    if (sectionVersion == 5)
        pickupScale = Pickups_AreaScale(currentAreaIndex);
    // Raises the draw distance of older sections: a stored 4.0 in version 5 becomes 10.0, or 100.0
    // in a vehicle area. In version 6 just the vehicle minimum applies.
    if (sectionVersion <= 6) {
        if (sectionVersion < 6 && drawDistance < 10.0f)
            drawDistance = 10.0f;
        if (GizmoPickup_vehicleArea() && drawDistance < 100.0f)
            drawDistance = 100.0f;
    }
    // A damaged value never reaches the draw tests.
    if (!std::isfinite(drawDistance) || drawDistance < 0.0f)
        drawDistance = 10.0f;
    if (!std::isfinite(pickupScale) || pickupScale <= 0.0f)
        pickupScale = 1.0f;
    Pickups_ResolveBalloons();
    pickupGravity = Pickups_AreaGravity(world ? world->levelIndex : -1, currentAreaIndex);
}

// Writes the three words in the order PrepareLoad reads them for version 5 and later.
void GizmoPickupManager::SaveHeader(GizSaveContext*, int) {
    GizWrite_Int(headerWord);
    GizWrite_Float(drawDistance);
    GizWrite_Float(pickupScale);
}

// The glow record would otherwise keep a pointer to a deleted pickup.
void GizmoPickupManager::OnGizmoDeleted(GizmoBase* gizmo) {
    PickupManager_RemoveLightOf(this, static_cast<GizmoPickup*>(gizmo));
}

GizmoBase* GizmoPickupManager::CreateGizmo(WorldInfo*, const QoVec*, uint16_t) {
    return new GizmoPickup;
}

GizmoBase* GizmoPickupManager::CloneGizmo(WorldInfo* w, GizmoBase* source, const QoVec* position,
                                          uint16_t, uint16_t yaw, uint16_t, void*) {
    GizmoPickup* from = GizmoPickup_From(source);
    if (!from)
        return nullptr;
    auto* copy = static_cast<GizmoPickup*>(AddGizmo(w, position, yaw, 0));
    if (!copy)
        return nullptr;
    copy->key = from->key;
    copy->options = from->options;
    copy->variant = from->variant;
    copy->group = from->group;
    copy->state = uint16_t(from->state & 0x1FF);
    copy->storedWord = from->storedWord;
    copy->fade = from->fade;
    copy->curioCharacter = from->curioCharacter;
    copy->groundHeight = from->groundHeight;
    copy->shadowAngleX = from->shadowAngleX;
    copy->shadowAngleZ = from->shadowAngleZ;
    copy->zone = from->zone;
    copy->typeIndex = from->typeIndex;
    copy->spin = from->spin;
    copy->life = from->life;
    copy->respawnTimer = from->respawnTimer;
    copy->respawnTime = from->respawnTime;
    copy->idleTimer = from->idleTimer;
    copy->hoverRamp = from->hoverRamp;
    // Runs after the copying and works out type, ground, shadow angles, variant, zone, spin, life
    // and fade again, so the values above do not last for those fields. Key, options, group,
    // storedWord and respawnTime carry over. The variant is drawn anew and can differ from the
    // source's.
    copy->Init(w);
    return copy;
}

// One entry per placed pickup in each of the four arrays; dynamic pickups are not part of
// progress.
void* GizmoPickupManager::CreateProgress(WorldInfo*) {
    return GizmoProgress_CreateArrays(4, gizmos.GetCount());
}

void GizmoPickup_ProgressDefaults(WorldInfo*, void* progress) {
    auto* record = static_cast<GizmoProgress*>(progress);
    if (!record)
        return;
    // In array order: active, visible, not collected, not switched on.
    const int32_t values[4] = {1, 1, 0, 0};
    for (int32_t i = 0; i < 4; ++i)
        if (GizmoProgressItem* a = record->Item(i))
            a->SetAll(values[i]);
}

void GizmoPickupManager::StoreProgress(WorldInfo* w, void* progress) {
    auto* record = static_cast<GizmoProgress*>(progress);
    if (!record)
        return;
    // Starts from the defaults, so entries that the loop does not reach hold sensible values and
    // no leftovers.
    GizmoPickup_ProgressDefaults(w, record);
    GizmoProgressItem* items[4];
    for (int32_t a = 0; a < 4; ++a)
        items[a] = record->Item(a);
    int32_t i = 0;
    // A pickup is known by its place in the list, so progress fits a level only while the list has
    // the same pickups in the same order.
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next(), ++i) {
        const GizmoPickup* p = static_cast<GizmoPickup*>(g);
        const int32_t bits[4] = {
            (p->flags & kGizmoActive) ? 1 : 0, (p->flags & kGizmoVisible) ? 1 : 0,
            (p->state & kPickupCollected) ? 1 : 0, (p->state & kPickupSwitchedOn) ? 1 : 0};
        for (int32_t a = 0; a < 4; ++a)
            if (items[a])
                items[a]->SetBit(i, bits[a]);
    }
}

// Brings the level back to its saved state, or to a fresh one when progress is null. Dynamic
// pickups are dropped, placed ones go through Init and then get their saved bits, and the glows
// and characters are rebuilt last.
void GizmoPickupManager::RestoreProgress(WorldInfo* w, void* progress) {
    while (GizmoBase* g = dynamicList.Head()) {
        g->ReleaseCharacters();
        OnGizmoDeleted(g);
        dynamicList.Remove(g);
        delete g;
    }
    for (int32_t r = 0; r < Pickups_Types.count; ++r) {
        PickupTypeRow& row = Pickups_Types.rows[r];
        // The touch sizes are worked out again from the base values: a radius of 0.2 with
        // scaleFactor 1.5 gives 0.3.
        row.scaledRadius = row.scaleFactor * row.radius;
        row.scaledHeight = row.scaleFactor * row.height;
    }
    auto* record = static_cast<GizmoProgress*>(progress);
    GizmoProgressItem* items[4] = {};
    for (int32_t a = 0; record && a < 4; ++a)
        items[a] = record->Item(a);
    const int32_t curio = Pickups_RoleRow(kPickupRoleCurio);
    const int32_t redSlab = Pickups_RoleRow(kPickupRoleRedSlab);
    int32_t i = 0;
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next(), ++i) {
        GizmoPickup* p = static_cast<GizmoPickup*>(g);
        p->Init(w);
        if (record) {
            // An array that is missing reads as 0 for every pickup.
            const auto bit = [&](int32_t a) { return items[a] && items[a]->GetBit(i); };
            p->flags = uint16_t((p->flags & ~(kGizmoActive | kGizmoVisible)) |
                                (bit(kGizmoPickupActive) ? kGizmoActive : 0) |
                                (bit(kGizmoPickupVisible) ? kGizmoVisible : 0));
            p->state = uint16_t((p->state & ~(kPickupCollected | kPickupSwitchedOn)) |
                                (bit(kGizmoPickupCollected) ? kPickupCollected : 0) |
                                (bit(kGizmoPickupOn) ? kPickupSwitchedOn : 0));
            // A pickup that starts off stays hidden until something has switched it on, even if
            // its saved active and visible bits are set.
            if ((p->options & kPickupOptionStartsOff) && !(p->state & kPickupSwitchedOn)) {
                p->SetVisible(0);
                p->flags &= uint16_t(~kGizmoActive);
                PickupManager_RemoveLightOf(this, p);
            }
        } else if (p->options & kPickupOptionStartsOff) {
            p->SetVisible(0);
            p->flags &= uint16_t(~kGizmoActive);
        }
        if (!w)
            continue;
        // A curio found earlier, or one whose counter has collected anything, shows as its
        // replacement. Its typeIndex stays that of a curio, so look-ups by type still find it.
        if (curio >= 0 && p->typeIndex == curio) {
            SuperCounterSet* counter = SuperCounter_FindByName(p->name);
            if (Game_TallyMode || Pickups_CurioFoundBefore(p->name) ||
                (counter && SuperCounter_AnyCollected(counter)))
                p->state |= kPickupCurioReplaced;
        }
        if (redSlab >= 0 && p->typeIndex == redSlab &&
            (Game_TallyMode || (Pickups_AreaSlabsFound() & 0x02)))
            p->state |= kPickupRedSlabReplaced;
    }
    // Glows and characters both follow Pickup_DisplayType, so they are thrown away and rebuilt
    // after the replacement flags above are settled. Doing it earlier would give a replaced curio
    // the wrong look.
    PickupManager_RemoveAllLights(this);
    PickupManager_FreeCurioChars(this);
    if (!w)
        return;
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next()) {
        GizmoPickup* p = static_cast<GizmoPickup*>(g);
        const PickupTypeRow* type = Pickup_DisplayType(p);
        if (type && (type->flags & kPickupCurio) && (p->flags & kGizmoActive))
            PickupManager_AddLight(this, w, p);
        Pickup_CreateCurioChar(w, p);
    }
}

int32_t Pickup_IsTouchedByAnyCharacter(const GizmoPickup* pickup) {
    const PickupTypeRow* own = pickup ? Pickups_Row(pickup->typeIndex) : nullptr;
    if (!own)
        return 0;
    // Looks at no more than the first 32 game objects, and passes over slots that are unused or
    // inactive.
    for (int32_t i = 0; i < 32 && i < NumGameObjects; ++i) {
        const GameObject* c = &GameObjects[i];
        if (!(c->charFlags & kCharFlagInUse) || !c->active)
            continue;
        if (EllipsoidsOverlap(&pickup->position, own->scaledRadius, own->scaledHeight, &c->pos,
                              c->radius, c->height))
            return 1;
    }
    return 0;
}

void GizmoPickupManager::PostUpdate(WorldInfo* w, float dt) {
    // Wrapping at 10 seconds does not disturb the hover motion: its two waves run at 0.3 and 0.6
    // cycles per second, which is exactly 3 and 6 full cycles.
    clock = GizmoPickup_fmod(clock + dt, 10.0f);
    if (!w)
        return;
    PickupManager_UpdateList(this, w, dt, 1);
    PickupManager_UpdateList(this, w, dt, 0);
    const int32_t health = Pickups_RoleRow(kPickupRoleHealth);
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next()) {
        GizmoPickup* p = static_cast<GizmoPickup*>(g);
        if (!(p->state & kPickupCollected))
            continue;
        if (Arcade_On && health >= 0 && p->typeIndex == health) {
            p->respawnTimer += dt;
            if (p->respawnTimer >= PickupProgress_Answers.arcadeHealthDelay) {
                p->state &= uint16_t(~kPickupCollected);
                p->respawnTimer = 0.0f;
                continue;
            }
        }
        if (p->respawnTime > 0.0f) {
            if (p->respawnTimer < p->respawnTime) {
                p->respawnTimer += dt;
            } else if (Pickup_IsTouchedByAnyCharacter(p)) {
                // A pickup does not come back while a character stands in it. The timer is set
                // back by a second, from 5.0 to 4.0 for instance, so the place is tested again one
                // second later.
                p->respawnTimer = p->respawnTime - 1.0f;
            } else {
                p->state &= uint16_t(~kPickupCollected);
                p->respawnTimer = 0.0f;
            }
        }
    }
    PickupManager_UpdateLights(this, dt);
    Pickups_AnimateCurioChars(this, dt);
}

// One update pass over the placed or the dynamic list. Only the placed pass looks up the
// detectors, and only the dynamic pass deletes pickups that are no longer present.
void PickupManager_UpdateList(GizmoPickupManager* m, WorldInfo* w, float dt, int32_t placed) {
    if (!m || Mission_BlocksPickups())
        return;
    bool curioDetector = false;
    bool slabDetector = false;
    if (placed) {
        // Detector arrows flash: they are added in the first 0.1 of every 0.2 seconds, and not at
        // all while the screen is fading. At GameTime 0.45 the remainder is 0.05, so they show.
        if (Fade_GetLevel() == 0.0f && GizmoPickup_fmod(GameTime, 0.2f) < 0.1f) {
            const uint32_t abilities = Party_AbilityMask();
            curioDetector = (abilities & kGizmoPickupCurioDetector) != 0;
            slabDetector = (abilities & kGizmoPickupSlabDetector) != 0;
        }
    }
    SuperCounter_BeginFrame();
    CSListHeader<GizmoBase>& list = placed ? m->gizmos : m->dynamicList;
    GizmoBase* next = nullptr;
    for (GizmoBase* g = list.Head(); g; g = next) {
        // The next node is taken first: a dynamic pickup may go below.
        next = g->Next();
        GizmoPickup* p = static_cast<GizmoPickup*>(g);
        if (p->state & kPickupPresent) {
            // Spin gains 16384 per second, a quarter turn, and the 16-bit wrap closes the circle
            // after 4 seconds. A dt of 0.5 adds 8192.
            p->spin = uint16_t(p->spin + int32_t(dt * 16384.0f));
            p->state |= kPickupShow;
            const PickupTypeRow* type = Pickup_DisplayType(p);
            const bool live = !(p->state & kPickupCollected) && type && !type->disabled;
            if (live && (type->flags & (kPickupCurio | kPickupSlab | kPickupCharkit))) {
                bool suppressed = false;
                if (SuperCounterSet* counter = SuperCounter_FindByName(p->name)) {
                    const bool shown = (p->flags & kGizmoVisible) && (p->flags & kGizmoActive);
                    // A counter silences the arrow, fade and loop sound of its pickup when
                    // something was collected from it, when its bits 0x1 and 0x2 are both set, or
                    // when the pickup is hidden and GizmoPickup_entryBlocked finds an obstacle.
                    // The pickup itself goes on being updated.
                    suppressed = SuperCounter_AnyCollected(counter) ||
                                 (counter->flags & 0x3) == 0x3 ||
                                 (!shown && !(counter->flags & 0x1) &&
                                  GizmoPickup_entryBlocked(counter, p->name));
                    counter->flags |= 0x2;
                }
                if (!suppressed) {
                    if ((curioDetector && (type->flags & kPickupCurio)) ||
                        (slabDetector && (type->flags & kPickupSlab))) {
                        const QoVec at = {p->position.x, p->position.y + 0.2f, p->position.z};
                        PickupPointer_Add(&at);
                    }
                    if (Pickups_Level.vetoHook && Pickups_Level.vetoHook(nullptr, p->typeIndex)) {
                        GameObject* player = Player_GetCharacter(0);
                        if (player) {
                            QoVec d;
                            QoVecSub(&d, &p->position, &player->pos);
                            // A vetoed pickup fades with the player's distance: 3 units away gives
                            // 1.0 and 1.5 units gives 0.5, so it grows fainter as the player comes
                            // closer.
                            p->fade = QoVecMag(&d) / 3.0f;
                        }
                    }
                    if (placed && (type->flags & kPickupCurio) && (p->flags & kGizmoActive))
                        Pickups_PlayCurioLoop(p, kGizmoPickupCurioLoopSound);
                }
            }
            if (p->life > 0.0f) {
                // In the last 2 seconds the pickup blinks, hidden for 3 frames out of every 6.
                // kPickupShow was set again above, so the blink needs no clean-up.
                if (p->life <= 2.0f && QoFrameCount % 6 >= 3)
                    p->state &= uint16_t(~kPickupShow);
                // Camera mode 2 stops the countdown, so a pickup does not run out during it.
                if (GameCam_Main.mode != 2) {
                    p->life -= dt;
                    if (p->life < 0.0f)
                        p->state &= uint16_t(~kPickupPresent);
                }
            }
            if (type && !type->disabled && !(p->state & kPickupCollected) &&
                (p->flags & kGizmoActive) && (p->flags & kGizmoVisible)) {
                if (type->frame)
                    type->frame(w, p);
                // The sparkle follows the pickup's own type, not its replacement, and needs both a
                // draw and a visible blink phase.
                const PickupTypeRow* own = Pickups_Row(p->typeIndex);
                if (own && own->sparkleEffect >= 0 &&
                    (p->state & (kPickupDrawn | kPickupShow)) == (kPickupDrawn | kPickupShow))
                    Pickups_EmitSparkle(w, &p->position, own->sparkleEffect);
            }
        }
        // Deletes p, so it must stay the last use of it in the loop body.
        if (!placed && !(p->state & kPickupPresent))
            PickupManager_RemoveDynamic(m, p);
    }
}

void GizmoPickupManager::Draw(WorldInfo* w, float dt) {
    if (!w)
        return;
    if (Cutscene_IsPlaying(0) && w->level && (w->level->flags & kGizmoPickupCutsceneHides))
        return;
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next())
        Pickup_Draw(w, dt, static_cast<GizmoPickup*>(g), nullptr, 0, 0, 0, 0);
    for (GizmoBase* g = dynamicList.Head(); g; g = g->Next())
        Pickup_Draw(w, dt, static_cast<GizmoPickup*>(g), nullptr, 0, 0, 0, 0);
}

int GizmoPickupManager::DrawPreview(GizmoBase* pickup, const QoVec* position, uint16_t angleX,
                                    uint16_t angleY, uint16_t angleZ) {
    GizmoPickup* p = GizmoPickup_From(pickup);
    if (!p)
        return 0;
    Pickup_Draw(GetWorld(), GameFrameTime, p, position, angleX, angleY, angleZ, 1);
    return 1;
}

// Draws one pickup at its own place, or at the given position and angles when one is being placed.
// It also records the result: kPickupDrawn is set here when the model or character was really
// drawn, and the sparkles and character animation depend on it.
void Pickup_Draw(WorldInfo* w, float dt, GizmoPickup* p, const QoVec* position, uint16_t angleX,
                 uint16_t angleY, uint16_t angleZ, int32_t placing) {
    if (!p || (p->flags & kGizmoCutsceneHidden) || Mission_BlocksPickups())
        return;
    GizmoPickupManager* m = static_cast<GizmoPickupManager*>(p->manager);
    const bool vehicle = GizmoPickup_vehicleArea();
    float d = m ? m->drawDistance : 10.0f;
    if (vehicle && d < 100.0f)
        d = 100.0f;
    float cullSq = d * d;
    // Shadows reach half the draw distance: with d = 10 the limit is 25 squared, or 5 units.
    const float shadowSq = 0.25f * d * d;
    const QoVec at = position ? *position : p->position;
    if (!(p->state & kPickupPresent) || !(p->flags & kGizmoVisible) ||
        (p->state & kPickupCollected) || !(p->state & kPickupShow))
        return;
    const PickupTypeRow* type = Pickup_DisplayType(p);
    if (!type || type->disabled)
        return;
    if (type->flags & kPickupHover)
        cullSq = kGizmoPickupHoverCullSq;
    const QoVec& eye = *reinterpret_cast<const QoVec*>(&QoCameraCurrent->mtx.m[3][0]);
    const float dx = at.x - eye.x;
    const float dz = at.z - eye.z;
    // Height is left out, so a pickup far above or below the camera is not culled for that.
    const float distSq = dx * dx + dz * dz;
    // Culling comes before any matrix work.
    if (distSq > cullSq) {
        ++PickupDraw_Record.culled;
        return;
    }
    // The variants of a type sit in consecutive model slots, starting at type->model.
    const int32_t modelIndex = type->model < 0 ? -1 : type->model + p->variant;
    QoMtx mtx;
    QoMtxSetIdentity(&mtx);
    const bool builder = (Areas_CurrentFlags() & kAreaFlagBuilder) != 0;
    if (builder && placing) {
        QoMtx r;
        QoMtxSetRotZ(&mtx, angleZ);
        QoMtxSetRotX(&r, angleX);
        QoMtxMul(&mtx, &mtx, &r);
        QoMtxSetRotY(&r, angleY);
        QoMtxMul(&mtx, &mtx, &r);
    } else if (builder) {
        QoMtxSetRotY(&mtx, p->angleY);
    } else if (type->flags & kPickupTiltSpin) {
        const float tilt = std::sin(2.0f * float(p->spin) * (2.0f * kGizmoPickupPi / 65536.0f));
        QoMtx r;
        QoMtxSetRotX(&mtx, int32_t(tilt * 1820.0f));
        QoMtxSetRotY(&r, p->spin);
        QoMtxMul(&mtx, &mtx, &r);
    } else if (type->flags & kPickupSpin) {
        QoMtxSetRotY(&mtx, p->spin);
    }
    if (Pickups_Level.scale != 1.0f)
        QoMtxScale3x3(&mtx, Pickups_Level.scale);
    if (type->flags & kPickupHover) {
        // The pickup grows in over one second, and squaring the ramp makes the start gentle. With
        // both waves at 0 the scale is 2.0 at full ramp, but 0.25 * 2.0 = 0.5 at half ramp.
        p->hoverRamp = p->hoverRamp + dt < 1.0f ? p->hoverRamp + dt : 1.0f;
        const float clock = m ? m->clock : 0.0f;
        const float a = std::sin(2.0f * kGizmoPickupPi * (0.3f * clock - std::floor(0.3f * clock)));
        const float b = std::sin(2.0f * kGizmoPickupPi * (0.6f * clock - std::floor(0.6f * clock)));
        QoMtx wobble;
        QoMtxSetRotXf(&wobble, 0.02f * a);
        QoMtxMul(&mtx, &mtx, &wobble);
        QoMtxSetRotZf(&wobble, 0.02f * b);
        QoMtxMul(&mtx, &mtx, &wobble);
        QoMtxScale3x3(&mtx, p->hoverRamp * p->hoverRamp * (3.0f * (0.5f * (a + b)) + 2.0f));
    }
    // The position goes in after the rotations, so the pickup turns about its own centre and not
    // about the world origin.
    QoMtxSetTrans(&mtx, &at);
    float fade = p->fade;
    // Curios found before blink on levels with this flag: for the last 0.2 of every 0.5 seconds
    // the fade drops to a fortieth.
    if ((type->flags & kPickupCurio) && w && w->level &&
        (w->level->flags & kGizmoPickupBlinkFound) && (PickupProgress_Answers.levelFlags & 1) &&
        GizmoPickup_fmod(GameTime, 0.5f) >= 0.3f)
        fade *= 0.025f;
    const QoHSpecial* model = GizmoPickup_model(w, modelIndex);
    if (model) {
        if (QoRndrDrawInstanceFaded(model, &mtx, fade))
            p->state |= kPickupDrawn;
        ++PickupDraw_Record.models;
    } else if (p->curioCharacter) {
        if (Pickup_RenderCurioChar(p, &mtx))
            p->state |= kPickupDrawn;
        else
            GameMessages_AddText("Curio Char Not Loaded!", &at, 1.0f, nullptr, 1.0f, 255, 255, 255,
                                 0x87, 0.0f);
    }
    if ((p->state & kPickupDrawn) && (type->extraModelA >= 0 || type->extraModelB >= 0)) {
        const float ringTime = m ? m->clock : 0.0f;
        const int32_t angle = int32_t(GizmoPickup_fmod(ringTime, 15.0f) / 15.0f * 65536.0f);
        const int16_t extras[2] = {type->extraModelA, type->extraModelB};
        for (int32_t e = 0; e < 2; ++e) {
            const QoHSpecial* ring = GizmoPickup_model(w, extras[e]);
            if (!ring)
                continue;
            QoMtx r;
            // The two extra models turn in opposite directions.
            QoMtxSetRotZ(&r, e == 0 ? -angle : angle);
            if (Pickups_Level.scale != 1.0f)
                QoMtxScale3x3(&r, Pickups_Level.scale);
            // The camera's rotation without its position turns the extra models towards the viewer
            // while they stay at the pickup.
            QoMtx cam = QoCameraCurrent->mtx;
            cam.m[3][0] = cam.m[3][1] = cam.m[3][2] = 0.0f;
            QoMtxMul(&r, &r, &cam);
            QoMtxSetTrans(&r, &at);
            QoRndrDrawInstanceFaded(ring, &r, 1.0f);
        }
    }
    if (!vehicle && p->groundHeight != kPickupNoGround && distSq < shadowSq) {
        // Lifted slightly off the ground so the shadow does not flicker against the surface.
        const QoVec shadowAt = {at.x, p->groundHeight + 0.005f, at.z};
        // The level record keeps no shadow strength yet: half strength.
        const uint8_t strength = 128;
        // The shadow fades out towards its range limit: at half of shadowSq, alpha is 0.5 * 128 =
        // 64.
        const float alpha = (1.0f - distSq / shadowSq) * float(strength);
        QoRndrAddSprite(&shadowAt, type->radius, uint16_t(alpha), p->shadowAngleX, 0,
                        p->shadowAngleZ);
        ++PickupDraw_Record.shadows;
    }
}

// ---------------------------------------------------------------------------
// Dynamic pickups

GizmoPickup* PickupManager_CreateDynamic(GizmoPickupManager* m) {
    // Fills in by hand the base fields that tie a pickup to its manager and kind; without them
    // GizmoPickup_From would reject it. Init is not run, so key and position are for the caller to
    // set. PickupManager_UpdateList deletes a dynamic pickup that lacks kPickupPresent, so that
    // bit must be set by the next update.
    if (!m)
        return nullptr;
    auto* p = static_cast<GizmoPickup*>(m->CreateGizmo(m->GetWorld(), nullptr, 0));
    if (!p)
        return nullptr;
    p->manager = m;
    p->handle = p;
    p->kindIndex = uint8_t(m->GetKindIndex());
    p->classFlag = 1;
    p->flags |= kGizmoDynamic;
    p->state |= kPickupDynamic;
    m->dynamicList.InsertAfter(p, nullptr);
    return p;
}

// Returns 1 when the pickup was deleted, after which the caller's pointer is dead. A placed
// pickup, or one from another manager's list, is not deleted and gives 0, but its glow record in
// this manager is gone by then.
int32_t PickupManager_RemoveDynamic(GizmoPickupManager* m, GizmoPickup* p) {
    if (!m || !p)
        return 0;
    PickupManager_RemoveLightOf(m, p);
    if (!(p->state & kPickupDynamic) || !m->dynamicList.Contains(p))
        return 0;
    m->dynamicList.Remove(p);
    delete p;
    return 1;
}

// ---------------------------------------------------------------------------
// The kind

GizmoManager* GizmoPickupManager_Create(WorldInfo* world) {
    if (GizKind_Pickup < 0 || GizKind_Pickup >= kGizTypeMaxKinds)
        return nullptr;
    auto* m = new GizmoPickupManager(world, uint16_t(GizKind_Pickup));
    if (!m)
        return nullptr;
    // Stored in the world so that GizmoPickupManager_Of finds it without a search.
    if (world)
        world->pickupManager = m;
    const bool vehicle = GizmoPickup_vehicleArea();
    // This draw distance stays in force for sections below version 5, which store none, apart from
    // the minimums in PrepareLoad.
    m->drawDistance = vehicle ? 100.0f : 10.0f;
    m->pickupScale = Pickups_AreaScale(currentAreaIndex);
    m->pickupGravity = Pickups_AreaGravity(world ? world->levelIndex : -1, currentAreaIndex);
    return m;
}

void GizmoPickup_Describe(int32_t kind, GizmoTypeDesc* desc) {
    *desc = GizmoType_Defaults;
    desc->typeName = "GizmoPickup";
    desc->prefix = "";
    desc->word = 0;
    desc->callbacks.createManager = GizmoPickupManager_Create;
    desc->callbacks.progressDefaults = GizmoPickup_ProgressDefaults;
    desc->callbacks.flags = 0x182;
    // From here on GizmoPickup_From accepts pickups and GizmoPickupManager_Create can succeed, so
    // the kind has to be described before a level is loaded.
    GizKind_Pickup = kind;
}

// ---------------------------------------------------------------------------
// Functions other code calls

void Pickup_SwitchOn(GizmoPickup* p, int32_t on) {
    if (!p)
        return;
    if (on) {
        // SetActive comes first and sees the active flag as it was before this call. The flag is
        // set explicitly afterwards, because SetActive changes it just for members of a group.
        p->SetActive(1);
        p->SetVisible(1);
        p->flags |= kGizmoActive;
        p->state |= kPickupSwitchedOn;
    } else {
        p->SetActive(0);
        p->SetVisible(0);
        p->flags &= uint16_t(~kGizmoActive);
    }
}

// Tells that the pickup has been switched on, not that it is active now: switching off leaves the
// bit set, and RestoreProgress uses it to keep a pickup that starts off from being hidden again.
int32_t Pickup_IsSwitchedOn(const GizmoPickup* p) {
    return p && (p->state & kPickupSwitchedOn) ? 1 : 0;
}

// Pickup_Draw sets the bit but does not clear it. Clearing it here lets the sparkles and character
// animation stop for placed pickups that are no longer drawn; dynamic ones are not touched.
void Pickups_ClearDrawnFlags(GizmoPickupManager* m) {
    if (!m)
        return;
    for (GizmoBase* g = m->gizmos.Head(); g; g = g->Next())
        static_cast<GizmoPickup*>(g)->state &= uint16_t(~kPickupDrawn);
}

// Adds up the placed pickups by their own type, whether or not they are collected, hidden or
// replaced, so the total does not shrink during play. Level_CountAvailableCoins builds on it.
int32_t Pickups_TotalValue(const WorldInfo* world) {
    const GizmoPickupManager* m = GizmoPickupManager_Of(world);
    if (!m)
        return 0;
    int32_t total = 0;
    for (GizmoBase* g = m->gizmos.Head(); g; g = g->Next())
        if (const PickupTypeRow* row = Pickups_Row(static_cast<GizmoPickup*>(g)->typeIndex))
            total += row->value;
    return total;
}

// A key other than 0 decides alone and typeIndex is then ignored. With key 0 and type -1 there is
// nothing to look for, so the answer is 0.
int32_t Pickups_Count(const WorldInfo* world, int32_t typeIndex, uint8_t key) {
    const GizmoPickupManager* m = GizmoPickupManager_Of(world);
    if (!m || (key == 0 && typeIndex == -1))
        return 0;
    int32_t n = 0;
    for (GizmoBase* g = m->gizmos.Head(); g; g = g->Next()) {
        const GizmoPickup* p = static_cast<GizmoPickup*>(g);
        if (key != 0 ? p->key == key : p->typeIndex == typeIndex)
            ++n;
    }
    return n;
}

GizmoPickup* Pickups_FindInBox(const WorldInfo* world, int32_t typeIndex, const QoVec* min,
                               const QoVec* max) {
    const GizmoPickupManager* m = GizmoPickupManager_Of(world);
    const PickupTypeRow* type = Pickups_Row(typeIndex);
    if (!m || !type || type->disabled || !min || !max)
        return nullptr;
    // The box is widened by the touch radius on every side, so a pickup that merely reaches into
    // it counts: with r = 0.3 and min->x = 2.0, x from 1.7 is accepted. The first match in list
    // order is returned, not the nearest.
    const float r = type->scaledRadius * Pickups_Level.scale;
    for (GizmoBase* g = m->gizmos.Head(); g; g = g->Next()) {
        GizmoPickup* p = static_cast<GizmoPickup*>(g);
        if (p->typeIndex != typeIndex || !(p->flags & kGizmoVisible) ||
            !(p->flags & kGizmoActive) || (p->state & kPickupCollected))
            continue;
        const QoVec& q = p->position;
        if (q.x >= min->x - r && q.x <= max->x + r && q.y >= min->y - r && q.y <= max->y + r &&
            q.z >= min->z - r && q.z <= max->z + r)
            return p;
    }
    return nullptr;
}

GizmoPickup* Pickup_FindByName(GizmoPickupManager* m, const char* name) {
    if (!m || !name)
        return nullptr;
    for (GizmoBase* g = m->gizmos.Head(); g; g = g->Next())
        if (Gizmo_NameIs(g, name))
            return static_cast<GizmoPickup*>(g);
    return nullptr;
}

// Compares squared distances, which needs no square root, and also stores the result squared.
// Hidden and collected pickups are considered too. On a tie the earlier pickup stays, and with
// none at all the result is null with a distance of 1e9.
GizmoPickup* Pickup_FindNearest(GizmoPickupManager* m, const QoVec* point, float* distanceSq) {
    GizmoPickup* best = nullptr;
    float bestSq = 1e9f;
    for (GizmoBase* g = m && point ? m->gizmos.Head() : nullptr; g; g = g->Next()) {
        QoVec d;
        QoVecSub(&d, &g->position, point);
        const float sq = QoVecDot(&d, &d);
        if (!best || sq < bestSq) {
            best = static_cast<GizmoPickup*>(g);
            bestSq = sq;
        }
    }
    if (distanceSq)
        *distanceSq = bestSq;
    return best;
}

// Without a list the id is its own index, provided it lies within PermCharTypeCount. With one, its
// place is returned: in a list of ids 7, 3, 9 the id 9 gives 2. Not found is -1, and so is the id
// -1, which therefore cannot match an empty slot.
int32_t CharList_IndexOf(int16_t characterId, const CharRosterEntry* list, int32_t count) {
    if (characterId == -1)
        return -1;
    if (!list)
        return characterId >= 0 && characterId < PermCharTypeCount ? characterId : -1;
    for (int32_t i = 0; i < count; ++i)
        if (list[i].characterId == characterId)
            return i;
    return -1;
}

// A null header gives -1, unlike a header whose entries are null, which falls back to the id
// itself.
int32_t CharList_IndexOfIn(int16_t characterId, const CharRosterHeader* header) {
    return header ? CharList_IndexOf(characterId, header->entries, header->count) : -1;
}

void GizmoPickupResetForTests() { PickupDraw_Record = PickupDrawRecord{}; }
