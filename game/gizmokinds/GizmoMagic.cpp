// The magic kind: registration, the gizmo's slots, its .giz section, its
// outputs and progress, the manager's look-ups and the permanent buffer.
// The per-frame motion, stacks, hits and drawing are in GizmoMagicMotion.cpp.
#include "game/gizmokinds/GizmoMagic.h"

#include "davade/qo3d/qonamedinst.h"
#include "davade/qocore/qostr.h"
#include "davade/qofile/qobinfile.h"
#include "dovidaz/Sound/SoundInterface.h"
#include "game/characters/CharMotion.h"
#include "game/characters/gameobject.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/BlowUp.h"
#include "game/gizmos/GizDisk.h"
#include "game/gizmos/GizKeep.h"
#include "game/gizmos/GizStream.h"
#include "game/gizmos/GizTypes.h"
#include "game/gizmos/KindSet.h"
#include "game/gizmos/LevelProp.h"
#include "game/levels/LevelPhysics.h"
#include "game/levels/PropGroupFile.h"
#include "game/levels/PropGroups.h"
#include "game/levels/leveldata.h"
#include "physics/dynamics/entity.h"

#include <cstring>
#include <new>

// Loads, saves and runs the state of magic gizmos: sets of animated objects that play between a
// start and a goal. The describe function stores the kind index, and without it the manager
// look-up and the cast helper return null. A gizmo is created with defaults, filled from its
// section, then joined to its named blow-up in the manager's post-load pass. Restoring progress
// initialises each gizmo before applying saved bits and recounts the shared stacks. Outputs and
// completion tests are read from the set's progress state and the run flags.
constinit int32_t GizKind_Magic = -1;
// Holds 90 until GizmoMagicManager_InitializePerm lowers it to 60.
constinit int32_t GizmoMagic_SparkleRate = 90;
constinit int32_t GizmoMagic_SparkleTypes[2] = {-1, -1};

namespace {

// Points into the permanent memory carved out by GizmoMagicManager_InitializePerm. It is borrowed,
// so nothing here frees it, and it stays null when there was no room.
constinit uint8_t* GizmoMagic_permBuffer = nullptr;

constexpr float kGizmoMagicVehicleSpread = 12.0f;
constexpr float kGizmoMagicSpread = 1.75f;

// The order is that of the cases in GizmoMagic::GetOutput, so an entry moved here needs its case
// moved too.
const char* const kGizmoMagicOutputNames[kGizmoMagicOutputs] = {"AtEnd",
                                                                "NotAtStart",
                                                                "AtStart",
                                                                "StackComplete",
                                                                "StackCompleteInOrder",
                                                                "Destroyed/Thrown",
                                                                "Complete",
                                                                "BeingUsed"};

// Null for a null member and for one without extra data, so callers test the result before they
// use it.
GizmoMagicObjectData* GizmoMagic_data(GameAnimObj* m) {
    return m ? static_cast<GizmoMagicObjectData*>(m->extra) : nullptr;
}

// A vehicle area takes the wide coin spread.
float GizmoMagic_defaultSpread(const WorldInfo* world) {
    const AreaData* area = world ? world->area : nullptr;
    return area && (area->flags & kAreaFlagVehicle) ? kGizmoMagicVehicleSpread : kGizmoMagicSpread;
}

// A name as the section stores it: a length byte (characters plus the
// terminator, 0 for none; any value 0..255) and that many bytes, all read
// (bounded by the section) and the first capacity - 1 characters kept.
bool GizmoMagic_readName(char* out, int32_t capacity) {
    // The zero fill supplies the terminator: at most capacity - 1 characters are stored over it. A
    // length of 0 therefore succeeds with an empty name.
    std::memset(out, 0, size_t(capacity));
    if (GizLoad_BytesLeft() < 1)
        return false;
    const int32_t length = BinFileReadByte();
    if (GizLoad_BytesLeft() < length)
        return false;
    for (int32_t i = 0; i < length; ++i) {
        const char c = char(BinFileReadByte());
        // Characters that do not fit are still consumed, so the next field is read from the right
        // offset. With a capacity of 4 and a length of 6, three are kept and six read.
        if (i < capacity - 1)
            out[i] = c;
    }
    return true;
}

// Turns a name into a sample index that fits the 16-bit fields. An empty name, no sound interface,
// an unknown name or an index of 0x8000 and above all give -1, which the rest of the code takes as
// no sample.
int16_t GizmoMagic_sample(const char* name) {
    if (!name[0] || !g_soundInterface)
        return -1;
    const int32_t s = g_soundInterface->FindSample(name);
    return int16_t(s >= 0 && s < 0x8000 ? s : -1);
}

// The reverse of GizmoMagic_sample for saving. A sample of -1 or one without a name gives an empty
// string rather than null, so SaveData can write the result directly.
const char* GizmoMagic_sampleName(int16_t sample) {
    const char* n =
        sample >= 0 && g_soundInterface ? g_soundInterface->GetSampleName(sample) : nullptr;
    return n ? n : "";
}

// Writes the word that GizmoMagic_ReadObjectData takes back. A member without data still writes a
// 0, which keeps one word per object in the section.
void GizmoMagic_writeObject(GameAnimObj* member, void*) {
    const GizmoMagicObjectData* d = GizmoMagic_data(member);
    GizWrite_Short(int16_t(d ? d->objectFlags : 0));
}

// The special drawn in place of the hidden objects: the level special of the
// object's name.
void GizmoMagic_findCompleteSpecial(GizmoMagic* g, WorldInfo* world) {
    // Cleared first, so a gizmo without a name or a level without a scene does not keep the
    // special of an earlier search.
    g->completeSpecial = {};
    if (world && world->levelScene && g->name[0])
        QoSpecialFind(world->levelScene, &g->completeSpecial, g->name);
}

}  // namespace

// ---------------------------------------------------------------------------
// The gizmo

GizmoMagic::~GizmoMagic() {
    // The link and the set belong to this gizmo alone: Assign copies the link by value and leaves
    // the set to GameAnimSet_Copy. The stack is a slot of the manager and is not freed here.
    delete link;
    link = nullptr;
    GameAnimSet_Delete(animSet);
    animSet = nullptr;
}

int GizmoMagic::GetOutputCount() { return kGizmoMagicOutputs; }

int GizmoMagic::GetOutput(int index, int force) {
    // Unless forced, an inactive gizmo reports 0 for every output. An invisible one does too,
    // except when it carries a legacy value, which LoadData takes from version 4 sections.
    if (!force && (!(flags & kGizmoActive) || (!(flags & kGizmoVisible) && legacyValue == -1)))
        return 0;
    switch (index) {
        case 0:
            return animSet && animSet->progressState == kGameAnimAtEnd ? 1 : 0;
        case 1:
            // Also 1 at the end, so outputs 0 and 1 can be on together. Without a set both this
            // output and the next are 0, so they are not strict opposites.
            return animSet && animSet->progressState != kGameAnimAtStart ? 1 : 0;
        case 2:
            return animSet && animSet->progressState == kGameAnimAtStart ? 1 : 0;
        case 3:
            return stack && (stack->flags & kMagicStackComplete) ? 1 : 0;
        case 4:
            return stack && (stack->flags & kMagicStackInOrder) ? 1 : 0;
        case 5:
            return (runFlags & kMagicRunDestroyed) ? 1 : 0;
        case 6:
            return GizmoMagic_IsComplete(this);
        case 7:
            return (runFlags & kMagicRunBeingUsed) ? 1 : 0;
        default:
            return 0;
    }
}

const char* GizmoMagic::GetOutputName(int index) {
    return index >= 0 && index < kGizmoMagicOutputs ? kGizmoMagicOutputNames[index] : nullptr;
}

// Returns 2 when the active state changed and 0 when it did not. The set snaps back to its start
// only on the step from off to on, but each call with on set clears the run flags and timers and
// switches the set's physics off. Switching off restores the physics.
int GizmoMagic::SetActive(int on) {
    const bool was = (flags & kGizmoActive) != 0;
    if (on && !was)
        GameAnimSet_SnapToStart(animSet);
    flags = uint16_t(on ? flags | kGizmoActive : flags & ~kGizmoActive);
    if (on) {
        runFlags &=
            ~(kMagicRunFinished | kMagicRunReversed | kMagicRunDestroyed | kMagicRunHiddenAtGoal |
              kMagicRunJittered | kMagicRunHeld | kMagicRunCompletionDone);
        // Without this file flag the paid mark survives, so switching the gizmo on again does not
        // make its coins due a second time.
        if (fileFlags & kMagicFileCoinsAgain)
            runFlags &= ~kMagicRunCoinsPaid;
        returnTimer = holdTimer = 0.0f;
        // Comes after the snap, so that the progress state and the bounds describe the set where
        // it now stands.
        GameAnimSet_UpdateProgress(animSet);
        RecomputeBounds();
        GameAnimSet_SetPhysics(animSet, 0);
    } else {
        GameAnimSet_RestorePhysics(animSet);
    }
    return was == (on != 0) ? 0 : 2;
}

// With bit 0 of testOnly set nothing changes, and the result tells whether the call would change
// the finished state. Otherwise finishing plays the set towards its start and unfinishing towards
// its goal. The active bit is written directly, because SetActive would snap the set and clear the
// run flags.
int GizmoMagic::SetFinished(int finished, int testOnly) {
    const bool is = (runFlags & kMagicRunFinished) != 0;
    if (testOnly & 1)
        return is != (finished != 0) ? 1 : 0;
    if (finished) {
        PlayTowardStart();
        runFlags |= kMagicRunFinished;
        flags &= uint16_t(~kGizmoActive);
    } else {
        PlayTowardGoal();
        runFlags &= ~kMagicRunFinished;
        flags |= kGizmoActive;
    }
    return 1;
}

void GizmoMagic::SetVisible(int on) {
    GameAnimSet_SetVisible(animSet, on);
    flags = uint16_t(on ? flags | kGizmoVisible : flags & ~kGizmoVisible);
}

void GizmoMagic::SetLayer(int layerValue, int keepHigher) {
    GameAnimSet_SetMinAnimLevel(animSet, layerValue, keepHigher);
}

void GizmoMagic::SetPhysics(int on) { GameAnimSet_SetPhysics(animSet, on); }

// Gives the values that stand when a section is too old to hold a field. For example, a section
// before version 14 has no sample names, so the three samples stay -1.
void GizmoMagic::SetDefaults() {
    user = nullptr;
    stack = nullptr;
    returnTimer = holdTimer = 0.0f;
    useRange = 3.0f;
    speedMultiplier = forwardSpeed = backwardSpeed = 1.0f;
    sparkleScale = 1.0f;
    fileFlags = kMagicFileLineOfSight;
    stackIndex = -1;
    link = nullptr;
    processSample = completeSample = returnSample = legacyValue = -1;
    coinSpread = GizmoMagic_defaultSpread(Gizmo_GetWorld(this));
    // Applies to gizmos created at run time; LoadData replaces it with 1.0 for sections before
    // version 17.
    extraValue = 0.5f;
    sceneZone = -1;
}

// Copies the settings and run state of another gizmo but keeps this one's own set and link object,
// since both are freed by their gizmo. Name, position and angle are not touched either, so a clone
// stays where it was placed.
void GizmoMagic::Assign(const GizmoMagic& s) {
    GameAnimSet* ownSet = animSet;
    GizmoMagicLink* ownLink = link;
    centre = s.centre;
    completeSpecial = s.completeSpecial;
    user = s.user;
    reservedBy = s.reservedBy;
    stack = s.stack;
    lastPusher = s.lastPusher;
    returnDelay = s.returnDelay;
    returnTimer = s.returnTimer;
    holdTime = s.holdTime;
    holdTimer = s.holdTimer;
    useRange = s.useRange;
    speedMultiplier = s.speedMultiplier;
    forwardSpeed = s.forwardSpeed;
    backwardSpeed = s.backwardSpeed;
    noReturnTime = s.noReturnTime;
    radius = s.radius;
    mirrorHeight = s.mirrorHeight;
    sparkleScale = s.sparkleScale;
    fileFlags = s.fileFlags;
    stackIndex = s.stackIndex;
    orderMask = s.orderMask;
    spareByte = s.spareByte;
    sceneZone = s.sceneZone;
    processSample = s.processSample;
    completeSample = s.completeSample;
    returnSample = s.returnSample;
    legacyValue = s.legacyValue;
    coinValue = s.coinValue;
    coinPitch = s.coinPitch;
    coinYaw = s.coinYaw;
    coinOffset = s.coinOffset;
    coinSpread = s.coinSpread;
    // The view list bit says that this very gizmo is in the manager's list. Copying it would make
    // OnGizmoDeleted look for an entry that was not added for the copy.
    runFlags = s.runFlags & ~kMagicRunInViewList;
    extraValue = s.extraValue;
    animSet = ownSet;
    link = ownLink;
    if (s.link) {
        // The link is copied by value into an object of its own. Sharing the pointer would have
        // both destructors delete it.
        if (!link)
            link = new GizmoMagicLink;
        if (link)
            *link = *s.link;
    } else {
        delete link;
        link = nullptr;
    }
}

// Starts from a sphere of radius 1 at the gizmo's position, which stays in force when the set is
// missing, empty or yields no bounds. The flat radius is asked for but not used.
void GizmoMagic::RecomputeBounds() {
    radius = 1.0f;
    centre = position;
    if (!animSet || !animSet->head)
        return;
    QoVec c;
    float r = 0.0f, flat = 0.0f;
    if (GameAnimSet_GetBounds(animSet, &c, &r, &flat, 3, 1, 1, 0)) {
        centre = c;
        radius = r;
    }
}

// Puts the gizmo back to its level-start state, active and visible. RestoreProgress calls it
// before it applies the saved bits, since it would wipe them if it ran later.
void GizmoMagic::Init(WorldInfo* world) {
    speedMultiplier = 1.0f;
    flags |= kGizmoVisible | kGizmoActive;
    returnTimer = holdTimer = 0.0f;
    // Only the bits in this mask survive; the others start again from clear.
    runFlags &= kMagicRunKeptByInit;
    reservedBy = nullptr;
    PholmWorld* physics = world ? WorldInfo_PhysicsWorld(world) : nullptr;
    for (GameAnimObj* m = animSet ? animSet->head : nullptr; m; m = m->next) {
        GizmoMagicObjectData* d = GizmoMagic_data(m);
        if (!d)
            continue;
        // Stays -1 for a member without a body, one flagged to have none, or a level without
        // physics. GizmoMagic_IsCharacterOnIt rejects negative ground ids, so such a member cannot
        // match.
        d->bodyId = -1;
        const Entity* body = m->special ? m->special->GetBody() : nullptr;
        if (physics && !(d->objectFlags & kMagicObjectNoBody) && body) {
            d->bodyId = CharMotion_BodyId(body);
            runFlags |= kMagicRunHasBodies;
        }
    }
    sceneZone = -1;  // the level scenes keep no visibility zones
    const QoVec zero = {};
    GameAnimSet_Offset(animSet, &zero);
    RecomputeBounds();
    GameAnimSet_UpdateProgress(animSet);
}

// ---- The section ----

int GizmoMagic::LoadData(WorldInfo* world, int v) {
    // Reading beyond the section raises this count. It is compared again near the end, so the
    // plain reads in between need no check of their own.
    const int64_t pastEnd = BinFileBytesPastEnd();
    char text[kGizmoMagicFileName];
    if (v < 1 || v > kGizmoMagicSectionVersion)
        return 0;
    if (v >= 18) {
        if (!GizmoMagic_readName(text, sizeof text))
            return 0;
    } else {
        // A 16-byte field that may lack its terminator.
        if (GizLoad_BytesLeft() < 16)
            return 0;
        // One byte longer than the field and zeroed, so a name that fills all 16 bytes is still
        // terminated for the copy below.
        char old[17] = {};
        BinFileRead(old, 16);
        QoStrNCpy(text, old, sizeof text);
    }
    QoStrNCpy(name, text, kGizmoNameSize);
    BinFileReadVec(&position);
    QoVec skip;
    // Version 1 fields that are no longer used are read into a dummy, here and below, only to move
    // past them.
    if (v == 1)
        BinFileReadVec(&skip);
    returnDelay = BinFileReadFloat();
    if (v >= 8)
        holdTime = BinFileReadFloat();
    useRange = BinFileReadFloat();
    if (v == 1) {
        BinFileReadVec(&skip);
        BinFileReadShort();
    }
    fileFlags = BinFileReadUInt();
    // Sections up to version 12 get the line of sight rule whatever their flags word says.
    if (v <= 12)
        fileFlags |= kMagicFileLineOfSight;
    stackIndex = int8_t(BinFileReadByte());
    if (v >= 11) {
        const uint8_t order = BinFileReadByte();
        // Version 11 stored a place in the order, counted from 1, where later versions store a bit
        // mask. A place of 3 becomes 1 << 2 = 4; 0 stays 0, and a place above 8 gives 0 because
        // the mask has eight bits.
        orderMask = v == 11 && order ? uint8_t(order <= 8 ? 1u << (order - 1) : 0u) : order;
    }
    spareByte = BinFileReadByte();
    if (v == 1)
        BinFileReadByte();
    if (!animSet)
        animSet = GameAnimSet_Create(world, kGizmoMagicExtraBytes);
    // The object reader gets the version through its context pointer, because the layout of each
    // object's data depends on it.
    int32_t version = v;
    if (GameAnimSet_Load(animSet, world, GizmoMagic_ReadObjectData, &version, nullptr, nullptr) < 0)
        return 0;
    forwardSpeed = BinFileReadFloat();
    backwardSpeed = BinFileReadFloat();
    if (v >= 6)
        noReturnTime = BinFileReadFloat();
    sparkleScale = v >= 7 ? BinFileReadFloat() : 1.0f;
    if (v >= 3)
        mirrorHeight = BinFileReadFloat();
    if (v >= 4) {
        // Version 4 stored a number here. From version 5 on it is a name, which is read to keep
        // the position and then dropped.
        if (v == 4) {
            legacyValue = BinFileReadShort();
        } else {
            legacyValue = -1;
            if (!GizmoMagic_readName(text, sizeof text))
                return 0;
        }
        coinValue = BinFileReadShort();
        coinPitch = BinFileReadShort();
        coinYaw = BinFileReadShort();
        BinFileReadVec(&coinOffset);
    }
    coinSpread = v >= 10 ? BinFileReadFloat() : GizmoMagic_defaultSpread(world);
    if (v >= 14) {
        int16_t* samples[3] = {&processSample, &completeSample, &returnSample};
        for (int16_t* s : samples) {
            // Version 14 has the names in the file but does not use them: they are read and the
            // sample is left at -1. From version 15 on they are looked up.
            if (!GizmoMagic_readName(text, sizeof text))
                return 0;
            *s = v == 14 ? int16_t(-1) : GizmoMagic_sample(text);
        }
    }
    extraValue = v >= 17 ? BinFileReadFloat() : 1.0f;
    if (v >= 20) {
        if (!GizmoMagic_readName(text, sizeof text))
            return 0;
        // Just the name is known at this point. The pending bit tells PostLoad to look for the
        // blow-up that bears it.
        if (text[0] && !link) {
            link = new GizmoMagicLink;
            if (link) {
                QoStrNCpy(link->name, text, kGizmoMagicLinkName);
                runFlags |= kMagicRunLinkPending;
            }
        }
    }
    // A changed count means that some read ran past the end, so the values cannot be relied on and
    // the load fails.
    if (BinFileBytesPastEnd() != pastEnd)
        return 0;
    if (fileFlags & kMagicFileHideAtGoal)
        GizmoMagic_findCompleteSpecial(this, world);
    // 0 means failure. Versions 19 and 20 return 1, older ones that loaded return 2.
    return v >= 19 ? 1 : 2;
}

// Writes the fields in the order in which LoadData reads them for the newest version. A field
// added here needs a new section version and a matching read there.
int GizmoMagic::SaveData(GizSaveContext*) {
    GizWrite_String(name);
    GizWrite_Vec3(&position);
    GizWrite_Float(returnDelay);
    GizWrite_Float(holdTime);
    GizWrite_Float(useRange);
    GizWrite_UInt(fileFlags);
    GizWrite_Char(stackIndex);
    GizWrite_UChar(orderMask);
    GizWrite_UChar(spareByte);
    GameAnimSet_Save(animSet, GizmoMagic_writeObject, this);
    GizWrite_Float(forwardSpeed);
    GizWrite_Float(backwardSpeed);
    GizWrite_Float(noReturnTime);
    GizWrite_Float(sparkleScale);
    GizWrite_Float(mirrorHeight);
    // A length byte of 0: the empty form of the name that LoadData reads and drops from version 5
    // on.
    GizWrite_UChar(0);
    GizWrite_Short(coinValue);
    GizWrite_Short(coinPitch);
    GizWrite_Short(coinYaw);
    GizWrite_Vec3(&coinOffset);
    GizWrite_Float(coinSpread);
    GizWrite_String(GizmoMagic_sampleName(processSample));
    GizWrite_String(GizmoMagic_sampleName(completeSample));
    GizWrite_String(GizmoMagic_sampleName(returnSample));
    GizWrite_Float(extraValue);
    GizWrite_String(link && link->blowUp ? link->blowUp->name : "");
    return 1;
}

// Places a gizmo that has a root template; one without is left alone. An active, made attachment
// decides the place. Otherwise the objects are moved from the template's centre, or its position
// when its set is empty, to this gizmo's position and turned by its angle.
void GizmoMagic::UpdatePlacement() {
    GizmoBase* root = GetRootTemplate();
    if (!root)
        return;
    if (attachment && (attachment->flags & kGizmoAttachMade) && IsAttachmentActive()) {
        PlaceOnAttachment();
        return;
    }
    const GizmoMagic* r = GizmoMagic_From(root);
    QoVec from = root->position;
    if (r && r->animSet && r->animSet->head)
        from = r->centre;
    GameAnimSet_MoveStatic(animSet, &from, &position, angleY);
}

// Gives the centre of the set, or the gizmo's position when there is no set or no centre. The
// result is 1 in every case, even for a null out, where nothing is written.
int GizmoMagic::GetFocusPosition(QoVec* out) {
    if (!out)
        return 1;
    QoVec c;
    *out = animSet && GameAnimSet_GetCentre(animSet, &c, 0, 1, 1, 0) ? c : position;
    return 1;
}

void GizmoMagic::SetHiddenByCutscene(int on) { GameAnimSet_SetObjectParam(animSet, uint32_t(on)); }

// ---------------------------------------------------------------------------
// The manager

GizmoMagicManager::GizmoMagicManager(WorldInfo* w, uint16_t kind) : GizmoManager(w, kind) {
    ClearStacks();
}

GizmoMagicManager::~GizmoMagicManager() {
    // The bit is taken off each gizmo before the list is emptied, so no gizmo goes on claiming to
    // be in it.
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next())
        if (GizmoMagic* m = GizmoMagic_From(g))
            m->runFlags &= ~kMagicRunInViewList;
    viewList.Clear();
}

void GizmoMagicManager::ClearStacks() {
    for (MagicStack& s : stacks)
        s = MagicStack{};
}

// The comparison ignores case and the first match in list order wins.
GizmoMagic* GizmoMagicManager::FindByName(const char* wanted) const {
    if (!wanted)
        return nullptr;
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next())
        if (QoStrICmp(g->name, wanted) == 0)
            return GizmoMagic_From(g);
    return nullptr;
}

// Makes one array per progress item with one bit per gizmo, or returns null when there are no
// gizmos.
void* GizmoMagicManager::CreateProgress(WorldInfo*) {
    const int32_t n = gizmos.GetCount();
    return n > 0 ? GizmoProgress_CreateArrays(kGizmoMagicProgressItems, n) : nullptr;
}

void GizmoMagicManager::StoreProgress(WorldInfo* w, void* progress) {
    auto* record = static_cast<GizmoProgress*>(progress);
    if (!record)
        return;
    GizmoMagic_ProgressCallback(w, record);
    int32_t i = 0;
    // The bit index is the place in the list and advances even for a skipped entry. Saved bits
    // therefore fit only while the list has the same order and length on restore.
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next(), ++i) {
        const GizmoMagic* m = GizmoMagic_From(g);
        if (!m)
            continue;
        // The position in this array is the item number. RestoreProgress reads items 0 and 1 into
        // the gizmo flags and items 2 to 6 into the run flags, in this same order.
        const int32_t bits[kGizmoMagicProgressItems] = {
            (m->flags & kGizmoActive) ? 1 : 0,
            (m->flags & kGizmoVisible) ? 1 : 0,
            (m->runFlags & kMagicRunCoinsPaid) ? 1 : 0,
            (m->runFlags & kMagicRunHiddenAtGoal) ? 1 : 0,
            (m->runFlags & kMagicRunCompletionDone) ? 1 : 0,
            (m->runFlags & kMagicRunForcedMove) ? 1 : 0,
            (m->runFlags & kMagicRunDestroyed) ? 1 : 0};
        for (int32_t k = 0; k < kGizmoMagicProgressItems; ++k)
            if (GizmoProgressItem* item = record->Item(k))
                item->SetBit(i, bits[k]);
    }
}

// Rebuilds the state of every gizmo from the record. With a null record each one is left as Init
// sets it up, active and visible.
void GizmoMagicManager::RestoreProgress(WorldInfo* w, void* progress) {
    auto* record = static_cast<GizmoProgress*>(progress);
    // The loop below counts the members again, so the old counts have to go first or each restore
    // would add to them.
    ClearStacks();
    int32_t i = 0;
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next(), ++i) {
        GizmoMagic* m = GizmoMagic_From(g);
        if (!m)
            continue;
        m->Init(w);
        if (record) {
            const auto bit = [&](int32_t k) {
                GizmoProgressItem* item = record->Item(k);
                return item && item->GetBit(i);
            };
            m->flags = uint16_t(bit(0) ? m->flags | kGizmoActive : m->flags & ~kGizmoActive);
            m->flags = uint16_t(bit(1) ? m->flags | kGizmoVisible : m->flags & ~kGizmoVisible);
            // Entry k belongs to item 2 + k, because the first two items hold the active and
            // visible bits.
            const uint32_t runBits[5] = {kMagicRunCoinsPaid, kMagicRunHiddenAtGoal,
                                         kMagicRunCompletionDone, kMagicRunForcedMove,
                                         kMagicRunDestroyed};
            for (int32_t k = 0; k < 5; ++k)
                m->runFlags = bit(2 + k) ? m->runFlags | runBits[k] : m->runFlags & ~runBits[k];
        }
        m->stack = nullptr;
        // Gizmos with the same index share one stack slot: three with index 2 leave a count of 3
        // in stacks[2]. An index out of range, such as the default -1, means no stack. The count
        // stops at 255.
        if (m->stackIndex >= 0 && m->stackIndex < kGizmoMagicStacks) {
            m->stack = &stacks[m->stackIndex];
            if (m->stack->memberCount < 255)
                ++m->stack->memberCount;
        }
    }
}

int GizmoMagicManager::PlaceGizmo(GizmoBase* gizmo, const QoVec* point, int angleX, int angleY,
                                  int angleZ, float scale, int colour, int, float) {
    GizmoMagic* m = GizmoMagic_From(gizmo);
    if (!m || !point)
        return 0;
    // The set is drawn relative to its centre. An empty set has no useful centre, so the gizmo's
    // position stands in.
    const QoVec from = m->animSet && m->animSet->head ? m->centre : m->position;
    // The top byte of the colour is the opacity: 0x80 gives 128 / 255, about 0.5. The cast to
    // unsigned keeps a top byte of 0x80 or more from turning negative in the shift.
    const float alpha = float(uint32_t(colour) >> 24) / 255.0f;
    return GameAnimSet_DrawTransformed(m->animSet, &from, point, angleX, angleY, angleZ, scale, 0,
                                       alpha);
}

int GizmoMagicManager::GetSectionVersion() { return kGizmoMagicSectionVersion; }

void GizmoMagicManager::PostLoad(WorldInfo* w) {
    GizmoManager* blowUps = Gizmos_GetManager(w ? w->gizmos : nullptr, Gizmo_LinkedKindIndex[2]);
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next()) {
        GizmoMagic* m = GizmoMagic_From(g);
        if (!m)
            continue;
        // Loaded sets rest at their start until pushed.
        GameAnimSet_SnapToStart(m->animSet);
        // Gizmos without an open link, and levels without a blow-up manager, have nothing to
        // resolve. A name that finds no match leaves the bit set.
        if (!(m->runFlags & kMagicRunLinkPending) || !m->link || !blowUps)
            continue;
        for (GizmoBase* b = blowUps->gizmos.Head(); b; b = b->Next())
            if (QoStrICmp(b->name, m->link->name) == 0) {
                m->link->blowUp = b;
                m->runFlags &= ~kMagicRunLinkPending;
                break;
            }
    }
}

// Appends to a list that may already hold entries: count is both read and advanced, and nothing is
// added once it reaches max. A sample used by several gizmos is listed once for each use.
void GizmoMagicManager::CollectSounds(WorldInfo*, int32_t* list, int32_t* count, int max) {
    if (!list || !count)
        return;
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next())
        if (const GizmoMagic* m = GizmoMagic_From(g))
            for (int16_t s : {m->processSample, m->completeSample, m->returnSample})
                if (s >= 0 && *count < max)
                    list[(*count)++] = s;
}

// Takes the gizmo out of the view list while its pointer is still valid; otherwise the list would
// keep a pointer to a deleted gizmo.
void GizmoMagicManager::OnGizmoDeleted(GizmoBase* gizmo) {
    GizmoMagic* m = GizmoMagic_From(gizmo);
    if (m && (m->runFlags & kMagicRunInViewList)) {
        viewList.RemoveValue(m);
        m->runFlags &= ~kMagicRunInViewList;
    }
}

GizmoBase* GizmoMagicManager::CreateGizmo(WorldInfo* w, const QoVec* at, uint16_t yaw) {
    auto* m = new GizmoMagic;
    if (!m)
        return nullptr;
    if (at)
        m->position = *at;
    m->angleY = yaw;
    m->manager = this;
    m->animSet = GameAnimSet_Create(w, kGizmoMagicExtraBytes);
    m->SetDefaults();
    return m;
}

// Adds a gizmo at the new place and gives it the source's settings, then a copy of the source's
// objects. When the source is not a magic gizmo the new one is returned with its defaults.
GizmoBase* GizmoMagicManager::CloneGizmo(WorldInfo* w, GizmoBase* source, const QoVec* at, uint16_t,
                                         uint16_t yaw, uint16_t, void*) {
    const GizmoMagic* s = GizmoMagic_From(source);
    GizmoMagic* m = GizmoMagic_From(AddGizmo(w, at, yaw, 0));
    if (!m || !s)
        return m;
    m->Assign(*s);
    if (m->animSet && s->animSet)
        GameAnimSet_Copy(s->animSet, m->animSet, GameAnimSys_Of(w));
    return m;
}

// ---------------------------------------------------------------------------
// The kind

GizmoManager* GizmoMagic_CreateManager(WorldInfo* world) {
    if (GizKind_Magic < 0 || GizKind_Magic >= kGizTypeMaxKinds)
        return nullptr;
    return new GizmoMagicManager(world, uint16_t(GizKind_Magic));
}

// Does nothing, but serves as the kind's progress defaults callback and is also called at the
// start of StoreProgress.
void GizmoMagic_ProgressCallback(WorldInfo*, void*) {}

void GizmoMagic_Describe(int32_t kind, GizmoTypeDesc* desc) {
    *desc = GizmoType_Defaults;
    desc->typeName = "Magic";
    desc->prefix = "";
    desc->word = 0;
    desc->callbacks.createManager = GizmoMagic_CreateManager;
    desc->callbacks.progressDefaults = GizmoMagic_ProgressCallback;
    desc->callbacks.flags = 0x4380;
    // From here on the kind counts as registered; GizmoMagic_CreateManager, GizmoMagic_GetManager
    // and GizmoMagic_From return null before it.
    GizKind_Magic = kind;
}

void GizmoMagic_ReadObjectData(GameAnimObj* member, void* context) {
    const int32_t version = context ? *static_cast<const int32_t*>(context) : 0;
    // The word exists from version 9 on. It is read before the member's data is checked, so a
    // member without data still leaves the file at the next object. A null context counts as
    // version 0 and reads nothing.
    const uint16_t flagsWord = version >= 9 ? uint16_t(BinFileReadShort()) : 0;
    if (GizmoMagicObjectData* d = GizmoMagic_data(member)) {
        d->objectFlags = flagsWord;
        d->runWord = 0;
        d->bodyId = -1;
    }
}

GizmoMagicManager* GizmoMagic_GetManager(const WorldInfo* world) {
    if (!world || GizKind_Magic < 0)
        return nullptr;
    return static_cast<GizmoMagicManager*>(Gizmos_GetManager(world->gizmos, GizKind_Magic));
}

// Serves as the type test of this file: null or a gizmo of another kind gives null, so callers can
// pass any gizmo and check the result.
GizmoMagic* GizmoMagic_From(GIZMO* gizmo) {
    // Without the kind nothing is read through the pointer.
    if (GizKind_Magic < 0 || !gizmo || !gizmo->classFlag || gizmo->kindIndex != GizKind_Magic)
        return nullptr;
    return static_cast<GizmoMagic*>(static_cast<GizmoBase*>(gizmo));
}

GizmoMagic* GizmoMagic_FindByName(const WorldInfo* world, const char* name) {
    const GizmoMagicManager* manager = GizmoMagic_GetManager(world);
    return manager ? manager->FindByName(name) : nullptr;
}

// A reversed gizmo has its goal at the start of the animation. A null gizmo or one without a set
// counts as being there, whereas GizmoMagic_IsComplete gives 0 for null.
int32_t GizmoMagic_IsAtGoal(const GizmoMagic* g) {
    if (!g || !g->animSet)
        return 1;
    const int32_t goal = (g->runFlags & kMagicRunReversed) ? kGameAnimAtStart : kGameAnimAtEnd;
    return g->animSet->progressState == goal ? 1 : 0;
}

// A gizmo that returns by itself is not complete at any time. One with a hold time must have been
// held, and one that hides at its goal must have been hidden. With a hold time of 2 and the set at
// its end, the result is 0 until the held bit is set. Unlike GizmoMagic_IsAtGoal, it does not look
// at the reversed bit.
int32_t GizmoMagic_IsComplete(const GizmoMagic* g) {
    if (!g)
        return 0;
    if ((g->fileFlags & kMagicFileReturns) ||
        (g->holdTime > 0.0f && !(g->runFlags & kMagicRunHeld)) ||
        ((g->fileFlags & kMagicFileHideAtGoal) && !(g->runFlags & kMagicRunHiddenAtGoal)))
        return 0;
    return !g->animSet || g->animSet->progressState == kGameAnimAtEnd ? 1 : 0;
}

// Compares the body the character stands on with the ids that Init stored for the members, so it
// holds for any object of the set.
int32_t GizmoMagic_IsCharacterOnIt(const GizmoMagic* g, const GameObject* character) {
    if (!g || !character || !(g->runFlags & kMagicRunHasBodies))
        return 0;
    const int32_t ground = character->groundBody;
    if (ground < 0)
        return 0;
    for (GameAnimObj* m = g->animSet ? g->animSet->head : nullptr; m; m = m->next)
        if (const GizmoMagicObjectData* d = GizmoMagic_data(m); d && d->bodyId == ground)
            return 1;
    return 0;
}

void MagicGizmo_Play(GizmoBase* gizmo, int32_t forward) {
    GizmoMagic* m = GizmoMagic_From(gizmo);
    if (!m)
        return;
    if (forward)
        m->PlayForward();
    else
        m->PlayBackward();
}

void MagicGizmo_Snap(GizmoBase* gizmo, int32_t toEnd) {
    GizmoMagic* m = GizmoMagic_From(gizmo);
    if (!m)
        return;
    if (toEnd) {
        // GizmoMagic_IsComplete asks for this bit when there is a hold time. Setting it lets a
        // snapped gizmo count as held without waiting out that time.
        m->runFlags |= kMagicRunHeld;
        GameAnimSet_SnapToEnd(m->animSet);
    } else {
        m->runFlags &= ~kMagicRunHeld;
        GameAnimSet_SnapToStart(m->animSet);
    }
    // The snap moves the objects, so the progress state and the bounds are brought up to date
    // before anyone reads them.
    GameAnimSet_UpdateProgress(m->animSet);
    m->RecomputeBounds();
}

// ---------------------------------------------------------------------------
// The permanent buffer

void GizmoMagicManager_InitializePerm(uintptr_t* cursor, uintptr_t* end) {
    // Dropped first, so a call that finds no room leaves no pointer into an earlier block.
    GizmoMagic_permBuffer = nullptr;
    // The game's sparkle rate.
    GizmoMagic_SparkleRate = 60;
    if (!cursor || !end)
        return;
    // Rounds up to a multiple of 16: 0x1009 + 15 = 0x1018, which is masked to 0x1010.
    const uintptr_t at = (*cursor + 15) & ~uintptr_t(15);
    // The first test catches an address that wrapped round in the rounding. Comparing at with the
    // end before subtracting keeps the unsigned difference from wrapping. On failure the cursor
    // stays where it was.
    if (at < *cursor || at > *end || *end - at < uintptr_t(kGizmoMagicTargetBufferBytes))
        return;
    GizmoMagic_permBuffer = reinterpret_cast<uint8_t*>(at);
    std::memset(GizmoMagic_permBuffer, 0, size_t(kGizmoMagicTargetBufferBytes));
    *cursor = at + uintptr_t(kGizmoMagicTargetBufferBytes);
}

// The block is split into two halves, one for player 0 and one for player 1. Any other player, or
// a missing block, gives null.
uint8_t* GizmoMagic_TargetBuffer(int32_t player) {
    if (!GizmoMagic_permBuffer || player < 0 || player > 1)
        return nullptr;
    return GizmoMagic_permBuffer + player * kGizmoMagicTargetBufferHalf;
}

// Puts the file's variables back to their starting values. The kind is unregistered by this, so
// GizmoMagic_Describe has to run again before gizmos are recognised.
void GizmoMagicResetForTests() {
    GizKind_Magic = -1;
    GizmoMagic_permBuffer = nullptr;
    GizmoMagic_SparkleRate = 90;
    GizmoMagic_SparkleTypes[0] = GizmoMagic_SparkleTypes[1] = -1;
}
