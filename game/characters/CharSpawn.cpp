/*
 * Creates a character and brings it into the running level through Char_Spawn, whose helpers each
 * carry out part of a fixed sequence. The record is made first, then given its identity, item,
 * place, lights, ground, health, route, script, formation slot, set and shadow. Later steps read
 * what earlier ones wrote: placement sets the heading used for the facing vector, and the route
 * found is copied into the formation row. Path followers sit in one static array indexed by
 * character, and CharSpawn_LastPoint keeps the latest spawn point for others to read.
 */
#include "game/characters/CharSpawn.h"
#include "game/characters/CharLighting.h"

#include "davade/qomath/qoangle.h"
#include "davade/qomath/qovec.h"
#include "davade/qomath/qoxform.h"
#include "dovidaz/Effects/CharLightingSeams.h"
#include "dovidaz/ai/AIScript.h"
#include "dovidaz/ai/AISys.h"
#include "dovidaz/ai/RouteMove.h"
#include "game/characters/CharAIFrame.h"
#include "game/characters/CharAnimPlayer.h"
#include "game/characters/CharAppearanceSeams.h"
#include "game/characters/CharCreate.h"
#include "game/characters/CharGround.h"
#include "game/characters/CharPlacement.h"
#include "game/characters/CharReset.h"
#include "game/characters/CharSight.h"
#include "game/characters/CharSpawnSeams.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/CharTypes.h"
#include "game/characters/GameObjects.h"
#include "game/characters/gameobject.h"
#include "game/flow/gameflow.h"
#include "game/gameplay/ArcadeSeams.h"
#include "game/gizmos/WareGizmo.h"
#include "game/gizmos/WareTote.h"
#include "game/gizmos/Wares.h"
#include "game/levels/SockChars.h"
#include "game/levels/leveldata.h"
#include "game/maths/gamepath.h"

#include <climits>

uint8_t CharSpawn_HitPointOption = 1;
QoVec CharSpawn_LastPoint = {};

namespace {

// Kind flags of the type records.
constexpr uint32_t kSpawnTypeBaddie = 0x4;
constexpr uint32_t kSpawnTypeNeutral = 0x200;
constexpr uint32_t kSpawnTypeShootOffscreen = 0x1000;

// lifeFlags bits set at a spawn.
constexpr uint8_t kSpawnLifeAlive = 0x1;
constexpr uint8_t kSpawnLifeShootOffscreen = 0x4;

// Bits a spawn clears: the creature's sight marks, the action request bits,
// the object marks, the status bit 24, the no-zone-lookup bit and kind bit 8.
constexpr uint32_t kSpawnClearAIFlags = 0x1000 | 0x4000;
constexpr uint32_t kSpawnClearActionFlags = 0x7F | 0x20000;
constexpr uint32_t kSpawnClearObjectFlags = 0x8 | 0x40 | 0x80 | 0x10000;
constexpr uint32_t kSpawnClearStatusFlags = 0x1000000;
constexpr uint32_t kSpawnClearCharFlags = 0x4;
constexpr uint32_t kSpawnClearKindFlags = 0x100;

constexpr float kSpawnFar = 1e9f;
constexpr int8_t kSpawnNoSock = -1;
constexpr uint8_t kSpawnBreakOffPieces = 4;
constexpr int32_t kSpawnNoBolt = -1;
constexpr uint8_t kSpawnNoBranch = 255;
// A route step that may search every node of the route.
constexpr int32_t kSpawnRouteNoLimit = INT_MAX;

// One path follower for each character record.
PathFollower g_spawnFollowers[kGameObjectCount];

WorldInfo* SpawnWorld() { return WorldInfo_Current; }

AISys* SpawnAI() {
    WorldInfo* w = SpawnWorld();
    return w ? w->aiSys : nullptr;
}

bool SpawnSwapsSides() {
    // A missing world, level or area counts as not swapped.
    const WorldInfo* w = SpawnWorld();
    const LevelData* level = w ? w->level : nullptr;
    return level && level->area && (level->area->flags & kAreaFlagVillain);
}

// Steps 1 to 4: the player slot, the side, the senses and the clears.
void SpawnIdentity(GameObject* ch, const CharSpawnArgs& a) {
    ch->playerIndex = static_cast<int8_t>(a.playerSlot);
    if (a.playerSlot == -1)
        ch->modeFlags |= kCharKindAIDriven;

    const uint32_t kind = CharType_KindFlags(ch->type);
    if (kind & kSpawnTypeNeutral) {
        ch->modeFlags |= kModeFlagNeutral;
    } else {
        const bool baddie = (kind & kSpawnTypeBaddie) != 0;
        // In an area with the villain flag the sides are exchanged: a type with bit 0x4 gets no
        // baddie flag and a type without it does. Neutral types were handled above and take no
        // side.
        if (SpawnSwapsSides() ? !baddie : baddie)
            ch->modeFlags |= kModeFlagBaddie;
    }
    ch->lifeFlags |= kSpawnLifeAlive;
    if (kind & kSpawnTypeShootOffscreen)
        ch->lifeFlags |= kSpawnLifeShootOffscreen;

    // A type without data skips this block, so the sense ranges are not written here.
    if (const CharTypeData* data = CharType_Data(ch->type)) {
        AIBody& senses = ch->ai.bodyRecord;
        senses.viewDistance = data->viewRange;
        senses.hearDistance = data->hearDistance;
        senses.maxViewHeight = data->viewHeightMax;
        senses.minViewHeight = data->viewHeightMin;
    }

    ch->ai.aiFlags &= ~kSpawnClearAIFlags;
    ch->actionFlags &= ~kSpawnClearActionFlags;
    ch->objectFlags &= ~kSpawnClearObjectFlags;
    ch->ai.target = nullptr;
    ch->targetCharacter = nullptr;
    ch->ai.opponent = nullptr;
    ch->ai.nearestOpponent = nullptr;
    // With no opponent known, both distances start at 1e9, so a real opponent's distance compares
    // as nearer.
    ch->ai.opponentDistance = ch->ai.nearestOpponentDistance = kSpawnFar;
    ch->alertSource = nullptr;
    ch->alertTime = 0.0f;
    for (uint32_t& w : ch->pendingHits)
        w = 0;
    for (uint32_t& w : ch->hitHistory)
        w = 0;
    ch->hitCount = 0;
    ch->hitRecovery = 0.0f;
    ch->boltType = kSpawnNoBolt;
}

// Step 6.
void SpawnItem(GameObject* ch, const CharSpawnArgs& a) {
    switch (a.item) {
        case CharSpawnItem::Default:
            Char_GetDefaultItem(ch, 1, 1);
            break;
        case CharSpawnItem::OfType:
            // An OfType request with no type, or a failed item spawn, picks up nothing; it does
            // not fall back to the type's default item.
            if (a.itemType)
                if (GizItem* item = GizItems_Spawn(SpawnWorld(), a.itemType, nullptr, 0, &ch->pos))
                    Char_PickUpItem(ch, item, 1, 1, 1, a.itemType->holdTime, 0);
            break;
        case CharSpawnItem::None:
            break;
    }
}

void SpawnFace(GameObject* ch, uint16_t yaw) {
    // A fixed character keeps its current heading and ignores the yaw. The other two headings then
    // copy whichever heading resulted, so all three agree.
    if (!(ch->modeFlags & kCharKindFixed))
        ch->heading = yaw;
    ch->targetHeading = ch->heading2 = ch->heading;
}

// Step 7: on the path at the start distance.
QoVec SpawnOnPath(GameObject* ch, const CharSpawnArgs& a) {
    // The follower is the static entry at the character's own index, so ch->index must be a valid
    // record index. The character holds only a pointer to it, and a later path spawn into the same
    // record starts that entry afresh.
    PathFollower* f = &g_spawnFollowers[ch->index];
    PathFollowerInit(f, a.path, a.pathStart, a.pathLooping);
    ch->pathFollower = f;
    QoVec point = {};
    uint16_t yaw = 0, pitch = 0;
    PathEvalAtFraction(a.path, f->fraction, &point, &yaw, &pitch, f->looping);
    SpawnFace(ch, yaw);
    ch->pitch = static_cast<uint16_t>(-pitch);
    // The offset is given in the path's own frame. It is tilted by the negated pitch first and
    // then turned by the yaw; swapping the two turns would give a different point. A null or
    // all-zero offset leaves the path point as it is.
    if (a.pathOffset &&
        (a.pathOffset->x != 0.0f || a.pathOffset->y != 0.0f || a.pathOffset->z != 0.0f)) {
        QoVec tilted, turned;
        QoVecRotateX(&tilted, a.pathOffset, -int32_t(pitch));
        QoVecRotateY(&turned, &tilted, yaw);
        QoVecAddInPlace(&point, &turned);
    }
    return point;
}

// Step 8: at the position, or at its slot in the formation.
QoVec SpawnAtPoint(GameObject* ch, const CharSpawnArgs& a) {
    // On this branch the target and second headings take the yaw even for a fixed character; only
    // its current heading is kept.
    ch->heading2 = ch->targetHeading = a.yaw;
    if (!(ch->modeFlags & kCharKindFixed))
        ch->heading = a.yaw;
    QoVec point = *a.position;
    if (CharSpawnFormation* f = a.formation) {
        // Width 0 becomes 1 so that the divisions below are defined. With width 3, the fifth
        // member finds joined at 4 and gets column 4 % 3 = 1 and row 4 / 3 = 1.
        const int32_t width = f->width ? f->width : 1;
        const int32_t c = f->joined % width;
        const int32_t r = f->joined / width;
        // The counter stops at 255 instead of wrapping to 0, so later members get slot 255 again
        // rather than restarting at the first slot.
        if (f->joined < UINT8_MAX)
            ++f->joined;
        ch->ai.column = static_cast<uint8_t>(c);
        ch->ai.row = static_cast<uint8_t>(r);
        // Columns fan out from the middle, odd ones to the negative side. With a spacing of 2,
        // columns 0, 1, 2 and 3 get x = 0, -2, 2 and -4.
        float x = float((c + 1) >> 1) * f->columnSpacing;
        if (c & 1)
            x = -x;
        // Rows trail behind the leader along negative z. The whole offset is then turned by the
        // spawn yaw, so the formation faces the way its members do.
        const QoVec offset = {x, 0.0f, -(f->rowSpacing * float(r))};
        QoVec turned;
        QoVecRotateY(&turned, &offset, a.yaw);
        QoVecAddInPlace(&point, &turned);
    }
    return point;
}

// Step 19: the member and row masks; the first member of a row writes it.
void SpawnJoinGroup(GameObject* ch, CharSpawnFormation* f) {
    // The index becomes a bit position in the 64-bit masks, so one outside the record range is
    // turned away before the shift.
    if (ch->index < 0 || ch->index >= kGameObjectCount)
        return;
    const uint64_t bit = uint64_t(1) << ch->index;
    f->members |= bit;
    // Members of row 16 and beyond count in the group mask only, since the rows array has no entry
    // for them.
    if (ch->ai.row >= kCharSpawnFormationRows)
        return;
    CharSpawnFormationRow& row = f->rows[ch->ai.row];
    row.members |= bit;
    // This copies the route, position and heading, so it has to run after placement, ground snap
    // and routing have settled them.
    if (ch->ai.column == 0) {
        row.route = ch->ai.path;
        row.position = ch->pos;
        row.yaw = ch->heading;
        row.moved = 0;
    }
}

// Step 17: onto the route network.
void SpawnOnRoutes(GameObject* ch, const CharSpawnArgs& a) {
    if (a.route) {
        AICreature_SetRoute(&ch->ai, a.route->route);
        if (a.route->link) {
            VuVec at;
            at.Set(ch->pos.x, ch->pos.y, ch->pos.z, 1.0f);
            AICreature_EnterRouteLink(&ch->ai, at, a.route->link, a.route->direction);
        }
    }
    // Reached with no connection when no link was given or entering the link set none. The centre
    // and the AI body are refreshed first, because the route step is handed that body and the
    // character has moved since it was created.
    if (!ch->ai.path.connection) {
        Char_UpdateCentre(ch);
        Char_WriteAIBody(ch);
        AICreature_FollowRoute(SpawnAI(), ch->ai.body, &ch->ai, kSpawnRouteNoLimit,
                               ch->onGround != 0);
    }
}

}  // namespace

GameObject* Char_Spawn(const CharSpawnArgs& a) {
    // The refusals up to here and below come before a record is taken, so a null return leaves
    // nothing to undo. Once Char_CreateOfType succeeds, the spawn runs to its end.
    if (!a.position && !a.path)
        return nullptr;
    if (AISets_SpawnBlocked || Arcade_RefusesNewCharacter())
        return nullptr;
    if (a.type < 0 || a.type > kCharSpawnLastType)
        return nullptr;
    GameObject* ch = Char_CreateOfType(a.type, 0);
    if (!ch)
        return nullptr;
    WorldInfo* world = SpawnWorld();

    SpawnIdentity(ch, a);
    Char_ResetFromType(ch);
    SpawnItem(ch, a);

    // A path wins when both a path and a position are given.
    const QoVec point = a.path ? SpawnOnPath(ch, a) : SpawnAtPoint(ch, a);
    Char_SetPosition(ch, &point);

    // 9: the move state and the remembered points.
    Char_ResetMotion(ch);
    // The previous points equal the current one, so movement measured from them starts at zero
    // instead of as a jump from the record's former place.
    ch->centre = ch->prevPos = ch->prevCentre = point;
    CharSpawn_LastPoint = point;
    ch->vel = ch->prevVel = QoVec{};

    // 10: lights and camera sock.
    Lighting_GetRTLSet(&point, &ch->light.set, world ? world->rtlTable : nullptr);
    ch->sockIndex = kSpawnNoSock;
    if (GameCam_SockList())
        GameCam_PickSock(world, ch, nullptr, nullptr);

    // 11.
    ch->facingVector = {QoSinAng(ch->heading), 0.0f, QoCosAng(ch->heading)};
    ch->statusFlags &= ~kSpawnClearStatusFlags;
    ch->onScreen = 1;

    // 12, 13.
    if (!a.path) {
        // Only characters placed at a point are probed and snapped; those on a path stay at the
        // height the path gave them.
        Char_ProbeGround(ch);
        if (a.snapToGround)
            Char_SnapToGround(ch, 0, 1);
    }
    Char_SpawnSetupStep(ch, 1, 1, -1, world ? world->levelScene : nullptr);

    // 14.
    if (CharSpawn_HitPointOption)
        if (const CharTypeData* data = CharType_Data(ch->type)) {
            // With the option off, or for a type without data, this step leaves the health and
            // shield as they are.
            ch->maxHealth = ch->health = data->hitPoints;
            ch->shieldHits = data->shieldHitPoints;
            ch->healthLevel = kSpawnBreakOffPieces;
        }

    // 15.
    ch->scale = 1.0f;
    ch->dying = 0;
    ch->deadKind = 0;
    CharAnimCtrl_Reset(&ch->stateBlock, -1);
    ch->charFlags &= ~kSpawnClearCharFlags;
    ch->modeFlags &= ~kSpawnClearKindFlags;

    // 16.
    ch->ai.path = AIPathState{};
    // SpawnOnRoutes tests this freshly cleared state for a connection, so the clear must come
    // before it; a connection left from an earlier use would stop the search for a new one.
    ch->ai.path.node = -1;
    ch->ai.path.branch = kSpawnNoBranch;
    ch->ai.currentNode = nullptr;
    ch->ai.faceTarget = nullptr;
    ch->ai.spawnState = 0;

    if (!a.path)
        SpawnOnRoutes(ch, a);
    // The route it was made on: "GoToOriginalPath" walks it back there.
    ch->ai.originalRoute = ch->ai.path.path;

    // 18.
    AIScriptInst_Start(SpawnAI(), &ch->ai, &ch->ai.script, nullptr, a.script, nullptr, true,
                       nullptr, nullptr);

    // 19.
    ch->surfaceHeight = kGameObjectNoGround;
    if (a.formation)
        SpawnJoinGroup(ch, a.formation);

    // 20.
    Char_CopyWeapons(ch, ch->type, 1);
    Char_UpdateCentre(ch);
    // Copied a second time because the ground snap and the set-up step may have moved the
    // character away from the point used earlier.
    ch->prevPos = ch->recordedPos = ch->pos;

    // 21.
    if (a.setNumber >= 1 && a.setNumber <= kCharSpawnSets) {
        ch->setNumber = static_cast<uint8_t>(a.setNumber);
        // The counter is indexed by the set number itself, not by the number less one, so set 1
        // uses entry 1.
        ++CharSight.setCounts[a.setNumber];
    }

    // 22.
    ch->shadowIndex = ShadowPool_Take();
    // An index of -1 means no shadow was handed out; the spawn still succeeds and the character
    // goes without one.
    if (ch->shadowIndex != -1) {
        ShadowPool_Show(ch->shadowIndex);
        ShadowPool_Reset(ch->shadowIndex);
    }
    return ch;
}

void CharSpawnResetForTests() {
    CharSpawn_HitPointOption = 1;
    CharSpawn_LastPoint = {};
    // The followers are cleared in place, so a character still pointing at one sees an empty
    // follower.
    for (PathFollower& f : g_spawnFollowers)
        f = PathFollower{};
}
