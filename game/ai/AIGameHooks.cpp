/*
 * Answers the AI module's questions about characters, character types, placed objects and graph
 * files, and carries out the moves it asks for. The level and listed type lookups work on lists
 * that have to be set in the AIGame_ globals first; while both are null only the word Everyone is
 * known. Names become numbers and numbers become names through one shared walk of the level list,
 * so both directions count alike. Moves go through shared helpers that choose between a warp, a
 * big jump and a plain placing. A character passed as a void pointer must be a GameObject, since
 * it is cast straight back.
 */
#include "game/ai/AIGameHooks.h"

#include "davade/qo3d/qoinsthandle.h"
#include "davade/qocore/qostr.h"
#include "davade/qofile/qobinfile.h"
#include "davade/qomath/qoangle.h"
#include "dovidaz/Editor/Placeable.h"
#include "dovidaz/ai/AIPaths.h"
#include "dovidaz/ai/AIPlugs.h"
#include "dovidaz/ai/AISys.h"
#include "dovidaz/ai/Locators.h"
#include "dovidaz/ai/NavMover.h"
#include "dovidaz/ai/RouteMove.h"
#include "game/ai/AISets.h"
#include "game/builder/BuilderTerrainSeams.h"
#include "game/characters/CharAirborne.h"
#include "game/characters/CharAnimPlayer.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharContexts.h"
#include "game/characters/CharModels.h"
#include "game/characters/CharPlacement.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/GameObjects.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/flow/CharFrameCamSeams.h"
#include "game/flow/GameCamera.h"
#include "game/flow/gameflow.h"
#include "game/framework/ZuboGameFramework.h"
#include "game/gizmos/CollisionCallBack.h"
#include "game/gizmos/ItemTypeNames.h"
#include "game/levels/CharLists.h"
#include "game/vehicles/VehicleController.h"
#include "physics/dynamics/character.h"
#include "physics/dynamics/entity.h"

#include <climits>
#include <cstring>

// The list ends at the first entry whose typeId is -1, or after kAIGameLevelTypes entries. Only
// the pointer is kept, so the list has to live as long as the hooks may read it.
constinit const AIGameTypeListEntry* AIGame_LevelTypes = nullptr;
constinit const char* const* AIGame_NamedChars = nullptr;
constinit int32_t AIGame_NamedCount = 0;
constinit AIGameSpecialGroup* AIGame_SpecialGroups = nullptr;
constinit int32_t AIGame_SpecialGroupCount = 0;

namespace {

// GameObject::charFlags bits the hooks read.
constexpr uint32_t kAIHookInUse = 0x1;
constexpr uint32_t kAIHookBusy = 0x2;
constexpr uint32_t kAIHookPresent = 0x2000;
constexpr uint32_t kAIHookKeptOverRespawn = 0x4000;
// Other words.
constexpr uint32_t kAIHookFixedTopSpeed = 1u << 25;  // actionFlags
constexpr float kAIHookFixedSpeed = 1.0f;
constexpr uint32_t kAIHookScheduleBusy = 0x20;           // scheduleFlags
constexpr uint32_t kAIHookStateRowBusy = 0x100;          // ctxFlags2 of the state row
constexpr uint32_t kAIHookTurningCircle = 1u << 8;       // ability word: "turning_circle"
constexpr uint32_t kAIHookDontMove = 1u << 7;            // ability word: "dontmove"
constexpr uint32_t kAIHookCannotBigJump = 1u << 21;      // kind flags: "cannotbigjump"
constexpr uint32_t kAIHookNoOffPathTeleport = 1u << 22;  // kind flags: "no_offpath_teleport"
constexpr uint32_t kAIHookActingNoRescue = 1u << 29;     // controlFlags2
constexpr uint32_t kAIHookTethered = 0x40;               // tetherFlags
constexpr uint32_t kAIHookRouteFlag = 0x1;               // the creature's route flags
constexpr uint8_t kAIHookSpawnHeld = 3;
constexpr float kAIHookStuckLimit = 2.0f;
constexpr float kAIHookJumpTime = 0.5f;
constexpr float kAIHookCellOffset = 0.0381f;
constexpr int32_t kAIHookNoCell = 4;
constexpr int32_t kAIHookItemColumns = 5;

// Names the listed lookup passes over in the level list.
constexpr const char* kAIHookExcluded[] = {"Krolin", "Pelwin", "Glide_Pack"};

// Two null names do not match, so a missing name never finds an entry that has none.
bool AIHookSame(const char* a, const char* b) { return a && b && QoStrICmp(a, b) == 0; }

GameObject* AIHookChar(void* character) { return static_cast<GameObject*>(character); }

const CharTypeData* AIHookData(const GameObject* ch) {
    return ch ? CharType_Data(ch->type) : nullptr;
}

const CharTypeData* AIHookTypeData(int32_t typeId) { return CharType_Data(CharList_Get(typeId)); }

// A float of the type's game data; 0 outside the character list.
float AIHookTypeFloat(int32_t typeId, float CharTypeData::*field) {
    const CharTypeData* d = AIHookTypeData(typeId);
    return d ? d->*field : 0.0f;
}

uint32_t AIHookKindFlags(const GameObject* ch) { return ch ? CharType_KindFlags(ch->type) : 0u; }

bool AIHookIn(const GameObject* ch, int32_t contextId) {
    return ch && Char_InContext(ch->ctx.contextId, contextId);
}

// ch must not be null: it is read before AIHookIn makes its own check.
bool AIHookDyingOrDoomed(const GameObject* ch) {
    return ch->dying || AIHookIn(ch, CharContextId_Doomed);
}

// Reads AIGame_LevelTypes unchecked, so the caller must have tested the list and the position.
const char* AIHookLevelName(int32_t position) {
    const CharTypeInfo* type = CharList_Get(AIGame_LevelTypes[position].typeId);
    return type ? type->fileName : nullptr;
}

bool AIHookExcludedName(const char* name) {
    for (const char* excluded : kAIHookExcluded)
        if (AIHookSame(name, excluded))
            return true;
    return false;
}

// Walks the level list (at most kAIGameLevelTypes positions) and answers the
// position of the first entry `match` accepts; with `skipExcluded` the
// excluded names are passed over and the answer counts only the kept
// entries. -1 none.
template <class Match>
int32_t AIHookWalkLevel(bool skipExcluded, Match match) {
    if (!AIGame_LevelTypes)
        return -1;
    // Counts the entries offered to match so far, without the excluded ones. For a list of Krolin,
    // A and B with skipExcluded, B stands at position 2 but is answered as 1. match is given the
    // count before its own entry is added.
    int32_t kept = 0;
    for (int32_t i = 0; i < kAIGameLevelTypes && AIGame_LevelTypes[i].typeId != -1; ++i) {
        const char* name = AIHookLevelName(i);
        if (skipExcluded && AIHookExcludedName(name))
            continue;
        if (match(i, kept, name))
            return skipExcluded ? kept : i;
        ++kept;
    }
    return -1;
}

int32_t AIHookNamedCount() {
    if (!AIGame_NamedChars)
        return 0;
    // Limits the count to the range 0 to kAIGameNamedMax: a negative count gives no names and a
    // larger one is cut.
    return AIGame_NamedCount < kAIGameNamedMax ? (AIGame_NamedCount > 0 ? AIGame_NamedCount : 0)
                                               : kAIGameNamedMax;
}

// Puts the character at the point at once (no jump).
void AIHookPlaceNow(GameObject* ch, const QoVec* point) {
    Char_SetPosition(ch, point);
    // Both speeds are cleared so that the character does not go on with its old motion from the
    // new place. Clearing stuckTime makes AIGame_RescueStuckChar wait for the full limit again.
    ch->vel = {};
    ch->wantedVel = {};
    ch->ai.bodyRecord.stuckTime = 0.0f;
}

// A big jump to the point, or straight there for a type that cannot jump.
void AIHookJumpOrPlace(GameObject* ch, const QoVec* point) {
    if (AIHookKindFlags(ch) & kAIHookCannotBigJump)
        AIHookPlaceNow(ch, point);
    else
        Char_BigJumpTo(ch, point, 0, 1.0f, kAIHookJumpTime, 1, 0);
}

}  // namespace

// ---------------------------------------------------------------------------
// Type and list lookups

uint32_t AIGame_FindLevelType(const char* name) {
    if (!name)
        return kAIGameNoType;
    // Tested before the list, so this word means everyone even if a level type has the same name.
    if (AIHookSame(name, "Everyone"))
        return kAIGameEveryone;
    const int32_t at = AIHookWalkLevel(
        false, [name](int32_t, int32_t, const char* n) { return AIHookSame(n, name); });
    return at < 0 ? kAIGameNoType : uint32_t(at);
}

uint32_t AIGame_FindListedType(const char* name) {
    if (!name)
        return kAIGameNoType;
    if (AIHookSame(name, "Everyone"))
        return kAIGameEveryone;
    // Listed numbers run through the named characters first and go on with the kept level entries.
    // With 3 named ones and a level list of Pelwin, A and B, B is kept entry 1 and gets number 4.
    // A name found in both lists gets its named number. AIGame_ListedTypeName has to count the
    // same way.
    const int32_t named = AIHookNamedCount();
    for (int32_t i = 0; i < named; ++i)
        if (AIHookSame(AIGame_NamedChars[i], name))
            return uint32_t(i);
    const int32_t at = AIHookWalkLevel(
        true, [name](int32_t, int32_t, const char* n) { return AIHookSame(n, name); });
    // The byte keeps what the lists can number; a larger number means none.
    return at < 0 || named + at >= int32_t(kAIGameNoType) ? kAIGameNoType : uint32_t(named + at);
}

const char* AIGame_LevelTypeName(int32_t index) {
    // AIGame_LevelTypeId makes the range and end checks that AIHookLevelName leaves to its caller.
    const int32_t at = AIGame_LevelTypeId(index) < 0 ? -1 : index;
    return at < 0 ? nullptr : AIHookLevelName(at);
}

const char* AIGame_ListedTypeName(int32_t index) {
    if (index < 0 || index == int32_t(kAIGameNoType))
        return nullptr;
    const int32_t named = AIHookNamedCount();
    if (index < named)
        return AIGame_NamedChars[index];
    // Undoes the sum in AIGame_FindListedType: with 3 named characters, number 4 asks for kept
    // entry 1.
    const int32_t want = index - named;
    const int32_t at =
        AIHookWalkLevel(true, [want](int32_t, int32_t kept, const char*) { return kept == want; });
    if (at < 0)
        return nullptr;
    // The walk answers the kept count; find the entry's name again.
    const char* found = nullptr;
    AIHookWalkLevel(true, [want, &found](int32_t, int32_t kept, const char* n) {
        if (kept == want)
            found = n;
        return kept == want;
    });
    return found;
}

int32_t AIGame_LevelTypeId(int32_t index) {
    if (!AIGame_LevelTypes || index < 0 || index >= kAIGameLevelTypes ||
        index == int32_t(kAIGameNoType))
        return -1;
    // Looks at each entry up to the index, because what stands behind the end mark is not part of
    // the list even if it holds an id: with the mark at position 3, index 5 gives -1.
    for (int32_t i = 0; i <= index; ++i)
        if (AIGame_LevelTypes[i].typeId == -1)
            return -1;
    return AIGame_LevelTypes[index].typeId;
}

int32_t AIGame_FindTypeId(const char* name) { return name ? CharList_FindByName(name) : -1; }

const char* AIGame_TypeName(int32_t typeId) {
    const CharTypeInfo* type = CharList_Get(typeId);
    return type ? type->fileName : nullptr;
}

QoScene* AIGame_TypeScene(int32_t typeId) {
    if (!WorldInfo_Current || typeId < 0)
        return nullptr;
    const CharModel* model = CharModels_Get(WorldInfo_Current->charModels, typeId);
    return model ? CharModel_GetScene(model) : nullptr;
}

const char* AIGame_TypeItemName(int32_t typeId, int32_t column) {
    // Column -1 is the deliberate choice of no item and has a name of its own; a column outside 0
    // to 4 or a type without data gives null instead.
    if (column == -1)
        return "NONE";
    const CharTypeData* d = AIHookTypeData(typeId);
    if (!d || column < 0 || column >= kAIHookItemColumns)
        return nullptr;
    return ItemType_NameById(WorldInfo_Current, d->defaultItems[column].itemType);
}

int32_t AIGame_FindTypeItem(int32_t typeId, const char* name) {
    // The reverse of AIGame_TypeItemName, with -1 kept for NONE alone: a name that is not found
    // gives column 0. When two columns hold the same item, the first is answered.
    if (AIHookSame(name, "NONE"))
        return -1;
    if (!name || !AIHookTypeData(typeId))
        return 0;
    for (int32_t column = 0; column < kAIHookItemColumns; ++column)
        if (AIHookSame(AIGame_TypeItemName(typeId, column), name))
            return column;
    return 0;
}

// ---------------------------------------------------------------------------
// Speeds, senses and points

bool AIGame_ParseMoveMode(const char* word, uint8_t* mode) {
    // The order is the numbering that AIGame_GetMoveSpeed switches on: RUN is 0, WALK 1 and TIPTOE
    // 2. Changing one means changing the other.
    static constexpr const char* kModes[] = {"RUN", "WALK", "TIPTOE"};
    for (uint8_t m = 0; m < 3; ++m)
        if (AIHookSame(word, kModes[m])) {
            // mode may be null when only the word is to be checked. For an unknown word it keeps
            // its old value.
            if (mode)
                *mode = m;
            return true;
        }
    return false;
}

float AIGame_GetMoveSpeed(GameObject* character) {
    const CharTypeData* d = AIHookData(character);
    if (!d)
        return 0.0f;
    // The type's speed is multiplied by the frame time, so the answer is the distance for this
    // frame: a runSpeed of 3 at a frame time of 0.02 gives 0.06. AIGame_GetCharTopSpeed is not
    // scaled, so the two cannot be compared directly.
    switch (character->ai.moveMode) {
        case 0:
            return d->runSpeed * GameFrameTime;
        case 1:
            return d->walkSpeed * GameFrameTime;
        case 2:
            return d->tiptoeSpeed * GameFrameTime;
        default:
            return 0.0f;
    }
}

float AIGame_GetCharTopSpeed(void* character) {
    const GameObject* ch = AIHookChar(character);
    if (!ch)
        return 0.0f;
    // The flag goes before the type's data, so a character that has it gets the fixed speed even
    // when its type has no data.
    if (ch->actionFlags & kAIHookFixedTopSpeed)
        return kAIHookFixedSpeed;
    const CharTypeData* d = AIHookData(ch);
    if (!d)
        return 0.0f;
    return d->runSpeed > d->walkSpeed ? d->runSpeed : d->walkSpeed;
}

float AIGame_TypeViewDistance(int32_t typeId) {
    return AIHookTypeFloat(typeId, &CharTypeData::viewRange);
}
float AIGame_TypeHearDistance(int32_t typeId) {
    return AIHookTypeFloat(typeId, &CharTypeData::hearDistance);
}
float AIGame_TypeMaxViewHeight(int32_t typeId) {
    return AIHookTypeFloat(typeId, &CharTypeData::viewHeightMax);
}
float AIGame_TypeMinViewHeight(int32_t typeId) {
    return AIHookTypeFloat(typeId, &CharTypeData::viewHeightMin);
}

const QoVec* AIGame_GetOrigin(AISys* sys, AICreature* creature) {
    if (!sys || !creature)
        return nullptr;
    // Every creature the game hands the AI module is its character's record.
    CharAIRecord* ai = static_cast<CharAIRecord*>(creature);
    // 255 marks a creature without a placement in the level, which therefore has no origin.
    if (ai->placementIndex == 255)
        return nullptr;
    // Worked out once and then kept in the record: a placement that is moved or turned later does
    // not shift the origin while originKnown stays set. The answer points into the record itself,
    // so it lasts only as long as the record.
    if (!ai->originKnown) {
        const AICREATURE* l = AISys_GetCreatureByIndex(sys, ai->placementIndex);
        if (!l)
            return nullptr;
        // Columns fan out from the middle, the odd ones to the negative side: columns 0, 1, 2, 3
        // and 4 stand at 0, -1, +1, -2 and +2 times the spacing. Rows follow one another along
        // negative z.
        const int32_t c = ai->column;
        float x = float((c + 1) >> 1) * l->columnSpacing;
        if (c & 1)
            x = -x;
        const float z = -(l->rowSpacing * float(ai->row));
        float s = 0.0f, co = 1.0f;
        QoSinCosf(float(uint16_t(l->yaw)) * kQoAngToRad, &s, &co);
        // Turns the grid offset by the placement's yaw and adds its position; the height is the
        // placement's own. Column 3 and row 1 with spacings 2 and 3 give x -4 and z -3, which a
        // quarter turn (s 1, co 0) makes -3 in x and +4 in z.
        ai->origin = {l->position.x + x * co + z * s, l->position.y,
                      l->position.z - x * s + z * co};
        ai->originKnown = 1;
    }
    return &ai->origin;
}

bool AIGame_GetCharTopPoint(void* character, QoVec* out) {
    const GameObject* ch = AIHookChar(character);
    if (!ch || !out)
        return false;
    *out = ch->topPoint;
    return true;
}

bool AIGame_IsSphereOffScreen(const QoVec* point, float radius) {
    return point && GameCam_IsSphereOnScreen(&GameCam_Main, point, radius, nullptr) != 0;
}

int32_t AIGame_BuilderCellAt(float& x, float& z) {
    // The offset goes into the lookup only; the caller's x and z stay as they are although they
    // come by reference.
    const int32_t cell = BuilderTerrain_CellAt(x + kAIHookCellOffset, z + kAIHookCellOffset);
    return cell < 0 ? kAIHookNoCell : cell;
}

bool AIGame_NextVisibleSpecial(AISys*, void* handle) {
    QoHSpecial* h = static_cast<QoHSpecial*>(handle);
    // The handle is input and output: it picks the group, and on success it is overwritten with a
    // visible member of that group. On false it is unchanged.
    if (!h || !QoSpecialExists(h) || !AIGame_SpecialGroups)
        return false;
    for (int32_t g = 0; g < AIGame_SpecialGroupCount; ++g) {
        const AIGameSpecialGroup& group = AIGame_SpecialGroups[g];
        bool member = false;
        for (int32_t i = 0; i < group.count && group.members && !member; ++i)
            member = QoSpecialIsSame(&group.members[i], h) != 0;
        if (!member)
            continue;
        // members cannot be null here, since the handle was just found in it. The scan starts at
        // the first member, so the handle may come back as it was.
        for (int32_t i = 0; i < group.count; ++i)
            if (QoSpecialIsVisible(&group.members[i])) {
                *h = group.members[i];
                return true;
            }
        // Only the first group that holds the handle is asked, even if a later one holds it as
        // well.
        return false;
    }
    return false;
}

// ---------------------------------------------------------------------------
// Characters

bool AIGame_CharHasName(AISys* sys, const GameObject* ch, const char* name) {
    if (!ch || !name)
        return false;
    // The placement index is used only once the AI record is set up. A placed character answers to
    // its type's name as well as to its placement's.
    if (sys && (ch->ai.flags & kCharAIFlagSetUp) && ch->ai.placementIndex != 255) {
        const AICREATURE* spawn = AISys_GetCreatureByIndex(sys, ch->ai.placementIndex);
        // One byte longer than the fixed-width name, so that the copy ends in a zero even when the
        // name fills the whole width.
        char spawnName[kAIRecordNameSize + 1] = {};
        if (spawn)
            std::memcpy(spawnName, spawn->fixedName, kAIRecordNameSize);
        if (spawn && AIHookSame(spawnName, name))
            return true;
    }
    return AIHookSame(ch->type ? ch->type->fileName : nullptr, name);
}

GameObject* AIGame_FindCharacter(AISys* sys, const char* name) {
    if (!name)
        return nullptr;
    // Placement and type names go before the player words below. The first match in slot order is
    // answered, so a type name shared by several characters gives the one in the lowest slot.
    if (sys && GameObjects) {
        for (int32_t i = 0; i < NumGameObjects; ++i) {
            GameObject* ch = &GameObjects[i];
            if ((ch->charFlags & kAIHookInUse) && AIGame_CharHasName(sys, ch, name))
                return ch;
        }
    }
    GameObject* p1 = CurrentPlayerChar[0];
    if (AIHookSame(name, "player"))
        return p1;
    // Picks from the first two party slots: with player 1 in slot 0 it is slot 1, otherwise slot
    // 0. The slot may be empty, and then the answer is null.
    if (AIHookSame(name, "player_2"))
        return p1 == PlayerCharacters[0] ? PlayerCharacters[1] : PlayerCharacters[0];
    for (int32_t i = 0; i < kPlayerSlots; ++i) {
        if (!PlayerCharacters[i])
            continue;
        char slotName[16];
        // Slot names count from 0, so Player1 is the second slot. The name of an empty slot finds
        // nothing.
        QoSNPrintf(slotName, sizeof slotName, "Player%d", i);
        if (AIHookSame(slotName, name))
            return PlayerCharacters[i];
    }
    return nullptr;
}

GameObject* AIGame_GetActiveChar(int32_t slot) {
    if (!GameObjects || slot < 0 || slot >= NumGameObjects)
        return nullptr;
    GameObject* ch = &GameObjects[slot];
    if (!(ch->charFlags & kAIHookInUse))
        return nullptr;
    // A character that is not present still counts while its spawn state is kAIHookSpawnHeld.
    if (!(ch->charFlags & kAIHookPresent) && ch->ai.spawnState != kAIHookSpawnHeld)
        return nullptr;
    // A dying character counts only while its respawn time is above 0.
    if (ch->dying && !(ch->respawnTime > 0.0f))
        return nullptr;
    return ch;
}

void* AIGame_GetCharBody(void* character) {
    const GameObject* ch = AIHookChar(character);
    return ch ? static_cast<void*>(ch->body) : nullptr;
}

bool AIGame_MoverBodyParts(void* linkedThing, AIMoverThingParts* out) {
    const Character* body = static_cast<const Character*>(linkedThing);
    // linkedThing comes in untyped, so the body's kind is tested before shape and mass are read.
    // On false, out is left untouched.
    if (!body || !out || body->GetKind() != kPholmEntityCharacter)
        return false;
    out->shape = body->GetGeom();
    out->mass = body->mass;
    out->carried = nullptr;
    return true;
}

SceneObject* AIGame_MoverEntityOwner(Entity* entity) {
    // Only a placed object gives a rigid body its user record (a
    // character's body holds its character's, and so does a vehicle's
    // chassis).
    if (!entity || entity->GetKind() != kPholmEntityRigidBody || !entity->GetUserObject() ||
        Entity_GameVehicle(entity))
        return nullptr;
    // The user pointer is cast to Placeable first, the type it was stored as, and only then to
    // SceneObject, so that the compiler can adjust the address between the two classes.
    return static_cast<SceneObject*>(static_cast<Placeable*>(entity->GetUserObject()));
}

void* AIGame_BodyOwner(void* body) {
    const Entity* e = static_cast<const Entity*>(body);
    const void* user = e ? e->GetUserObject() : nullptr;
    if (!user)
        return nullptr;
    // The user record has to begin with a pointer to its owner. memcpy reads that first word
    // without needing to know the record's type.
    void* first;
    std::memcpy(&first, user, sizeof first);
    return first;
}

void* AIGame_BodyPartner(void* body) {
    const GameObject* ch = Entity_Character(static_cast<const Entity*>(body));
    return ch ? ch->rider : nullptr;
}

bool AIGame_CharTypeFlag(GameObject* character) {
    const CharTypeData* d = AIHookData(character);
    return d && (d->abilities & kAIHookTurningCircle);
}

bool AIGame_IsCharBreakable(GameObject* character) {
    return character && (character->objectFlags & kCharObjectBreakable);
}

bool AIGame_IsCharFloating(void* character) {
    return AIHookIn(AIHookChar(character), CharContextId_Float);
}

bool AIGame_IsCharDeactivated(GameObject* character) {
    return AIHookIn(character, CharContextId_Deactivated);
}

bool AIGame_IsCharBusy(void* character) {
    const GameObject* ch = AIHookChar(character);
    if (!ch)
        return false;
    if ((ch->charFlags & kAIHookBusy) || (ch->scheduleFlags & kAIHookScheduleBusy))
        return true;
    // A negative context id has no row, so the table is not asked for it.
    const CharContextDef* row =
        ch->ctx.contextId >= 0 ? CharContext_Row(ch->ctx.contextId) : nullptr;
    if (row && (row->ctxFlags2 & kAIHookStateRowBusy))
        return true;
    // This comes from the type and not from the moment: a character whose type has the dontmove
    // ability is busy all the time.
    const CharTypeData* d = AIHookData(ch);
    return d && (d->abilities & kAIHookDontMove);
}

void AIGame_JumpAway(GameObject* character) {
    if (!character || !character->onGround)
        return;
    // A character in one of these contexts is left alone, so that the forced jump does not break
    // into it.
    if (AIHookIn(character, CharContextId_Deactivated) ||
        AIHookIn(character, CharContextId_SpecialMoveVictim))
        return;
    Char_ForceJump(character, 0, -1);
}

GameObject* AIGame_ActingRecord(GameObject* character) {
    if (!character)
        return nullptr;
    // The controlled one of a take-over pair is moved by itself.
    return character->rider && !(character->takeOverFlags & 0x1) ? character->rider : character;
}

bool AIGame_MoveCharTo(GameObject* character, const QoVec* point) {
    // True also covers the cases with nothing to do: a missing point, a dying or a doomed
    // character. The answer therefore does not show whether anything moved.
    if (!character || !point || AIHookDyingOrDoomed(character))
        return true;
    // A paired character is warped, not jumped, and the warp is applied to the record
    // AIGame_ActingRecord picks, which may be the partner's.
    if (character->rider)
        Char_WarpTo(AIGame_ActingRecord(character), point, 0, nullptr, 0);
    else
        AIHookJumpOrPlace(character, point);
    return true;
}

bool AIGame_PlaceCharAt(GameObject* character, const QoVec* point) {
    if (!character || !point || AIHookDyingOrDoomed(character))
        return true;
    // Unlike AIGame_MoveCharTo, this warps an unpaired character too, so no big jump is started.
    Char_WarpTo(AIGame_ActingRecord(character), point, 0, nullptr, 1);
    return true;
}

bool AIGame_RescueStuckChar(GameObject* character) {
    if (!character || character->dying || !character->safePoint)
        return false;
    const AISys* graph = WorldInfo_Current ? WorldInfo_Current->aiSys : nullptr;
    // With no graph, or with the graph's levelFlag set, a creature whose route flag is set is left
    // to its route. A graph with levelFlag clear lets the rescue go on.
    if ((!graph || graph->levelFlag) && (character->ai.path.state & kAIHookRouteFlag))
        return false;
    if (!(character->charFlags & kAIHookKeptOverRespawn))
        return false;
    if (AIHookKindFlags(character) & kAIHookNoOffPathTeleport)
        return false;
    // The flag is read from the record that does the moving. A paired character is turned away
    // further down in any case, by the test on rider.
    const GameObject* acting = AIGame_ActingRecord(character);
    if (acting->controlFlags2 & kAIHookActingNoRescue)
        return false;
    if (AIHookIn(character, CharContextId_Doomed) ||
        AIHookIn(character, CharContextId_SpecialMoveVictim) ||
        (character->tetherFlags & kAIHookTethered) || character->rider ||
        !(character->ai.bodyRecord.stuckTime > kAIHookStuckLimit))
        return false;
    // A type that cannot big jump is placed at once and its stuckTime is cleared; for the others
    // stuckTime is not touched here. The answer is false after a move as well.
    AIHookJumpOrPlace(character, character->safePoint);
    return false;
}

void AIGame_Nothing() {}

// ---------------------------------------------------------------------------
// Graph files

uint32_t AIGame_RemapLinkFlags(uint32_t flags) {
    struct Bit {
        uint32_t source, variant1, variant2;
    };
    // One row for each source bit, with its value in either variant; 0 means that the variant
    // drops the bit, and a bit without a row, such as 0x4, is dropped too. Flags of 0x1001 become
    // 0x1 + 0x4 = 0x5 for Fenn and 0x1 + 0x8 = 0x9 for Tavi2.
    static constexpr Bit kBits[] = {
        {0x1, 0x1, 0x1},         {0x2, 0x2, 0x2},      {0x8, 0, 0x10},     {0x10, 0, 0x100},
        {0x20, 0, 0x4},          {0x80, 0, 0x1000},    {0x100, 0, 0x2000}, {0x200, 0x10, 0x200},
        {0x400, 0x20, 0x400},    {0x800, 0x40, 0x800}, {0x1000, 0x4, 0x8}, {0x100000, 0x8, 0x40},
        {0x1000000, 0x80, 0x80},
    };
    if (GameVariant != kGameVariantFenn && GameVariant != kGameVariantTavi2)
        return flags;
    // Collected in a new word because old and new values overlap: for Fenn 0x200 becomes 0x10,
    // which is a source bit itself. For the same reason a word may be remapped only once: 0x1000
    // becomes 0x4, and a second pass would drop that.
    uint32_t out = 0;
    for (const Bit& b : kBits)
        if (flags & b.source)
            out |= GameVariant == kGameVariantFenn ? b.variant1 : b.variant2;
    return out;
}

void AIGame_CheckGraphFile(AISys* sys, int32_t, QoScene*, uintptr_t*, uintptr_t) {
    constexpr int32_t kNameMax = 8;
    if (BinFileBytesLeft() < 4)
        return;
    const int32_t length = BinFileReadInt();
    // The name and the 4-byte number behind it must both still be there: a length of 4 needs 8
    // more bytes. The upper limit keeps the read inside name and leaves its last byte 0.
    if (length < 1 || length > kNameMax || BinFileBytesLeft() < length + 4)
        return;
    char name[kNameMax + 1] = {};
    BinFileRead(name, length);
    // The comparison covers only length characters, so a shorter start such as ZUB would pass it;
    // the test for 4 rules that out.
    if (QoStrNICmp(name, "ZUBO", length) != 0 || length != 4)
        return;
    // Only a number below 2 leads to the remapping; from 2 up the flags stay as loaded. The read
    // comes first, so the number is consumed even when sys is null.
    if (BinFileReadInt() >= 2 || !sys)
        return;
    for (int32_t p = 0; p < sys->paths.count && sys->paths.paths; ++p) {
        AIPath* path = sys->paths.paths[p];
        for (int32_t c = 0; path && path->connections && c < path->connectionCount; ++c) {
            AIPathConnection& link = path->connections[c];
            link.kindA = AIGame_RemapLinkFlags(link.kindA);
            link.kindB = AIGame_RemapLinkFlags(link.kindB);
            // Copied after the remapping, so that the reserved pair holds the new flags too.
            link.reserved[0] = link.kindA;
            link.reserved[1] = link.kindB;
        }
    }
}

// ---------------------------------------------------------------------------
// Helpers

GameObject* AISys_FindCharByName(AISys* sys, const char* name) {
    // The finder is a hook that may be unset, and then no name finds a character.
    return AIHost_FindCharacter ? AIHost_FindCharacter(sys, name) : nullptr;
}

void AISys_RouteTargetFrom(AISys* sys, const QoVec* start, const void** facing, QoVec* target,
                           void* route) {
    if (!sys || !start || !facing)
        return;
    // A make-believe character lets the ordinary route code run from a bare point. It is static,
    // so calls share it and one has to finish before the next begins; the memset wipes what the
    // last call left.
    static GameObject probe;
    std::memset(static_cast<void*>(&probe), 0, sizeof probe);
    probe.pos = *start;
    probe.onGround = 1;
    CharAIRecord& ai = probe.ai;
    // After the memset the pointers are null, so the links between the probe, its AI record and
    // its body record are set by hand before AICreature_FollowRoute is given them.
    ai.character = &probe;
    ai.point = *start;
    ai.position = VuVecMake(start->x, start->y, start->z, 1.0f);
    if (route)
        AICreature_SetRoute(&ai, static_cast<AIPath*>(route));
    ai.body = &ai.bodyRecord;
    ai.bodyRecord.position = ai.position;
    ai.bodyRecord.thing = &probe;
    AICreature_FollowRoute(sys, ai.body, &ai, INT_MAX, false);
    *facing = ai.goalFacing;
    if (target)
        *target = {ai.goalPoint.x, ai.goalPoint.y, ai.goalPoint.z};
}

void AIGameHooksResetForTests() {
    AIGame_LevelTypes = nullptr;
    AIGame_NamedChars = nullptr;
    AIGame_NamedCount = 0;
    AIGame_SpecialGroups = nullptr;
    AIGame_SpecialGroupCount = 0;
}

int32_t AIGame_CharPlayerSlot(GameObject* character) {
    // 255 means no player slot, for a null character as well as for a negative playerIndex.
    return character && character->playerIndex >= 0 ? character->playerIndex : 255;
}

int32_t AIGame_CharOnGround(GameObject* character) { return character ? character->onGround : 0; }

// Null gives 0, the same as a type index of 0, so a caller that has to tell them apart tests the
// character first.
int32_t AIGame_CharTypeId(GameObject* character) { return character ? character->typeIndex : 0; }
