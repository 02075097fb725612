/*
 * Handles blocks that characters push: reading and writing their records, finding the block in
 * front of a pushing character, answering contacts and remembering which targets were reached. A
 * record enters through LoadData, which picks a reader by section version, and leaves through
 * SaveData in the current layout. During play the character hook leads to StartPush, FindPushable
 * and SetPusher, while OnObjectHit leads to a nudge. CompleteTarget fills the reached bits and the
 * held flag, which progress, outputs and the searches then read. The kind index must be set before
 * a manager is created or looked up.
 */
#include "game/gizmokinds/BlockShove.h"

#include "davade/pc/qoreport.h"
#include "davade/qo3d/qoinsthandle.h"
#include "davade/qo3d/qonamedinst.h"
#include "davade/qocore/qostr.h"
#include "davade/qofile/qobinfile.h"
#include "dovidaz/Editor/Placeable.h"
#include "game/characters/BlastApplySeams.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharLeapCommon.h"
#include "game/characters/CharSight.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/flow/gameflow.h"
#include "game/gizmos/GizKeep.h"
#include "game/gizmos/GizStream.h"
#include "game/gizmos/LevelProp.h"
#include "game/gizmos/gizmomanager.h"
#include "game/levels/GameCamExtras.h"
#include "game/levels/leveldata.h"
#include "game/maths/gamemaths.h"

#include <cmath>
#include <cstdio>
#include <cstring>

// Stays -1 until the kind has its index. PushBlocks_CreateManager casts it to 16 bits, where -1
// would become 65535.
constinit int32_t PushBlocks_KindIndex = -1;

constexpr float kBlockShoveNudgeScale = 0.005f;
constexpr float kBlockShoveTargetRumble = 0.1f;

GizmoManager* PushBlocks_GetManager(WorldInfo* world) {
    if (!world || !world->gizmos)
        return nullptr;
    return Gizmos_GetManager(world->gizmos, PushBlocks_KindIndex);
}

// The velocity runs against the direction given: (1, 0, 0) yields (-0.005, 0, 0).
// PushBlocks_OnContact passes the direction from block to character, so the block moves away from
// whoever touched it.
void GizmoPushblock_SetNudge(GizmoPushblock* block, const QoVec* direction) {
    if (!block || !direction)
        return;
    block->velocity = {-direction->x * kBlockShoveNudgeScale, -direction->y * kBlockShoveNudgeScale,
                       -direction->z * kBlockShoveNudgeScale};
    block->blockFlags |= kPushSettingNudge;
}

// Target n sets bit n of the reached byte, so n is limited to 0 to 7. With bit 1 already set,
// completing target 3 turns 0x02 into 0x0A. Bits of earlier targets are kept.
void GizmoPushblock_CompleteTarget(GizmoPushblock* block, int32_t n) {
    if (!block || n < 0 || n > 7)
        return;
    block->blockFlags &= ~kPushSettingTargetPending;
    block->reached = uint8_t(block->reached | (1u << n));
    // A block that does not run on is stopped and held here. FindPushable skips it from then on,
    // and the held flag goes into the stored progress.
    if (!(block->blockFlags & kPushSettingRunsOn))
        block->blockFlags |= kPushSettingStopped | kPushSettingHeld;
    if (GameObject* pusher = block->pusher) {
        // The camera shakes just for a player's push, while the rumble call is made for whichever
        // character is the pusher.
        if (pusher->charFlags & kCharFlagPlayerControlled)
            GameCam_JudderRandomStrong(nullptr);
        Rumble_PadWeak(Char_RumblePad(pusher), kBlockShoveTargetRumble);
    }
}

// Asking for target 0 means "has any target been reached", as with output 0. With reached at 0x0A,
// n = 0, 1 and 3 answer 1 and n = 2 answers 0. A null block answers -1, which callers must tell
// apart from 0.
int32_t GizmoPushblock_IsTargetComplete(const GizmoPushblock* block, int32_t n) {
    if (!block)
        return -1;
    if (n == 0)
        return block->reached ? 1 : 0;
    if (n < 0 || n > 7)
        return 0;
    return (block->reached >> n) & 1;
}

// Returns 1 when the character became the pusher. An inactive block refuses and keeps its earlier
// pusher and flags. A later call replaces the pusher, so the last character to push is the one
// CompleteTarget rumbles.
int32_t GizmoPushblock_SetPusher(GizmoPushblock* block, GameObject* character) {
    if (!block || !character || !(block->flags & kGizmoActive))
        return 0;
    block->blockFlags |= kPushSettingPushed;
    block->pusher = character;
    Char_RaiseAlert(character, &character->centre, 0);
    return 1;
}

void PushBlocks_RemoveGizmo(GizmoManager* manager, GizmoPushblock* gizmo) {
    if (!manager || !gizmo)
        return;
    manager->RemoveGizmo(gizmo, 0);
}

GizmoManager* PushBlocks_CreateManager(WorldInfo* world) {
    return new GizmoPushblockManager(world, uint16_t(PushBlocks_KindIndex));
}

GizmoBase* GizmoPushblockManager::CreateGizmo(WorldInfo* world, const QoVec* position,
                                              uint16_t yaw) {
    GizmoPushblock* block = new GizmoPushblock;
    if (!block)
        return nullptr;
    block->Init(world);
    if (position)
        block->position = *position;
    block->angleY = yaw;
    ++blockCount;
    return block;
}

void PushBlocks_ResetProgress(WorldInfo*, void* progress) {
    GizmoProgress_SetLeadingOnes(static_cast<GizmoProgress*>(progress), 2);
}

// The record has four items with a slot per block: active, visible and held bits, then a byte of
// reached targets. A level without blocks gets no record, hence the null tests in the store and
// restore.
void* GizmoPushblockManager::CreateProgress(WorldInfo*) {
    return gizmos.GetCount() > 0 ? GizmoProgress_CreateWithByteArray(4, gizmos.GetCount())
                                 : nullptr;
}

void GizmoPushblockManager::StoreProgress(WorldInfo* world, void* progress) {
    auto* record = static_cast<GizmoProgress*>(progress);
    if (!record)
        return;
    PushBlocks_ResetProgress(world, record);
    // Slots go by position in the gizmo list, not by name. Storing and restoring must therefore
    // walk the list in the same order, or a block takes over another one's state.
    int32_t i = 0;
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next(), ++i) {
        const auto* b = static_cast<const GizmoPushblock*>(g);
        const int32_t bits[3] = {(b->flags & kGizmoActive) ? 1 : 0,
                                 (b->flags & kGizmoVisible) ? 1 : 0,
                                 (b->blockFlags & kPushSettingHeld) ? 1 : 0};
        for (int32_t a = 0; a < 3; ++a)
            if (GizmoProgressItem* item = record->Item(a))
                item->SetBit(i, bits[a]);
        if (GizmoProgressItem* item = record->Item(3))
            item->SetByte(i, b->reached);
    }
}

void GizmoPushblockManager::RestoreProgress(WorldInfo* world, void* progress) {
    auto* record = static_cast<GizmoProgress*>(progress);
    // This runs ahead of the null test, so the shared restore is also called when there is no
    // record.
    GizmoProgress_RestoreActiveVisible(this, world, record);
    if (!record)
        return;
    int32_t i = 0;
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next(), ++i) {
        auto* b = static_cast<GizmoPushblock*>(g);
        const GizmoProgressItem* finished = record->Item(2);
        // The held flag is added but not removed here: a clear bit leaves a block that is already
        // held as it was. The reached byte, by contrast, is overwritten.
        if (finished && finished->GetBit(i))
            b->blockFlags |= kPushSettingHeld;
        if (const GizmoProgressItem* item = record->Item(3))
            b->reached = uint8_t(item->GetByte(i));
    }
}

// Versions below 9 and unknown versions return 0, version 9 and the current version return 1. An
// unknown version warns and reads nothing, so the file position stays at the start of the record.
int GizmoPushblock::LoadData(WorldInfo* world, int sectionVersion) {
    if (sectionVersion < 9) {
        GizmoPushblock_LoadDataOld(this, world, sectionVersion);
        return 0;
    }
    if (sectionVersion == 9) {
        GizmoPushblock_LoadDataV9(this, world);
        return 1;
    }
    if (sectionVersion == kPushblockSectionVersion) {
        GizmoPushblock_LoadDataV10(this, world);
        return 1;
    }
    QoWarning("Push block '%.31s': record version %d is not read\n", name, sectionVersion);
    return 0;
}

void GizmoPushblock_Ignore2(void*, void*) {}
void GizmoPushblock_Ignore3(void*, void*, void*) {}

// ---- The block records ----------------------------------------------------------

constexpr int32_t kBlockShoveNameBuffer = 256;
constexpr size_t kBlockShoveNameMax = 127;  // what a signed length byte carries

// A name of the record into a zeroed buffer.
static void BlockShoveReadName(char (&buffer)[kBlockShoveNameBuffer]) {
    for (char& c : buffer)
        c = 0;
    // The length is a signed byte, so at most 127 characters are read. The 256-byte zeroed buffer
    // therefore ends in a zero even though the file holds no terminator. A zero or negative length
    // gives an empty name.
    const int8_t n = BinFileReadChar();
    if (n > 0)
        BinFileRead(buffer, n);
}

// Goes from name to scene special, then to the level's object for it. An empty name, a name the
// scene does not know or a level without a special list gives null, and the block is then loaded
// without a special.
static ZuboSpecial* BlockShoveFindSpecial(WorldInfo* world, const char* name) {
    if (!world || !name[0])
        return nullptr;
    QoHSpecial handle = {};
    if (!QoSpecialFind(world->levelScene, &handle, name))
        return nullptr;
    auto* list = static_cast<ZuboSpecialList*>(world->specialList);
    if (!list)
        return nullptr;
    if (ZuboSpecial* listed = list->FindBySpecial(&handle))
        return listed;
    // The level's special object of the scene special, made on first asking.
    return Gizmos_MakeSpecialObject(list, world->levelScene, name, nullptr, nullptr, nullptr);
}

// Uses up one byte whatever its value. The bit is cleared first, so a zero byte turns off a
// setting that was on before, and any other value turns it on.
static void BlockShoveFlagByte(uint32_t* word, int32_t bit) {
    *word &= ~(1u << bit);
    if (BinFileReadByte())
        *word |= 1u << bit;
}

static void BlockShoveFlagBytes(uint32_t* word, const int32_t* bits, int32_t n) {
    for (int32_t i = 0; i < n; ++i)
        BlockShoveFlagByte(word, bits[i]);
}

// `count` attached names: the first two fill the slots, the rest are read
// and dropped.
static void BlockShoveReadAttached(GizmoPushblock* block, WorldInfo* world, int32_t count) {
    char name[kBlockShoveNameBuffer];
    for (int32_t i = 0; i < count; ++i) {
        BlockShoveReadName(name);
        if (i < kPushblockAttachedSlots)
            block->attached[i] = BlockShoveFindSpecial(world, name);
    }
}

static void BlockShoveSetBlockName(GizmoPushblock* block, const char* name) {
    QoStrNCpy(block->loadName, name, kPushblockNameMax);
}

static void BlockShoveCopyName(GizmoPushblock* block) {
    QoStrNCpy(block->name, block->loadName, kGizmoNameSize);
}

// The order is the order of the flag bytes in the record. LoadDataV10 and SaveData both walk this
// table, so reordering or inserting an entry changes the file layout. The bits are the ones
// LoadDataV9 reads, in the same sequence: 21, 22, 16, 17, 24, 25, 18, 19, 26, 27, 28.
constinit const uint32_t PushBlocks_RecordFlagBits[11] = {0x200000,  0x400000,  0x10000,   0x20000,
                                                          0x1000000, 0x2000000, 0x40000,   0x80000,
                                                          0x4000000, 0x8000000, 0x10000000};

static void BlockShoveFlagMask(uint32_t* word, uint32_t mask) {
    *word &= ~mask;
    if (BinFileReadByte())
        *word |= mask;
}

void GizmoPushblock_LoadDataV10(GizmoPushblock* block, WorldInfo* world) {
    if (!block)
        return;
    char name[kBlockShoveNameBuffer];
    BlockShoveReadName(name);
    block->special = BlockShoveFindSpecial(world, name);
    block->snapRadius = BinFileReadFloat();
    block->animSpeed = BinFileReadFloat();
    const int32_t count = BinFileReadByte();
    // The block keeps the clipped count, but the reader below gets the full one. With a count of 5
    // all five names are consumed, so the flag bytes after them are still read from the right
    // place.
    block->attachedCount =
        uint8_t(count < kPushblockAttachedSlots ? count : kPushblockAttachedSlots);
    BlockShoveReadAttached(block, world, count);
    for (uint32_t bit : PushBlocks_RecordFlagBits)
        BlockShoveFlagMask(&block->blockFlags, bit);
    BlockShoveFlagMask(&block->animFlags, 1u);
    BlockShoveFlagMask(&block->animFlags, 2u);
    block->flags |= kGizmoActive;
    // The points come from the special's animation, so this has to follow the lookup of the
    // special above.
    GizmoPushblock_ComputePoints(block);
}

// A name as the record keeps it: a length byte and the characters.
static void BlockShoveWriteName(const char* text) {
    // Longer names are cut to 127 characters so that the length still fits the signed byte
    // BlockShoveReadName expects. Null text is written as length 0 with no characters.
    const size_t n = text ? std::strlen(text) : 0;
    const int32_t kept = int32_t(n < kBlockShoveNameMax ? n : kBlockShoveNameMax);
    GizWrite_Char(int8_t(kept));
    if (kept > 0)
        GizWrite_Bytes(text, kept);
}

// Must write the fields in the order LoadDataV10 reads them: special name, snap radius, anim
// speed, attached names, eleven flag bytes and two anim flag bytes.
int GizmoPushblock::SaveData(GizSaveContext*) {
    const char* specialName = special ? special->GetName() : nullptr;
    BlockShoveWriteName(specialName && specialName[0] ? specialName : "NO_SPECIAL");
    GizWrite_Float(snapRadius);
    GizWrite_Float(animSpeed);
    // Empty slots are not written, so they are counted out first. With two slots in use and the
    // first one null the count is 1, and on loading the remaining name moves into the first slot.
    int32_t present = 0;
    for (int32_t i = 0; i < attachedCount && i < kPushblockAttachedSlots; ++i)
        if (attached[i])
            ++present;
    GizWrite_UChar(uint8_t(present));
    for (int32_t i = 0; i < attachedCount && i < kPushblockAttachedSlots; ++i)
        if (attached[i])
            BlockShoveWriteName(attached[i]->GetName());
    for (uint32_t bit : PushBlocks_RecordFlagBits)
        GizWrite_UChar((blockFlags & bit) ? 1 : 0);
    GizWrite_UChar((animFlags & 1u) ? 1 : 0);
    GizWrite_UChar((animFlags & 2u) ? 1 : 0);
    return 1;
}

// The bits Init clears: pushed, carried, falling, locked, gliding, blocked,
// landed, the glide's point and finished.
constexpr uint32_t kBlockShoveInitCleared =
    0x1u | 0x4u | 0x8u | 0x100u | 0x200u | 0x400u | 0x800u | 0x7000u | 0x100000u;

void GizmoPushblock::Init(WorldInfo*) {
    flags |= kGizmoVisible | kGizmoActive;
    blockFlags &= ~kBlockShoveInitCleared;
    pusher = nullptr;
    reached = 0;
    body = nullptr;
    // Without a special the block has no body and an empty box. Contacts pass it over, since they
    // need a special whose body matches.
    if (!special) {
        boundsMin = boundsMax = {};
        return;
    }
    body = special->GetBody();
    // A special without a body of its own borrows the one of its kinematic carrier. If there is no
    // carrier either, the body stays null.
    if (!body)
        if (SceneObject* carrier = ZuboSpecial_KinematicBodyOf(special->GetHandle()))
            body = static_cast<EntityObject*>(carrier)->entity;
    // The scene instance's box, about its own origin (a special without
    // an instance keeps the box it has).
    if (const QoHSpecial* handle = special->GetHandle())
        QoSpecialGetBounds(handle, &boundsMin, &boundsMax);
}

int GizmoPushblock::GetOutputCount() { return outputCount; }

// Output 0 tells whether any target was reached; output k reads bit k of the reached byte. An
// index outside the block's outputs reads as 0.
int GizmoPushblock::GetOutput(int index, int) {
    if (index == 0)
        return reached ? 1 : 0;
    if (index < 0 || index > outputCount || index >= kPushblockPointsMax)
        return 0;
    return (reached >> index) & 1;
}

const char* GizmoPushblock::GetOutputName(int index) {
    if (index == 0)
        return "Any Complete";
    if (index < 0 || index > outputCount)
        return nullptr;
    // The name is formatted into a reused buffer, so copy it before asking for another numbered
    // name.
    std::snprintf(outputName, sizeof outputName, "%d Complete", index);
    return outputName;
}

void GizmoPushblock_ComputePoints(GizmoPushblock* block) {
    if (!block)
        return;
    block->pointCount = 0;
    block->outputCount = 0;
    ZuboSpecial* special = block->special;
    if (!special)
        return;
    const float length = special->GetAnimLength();
    // Written as a negated comparison so that a NaN length is turned away too. The upper limit
    // keeps the conversion to an integer in range. A length turned away leaves both counts at 0.
    if (!(length >= 1.0f) || length > 1e6f)
        return;
    // The mask limits the result to 7 points, which fit bits 1 to 7 of the reached byte. A length
    // of 5.5 gives 5 points, taken at anim times 1 to 5.
    const int32_t n = int32_t(length) & 7;
    const QoVec at = special->GetPosition();
    for (int32_t k = 0; k < n; ++k) {
        QoMtx m;
        special->EvalAnimMatrix(float(k + 1), &m, 0, 0, 0);
        // The matrix row is an offset from the special's position: a block at (10, 0, 5) with an
        // offset of (2, 0, 0) gets a point at (12, 0, 5). The points do not follow the special if
        // it moves later.
        block->points[k] = {at.x + m.m[3][0], at.y + m.m[3][1], at.z + m.m[3][2]};
    }
    block->pointCount = n;
    block->outputCount = n;
}

// Version 9 also stores the block's own name, and it puts the attached names and the anim speed
// between the flag bytes. The reads must stay in this order because the file has no field markers.
void GizmoPushblock_LoadDataV9(GizmoPushblock* block, WorldInfo* world) {
    if (!block)
        return;
    char name[kBlockShoveNameBuffer];
    BlockShoveReadName(name);
    block->special = BlockShoveFindSpecial(world, name);
    BlockShoveReadName(name);
    BlockShoveSetBlockName(block, name);
    BlockShoveCopyName(block);
    block->snapRadius = BinFileReadFloat();
    static constexpr int32_t kBits[8] = {21, 22, 16, 17, 24, 25, 18, 19};
    BlockShoveFlagBytes(&block->blockFlags, kBits, 8);
    const int32_t count = BinFileReadByte();
    block->attachedCount =
        uint8_t(count < kPushblockAttachedSlots ? count : kPushblockAttachedSlots);
    BlockShoveReadAttached(block, world, count);
    BlockShoveFlagByte(&block->blockFlags, 26);
    block->animSpeed = BinFileReadFloat();
    BlockShoveFlagByte(&block->blockFlags, 27);
    BlockShoveFlagByte(&block->blockFlags, 28);
    BlockShoveFlagByte(&block->animFlags, 0);
    BlockShoveFlagByte(&block->animFlags, 1);
    block->flags |= kGizmoActive;
}

// The record grew with the versions, so each test guards bytes that older files do not have.
// Reading one of them too early would shift all the reads that follow.
void GizmoPushblock_LoadDataOld(GizmoPushblock* block, WorldInfo* world, int32_t version) {
    if (!block)
        return;
    char name[kBlockShoveNameBuffer];
    BlockShoveReadName(name);
    block->special = BlockShoveFindSpecial(world, name);
    if (version >= 8) {
        BlockShoveReadName(name);
        BlockShoveSetBlockName(block, name);
    }
    BlockShoveCopyName(block);
    block->snapRadius = BinFileReadFloat();
    static constexpr int32_t kFirst[4] = {21, 22, 16, 17};
    BlockShoveFlagBytes(&block->blockFlags, kFirst, 4);
    if (version >= 4) {
        BlockShoveFlagByte(&block->blockFlags, 24);
        BlockShoveFlagByte(&block->blockFlags, 25);
    }
    if (version >= 5) {
        BlockShoveFlagByte(&block->blockFlags, 18);
        BlockShoveFlagByte(&block->blockFlags, 19);
    }
    // The count is a signed byte here, and a negative one reads no names.
    if (version >= 3)
        BlockShoveReadAttached(block, world, BinFileReadChar());
    block->blockFlags &= ~(1u << 26);
    if (version >= 6) {
        BlockShoveFlagByte(&block->blockFlags, 26);
        block->animSpeed = BinFileReadFloat();
    } else {
        // Files before version 6 carry no anim speed, so they get 1.0, and flag bit 26 stays
        // cleared.
        block->animSpeed = 1.0f;
    }
    if (version >= 7) {
        BlockShoveFlagByte(&block->blockFlags, 27);
        BlockShoveFlagByte(&block->blockFlags, 28);
        BlockShoveFlagByte(&block->animFlags, 0);
        BlockShoveFlagByte(&block->animFlags, 1);
    } else {
        block->blockFlags &= ~((1u << 27) | (1u << 28));
        // Before version 7 the two anim flags are not in the file: the first is cleared and the
        // second set.
        block->animFlags = (block->animFlags & ~1u) | 2u;
    }
    block->flags |= kGizmoActive;
}

// ---- Finding the pushed block ---------------------------------------------------

constexpr int32_t kBlockShoveAxisSlack = 910;      // of a heading, about 5 degrees
constexpr float kBlockShoveFaceTolerance = 0.01f;  // across the face and along it
// Compared with a squared distance, so a block can be taken up to about 1.41 units away.
constexpr float kBlockShoveStartLimit = 2.0f;

// A block without a special counts as being at the world origin.
static QoVec BlockShovePosition(const GizmoPushblock* block) {
    return block->special ? block->special->GetPosition() : QoVec{};
}

// The 16-bit angle of the horizontal direction (x, z).
static int32_t BlockShoveAngle(float x, float z) {
    // The factor is 65536 divided by two pi. Angle 0 points along +z and (1, 0) gives 0x4000.
    // Negative results wrap through the mask, so (-1, 0) gives 0xC000.
    return int32_t(std::lround(std::atan2(x, z) * 10430.378)) & 0xFFFF;
}

// The character's push axis: 0 along x, 1 along z, -1 none; `axisHeading`
// the axis heading it is nearest.
static int32_t BlockShovePushAxis(uint16_t heading, int32_t* axisHeading) {
    static constexpr int32_t kAxes[4] = {0x0000, 0x4000, 0x8000, 0xC000};
    for (int32_t a : kAxes) {
        const int32_t d = AngleDiff16(heading, a);
        if (d > -kBlockShoveAxisSlack && d < kBlockShoveAxisSlack) {
            *axisHeading = a;
            return (a == 0x4000 || a == 0xC000) ? 0 : 1;
        }
    }
    return -1;
}

// Takes the nearest block that passes all the tests below, by horizontal squared distance. The
// character must be in the push context and face nearly along an axis. Of two blocks equally far
// away, the first in the list wins.
GizmoPushblock* GizmoPushblockManager::FindPushable(WorldInfo*, GameObject* c, float limit) {
    if (!c || CharContextId_Push < 0 || c->ctx.contextId != CharContextId_Push)
        return nullptr;
    int32_t axisHeading = 0;
    const int32_t axis = BlockShovePushAxis(c->heading, &axisHeading);
    if (axis < 0)
        return nullptr;
    const float quarter = c->height * 0.25f;
    // Only the middle half of the character's height has to meet the block's box. A character of
    // height 1 standing at 0 spans 0.25 to 0.75, so a block whose top is at 0.2 is passed over.
    const float charLow = c->pos.y + quarter;
    const float charHigh = c->pos.y + c->height - quarter;
    GizmoPushblock* best = nullptr;
    float bestDistance = 1e9f;
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next()) {
        auto* b = static_cast<GizmoPushblock*>(g);
        if (b->blockFlags & (kPushSettingStopped | kPushSettingHeld | kPushSettingNoSnapArea))
            continue;
        const uint32_t lockThis = axis == 0 ? kPushSettingNoX : kPushSettingNoZ;
        const uint32_t lockOther = axis == 0 ? kPushSettingNoZ : kPushSettingNoX;
        if (b->blockFlags & lockThis)
            continue;
        // The one-way settings matter just for a block with one free axis. Heading 0 or 0x4000 is
        // a push towards +z or +x, which the fore flag forbids; the back flag forbids the opposite
        // way.
        if (b->blockFlags & lockOther) {
            const bool fore = axisHeading == 0x4000 || axisHeading == 0;
            if (b->blockFlags & (fore ? kPushSettingOneWayFore : kPushSettingOneWayBack))
                continue;
        }
        const QoVec p = BlockShovePosition(b);
        if (charHigh < p.y + b->boundsMin.y || charLow > p.y + b->boundsMax.y)
            continue;
        // Across the face.
        const float across = axis == 0 ? c->pos.z : c->pos.x;
        const float acrossAt = axis == 0 ? p.z : p.x;
        const float acrossMin = axis == 0 ? b->boundsMin.z : b->boundsMin.x;
        const float acrossMax = axis == 0 ? b->boundsMax.z : b->boundsMax.x;
        if (!(across > acrossAt + acrossMin - kBlockShoveFaceTolerance &&
              across < acrossAt + acrossMax - kBlockShoveFaceTolerance))
            continue;
        // Along the push axis.
        const float along = axis == 0 ? c->pos.x - p.x : c->pos.z - p.z;
        const float boundMin = axis == 0 ? b->boundsMin.x : b->boundsMin.z;
        const float boundMax = axis == 0 ? b->boundsMax.x : b->boundsMax.z;
        // The half-width is taken from the side the character stands on, as the box need not be
        // centred on its origin. With a radius of 0.4 the gap may be up to 0.82: a character 1.5
        // from a block reaching 1.0 has a gap of 0.5 and passes.
        const float side = along < 0.0f ? std::fabs(boundMin) : std::fabs(boundMax);
        if (std::fabs(along) - side > 2.0f * (kBlockShoveFaceTolerance + c->radius))
            continue;
        // The block lies ahead of the character.
        const float dx = p.x - c->pos.x;
        const float dz = p.z - c->pos.z;
        const int32_t a = BlockShoveAngle(dx, dz);
        const int32_t off = AngleDiff16(c->heading, a);
        // 8192 units are 45 degrees, so the block's origin must lie within 45 degrees either side
        // of the heading.
        if (off <= -8192 || off >= 8192)
            continue;
        const float turn = float(0x4000 - a) / 10430.378f;
        const float rx = dx * std::cos(turn) + dz * std::sin(turn);
        const float rz = -dx * std::sin(turn) + dz * std::cos(turn);
        const int32_t r = AngleDiff16(BlockShoveAngle(rx, rz), 0x4000);
        if (r <= -0x4000 || r >= 0x4000)
            continue;
        const float d2 = dx * dx + dz * dz;
        if (d2 < limit && d2 < bestDistance) {
            bestDistance = d2;
            best = b;
        }
    }
    return best;
}

int32_t PushBlocks_StartPush(WorldInfo* world, GameObject* character) {
    auto* manager = static_cast<GizmoPushblockManager*>(PushBlocks_GetManager(world));
    if (!manager || !character)
        return 0;
    GizmoPushblock* block = manager->FindPushable(world, character, kBlockShoveStartLimit);
    return block ? GizmoPushblock_SetPusher(block, character) : 0;
}

void PushBlocks_CharacterHook(GameObject* character) {
    // Repeats FindPushable's context test so that characters who are not pushing skip the manager
    // lookup and the walk. The test for a negative id keeps an unset context from matching a
    // character whose context is negative.
    if (!character || CharContextId_Push < 0 || character->ctx.contextId != CharContextId_Push)
        return;
    PushBlocks_StartPush(WorldInfo_Current, character);
}

// ---- Contacts ----------------------------------------------------------------------

int32_t PushBlocks_OnContact(WorldInfo*, GizmoPushblock* first, const PushBlockContact* contact) {
    if (!first || !contact || !contact->body || !first->manager)
        return 0;
    for (GizmoBase* g = first->manager->gizmos.Head(); g; g = g->Next()) {
        auto* b = static_cast<GizmoPushblock*>(g);
        // Blocks are matched by the address of their body. The contact's body was checked for null
        // above, so a block without a body cannot match.
        if ((b->flags & (kGizmoVisible | kGizmoActive)) != (kGizmoVisible | kGizmoActive) ||
            (b->blockFlags & kPushSettingHeld) || !b->special ||
            static_cast<const void*>(b->special->GetBody()) != contact->body)
            continue;
        GameObject* c = contact->character;
        // The contact counts as handled even without a character; there is just no direction to
        // nudge in.
        if (!c)
            return 1;
        const QoVec at = BlockShovePosition(b);
        QoVec d = {c->pos.x - at.x, c->pos.y - at.y, c->pos.z - at.z};
        // Equal offsets, such as a character exactly on the block's origin, favour neither axis.
        // Random sizes take their place so that chance picks one.
        if (d.x == d.z) {
            const float sign = d.x < 0.0f ? -1.0f : 1.0f;
            d.x = sign * float(Rand16()) / 65535.0f;
            d.z = sign * float(Rand16()) / 65535.0f;
        }
        // Just the larger horizontal part is kept, so the nudge follows one axis sideways. An
        // offset of (1, 0, 0.5) becomes (1, 0, 0), and the block gets velocity (-0.005, 0, 0). The
        // height offset is kept and can tilt the nudge.
        if (std::fabs(d.x) <= std::fabs(d.z))
            d.x = 0.0f;
        else
            d.z = 0.0f;
        const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        if (length > 0.0f)
            d = {d.x / length, d.y / length, d.z / length};
        GizmoPushblock_SetNudge(b, &d);
        return 1;
    }
    return 0;
}

// The extra pointer must be a GameObject or null, as it is cast without a check. The hit pointer
// is compared as an address and not read through.
int GizmoPushblockManager::OnObjectHit(WorldInfo* world, void* hit, void* extra) {
    auto* first = static_cast<GizmoPushblock*>(gizmos.Head());
    const PushBlockContact contact = {hit, static_cast<GameObject*>(extra)};
    return first ? PushBlocks_OnContact(world, first, &contact) : 0;
}

// ---- The push hint -----------------------------------------------------------------

constexpr uint32_t kBlockShoveLevelNoHints = 0x40;
constexpr float kBlockShoveHintReach = 1.2f;

GizmoPushblock* GizmoPushblockManager::FindNear(WorldInfo*, const QoVec* point, float halfSize) {
    if (!point)
        return nullptr;
    GizmoPushblock* best = nullptr;
    float bestDistance = 0.0f;
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next()) {
        auto* b = static_cast<GizmoPushblock*>(g);
        if ((b->flags & (kGizmoVisible | kGizmoActive)) != (kGizmoVisible | kGizmoActive) ||
            (b->blockFlags & kPushSettingStopped))
            continue;
        const QoVec p = BlockShovePosition(b);
        const QoVec d = {p.x - point->x, p.y - point->y, p.z - point->z};
        // The reach is a box, not a sphere: with 1.2 an offset of (1.1, 0, 1.1) passes although it
        // is about 1.56 away. The nearest block is then chosen by squared distance, height
        // included.
        if (std::fabs(d.x) > halfSize || std::fabs(d.y) > halfSize || std::fabs(d.z) > halfSize)
            continue;
        const float d2 = d.x * d.x + d.y * d.y + d.z * d.z;
        if (!best || d2 < bestDistance) {
            best = b;
            bestDistance = d2;
        }
    }
    return best;
}

int32_t PushBlocks_HintPushBlock(HintRecord*) {
    WorldInfo* w = WorldInfo_Current;
    auto* manager = static_cast<GizmoPushblockManager*>(PushBlocks_GetManager(w));
    // A null world has no manager, so the first test also protects the reads through the world
    // after it.
    if (!manager || (w->level && (w->level->flags & kBlockShoveLevelNoHints)))
        return 0;
    const int32_t push = leap::Anim("push");
    if (push < 0)
        return 0;
    // One player who has the push anim and stands near a block is enough. The block search comes
    // last because it walks the whole list.
    for (GameObject* ch : PlayerCharacters)
        if (ch && (ch->charFlags & kCharFlagInUse) && ch->active && leap::IsPlayer(ch) &&
            leap::Has(ch, push) && manager->FindNear(w, &ch->pos, kBlockShoveHintReach))
            return 1;
    return 0;
}
