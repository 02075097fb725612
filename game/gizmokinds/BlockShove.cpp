#include "game/gizmokinds/BlockShove.h"

#include "davade/pc/qoreport.h"
#include "davade/qo3d/qonamedinst.h"
#include "davade/qocore/qostr.h"
#include "davade/qofile/qobinfile.h"
#include "game/characters/BlastApplySeams.h"
#include "game/characters/CharSight.h"
#include "game/characters/gameobject.h"
#include "game/flow/gameflow.h"
#include "game/gizmos/LevelProp.h"
#include "game/gizmos/gizmomanager.h"
#include "game/levels/GameCamExtras.h"

constinit int32_t PushBlocks_KindIndex = -1;

constexpr float kBlockShoveNudgeScale = 0.005f;
constexpr float kBlockShoveTargetRumble = 0.1f;

GizmoManager* PushBlocks_GetManager(WorldInfo* world) {
    if (!world || !world->gizmos)
        return nullptr;
    return Gizmos_GetManager(world->gizmos, PushBlocks_KindIndex);
}

void GizmoPushblock_SetNudge(GizmoPushblock* block, const QoVec* direction) {
    if (!block || !direction)
        return;
    block->nudge = {-direction->x * kBlockShoveNudgeScale, -direction->y * kBlockShoveNudgeScale,
                    -direction->z * kBlockShoveNudgeScale};
    block->settings |= kPushSettingNudge;
}

void GizmoPushblock_CompleteTarget(GizmoPushblock* block, int32_t n) {
    if (!block || n < 0 || n > 7)
        return;
    block->settings &= ~kPushSettingTargetPending;
    block->targetsDone = uint8_t(block->targetsDone | (1u << n));
    if (!(block->settings & kPushSettingRunsOn))
        block->settings |= kPushSettingStopped | kPushSettingHeld;
    if (GameObject* pusher = block->pusher) {
        if (pusher->charFlags & kCharFlagPlayerControlled)
            GameCam_JudderRandomStrong(nullptr);
        Rumble_PadWeak(Char_RumblePad(pusher), kBlockShoveTargetRumble);
    }
}

int32_t GizmoPushblock_IsTargetComplete(const GizmoPushblock* block, int32_t n) {
    if (!block)
        return -1;
    if (n == 0)
        return block->targetsDone ? 1 : 0;
    if (n < 0 || n > 7)
        return 0;
    return (block->targetsDone >> n) & 1;
}

int32_t GizmoPushblock_SetPusher(GizmoPushblock* block, GameObject* character) {
    if (!block || !character || !(block->flags & kGizmoActive))
        return 0;
    block->settings |= kPushSettingPushed;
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

GizmoBase* GizmoPushblockManager::CreateGizmo(WorldInfo*, const QoVec* position, uint16_t yaw) {
    GizmoPushblock* block = new GizmoPushblock;
    if (block && position)
        block->position = *position;
    if (block)
        block->angleY = yaw;
    return block;
}

int GizmoPushblock::LoadData(WorldInfo* world, int sectionVersion) {
    if (sectionVersion < 9) {
        GizmoPushblock_LoadDataOld(this, world, sectionVersion);
        return 0;
    }
    if (sectionVersion == 9)
        GizmoPushblock_LoadDataV9(this, world);
    else
        QoWarning("Push block '%.31s': record version %d is not read\n", name, sectionVersion);
    return 1;
}

void GizmoPushblock_Ignore2(void*, void*) {}
void GizmoPushblock_Ignore3(void*, void*, void*) {}

// ---- The old records ------------------------------------------------------------

constexpr int32_t kBlockShoveNameBuffer = 256;

// A name of the record into a zeroed buffer.
static void BlockShoveReadName(char (&buffer)[kBlockShoveNameBuffer]) {
    for (char& c : buffer)
        c = 0;
    const int8_t n = BinFileReadChar();
    if (n > 0)
        BinFileRead(buffer, n);
}

static ZuboSpecial* BlockShoveFindSpecial(WorldInfo* world, const char* name) {
    if (!world || !name[0])
        return nullptr;
    QoHSpecial handle = {};
    if (!QoSpecialFind(world->levelScene, &handle, name))
        return nullptr;
    auto* list = static_cast<ZuboSpecialList*>(world->specialList);
    return list ? list->FindBySpecial(&handle) : nullptr;
}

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
    QoStrNCpy(block->blockName, name, kPushblockNameMax);
}

static void BlockShoveCopyName(GizmoPushblock* block) {
    QoStrNCpy(block->name, block->blockName, kGizmoNameSize);
}

void GizmoPushblock_LoadDataV9(GizmoPushblock* block, WorldInfo* world) {
    if (!block)
        return;
    char name[kBlockShoveNameBuffer];
    BlockShoveReadName(name);
    block->blockSpecial = BlockShoveFindSpecial(world, name);
    BlockShoveReadName(name);
    BlockShoveSetBlockName(block, name);
    BlockShoveCopyName(block);
    block->setting1 = BinFileReadFloat();
    static constexpr int32_t kBits[8] = {21, 22, 16, 17, 24, 25, 18, 19};
    BlockShoveFlagBytes(&block->settings, kBits, 8);
    const int32_t count = BinFileReadByte();
    block->attachedCount =
        uint8_t(count < kPushblockAttachedSlots ? count : kPushblockAttachedSlots);
    BlockShoveReadAttached(block, world, count);
    BlockShoveFlagByte(&block->settings, 26);
    block->setting2 = BinFileReadFloat();
    BlockShoveFlagByte(&block->settings, 27);
    BlockShoveFlagByte(&block->settings, 28);
    BlockShoveFlagByte(&block->flags2, 0);
    BlockShoveFlagByte(&block->flags2, 1);
    block->flags |= kGizmoActive;
}

void GizmoPushblock_LoadDataOld(GizmoPushblock* block, WorldInfo* world, int32_t version) {
    if (!block)
        return;
    char name[kBlockShoveNameBuffer];
    BlockShoveReadName(name);
    block->blockSpecial = BlockShoveFindSpecial(world, name);
    if (version >= 8) {
        BlockShoveReadName(name);
        BlockShoveSetBlockName(block, name);
    }
    BlockShoveCopyName(block);
    block->setting1 = BinFileReadFloat();
    static constexpr int32_t kFirst[4] = {21, 22, 16, 17};
    BlockShoveFlagBytes(&block->settings, kFirst, 4);
    if (version >= 4) {
        BlockShoveFlagByte(&block->settings, 24);
        BlockShoveFlagByte(&block->settings, 25);
    }
    if (version >= 5) {
        BlockShoveFlagByte(&block->settings, 18);
        BlockShoveFlagByte(&block->settings, 19);
    }
    if (version >= 3)
        BlockShoveReadAttached(block, world, BinFileReadChar());
    block->settings &= ~(1u << 26);
    if (version >= 6) {
        BlockShoveFlagByte(&block->settings, 26);
        block->setting2 = BinFileReadFloat();
    } else {
        block->setting2 = 1.0f;
    }
    if (version >= 7) {
        BlockShoveFlagByte(&block->settings, 27);
        BlockShoveFlagByte(&block->settings, 28);
        BlockShoveFlagByte(&block->flags2, 0);
        BlockShoveFlagByte(&block->flags2, 1);
    } else {
        block->settings &= ~((1u << 27) | (1u << 28));
        block->flags2 = (block->flags2 & ~1u) | 2u;
    }
    block->flags |= kGizmoActive;
}
