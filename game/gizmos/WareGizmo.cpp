/*
 * Runs the carryable items of a level: creates, loads and saves them, shows and hides them,
 * respawns them, keeps their progress, and finds or spawns them for other code. An item comes from
 * LoadData, CloneGizmo or GizItems_MakeSetItems, which give it a type and, where a scene special
 * is found, a run-time level object. GizItem_RegisterPlacement then measures that object and may
 * number the item, so it has to run after the object is attached. Init sets the starting state
 * from the placement, and the manager's Update and Draw work from there on the state in flags,
 * flagsA, flagsB, respawnTimer and flight. On deletion the plug, the carriers, the flight and the
 * object are let go in that order.
 */
#include "game/gizmos/WareGizmo.h"

#include "davade/qo3d/qoinsthandle.h"
#include "davade/qo3d/qonamedinst.h"
#include "davade/qocore/qoseams.h"
#include "davade/qocore/qostr.h"
#include "davade/qofile/qobinfile.h"
#include "davade/qomath/qoangle.h"
#include "davade/qomath/qomtx.h"
#include "dovidaz/Effects/EmitterCalls.h"
#include "dovidaz/Effects/PartSpawners.h"
#include "dovidaz/Framework/WorldQuery.h"
#include "game/characters/CharInteractions.h"
#include "game/characters/GameObjects.h"
#include "game/characters/ItemFlightParts.h"
#include "game/characters/SuperCarry.h"
#include "game/characters/gameobject.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/BlowUp.h"
#include "game/gizmokinds/BuildPieces.h"
#include "game/gizmokinds/GizDescribe.h"
#include "game/gizmos/GizFind.h"
#include "game/gizmos/GizKeep.h"
#include "game/gizmos/GizStream.h"
#include "game/gizmos/GizmoPlug.h"
#include "game/gizmos/GlowTargets.h"
#include "game/gizmos/ItemHookSlots.h"
#include "game/gizmos/LevelProp.h"
#include "game/gizmos/WareDeeds.h"
#include "game/gizmos/WareToss.h"
#include "game/gizmos/WareTote.h"
#include "game/gizmos/Wares.h"
#include "game/hud/GameMessages.h"
#include "game/interactions/CharInteractHelpers.h"
#include "game/levels/LevelBorrow.h"
#include "game/levels/LevelReleaseSeams.h"
#include "game/maths/gameprobe.h"

#include <cmath>
#include <cstdio>
#include <cstring>

// Brightness factors rewritten by GizItems_UpdatePulse; they swing around 1 between 0.5 and 1.5,
// and are 0 until its first call.
float GizItems_Pulse[4] = {};

namespace {

// Serves both as the distance handed to the item hooks and as the starting squared distance of
// GizItems_FindNearest, where it means a reach of about 31,600 units.
constexpr float kWareGizmoFar = 1e9f;
constexpr float kWareGizmoPulseAmplitude = 0.5f;
constexpr float kWareGizmoPulseBase = 1.0f;
// GetInstanceName returns a pointer to this buffer, so each successful call overwrites the name
// the one before it returned.
char g_wareGizmoInstanceName[kGizmoNameSize] = {};

// An exact comparison is enough: CloneGizmo clears a type's specialPosition to zero and fills it
// only when the level has the type's special, so zero reads as "no special here".
bool WareGizmoIsZero(const QoVec& v) { return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f; }

bool WareGizmoSuperLike(const GizItemType* type) {
    return type && (type->flags & kGizItemFlagSuperCarryLike) != 0;
}

bool WareGizmoHas(const GizItemType* type, uint64_t bit) {
    return type && (type->flags & bit) != 0;
}

// Changes the scene object only. The item's kGizmoVisible flag stays as it was, which lets the
// respawn blink switch the picture without changing the item's state.
void WareGizmoShowObject(ZuboSpecial* object, int32_t on) {
    if (object && object->sceneObject)
        object->sceneObject->SetVisible(on);
}

// Frees the flight; deletes a level object the program made (a run-time
// copy), forgets any other.
void WareGizmoRelease(GizItem* item) {
    if (item->flight)
        ItemFlight_Detach(item->flight);
    if (ZuboSpecial* object = item->object) {
        // Both pointers are cleared before the deletion, so nothing that runs during it can reach
        // the dying object through the item, and a second release finds no object.
        item->object = nullptr;
        item->levelObject = nullptr;
        if (object->IsRunTimeInstance()) {
            // An object that belongs to a list is deleted through that list; only one without an
            // owner is deleted directly.
            if (object->owner)
                object->owner->Delete(object);
            else
                delete object;
        }
    }
}

ZuboSpecialList* WareGizmoSpecials(WorldInfo* world) {
    return world ? static_cast<ZuboSpecialList*>(world->specialList) : nullptr;
}

// The blow-up gizmo of that name in the world's set, then the collection
// sets' (the world's own first, then the area's).
GizmoBase* WareGizmoFindBlowUp(WorldInfo* world, const char* name) {
    // A negative kind index, like an empty name, finds nothing, so callers need no check of their
    // own.
    const int32_t kind = Gizmo_LinkedKindIndex[2];
    if (!name || !name[0] || kind < 0)
        return nullptr;
    if (world)
        if (GizmoBase* g = Gizmos_FindObjectByName(world->gizmos, kind, name))
            return g;
    return const_cast<GizmoBase*>(
        static_cast<const GizmoBase*>(Level_FindGizmo(nullptr, world, kind, name, 0)));
}

// A name field of a type as a terminated string (the field need not hold a
// terminator).
struct WareGizmoName {
    // The extra zeroed byte ends a name that fills its whole field.
    char text[kGizItemTypeNameSize + 1] = {};
};
// Returned by value: use .text within the same expression, as in the find calls below, or keep the
// result in a named variable as GizItems_MakeSetItems does.
WareGizmoName WareGizmoField(const char (&field)[kGizItemTypeNameSize]) {
    WareGizmoName n;
    memcpy(n.text, field, kGizItemTypeNameSize);
    return n;
}
WareGizmoName WareGizmoObjectName(const GizItemType* type) {
    return type ? WareGizmoField(type->objectName) : WareGizmoName{};
}

void WareGizmoSetFlagsA(GizItem* item, uint16_t mask, bool on) {
    item->flagsA = uint16_t(on ? (item->flagsA | mask) : (item->flagsA & ~mask));
}

}  // namespace

// ---------------------------------------------------------------------------
// GizItem

GizItem::GizItem() { QoMtxSetIdentity(&matrix); }

// After OnGizmoDeleted the object pointer is already null, so the object is not deleted twice.
GizItem::~GizItem() { WareGizmoRelease(this); }

namespace {

// The character lets go of an item that leaves the world: its records of
// it are given up and every pointer to it is cleared.
void WareGizmoForget(GameObject* ch, GizItem* item) {
    if (!ch)
        return;
    for (CarriedItem* r = ch->carriedHead; r;) {
        // The next record is read first because giving up a record may take it out of the list.
        CarriedItem* next = r->next;
        if (r->item == item)
            Char_GiveUpRecord(ch, r);
        r = next;
    }
    if (ch->interaction == item)
        Character_ClearInteractTarget(ch);
    if (ch->interactFrameTarget == item) {
        ch->interactFrameTarget = nullptr;
        ch->interactFrameKind = kGlowNone;
    }
    if (ch->pendingPickUp == item)
        ch->pendingPickUp = nullptr;
    if (ch->aimTarget == item) {
        ch->aimTarget = nullptr;
        ch->aimTargetKind = kItemAimNone;
    }
    // itemTarget holds a carry record for some deeds and an item for others. The address is
    // compared only for the three kinds whose target is an item.
    if (ch->itemTarget == item &&
        (ch->itemKind == kItemDeedHide || ch->itemKind == kItemDeedPickUp ||
         ch->itemKind == kItemDeedHandOver))
        ch->itemTarget = nullptr;
}

}  // namespace

// Goes through the global character array and then the level's own list. A character in both is
// visited twice, which does no harm because its pointers to the item are already clear the second
// time. The base class's own release comes last.
void GizItem::ReleaseCharacters() {
    for (int32_t i = 0; GameObjects && i < NumGameObjects; ++i)
        WareGizmoForget(&GameObjects[i], this);
    if (WorldInfo* w = manager ? manager->world : nullptr; w && w->charList)
        for (int32_t i = 0; i < w->charListCount; ++i)
            WareGizmoForget(w->charList[i].character, this);
    GizmoBase::ReleaseCharacters();
}

uint64_t GizItem::TypeFlags() const { return type ? type->flags : 0; }

int32_t GizItem::KindId() const { return type ? int32_t(type->typeIndex) : kGizItemNoKind; }

Entity* GizItem::Body() const { return object ? object->GetBody() : nullptr; }

int GizItem::GetOutputCount() { return 1; }

// The single output turns 1 once kGizItemTaken is set. Without force, an item that is hidden or
// inactive reports 0 even if it was taken.
int GizItem::GetOutput(int index, int force) {
    if (index != 0)
        return 0;
    if (force || ((flags & kGizmoVisible) && (flags & kGizmoActive)))
        return (flagsB & kGizItemTaken) ? 1 : 0;
    return 0;
}

const char* GizItem::GetOutputName(int index) { return index == 0 ? "Picked Up" : nullptr; }

// Returns 2 when the active flag really changed and 0 when it already had that value.
int GizItem::SetActive(int on) {
    const uint16_t before = flags;
    flags = uint16_t(on ? (flags | kGizmoActive) : (flags & ~kGizmoActive));
    return before != flags ? 2 : 0;
}

// With bit 0 of testFlags nothing is changed: the result says whether the call would change the
// active flag. An active item asked about finished = 1 gives 1, an inactive one gives 0. Without
// the bit, finished means inactive and the result is 1 whether or not anything changed.
int GizItem::SetFinished(int finished, int testFlags) {
    if (testFlags & 1)
        return (flags & kGizmoActive) ? (finished ? 1 : 0) : (finished ? 0 : 1);
    SetActive(finished ? 0 : 1);
    return 1;
}

// The flag is kept even for an item without an object, since Update, Draw and the progress arrays
// read it.
void GizItem::SetVisible(int on) {
    flags = uint16_t(on ? (flags | kGizmoVisible) : (flags & ~kGizmoVisible));
    if (!object)
        return;
    // A flying item is shown too: its flight's draw moves it along.
    WareGizmoShowObject(object, on ? 1 : 0);
    // For super-carry-like types the body hook follows visibility; other types keep the hook value
    // they had.
    if (WareGizmoSuperLike(type))
        object->CallBodyHook(on ? 1 : 0);
}

void GizItem::SetLayer(int newLayer, int keepHigher) {
    if (object)
        object->SetMinAnimLevel(newLayer, keepHigher);
}

// Also run again on every item by RestoreProgress, so it must bring a used item back to its
// starting state and not rely on a fresh one. The object, type, angles and position have to be set
// before it.
void GizItem::Init(WorldInfo*) {
    SetPosition(&position);
    home = position;
    ForceAttachmentUpdate();
    if (flagsA & kGizItemTemplate)
        flags = uint16_t(flags & ~(kGizmoVisible | kGizmoActive));
    else
        flags = uint16_t(flags | kGizmoVisible | kGizmoActive);
    // Only a placed item is certain to lose its carried flag here. One without a placement may
    // keep it, and is then hidden at the end of this method.
    if (placement.IsPlaced())
        flagsB = uint16_t(flagsB & ~kGizItemCarried);
    flagsB = uint16_t((flagsB & ~(kGizItemLaunchHigh | kGizItemHeldBack | kGizItemTaken)) |
                      kGizItemAvailable);
    current = position;
    // kGizItemRespawning is what allows Update to count respawnTimer down, so each item leaves
    // Init able to come back.
    flagsA = uint16_t((flagsA & ~(kGizItemUsedUp | kGizItemDropClear)) | kGizItemRespawning);
    if (!object)
        return;
    // An object made by GizItem_AttachSpecial is posed from the item's angles and position. Any
    // other object, such as the one CloneGizmo adds, already stands where it should, so current is
    // read back from it.
    if (flagsA & kGizItemOwnObject) {
        QoMtx m;
        Gizmo_MtxFromAngles(&m, angleX, angleY, angleZ);
        QoMtxSetTrans(&m, &position);
        object->SetWorldMatrix(&m);
    } else {
        current = object->GetPosition();
    }
    object->CallBodyHook(WareGizmoSuperLike(type) || WareGizmoHas(type, kGizItemFlagTerrain) ? 1
                                                                                             : 0);
    object->SetBodyEnabled(0);
    // SetVisible(0) also clears the flag, so a carried item counts as hidden. The other branch
    // shows only the scene object because the flag is already set and the hook has just been
    // called.
    if (!(flags & kGizmoVisible) || (flagsB & kGizItemCarried))
        SetVisible(0);
    else
        WareGizmoShowObject(object, 1);
}

// Reads the fields in the order SaveData writes them, each behind the section version that has it.
// A version 5 section, for example, gives angles and the two names but leaves plugId and
// destructible untouched. A string must be read even when its value is of no use, or all later
// reads would be out of step. Returns 0 when a string cannot be read.
int GizItem::LoadData(WorldInfo* world, int sectionVersion) {
    flagsA = uint16_t(flagsA | kGizItemFromFile);
    if (sectionVersion >= 5) {
        angleX = uint16_t(BinFileReadShort());
        angleY = uint16_t(BinFileReadShort());
        angleZ = uint16_t(BinFileReadShort());
    }
    if (sectionVersion >= 3) {
        char typeName[kGizItemNameSize];
        char objectName[kGizItemNameSize];
        if (GizRead_String(typeName) < 0)
            return 0;
        // A name no type has goes through the manager's name mapping.
        type = nullptr;
        if (typeName[0]) {
            type = GizItemTypes_FindByName(world, typeName);
            // The kind test is what makes the cast to GizItemManager valid.
            if (!type && manager && manager->GetKindIndex() == kindIndex)
                type = static_cast<GizItemManager*>(manager)->MapName(world, typeName);
        }
        const int32_t haveObject = GizRead_String(objectName);
        if (haveObject < 0)
            return 0;
        // A negative length is a failed read and zero an empty name. Without a type or a world the
        // name is still consumed, but no object is made and no placement registered.
        if (haveObject > 0 && type && world) {
            // A name the scene lacks leaves the handle empty: the item then
            // shows the world's "defaultitem".
            QoHSpecial handle = {};
            QoSpecialFind(world->levelScene, &handle, objectName);
            GizItem_AttachSpecial(this, world, &handle, type);
            // Comes after the attach because it measures the item's object.
            GizItem_RegisterPlacement(this, world);
        }
    }
    if (sectionVersion >= 6)
        plugId = uint16_t(BinFileReadShort());
    if (sectionVersion >= 7) {
        char blowUpName[kGizItemNameSize];
        const int32_t read = GizRead_String(blowUpName);
        if (read < 0)
            return 0;
        destructible[0] = 0;
        // The name is kept only if such a blow-up can be found now. Otherwise destructible stays
        // empty and the item breaks with its type's own effects, see GizItem_PlayDestroyEffects.
        if (read > 0 && WareGizmoFindBlowUp(world, blowUpName))
            QoStrNCpy(destructible, blowUpName, kGizItemNameSize);
    }
    return 1;
}

int GizItem::SaveData(GizSaveContext*) {
    GizWrite_UShort(angleX);
    GizWrite_UShort(angleY);
    GizWrite_UShort(angleZ);
    char cut[kGizItemNameSize] = {};
    if (type)
        memcpy(cut, type->name, kGizItemTypeNameSize);  // an unterminated field stays in bounds
    // A null string is written for an item without a type, so the number and order of the fields
    // stay the same for each item.
    GizWrite_String(type ? cut : nullptr);
    // The level special the item shows, not its run-time copy (whose name
    // is numbered afresh on each load).
    const ZuboSpecial* shown = object && object->definition ? object->definition : object;
    const char* objectName = shown ? shown->GetName() : nullptr;
    cut[0] = 0;
    if (objectName)
        QoStrNCpy(cut, objectName, kGizItemNameSize);
    GizWrite_String(objectName ? cut : nullptr);
    GizWrite_UShort(plugId);
    GizWrite_String(destructible[0] ? destructible : nullptr);
    return 1;
}

void GizItem::LoadInstanceData(WorldInfo*, int value) {
    flagsA = uint16_t(flagsA | kGizItemFromFile);
    // An instance stores only its plug number, and here value plays the part of the version: below
    // 3 nothing is read.
    if (value >= 3)
        plugId = uint16_t(BinFileReadShort());
}

void GizItem::SaveInstanceData(GizSaveContext*) { GizWrite_UShort(plugId); }

// Moves the object and home to the edited angles and position; current and the stored matrix are
// left as they are.
void GizItem::UpdatePlacement() {
    if (object) {
        QoMtx m;
        Gizmo_MtxFromAngles(&m, angleX, angleY, angleZ);
        QoMtxSetTrans(&m, &position);
        object->SetWorldMatrix(&m);
    }
    home = position;
}

// Builds on an identity matrix, so the item loses any rotation it had.
void GizItem::MoveTo(const QoVec* point) {
    if (!point)
        return;
    QoMtx m;
    QoMtxSetIdentity(&m);
    QoMtxSetTrans(&m, point);
    SetMatrix(&m);
}

// Sets the live pose: matrix, current and the object. position and home are not touched, so a
// caller that wants the item to stay there, such as GizItem_OnRest, sets position itself.
void GizItem::SetMatrix(const QoMtx* matrix) {
    if (!matrix)
        return;
    this->matrix = *matrix;
    QoMtxGetTrans(matrix, &current);
    if (object)
        object->SetWorldMatrix(matrix);
}

// Takes over the block it is given and returns the one to keep, or null. The caller must store the
// result, because the old block is deleted whenever there is no piece to show or its count is not
// 1.
void* GizItem::UpdateBuildItArray(WorldInfo* world, void* block, int mode) {
    auto* array = static_cast<GizBuildItArray*>(block);
    ZuboSpecial* shown = nullptr;
    // A piece exists only in mode 1 and for a type whose special the level has.
    if (mode == 1 && type && !WareGizmoIsZero(type->specialPosition))
        shown = Level_FindSpecial(nullptr, world, WareGizmoObjectName(type).text);
    if (!shown) {
        delete array;
        return nullptr;
    }
    if (!array || array->count != 1) {
        delete array;
        array = GizBuildItArray::Create(1);
        if (!array)
            return nullptr;
    }
    array->flags = 0;  // the previewing builder draws the piece
    array->owner = this;
    GizBuildItItem& item = *array->items[0];
    item.object = shown;
    // Lying on its side at the item, on the ground under it (half a unit
    // lower without ground), lifted by the lowest point of its bounds; built,
    // it stands at the item's own placement.
    Gizmo_MtxFromAngles(&item.startPose, 0x4000, angleY, 0);
    QoVec at = position;
    const float ground = ProbeSolidGroundHeight(&position);
    at.y = ground != kNoGroundHeight ? ground : position.y - 0.5f;
    if (const QoHSpecial* handle = shown->GetHandle()) {
        QoVec lo = {}, hi = {};
        QoSpecialGetBounds(handle, &lo, &hi);
        // With the ground at 2.0 and a lowest bound of -0.3, the piece starts at 2.3. Without
        // ground, an item at 2.0 gives 1.5 and then 1.8.
        at.y -= lo.y;
    }
    QoMtxSetTrans(&item.startPose, &at);
    Gizmo_MtxFromAngles(&item.endPose, angleX, angleY, angleZ);
    QoMtxSetTrans(&item.endPose, &position);
    item.currentPose = item.startPose;
    return array;
}

// Works on the scene object and leaves kGizmoVisible alone, so the end of the cutscene can bring
// back the state the item had.
void GizItem::SetHiddenByCutscene(int on) {
    SetCutsceneHiddenFlag(on != 0);
    if (object && object->sceneObject)
        object->sceneObject->SetVisible(on ? 0 : ((flags & kGizmoVisible) ? 1 : 0));
}

// ---------------------------------------------------------------------------
// GizItemManager

void GizItemManager::Update(WorldInfo* world, float dt) {
    const uint32_t frame = world ? uint32_t(world->frameCounter) : 0u;
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next()) {
        auto* item = static_cast<GizItem*>(g);
        // One of the two flags is enough. With both clear, nothing below runs for the item, the
        // respawn countdown included.
        if (!(item->flags & (kGizmoVisible | kGizmoActive)) || !item->object)
            continue;
        // A flying item is moved by its flight, and a carried, held back or used up one does not
        // lie at its place, so none of them may be posed or pushed from here.
        if ((item->flagsB & (kGizItemCarried | kGizItemHeldBack)) || item->IsUsedUp() ||
            item->flight)
            continue;
        // A taken item no longer follows its attachment. For the others the pose is rebuilt from
        // the item's own angles each time before the attachment is applied, so its effect does not
        // pile up from frame to frame.
        if (!(item->flagsB & kGizItemTaken) && item->IsAttachmentActive() &&
            item->UpdateAttachmentPosition()) {
            QoMtx m;
            Gizmo_MtxFromAngles(&m, item->angleX, item->angleY, item->angleZ);
            item->ApplyAttachment(&m, &item->current, 0);
            QoMtxSetTrans(&m, &item->current);
            item->object->SetWorldMatrix(&m);
        }
        // The game's per-item hook (item hook slot 0). Its item and kind
        // records are the carrying layer's, which a placed item does not
        // have yet, so both go as null.
        if (ItemSlot_SoundAndLight) {
            ItemSlot_SoundAndLight(nullptr, nullptr, nullptr, nullptr,
                                   item->object->GetWorldMatrix(), kWareGizmoFar, item->serial);
            // A timer of 0 means the item is present: push-back types other than terrain then push
            // characters, using 0.7 of the radius. While the timer runs, only super-carry types
            // push, using the full radius. For a radius of 2 that is 1.4 against 2. Both depend on
            // the hook above being set.
            if (item->respawnTimer == 0.0f) {
                if (WareGizmoHas(item->type, kGizItemFlagPushBack) &&
                    !WareGizmoHas(item->type, kGizItemFlagTerrain))
                    Chars_RepelFromPoint(&item->current, 0.7f * item->radius, nullptr, nullptr,
                                         nullptr, nullptr, 0, 5.0f, 5);
            } else if (WareGizmoHas(item->type, kGizItemFlagSuperCarry)) {
                Chars_RepelFromPoint(&item->current, 1.0f * item->radius, nullptr, nullptr, nullptr,
                                     nullptr, 0, 3.0f, 5);
            }
        }
        if ((item->flagsA & kGizItemRespawning) && item->respawnTimer > 0.0f) {
            item->respawnTimer -= dt;
            if (item->respawnTimer <= 0.0f) {
                // Set to exactly 0 because the push test above compares with 0; a small negative
                // rest would count as still waiting.
                item->respawnTimer = 0.0f;
                item->SetActive(1);
                item->flagsB = uint16_t(item->flagsB | kGizItemAvailable);
                // Also ends the blink in the shown state, whichever half of the cycle the last
                // frame was in.
                item->SetVisible(1);
                // Comes after SetVisible, which calls the same hook for super-carry-like types, so
                // the terrain flag decides the last value.
                item->object->CallBodyHook(WareGizmoHas(item->type, kGizItemFlagTerrain) ? 1 : 0);
            } else if (item->respawnTimer <= kGizItemBlinkTime) {
                // Shown for the first half of each cycle and hidden for the second: a cycle of 8
                // frames, say, would show frames 0 to 3 and hide 4 to 7.
                WareGizmoShowObject(item->object,
                                    frame % kGizItemBlinkFrames < kGizItemBlinkFrames / 2 ? 1 : 0);
            }
        }
    }
}

void GizItemManager::Draw(WorldInfo*, float) {
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next()) {
        auto* item = static_cast<GizItem*>(g);
        // Only the particle hook is run here, and below only for an item whose scene object
        // carries the drawn flag.
        if (!item->object || (item->flagsB & kGizItemCarried) || item->IsUsedUp() || item->flight ||
            !(item->flags & kGizmoVisible))
            continue;
        const SceneObject* scene = item->object->sceneObject;
        // Item hook slot 1, with null item and kind records as in Update.
        if (scene && (scene->sceneFlags & SceneObject::kDrawn) && ItemSlot_Particles)
            ItemSlot_Particles(nullptr, nullptr, nullptr, nullptr, item->object->GetWorldMatrix(),
                               kWareGizmoFar, item->serial);
    }
}

void GizItemManager::OnLevelEnd(int) {
    GizmoBase* g = gizmos.Head();
    while (g) {
        // Taken before the removal, after which the item's own link can no longer be read.
        GizmoBase* next = g->Next();
        auto* item = static_cast<GizItem*>(g);
        // Items from the level file and marked ones stay; the rest were made during play and go
        // with the level.
        if (!(item->flagsA & kGizItemFromFile) && !item->IsMarked())
            RemoveGizmo(item, 0);
        g = next;
    }
}

namespace {

// Placed items that were not spawned with their placement kept: the items
// the progress arrays hold, in list order.
bool WareGizmoCounted(const GizItem* item) {
    // Create, store and restore must all use this same test and list order, because a bit is tied
    // to its item by its index alone. If the second of three items is not counted, bits 0 and 1
    // belong to the first and third.
    return item->placement.IsPlaced() && !(item->flagsA & kGizItemKeepPlace);
}

}  // namespace

void* GizItemManager::CreateProgress(WorldInfo*) {
    int32_t count = 0;
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next())
        count += WareGizmoCounted(static_cast<GizItem*>(g)) ? 1 : 0;
    // Array 0 holds the active bits and array 1 the visible ones.
    return GizmoProgress_CreateArrays(2, count);
}

void GizItemManager::StoreProgress(WorldInfo*, void* block) {
    auto* progress = static_cast<GizmoProgress*>(block);
    GizmoProgressItem* active = progress ? progress->Item(0) : nullptr;
    GizmoProgressItem* visible = progress ? progress->Item(1) : nullptr;
    if (!active || !visible)
        return;
    // Bits that no item fills keep the value 1, so they read as active and visible.
    active->SetAll(1);
    visible->SetAll(1);
    int32_t i = 0;
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next()) {
        if (!WareGizmoCounted(static_cast<GizItem*>(g)))
            continue;
        active->SetBit(i, (g->flags & kGizmoActive) ? 1 : 0);
        visible->SetBit(i, (g->flags & kGizmoVisible) ? 1 : 0);
        ++i;
    }
}

void GizItemManager::RestoreProgress(WorldInfo* w, void* block) {
    // Every item is first put back to its starting state, counted or not, so those without a saved
    // bit end in a known state too. The saved bits must come after this or Init would undo them.
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next())
        g->Init(w);
    auto* progress = static_cast<GizmoProgress*>(block);
    GizmoProgressItem* active = progress ? progress->Item(0) : nullptr;
    GizmoProgressItem* visible = progress ? progress->Item(1) : nullptr;
    if (!active || !visible)
        return;
    int32_t i = 0;
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next()) {
        auto* item = static_cast<GizItem*>(g);
        if (!WareGizmoCounted(item))
            continue;
        // A record made for fewer items leaves the later ones as Init left
        // them.
        if (i < active->entryCount)
            item->SetActive(active->GetBit(i));
        if (i < visible->entryCount) {
            if (visible->GetBit(i)) {
                // Set directly and not through SetVisible, so the body hook keeps the value Init
                // gave it. Hiding goes through SetVisible, which also turns the hook off for
                // super-carry-like types.
                item->flags = uint16_t(item->flags | kGizmoVisible);
                WareGizmoShowObject(item->object, 1);
            } else {
                item->SetVisible(0);
            }
        }
        ++i;
    }
}

// Draws a faded preview and changes no item. The first three words are the angles. Returns 0 when
// the level lacks the type's special; a result of 1 does not promise that something was drawn.
int GizItemManager::PlaceGizmo(GizmoBase* gizmo, const QoVec* at, int word0, int word1, int word2,
                               float, int word3, int, float) {
    auto* item = static_cast<GizItem*>(gizmo);
    if (!item || !at || !item->type)
        return 0;
    if (WareGizmoIsZero(item->type->specialPosition))
        return 0;
    QoMtx m;
    Gizmo_MtxFromAngles(&m, uint16_t(word0), uint16_t(word1), uint16_t(word2));
    QoVec where = *at;
    if (item->GetAttachment() && (item->GetAttachment()->flags & kGizmoAttachMade))
        item->ApplyAttachment(&m, &where, 0);
    QoMtxSetTrans(&m, &where);
    // The item's level object, or else its type's special, drawn faded by
    // the colour word's top byte.
    const ZuboSpecial* shown = item->object;
    if (!shown)
        shown = Level_FindSpecial(nullptr, GetWorld(), WareGizmoObjectName(item->type).text);
    if (const QoHSpecial* handle = shown ? shown->GetHandle() : nullptr)
        QoRndrDrawInstanceFaded(handle, &m, float(uint32_t(word3) >> 24) / 255.0f);
    return 1;
}

// LoadData picks its fields by this number, so it has to rise with any change to what SaveData
// writes.
int GizItemManager::GetSectionVersion() { return kGizItemSectionVersion; }

void GizItemManager::AfterLevelLoad(WorldInfo*) {
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next())
        if (ZuboSpecial* object = static_cast<GizItem*>(g)->object)
            object->flags = uint16_t(object->flags | kZuboSpecialMatrixSaved);
}

// The name mapping: a gizmo name stands for the item type of that name, or,
// when it ends in "_item" (a template item's name), for the type named by
// the rest.
GizItemType* GizItemManager::MapName(WorldInfo* world, const char* name) {
    if (!name || !name[0])
        return nullptr;
    // A full match wins, so a type whose own name ends in "_item" is found before anything is cut
    // off.
    if (GizItemType* t = GizItemTypes_FindByName(world, name))
        return t;
    constexpr int32_t kSuffix = 5;  // "_item"
    const int32_t length = int32_t(strnlen(name, kGizmoNameSize));
    // "crate_item" has 10 characters and leaves "crate". A bare "_item" is refused because nothing
    // would be left, and so is a name with no end within kGizmoNameSize. The ending is compared
    // without regard to case.
    if (length <= kSuffix || length >= kGizmoNameSize ||
        QoStrICmp(name + length - kSuffix, "_item") != 0)
        return nullptr;
    char stem[kGizmoNameSize] = {};
    memcpy(stem, name, size_t(length - kSuffix));
    return GizItemTypes_FindByName(world, stem);
}

// A type name and its template's name lead to the same result: "crate" and "crate_item" both give
// "crate_item" if the type is called "crate". Null when no type fits.
const char* GizItemManager::GetInstanceName(WorldInfo* world, const char* name) {
    const GizItemType* t = MapName(world, name);
    if (!t)
        return nullptr;
    snprintf(g_wareGizmoInstanceName, sizeof g_wareGizmoInstanceName, "%s_item",
             WareGizmoField(t->name).text);
    return g_wareGizmoInstanceName;
}

void GizItemManager::OnGizmoDeleted(GizmoBase* gizmo) {
    if (!gizmo)
        return;
    auto* item = static_cast<GizItem*>(gizmo);
    // Nothing may keep the item once it goes: its plug and its carriers let
    // go of it first.
    if (GizmoPlug* plug = item->plug) {
        // The plug may hold a different item by now, so it is emptied only if it still holds this
        // one.
        if (plug->heldItem == item)
            plug->heldItem = nullptr;
        item->plug = nullptr;
    }
    SuperCarry_ReleaseItem(item);
    WareGizmoRelease(item);
}

// The item starts without a type or an object; whoever adds it must set them and register its
// placement.
GizmoBase* GizItemManager::CreateGizmo(WorldInfo*, const QoVec*, uint16_t) { return new GizItem(); }

// Only the type is taken from the source. The copy gets its own level object and placement, and
// its starting state has to come from Init afterwards.
GizmoBase* GizItemManager::CloneGizmo(WorldInfo* world, GizmoBase* sourceGizmo, const QoVec* at,
                                      uint16_t, uint16_t yaw, uint16_t, void* extra) {
    auto* source = static_cast<GizItem*>(sourceGizmo);
    if (!source)
        return nullptr;
    GizItemType* t = source->type;
    const ZuboSpecial* definition = nullptr;
    if (t) {
        // Refreshed on the shared type for this world, and left at zero if the special is missing.
        // PlaceGizmo and UpdateBuildItArray test it before they show anything.
        t->specialPosition = QoVec{};
        definition = Level_FindSpecial(nullptr, world, WareGizmoObjectName(t).text);
        if (definition)
            t->specialPosition = definition->GetPosition();
    }
    if (!definition)
        definition = Level_FindSpecial(nullptr, world, "defaultitem");
    // Without a definition the item has no level object; update and draw
    // skip it.
    auto* item = static_cast<GizItem*>(AddGizmo(world, at, yaw, 0));
    if (!item)
        return nullptr;
    item->type = t;
    ZuboSpecialList* list = definition ? WareGizmoSpecials(world) : nullptr;
    if (list) {
        // The copy keeps the rotation of the definition, and only its position is replaced by the
        // requested point. Without a point it stays where the definition is.
        QoMtx m = *definition->GetWorldMatrix();
        item->object = list->Add(definition, &m, extra, 1);
        item->levelObject = item->object;
        if (item->object && at) {
            QoMtxSetTrans(&m, at);
            item->object->SetWorldMatrix(&m);
        }
    }
    GizItem_RegisterPlacement(item, world);
    return item;
}

// ---------------------------------------------------------------------------
// Registry callbacks and lookups

GizmoManager* GizItem_CreateManager(WorldInfo* world) {
    return new GizItemManager(world, uint16_t(GizKind_Item < 0 ? 0 : GizKind_Item));
}

// The checked way from a gizmo to an item: null for a null gizmo, for another kind, or while the
// item kind has no index.
GizItem* GizItem_From(GizmoBase* gizmo) {
    if (!gizmo || GizKind_Item < 0 || gizmo->kindIndex != GizKind_Item)
        return nullptr;
    return static_cast<GizItem*>(gizmo);
}

GizItemManager* GizItems_GetManager(const WorldInfo* world) {
    return world ? GizItems_GetSetManager(world->gizmos) : nullptr;
}

GizItemManager* GizItems_GetSetManager(const GizmoSet* set) {
    if (GizKind_Item < 0)
        return nullptr;
    return static_cast<GizItemManager*>(Gizmos_GetManager(set, GizKind_Item));
}

// ---------------------------------------------------------------------------
// Item services

int32_t GizItem_AttachSpecial(GizItem* item, WorldInfo* world, const QoHSpecial* handle,
                              GizItemType* t) {
    // No handle at all fails; an empty handle (a find that failed) falls
    // back to the world's "defaultitem".
    if (!item || !world || !handle || item->object)
        return 0;
    ZuboSpecialList* list = WareGizmoSpecials(world);
    const ZuboSpecial* definition = nullptr;
    if (QoSpecialExists(handle)) {
        // The level's special is looked up by the position of the scene special, and by handle
        // only once it has been added to the list.
        if (const QoVec* at = QoSpecialGetPosition(handle))
            definition = list ? list->FindAtPosition(*at) : nullptr;
        // A scene special the level has not listed yet gets its level
        // special object now.
        if (!definition && list) {
            SpecialList_Add(list, handle);
            definition = list->FindBySpecial(handle);
        }
    } else {
        definition = Level_FindSpecial(nullptr, world, "defaultitem");
    }
    if (!definition || !list)
        return 0;
    // The item gets a copy of its own, so moving, hiding or deleting it leaves the definition and
    // other items of that type alone.
    ZuboSpecial* made = list->Add(definition, definition->GetWorldMatrix(), item, 1);
    if (!made)
        return 0;
    item->object = made;
    item->levelObject = made;
    // Tells Init to pose this object from the item's angles and position.
    item->flagsA = uint16_t(item->flagsA | kGizItemOwnObject);
    item->type = t;
    return 1;
}

// Not to be repeated lightly: each call for an eligible item uses up another slot number.
// Templates and owned items get no placement, so their flags must be set before the call.
void GizItem_RegisterPlacement(GizItem* item, WorldInfo* world) {
    if (!item)
        return;
    item->placement.SetPlaced(false);
    auto* m = static_cast<GizItemManager*>(item->manager);
    if (!(item->flagsA & kGizItemTemplate) && !(item->flagsB & kGizItemOwned) && m) {
        const bool noLevel = !world || world->levelIndex < 0 || world->levelIndex == 0xFFFF;
        item->placement.SetPlaced(true);
        item->placement.SetLevelIndex(noLevel ? kGizItemAnyLevel : uint16_t(world->levelIndex));
        // The slot keeps the low seven bits of the count, so numbers repeat after 128 items: a
        // count of 129 gives slot 1.
        item->placement.SetSlot(uint16_t(m->placedCount & 0x7F));
        ++m->placedCount;
    }
    if (item->object) {
        // Without a handle the measures all stay zero.
        QoVec centre = {}, lo = {}, hi = {};
        float r = 0.0f;
        if (const QoHSpecial* h = item->object->GetHandle()) {
            QoSpecialGetBoundSphere(h, &centre, &r);
            QoSpecialGetBounds(h, &lo, &hi);
        }
        item->radius = r;
        item->centreHeight = centre.y;
        // The height at which a sphere of this radius just touches the lowest point: a bound of
        // -0.5 and a radius of 0.8 give 0.3.
        item->baseHeight = lo.y + r;
        item->boundsMin = lo;
        item->boundsMax = hi;
        item->object->SetBodyEnabled(0);
    }
    if (item->type)
        item->life = item->type->lifetime;
}

void GizItem_SetHome(GizItem* item, const QoVec* point) {
    if (item && point)
        item->home = *point;
}

// Needs an item of the type somewhere in the world's sets to copy from, and returns null when
// there is none. Without a point the new item appears at the origin.
GizItem* GizItems_Spawn(WorldInfo* world, GizItemType* t, void* keep, int32_t keepPlacement,
                        const QoVec* at) {
    if (!t)
        return nullptr;
    GizItemManager* target = GizItems_GetManager(world);
    if (!target)
        return nullptr;
    GizItem* templ = nullptr;
    for (const ZuboSetCollection* c : ZuboSetCollection_Walk(nullptr, world, true).lists)
        for (ZuboSetNode* n = c ? c->sets.Head() : nullptr; n && !templ; n = n->Next()) {
            GizItemManager* m =
                n->set ? GizItems_GetSetManager(static_cast<GizmoSet*>(n->set->gizmoSet)) : nullptr;
            // Only a gizmo that is not itself made from a template will do; the first one found
            // ends the search.
            for (GizmoBase* g = m ? m->gizmos.Head() : nullptr; g; g = g->Next())
                if (!g->templateGizmo && static_cast<GizItem*>(g)->type == t) {
                    templ = static_cast<GizItem*>(g);
                    break;
                }
        }
    if (!templ)
        return nullptr;
    const QoVec origin = {};
    auto* item = static_cast<GizItem*>(target->CreateInstance(world, templ, at ? at : &origin, 0, 0,
                                                              0, 0, 0, nullptr, keep ? 0 : 1));
    if (!item)
        return nullptr;
    WareGizmoSetFlagsA(item, kGizItemKeepPlace, keepPlacement != 0);
    // With keep the item is returned before Init, so its starting flags are not set here.
    if (keep)
        return item;
    // The item gives back the placement it got on creation, and the count goes down with it so
    // that the next registration takes the same slot. Either way the progress arrays skip the
    // item: it is unplaced here, or carries kGizItemKeepPlace.
    if (!keepPlacement && item->placement.IsPlaced()) {
        item->placement.SetPlaced(false);
        --target->placedCount;
    }
    item->Init(world);
    return item;
}

void GizItems_MakeSetItems(WorldInfo* world, ZuboSet* set) {
    if (!set || !set->playerItemTypes || !set->gizmoSet)
        return;
    auto* list = static_cast<GizItemTypeList*>(set->playerItemTypes);
    auto* gizmoSet = static_cast<GizmoSet*>(set->gizmoSet);
    GizItemManager* m = GizItems_GetSetManager(gizmoSet);
    if (!m)
        return;
    const QoVec origin = {};
    for (int32_t i = 0; i < list->count; ++i) {
        // The item will point into the set's list, which therefore must neither move nor be freed
        // while the item lives.
        GizItemType* t = &list->types[i];
        auto* item = static_cast<GizItem*>(m->AddGizmo(world, &origin, 0, 1));
        if (!item)
            continue;
        const WareGizmoName typeName = WareGizmoField(t->name);
        // The cuts of 26, 27 and 25 characters leave room for the endings: 26 + 5, 27 + 4 and 25 +
        // 6 all make at most 31 characters.
        GizItems_MakeSetName(gizmoSet, item, typeName.text, 26, "_item");
        // Must be set before the registration below, or the template would take a placement slot.
        item->flagsA = uint16_t(item->flagsA | kGizItemTemplate);
        item->SetSharedFlag(true);
        item->type = t;
        GizItem_RegisterPlacement(item, world);
        item->SetActive(0);
        item->SetVisible(0);
        const int32_t digKind = Gizmo_LinkedKindIndex[0];
        GizmoManager* digs = digKind >= 0 ? Gizmos_GetManager(gizmoSet, digKind) : nullptr;
        GizmoBase* dig = digs ? digs->AddGizmo(world, &item->position, item->angleY, 1) : nullptr;
        // Without a dig the type gets no group either, but its template item stays.
        if (!dig)
            continue;
        GizItems_MakeSetName(gizmoSet, dig, typeName.text, 27, "_dig");
        dig->Init(world);
        dig->SetSharedFlag(true);
        GizmoManager* groups =
            GizKind_Group >= 0 ? Gizmos_GetManager(gizmoSet, GizKind_Group) : nullptr;
        if (GizmoBase* group = groups ? groups->AddGizmo(world, &item->position, 0, 1) : nullptr)
            GizItems_MakeSetName(gizmoSet, group, typeName.text, 25, "_group");
    }
}

void GizItems_MakeSetName(GizmoSet* set, GizmoBase* gizmo, const char* typeName, int32_t cut,
                          const char* suffix) {
    char base[kGizmoNameSize] = {};
    snprintf(base, sizeof base, "%.*s%s", int(cut), typeName ? typeName : "", suffix);
    // Cleared before the test so that the gizmo's own earlier name cannot count as a clash, and so
    // that it ends up empty when no name fits.
    gizmo->name[0] = 0;
    // A unique name keeps the base when no other gizmo has it, else the
    // first free number appended; an empty name when none fits.
    if (Gizmos_IsNameUnique(set, base)) {
        QoStrNCpy(gizmo->name, base, kGizmoNameSize);
        return;
    }
    char unique[kGizmoNameSize] = {};
    if (Gizmos_MakeUniqueName(set, "", base, unique, kGizmoNameSize))
        QoStrNCpy(gizmo->name, unique, kGizmoNameSize);
}

// best goes in as the largest squared distance accepted and comes out as the one found. Passing
// the same variable through several managers in turn thus finds the nearest overall: keep the last
// result that is not null. A null best means no real limit.
GizItem* GizItems_FindNearest(GizItemManager* manager, const QoVec* point, int32_t availableOnly,
                              float* best) {
    float bestSq = best ? *best : kWareGizmoFar;
    GizItem* found = nullptr;
    // best is left as it was in this case.
    if (!manager || !point)
        return nullptr;
    for (GizmoBase* g = manager->gizmos.Head(); g; g = g->Next()) {
        auto* item = static_cast<GizItem*>(g);
        QoVec from;
        if (availableOnly) {
            // An item must be shown, active, available and in nobody's hands to count. It is then
            // measured from where it is now, while the other mode uses its placed position and
            // skips dynamic items.
            if (!(item->flags & kGizmoVisible) || !(item->flags & kGizmoActive) ||
                !(item->flagsB & kGizItemAvailable) ||
                (item->flagsB & (kGizItemCarried | kGizItemHeldBack)) ||
                (item->flagsA & (kGizItemUsedUp | kGizItemDropClear)))
                continue;
            if (const FlyingPart* f = item->flight) {
                const float life = ItemFlight_LifeLeft(f);
                // A flying item in its last second before it expires is passed over; one with no
                // life left to count is not.
                if (life > 0.0f && life < 1.0f)
                    continue;
                // It must also have come to rest or have flown for 2 seconds: at 1.2 seconds and
                // still moving it is skipped, at 2.3 it counts.
                if (!(f->state & kFlyingPartAtRest) && !(f->age >= 2.0f))
                    continue;
            }
            from = item->current;
        } else {
            if (item->IsDynamic())
                continue;
            from = item->position;
        }
        const float d = QoVecDistSqrOnly(&from, point);
        // An equal distance is accepted, so of two items equally far away the later one in the
        // list wins.
        if (d <= bestSq) {
            bestSq = d;
            found = item;
        }
    }
    if (best)
        *best = bestSq;
    return found;
}

void GizItems_RemoveDynamic(WorldInfo* world) {
    GizItemManager* m = GizItems_GetManager(world);
    if (!m)
        return;
    GizmoBase* g = m->gizmos.Head();
    while (g) {
        GizmoBase* next = g->Next();
        // Items that belong to an owner are left for that owner.
        if (g->IsDynamic() && !(static_cast<GizItem*>(g)->flagsB & kGizItemOwned))
            m->RemoveGizmo(g, 0);
        g = next;
    }
}

void GizItems_UpdatePulse(int32_t mode, float blend) {
    blend = blend < 0.0f ? 0.0f : (blend > 1.0f ? 1.0f : blend);
    auto wave = [](float t) {
        // One wave lasts 0.5 seconds. At t = 0.125 the angle is 16384, a quarter turn, and the
        // result is 1.5.
        return QoSinAng(int(2.0f * t * 65536.0f)) * kWareGizmoPulseAmplitude + kWareGizmoPulseBase;
    };
    // Pulls a value towards the steady 1: with a blend of 0.4, 1.5 becomes 1.2, and with 0 the
    // pulse stands still.
    auto blended = [blend](float v) { return blend < 1.0f ? blend * (v - 1.0f) + 1.0f : v; };
    float t = std::fmod(GameTime, 0.5f);
    // In this mode entry 1 has the full wave, entries 0 and 3 the blended one, and entry 2 a
    // slower wave of 1.5 seconds that ignores the blend.
    if (mode) {
        const float w = wave(t);
        GizItems_Pulse[1] = w;
        GizItems_Pulse[0] = blended(w);
        GizItems_Pulse[2] =
            QoSinAng(int(std::fmod(GameTime, 1.5f) / 1.5f * 65536.0f)) * kWareGizmoPulseAmplitude +
            kWareGizmoPulseBase;
        GizItems_Pulse[3] = GizItems_Pulse[0];
        return;
    }
    // Here the entries run a quarter of a wave apart. At time 0 with full blend they are 1, 1.5, 1
    // and 0.5.
    for (float& entry : GizItems_Pulse) {
        entry = blended(wave(t));
        t += 0.125f;
        if (t >= 0.5f)
            t -= 0.5f;
    }
}

uint8_t Gizmo_PulsingPromptAlpha(float alphaScale) {
    const float t = std::fmod(GameTime, 0.5f);
    // At scale 1 this swings between 32 and 128. At scale 2 the peak would be 256, which the clamp
    // below holds at 255 so that it does not wrap round to 0.
    const float a = (80.0f + 48.0f * QoSinAng(int(2.0f * t * 65536.0f))) * alphaScale;
    return uint8_t(a <= 0.0f ? 0.0f : (a >= 255.0f ? 255.0f : a));
}

void Gizmo_DrawGlow(const QoVec* point, float strength) {
    if (!point)
        return;
    GameMessageRequest request = GameMessageDefaultRequest;
    request.position = point;
    request.scale = request.endScale = kGizmoGlowSize;
    request.modelIndex = kGizmoGlowModel;
    // The message lasts one frame, so a caller that wants a lasting glow has to call this every
    // frame.
    request.flags = kGameMessageWorld | kGameMessageOneFrame;
    request.lifetime = 0.0f;
    request.alpha = Gizmo_PulsingPromptAlpha(strength);
    GameMessages_Add(&request);
}

void Gizmo_ShowPulsingPrompt(const char* text, float alphaScale) {
    GameMessageRequest request = GameMessageDefaultRequest;
    request.text = text;
    request.alpha = Gizmo_PulsingPromptAlpha(alphaScale);
    GameMessages_Add(&request);
}

// Counts the calls of GizItem_DefaultBurst and keeps the last position, with zero standing for a
// null one.
constinit GizItemBurstRecord GizItem_BurstRecord = {};

void GizItem_DefaultBurst(const QoVec* position) {
    QoSeamCall("GizItem_DefaultBurst");
    ++GizItem_BurstRecord.calls;
    GizItem_BurstRecord.position = position ? *position : QoVec{};
}

// The first source that exists wins: the item's own blow-up, then the type's shatter effects, then
// the default burst. The item may be null, which leaves the last two; without a type or a point
// nothing happens.
void GizItem_PlayDestroyEffects(GizItem* item, const GizItemType* t, const QoVec* at) {
    if (!t || !at)
        return;
    WorldInfo* world = item ? Gizmo_GetWorld(item) : nullptr;
    if (GizmoBase* blowUp = item ? WareGizmoFindBlowUp(world, item->destructible) : nullptr) {
        BlowUps_BlowUpAt(world, blowUp, at);
        return;
    }
    bool any = false;
    // A negative entry is an unused slot, while 0 is a valid effect. One used slot in either array
    // is enough to rule out the default burst.
    for (int32_t i = 0; i < kGizItemShatterCount; ++i)
        any = any || t->shatterParticles[i] >= 0 || t->shatterParts[i] >= 0;
    if (!any) {
        GizItem_DefaultBurst(at);
        return;
    }
    for (int32_t i = 0; i < kGizItemShatterCount; ++i)
        if (t->shatterParticles[i] >= 0)
            Particles_StartEffect(nullptr, t->shatterParticles[i], at);
    for (int32_t i = 0; i < kGizItemShatterCount; ++i)
        if (t->shatterParts[i] >= 0)
            Parts_SpawnDebris(t->shatterParts[i], at, 1);
}

void WareGizmoResetForTests() {
    for (float& v : GizItems_Pulse)
        v = 0.0f;
    g_wareGizmoInstanceName[0] = 0;
    GizItem_BurstRecord = {};
}
