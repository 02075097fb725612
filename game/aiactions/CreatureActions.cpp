/*
 * Runs the script action that makes computer characters: it parses the action's words into one
 * order, picks a place for each batch, spawns the batch there and then dresses each new character.
 * The order is more than input, because picked locators are blanked in its list, its offset is
 * turned in place and its ledge is swapped for the segment found, so later batches depend on
 * earlier ones. Locator sets carry marks that tie an entry to the character holding it; these are
 * refreshed before a set is read and written after a spawn. The two locator pickers and the mark
 * refresh can also be called from outside.
 */
#include "game/aiactions/CreatureActions.h"

#include "davade/qo3d/qocamera.h"
#include "davade/qo3d/qozone.h"
#include "davade/qocore/qostr.h"
#include "davade/qomath/qoangle.h"
#include "davade/qomath/qorand.h"
#include "davade/qomath/qovec.h"
#include "dovidaz/Sound/SoundInterface.h"
#include "dovidaz/ai/AIFlock.h"
#include "dovidaz/ai/AIPlugs.h"
#include "dovidaz/ai/AIScript.h"
#include "dovidaz/ai/AISys.h"
#include "dovidaz/ai/Locators.h"
#include "dovidaz/ai/RouteLookups.h"
#include "game/ai/AICapability.h"
#include "game/aiactions/AIActionArgs.h"
#include "game/aiactions/GenericGoons.h"
#include "game/aiactions/ZipUps.h"
#include "game/builder/QuestForgeSeams.h"
#include "game/characters/Balloon.h"
#include "game/characters/CharAnimPlayer.h"
#include "game/characters/CharDeaths.h"
#include "game/characters/CharModels.h"
#include "game/characters/CharPlacement.h"
#include "game/characters/CharSpawn.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/CharTypes.h"
#include "game/characters/GameObjects.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/flow/gameflow.h"
#include "game/frontend/CharCondSeams.h"
#include "game/gizmokinds/GizDescribe.h"
#include "game/gizmokinds/beams/Rides.h"
#include "game/gizmokinds/climbing/Ledges.h"
#include "game/gizmos/GizFind.h"
#include "game/gizmos/Wares.h"
#include "game/gizmos/gizmomanager.h"
#include "game/interactions/GameSfx.h"
#include "game/interactions/TakeOver.h"
#include "game/levels/CharLists.h"
#include "game/levels/leveldata.h"
#include "game/maths/gamemaths.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr int32_t kCreatureTypesMax = 10;
constexpr int32_t kCreatureItemsMax = 4;
constexpr int32_t kCreatureScriptSize = 64;
// Marks "no scale given" and is compared exactly, so a script that asks for a scale of -1 gets the
// default size.
constexpr float kCreatureNoScale = -1.0f;
// Character states and anims the arrivals use.
constexpr int32_t kCreatureZipUpState = 69;
constexpr int32_t kCreatureZipDownState = 52;
constexpr int16_t kCreatureZipUpAnim = 42;
// Tried from left to right; the first one the character's model has is used, so the order is a
// preference.
constexpr int32_t kCreatureZipDownAnims[] = {210, 42, 196};
constexpr int16_t kCreatureZipDownFallback = 5;
constexpr uint32_t kCreatureZipCtxBit = 0x20;
constexpr uint8_t kCreatureLedgeAction = 6;
// The half size of the box a ledge arrival searches round its place.
constexpr float kCreatureLedgeReach = 1.0f;
// charFlags bits "CheapAsChips" sets.
constexpr uint32_t kCreatureCheapBits = 0x20 | 0x800;
// Radians to 16-bit angle units, as the zip-up arrival turns them.
constexpr float kCreatureRadToAngle = 10430.378f;

WorldInfo* CreatureWorld() { return WorldInfo_Current; }

// With no world or no level loaded the answer is false, so callers take their ordinary, non-hub
// path.
bool CreatureHubLevel() {
    const WorldInfo* w = CreatureWorld();
    return w && w->level && (w->level->flags & kLevelFlagHub);
}

// The sign test comes first because -1 is the "no type" answer of the look-ups here and must not
// reach the model table.
bool CreatureModelLoaded(int32_t type) {
    const WorldInfo* w = CreatureWorld();
    return type >= 0 && w && CharModels_Get(w->charModels, type) != nullptr;
}

// Both roster look-ups of the game are installed.
bool CreatureRosterReady() { return AIHost_KindMaskByName && AIHost_KindType; }

// The roster type of the name; -1 when the roster lacks it or is missing.
int32_t CreatureRosterType(const char* name) {
    if (!CreatureRosterReady() || !name)
        return -1;
    const uint32_t index = AIHost_KindMaskByName(name);
    // An index of 255 is the look-up's "not found" answer, so it is turned into -1 before it can
    // be used as a roster index.
    return index == 255 ? -1 : AIHost_KindType(int32_t(index));
}

// A visible sphere (0) of the main camera, else culled.
bool CreatureCulled(const QoVec& p, float radius) {
    return QoCameraCullSphere(&QoCameraMain, &p, radius, nullptr) != 0;
}

// The visibility test of the pickers; the zone test only for the random one.
bool CreaturePlaceSeen(const QoVec& p, float radius, int32_t onScreen, bool zoneTest) {
    // An on-screen request wins over the radius: the place passes only while its sphere is in
    // view, even when the radius is 0.
    if (onScreen)
        return !CreatureCulled(p, radius);
    // Without an on-screen request, a radius of 0 means no visibility is asked for, so every place
    // passes. The place chooser passes 0 unless the script said off_screen.
    if (radius <= 0.0f)
        return true;
    if (CreatureCulled(p, radius))
        return true;
    // From here on the sphere is in view although a hidden place was wanted. The nearest picker
    // gives up at this point; the random picker still accepts the place if it lies in a known zone
    // for which the scene reports no volume.
    if (!zoneTest)
        return false;
    const WorldInfo* w = CreatureWorld();
    const QoScene* scene = w ? w->levelScene : nullptr;
    const uint16_t zone = QoSceneFindZone(scene, &p);
    return zone != kQoNoZone && !QoSceneHasVolume(scene, zone);
}

// The height bounds on d.y; a bound of kSpawnNoBound is none.
bool CreatureHeightPasses(float dy, float dyMax, float dyMin) {
    // Both bounds are inclusive. The callers pass the reference height minus the locator height,
    // so a positive value means the locator is lower: a player at 5 and a locator at 2 give 3,
    // which passes bounds of 1 to 4, while a locator at 8 gives -3 and fails.
    if (dyMin != kSpawnNoBound && dy < dyMin)
        return false;
    return !(dyMax != kSpawnNoBound && dy > dyMax);
}

QoVec CreatureDelta(const QoVec* from, const QoVec& to) {
    return {from->x - to.x, from->y - to.y, from->z - to.z};
}

// Kept squared to spare the root; callers must compare it with a squared range.
float CreatureLengthSq(const QoVec& d) { return d.x * d.x + d.y * d.y + d.z * d.z; }

// Entry r / (65535 / n + 1) of n, r a new 16-bit random value.
int32_t CreatureRandomIndex(int32_t n) { return Rand16() / (65535 / n + 1); }

// The first set entry that holds the locator; null for none.
AILocatorSetEntry* CreatureSetEntry(AIConvexLocatorSet* set, const AILOCATOR* locator) {
    if (!set || !locator)
        return nullptr;
    for (auto* n = set->secondMembers.Head(); n; n = CMList<AILocatorSetEntry>::NodeOf(n->next))
        if (static_cast<const AILOCATOR*>(n->value.locator) == locator)
            return &n->value;
    return nullptr;
}

AIConvexLocatorSet* CreatureSetOf(AILOCATORSET* set) {
    // The cast is unchecked, so each set that goes through here must really be an
    // AIConvexLocatorSet; a null pointer stays null.
    return static_cast<AIConvexLocatorSet*>(set);
}

// The locator set a word names: "myset" the running creature's own.
AIConvexLocatorSet* CreatureNamedSet(AISys* sys, AICreature* creature, const char* name) {
    if (AIActionArgs_Is(name, "myset"))
        return creature ? CreatureSetOf(creature->script.locatorSet) : nullptr;
    return CreatureSetOf(AISys_FindLocatorSet(sys, name));
}

// What one "CreateCreatures" line asks for.
struct CreatureOrder {
    int32_t groupSize = 1;
    int32_t minimum = -1;
    int32_t maximum = -1;
    int16_t types[kCreatureTypesMax] = {};
    int32_t typeCount = 0;
    // The pickers set an entry to null once it is used, while spawnCount stays as it was. Readers
    // must therefore expect null entries below the count.
    AILOCATOR* spawn[kSpawnLocatorsMax] = {};
    int32_t spawnCount = 0;
    // Serves two purposes: a source of places, and the set the new characters inherit unless a
    // word prevents it.
    AIConvexLocatorSet* set = nullptr;
    bool startFromSet = false;
    bool inheritLocator = true;
    bool inheritSet = true;
    AILOCATOR* afterLocator = nullptr;
    AILOCATORSET* afterSet = nullptr;
    const char* gizmoName = nullptr;
    float maxRange = kSpawnNoBound;
    float minDy = kSpawnNoBound;
    float maxDy = kSpawnNoBound;
    ZipUpObject* zips[kZipUpsMax] = {};
    int32_t zipCount = 0;
    // Replaced after each ledge arrival by the segment that was found, and null when none was.
    GizmoLedge* ledge = nullptr;
    GizItemType* items[kCreatureItemsMax] = {};  // null: none (-1)
    int32_t itemCount = 0;
    const char* stateName = nullptr;
    char script[kCreatureScriptSize] = "default";
    float xSpacing = 0.8f;
    float zSpacing = 0.8f;
    QoVec offset = {};
    int32_t across = 2;
    int32_t setNumber = 0;
    float crateHeight = 0.0f;
    float crateDelay = 0.0f;
    bool grouped = true;
    bool setOnSurface = true;
    bool zipDown = false;
    bool nearestPlayer = false;
    bool offScreen = false;
    bool onScreen = false;
    bool cheap = false;
    bool noGun = false;
    bool ballooning = false;
    float fallChance = 0.0f;
    GameObject* rider = nullptr;
    GameObject* nextTo = nullptr;
    GizmoBase* rideObject = nullptr;
    uint32_t gainMask = 0;
    uint32_t loseMask = 0;
    float scale = kCreatureNoScale;

    // Negative types and types beyond the tenth are dropped without notice. Duplicates are kept,
    // so naming a type twice doubles its share of the draw.
    void AddType(int32_t type) {
        if (type >= 0 && typeCount < kCreatureTypesMax)
            types[typeCount++] = int16_t(type);
    }
    // Null is skipped here, so callers can hand over the result of a failed look-up directly.
    void AddSpawn(AILOCATOR* locator) {
        if (locator && spawnCount < kSpawnLocatorsMax)
            spawn[spawnCount++] = locator;
    }
};

// The roles of a player-made adventure: player 1's, player 2's and the
// vehicle's type at the current stage, or at the next one.
int32_t CreatureAdventureType(int32_t role, bool next) {
    if (!QUESTFORGE || !QUESTFORGE->rows)
        return -1;
    const int32_t stage = QUESTFORGE->currentRow + (next ? 1 : 0);
    // In the last row the "next" stage does not exist: with a current row of 2 and 3 rows, stage 3
    // gives -1.
    if (stage < 0 || stage >= QUESTFORGE->rowCount)
        return -1;
    const QuestForgeRow& row = QUESTFORGE->rows[stage];
    // Role 0 reads the extras; roles 1 and 2 read players 0 and 1.
    return role == 0 ? row.extras[0] : row.players[role - 1];
}

// Word 21: the adventure role words; false when the word is none of them.
bool CreatureAdventureWord(CreatureOrder& o, const char* word) {
    static constexpr const char* kRoles[] = {"type=Vehicle_Prev", "type=Vehicle_Post",
                                             "type=Player1_Prev", "type=Player1_Post",
                                             "type=Player2_Prev", "type=Player2_Post"};
    for (int32_t i = 0; i < 6; ++i) {
        if (!QoStrIStr(word, kRoles[i]))
            continue;
        // The table is laid out in pairs, which the index arithmetic relies on: entry 3,
        // "type=Player1_Post", gives role 1 and the next stage. Reordering the strings would
        // change what they select.
        const int32_t type = CreatureAdventureType(i / 2, (i & 1) != 0);
        if (type >= 0 && CreatureModelLoaded(type))
            o.AddType(type);
        // The word counts as handled even when no type was added; otherwise the plain type key
        // would try to look it up as a character name.
        return true;
    }
    return false;
}

// Word 22: a type by name.
void CreatureTypeWord(CreatureOrder& o, const char* name) {
    if (!CreatureRosterReady())
        return;
    // In a hub level the name is sought in the character list and its model must be loaded
    // already. Elsewhere the roster alone decides, and an unknown name arrives as -1, which
    // AddType drops.
    if (CreatureHubLevel()) {
        const int32_t type = CharList_FindByName(name);
        if (type >= 0 && CreatureModelLoaded(type))
            o.AddType(type);
        return;
    }
    o.AddType(CreatureRosterType(name));
}

// One word, tested against the keys in their order; the first that matches
// decides.
void CreatureReadWord(CreatureOrder& o, AISys* sys, AIScriptInst* inst, AICreature* creature,
                      const char* w) {
    auto number = [&](const char* text) { return AIActionArgs_Number(inst, creature, text); };
    GameObject* own = AIActionArgs_Own(creature);
    WorldInfo* world = CreatureWorld();
    const char* v = nullptr;
    // The order of the tests matters. Longer keys such as "mingroupsize", "start_locator_set=" and
    // "lose_capability=" stand before the shorter keys whose text they contain, and fixed words
    // such as "ridden_by=myself" stand before the general form that would look "myself" up as a
    // name. A new key has to be placed with the same care.
    if ((v = AIActionArgs_ValueAfterKey(w, "mingroupsize", 1))) {
        o.minimum = int32_t(number(v));
    } else if ((v = AIActionArgs_ValueAfterKey(w, "maxgroupsize", 1))) {
        o.maximum = int32_t(number(v));
    } else if ((v = AIActionArgs_ValueAfterKey(w, "groupsize", 1))) {
        o.groupSize = int32_t(number(v));
    } else if ((v = AIActionArgs_ValueAfterKey(w, "start_locator_set=", 0))) {
        // An unknown name leaves a set chosen by an earlier word in place, unlike the other set
        // words, which overwrite it with null.
        if (AIConvexLocatorSet* set = CreatureNamedSet(sys, creature, v)) {
            o.set = set;
            o.startFromSet = true;
        }
    } else if ((v = AIActionArgs_ValueAfterKey(w, "set_locatorset=", 0))) {
        o.set = CreatureSetOf(AISys_FindLocatorSet(sys, v));
    } else if (AIActionArgs_Is(w, "dont_inherit_locator_set")) {
        o.inheritSet = false;
    } else if (AIActionArgs_Is(w, "dont_inherit_locator")) {
        o.inheritLocator = false;
    } else if ((v = AIActionArgs_ValueAfterKey(w, "locator_set=", 0))) {
        o.set = CreatureNamedSet(sys, creature, v);
        if (o.set) {
            // The marks must be brought up to date before they are read; otherwise entries whose
            // holder has gone or moved to another locator would still look taken and be left out.
            AILocatorSet_RefreshMarks(o.set);
            for (auto* n = o.set->secondMembers.Head(); n && o.spawnCount < kSpawnLocatorsMax;
                 n = CMList<AILocatorSetEntry>::NodeOf(n->next))
                if (n->value.word == kLocatorMarkFree)
                    o.AddSpawn(n->value.locator);
        }
    } else if ((v = AIActionArgs_ValueAfterKey(w, "locator=", 0))) {
        if (o.spawnCount < kSpawnLocatorsMax)
            o.AddSpawn(AIActionArgs_Is(v, "mylocator")
                           ? (creature ? creature->script.locator : nullptr)
                           : AISys_GetLocatorPos(sys, v));
    } else if ((v = AIActionArgs_ValueAfterKey(w, "mygizmo=", 0))) {
        if (o.spawnCount < kSpawnLocatorsMax)
            o.gizmoName = v;
    } else if ((v = AIActionArgs_ValueAfterKey(w, "setlocator_afterspawn=", 0))) {
        o.afterLocator = AISys_GetLocatorPos(sys, v);
    } else if ((v = AIActionArgs_ValueAfterKey(w, "setlocatorset_afterspawn=", 0))) {
        o.afterSet = AISys_FindLocatorSet(sys, v);
    } else if ((v = AIActionArgs_ValueAfterKey(w, "max_range_to_player=", 0))) {
        o.maxRange = number(v);
    } else if ((v = AIActionArgs_ValueAfterKey(w, "mindy=", 0))) {
        o.minDy = number(v);
    } else if ((v = AIActionArgs_ValueAfterKey(w, "maxdy=", 0))) {
        o.maxDy = number(v);
    } else if ((v = AIActionArgs_ValueAfterKey(w, "zipup", 1))) {
        // The zip-up list's own room decides (it holds 32).
        if (o.zipCount < kZipUpsMax)
            if (ZipUpObject* zip = ZipUp_FindByName(v))
                o.zips[o.zipCount++] = zip;
    } else if ((v = AIActionArgs_ValueAfterKey(w, "ledge=", 0))) {
        GizmoBase* g = world && GizKind_Ledge >= 0
                           ? Gizmos_FindObjectByName(world->gizmos, GizKind_Ledge, v)
                           : nullptr;
        if (GizmoLedge* ledge = GizmoLedge_From(g))
            o.ledge = ledge;
    } else if ((v = AIActionArgs_ValueAfterKey(w, "itemtype=", 0))) {
        if (o.itemCount < kCreatureItemsMax) {
            // NONE is stored as a null entry and counts in the draw: with NONE and one real item,
            // about half the characters come without an item. An unknown name adds no entry at
            // all.
            if (AIActionArgs_Is(v, "NONE"))
                o.items[o.itemCount++] = nullptr;
            else if (GizItemType* type = GizItemTypes_FindByName(world, v))
                o.items[o.itemCount++] = type;
        }
    } else if (QoStrIStr(w, "type=randommap")) {
        if (CreatureHubLevel())
            o.AddType(CharList_FirstFreeRandomMapType());
    } else if (QoStrIStr(w, "type=generic_goon")) {
        o.AddType(GenericGoon_GunType);
    } else if (QUESTFORGE && CreatureAdventureWord(o, w)) {
    } else if ((v = AIActionArgs_ValueAfterKey(w, "type", 1))) {
        CreatureTypeWord(o, v);
    } else if ((v = AIActionArgs_ValueAfterKey(w, "state=", 0))) {
        o.stateName = v;
    } else if ((v = AIActionArgs_ValueAfterKey(w, "script", 1))) {
        AIActionArgs_CopyName(o.script, kCreatureScriptSize, v);
    } else if ((v = AIActionArgs_ValueAfterKey(w, "xspacing", 1))) {
        o.xSpacing = number(v);
    } else if ((v = AIActionArgs_ValueAfterKey(w, "zspacing", 1))) {
        o.zSpacing = number(v);
    } else if ((v = AIActionArgs_ValueAfterKey(w, "xoffset", 1))) {
        o.offset.x = number(v);
    } else if ((v = AIActionArgs_ValueAfterKey(w, "yoffset", 1))) {
        o.offset.y = number(v);
    } else if ((v = AIActionArgs_ValueAfterKey(w, "zoffset", 1))) {
        o.offset.z = number(v);
    } else if ((v = AIActionArgs_ValueAfterKey(w, "nacross", 1))) {
        o.across = int32_t(number(v));
    } else if (QoStrIStr(w, "addtoset=myset")) {
        if (own)
            o.setNumber = own->setNumber;
    } else if ((v = AIActionArgs_ValueAfterKey(w, "addtoset=", 0))) {
        o.setNumber = int32_t(number(v));
    } else if ((v = AIActionArgs_ValueAfterKey(w, "crate_height=", 0))) {
        o.crateHeight = number(v);
    } else if ((v = AIActionArgs_ValueAfterKey(w, "crate_delay=", 0))) {
        o.crateDelay = number(v);
    } else if (AIActionArgs_Is(w, "not_grouped")) {
        o.grouped = false;
    } else if (AIActionArgs_Is(w, "dont_set_on_surface")) {
        o.setOnSurface = false;
    } else if (AIActionArgs_Is(w, "zipdown")) {
        o.zipDown = true;
        // The character arrives in the air, so snapping it to the ground at spawn has to be off;
        // ballooning does the same.
        o.setOnSurface = false;
    } else if (AIActionArgs_Is(w, "nearest_player")) {
        o.nearestPlayer = true;
    } else if (AIActionArgs_Is(w, "off_screen") || AIActionArgs_Is(w, "offscreen")) {
        o.offScreen = true;
    } else if (AIActionArgs_Is(w, "on_screen")) {
        o.onScreen = true;
    } else if ((v = AIActionArgs_ValueAfterKey(w, "fall_chance=", 0))) {
        o.fallChance = number(v);
    } else if (AIActionArgs_Is(w, "CheapAsChips")) {
        o.cheap = true;
    } else if (QoStrIStr(w, "ridden_by=myself")) {
        if (own)
            o.rider = own;
    } else if ((v = AIActionArgs_ValueAfterKey(w, "ridden_by=", 0))) {
        o.rider = AIActionArgs_Character(sys, v);
    } else if (QoStrIStr(w, "next_to_character=me")) {
        if (own)
            o.nextTo = own;
    } else if ((v = AIActionArgs_ValueAfterKey(w, "next_to_character=", 0))) {
        o.nextTo = AIActionArgs_Character(sys, v);
    } else if (AIActionArgs_Is(w, "no_gun")) {
        o.noGun = true;
    } else if (AIActionArgs_Is(w, "ballooning")) {
        o.ballooning = true;
        o.setOnSurface = false;
    } else if ((v = AIActionArgs_ValueAfterKey(w, "lose_capability=", 0))) {
        // Repeated words add up, as the masks are combined by OR.
        o.loseMask |= Capability_FromName(v);
    } else if ((v = AIActionArgs_ValueAfterKey(w, "capability=", 0))) {
        o.gainMask |= Capability_FromName(v);
    }
}

// The group size the bounds give: a minimum alone (or equal bounds) is the
// size; bounds in order draw one; reversed bounds keep the size.
int32_t CreatureGroupSize(const CreatureOrder& o) {
    // A maximum without a minimum has no effect. A minimum of 0 alone gives 0, and the action then
    // ends without spawning.
    if (o.minimum < 0)
        return o.groupSize;
    if (o.maximum < 0 || o.maximum == o.minimum)
        return o.minimum;
    if (o.minimum < o.maximum)
        return o.minimum + QoRandMinStd(nullptr) % (o.maximum - o.minimum + 1);
    return o.groupSize;
}

// Where a batch goes.
struct CreaturePlace {
    // A place is rebuilt from these defaults for each batch, so nothing carries over from the
    // previous one except through the order.
    QoVec position = {};
    uint16_t yaw = 0;
    AILOCATOR* locator = nullptr;  // the chosen locator, none when the place is no locator's
    ZipUpObject* zip = nullptr;
    bool surface = true;
};

// Arrival on a zip line.
void CreatureArriveOnZip(GameObject* ch, ZipUpObject* zip) {
    // The state is reset before the context fields are filled, so the values written below are the
    // ones the new state starts with.
    CharAnimCtrl_Reset(&ch->stateBlock, kCreatureZipUpState);
    ch->ctx.ctxObject = zip;
    zip->flags |= kZipUpTaken;
    ch->ctx.ctxBits |= kCreatureZipCtxBit;
    ch->ctx.ctxAnim = kCreatureZipUpAnim;
    // Turns the character along the zip line as seen from above, unless its heading is locked. The
    // conversion maps a quarter turn to 16384; a negative angle such as -16384 wraps to 49152 in
    // the unsigned 16 bits.
    if (!(ch->modeFlags & kModeFlagHeadingLocked))
        ch->heading =
            uint16_t(int32_t(std::atan2(zip->end.x - zip->start.x, zip->end.z - zip->start.z) *
                             kCreatureRadToAngle));
    ch->ctx.zipTimer = 0.0f;
    ch->ctx.ctxTimer = 0.0f;
    ch->ctx.zipBytes[1] = ch->ctx.zipStart < 1.0f ? 1 : 0;
    SoundObj_PlayNamedAt("ZipUp", &ch->centre.x);
    Char_PlayMoveSfx(ch, 0);
    ch->ctx.zipBytes[0] = 0;
    const float dx = zip->top.x - zip->start.x, dz = zip->top.z - zip->start.z;
    const int32_t a = int32_t(std::atan2(zip->top.y - zip->start.y, std::sqrt(dx * dx + dz * dz)) *
                              kCreatureRadToAngle);
    // Turns the slope from the horizontal into an angle from the vertical, with the sign of the
    // slope. A level line gives 0x4000, a rise of 45 degrees about 8192, a fall of 45 degrees
    // about -8192, and a vertical line about 0.
    const int32_t pitch = 0x4000 - std::abs(a);
    ch->ctx.ropePitch = a < 0 ? -pitch : pitch;
}

// Arrival down a rope, unless the fall chance wins.
void CreatureArriveDownRope(GameObject* ch, float fallChance) {
    // When the chance wins, the character keeps the state it spawned with and simply has no rope.
    // A chance of 0 skips the draw altogether, so no random number is used up.
    if (fallChance > 0.0f && QoRandFloat() < fallChance)
        return;
    CharAnimCtrl_Reset(&ch->stateBlock, kCreatureZipDownState);
    const WorldInfo* w = CreatureWorld();
    const CharModel* model = w ? CharModels_Get(w->charModels, ch->typeIndex) : nullptr;
    // Set before the search, so it stands when the model is absent or has none of the listed
    // anims.
    ch->ctx.ctxAnim = kCreatureZipDownFallback;
    for (int32_t anim : kCreatureZipDownAnims)
        if (model && CharModel_HasAnim(model, anim)) {
            ch->ctx.ctxAnim = int16_t(anim);
            break;
        }
    // Records the character's top point at arrival as the first context point.
    ch->ctx.ctxPoints[0] = ch->topPoint;
}

// Arrival hanging on a ledge: the segment found near the place, which then
// stands in for the ledge (null when none was found).
GizmoLedge* CreatureArriveOnLedge(GameObject* ch, GizmoLedge* ledge, const CreaturePlace& place) {
    Char_SetAIAction(ch, nullptr, kCreatureLedgeAction, 0, 1.0f);
    QoVec point = place.position;
    const QoVec reach = {kCreatureLedgeReach, kCreatureLedgeReach, kCreatureLedgeReach};
    // The search box is 2 units wide on each axis: a place at height 3 is searched from 2 to 4.
    const QoVec boxMin = {point.x - reach.x, point.y - reach.y, point.z - reach.z};
    const QoVec boxMax = {point.x + reach.x, point.y + reach.y, point.z + reach.z};
    uint16_t angle = place.yaw;
    int32_t endB = 0, endA = 0;
    // Point and angle go in by address and so are local copies; the place itself stays unchanged
    // for the other characters of the batch.
    GizmoLedge* found = GizmoLedge_FindNearest(ch, CreatureWorld(), &point, &boxMin, &boxMax,
                                               &angle, &endB, &endA, ledge);
    if (found)
        Ledge_Grab(ch, found, &point, uint16_t(place.yaw + 0x8000));
    return found;
}

// Steps 4 to 15 after a character was made.
void CreatureAfterSpawn(CreatureOrder& o, AISys* sys, GameObject* ch, const CreaturePlace& place,
                        float& crateTime) {
    WorldInfo* world = CreatureWorld();
    if (o.stateName)
        AIScriptInst_SetState(sys, &ch->ai, &ch->ai.script, o.stateName);
    if (o.gizmoName)
        ch->myGizmo = world ? Gizmos_FindObjectByName(world->gizmos, -1, o.gizmoName) : nullptr;
    // An explicit later locator replaces the inherited one, and then no set entry is marked for
    // this character.
    if (o.afterLocator) {
        ch->ai.script.locator = o.afterLocator;
    } else if (o.inheritLocator) {
        ch->ai.script.locator = place.locator;
        // Writes the character's index into the set entry, which makes the entry taken.
        // AILocatorSet_RefreshMarks frees it again once that object is no longer in use or its
        // script points to another locator, so the index and the script's locator have to be set
        // together.
        if (AILocatorSetEntry* entry = CreatureSetEntry(o.set, place.locator))
            entry->word = ch->index;
    }
    if (o.afterSet)
        ch->ai.script.locatorSet = o.afterSet;
    else if (o.inheritSet)
        ch->ai.script.locatorSet = o.set;
    if (o.noGun)
        ch->weapons[0] = ch->weapons[1] = -1;
    if (o.crateHeight != 0.0f)
        Creature_SpawnInCrate(ch, o.crateHeight, crateTime);
    // The time grows per spawned character and across batches: with a delay of 0.5 the crates get
    // 0, 0.5, 1.0 and so on. A failed spawn does not advance it.
    crateTime += o.crateDelay;
    if (o.scale != kCreatureNoScale) {
        ch->scale = ch->scaleFactor = o.scale;
        // The height follows the scale from the type's default, with 1 as the base when the
        // character has no type data.
        ch->height = o.scale * (ch->type ? ch->type->defaults[3] : 1.0f);
    }
    // One arrival at most is used: a zip line beats the rope, and the rope beats the ledge.
    if (place.zip)
        CreatureArriveOnZip(ch, place.zip);
    else if (o.zipDown)
        CreatureArriveDownRope(ch, o.fallChance);
    else if (o.ledge)
        o.ledge = CreatureArriveOnLedge(ch, o.ledge, place);
    if (o.rideObject)
        Rides_PutCreature(ch, o.rideObject);
    if (o.cheap)
        ch->charFlags |= kCreatureCheapBits;
    // Here the new character is the mount and the character named by the order is its rider. A
    // rider rules out ballooning.
    if (o.rider) {
        Char_MountRider(o.rider, ch, 0, 1);
    } else if (o.ballooning) {
        Balloon_Start(ch, 0);
        if (place.locator)
            Balloon_SetLift(ch, place.locator->position.y);
    }
    if (o.gainMask)
        ch->ai.capabilityFlags |= o.gainMask;
    // Removal comes after the gain, so a capability named in both lists ends up lost.
    if (o.loseMask)
        ch->ai.capabilityFlags &= ~o.loseMask;
}

// Step 3: the place of the next batch; false ends the action.
bool CreatureChoosePlace(CreatureOrder& o, int32_t type, const CreaturePlace& start,
                         bool& offsetApplied, CreaturePlace& place) {
    place = CreaturePlace{};
    place.surface = o.setOnSurface;
    const GameObject* p1 = CurrentPlayerChar[0];
    // Without spawn locators the sources are tried in a fixed order: the locator set, a zip line,
    // the rider or neighbour, and last the script's own character. A set or zip line that yields
    // nothing ends the action rather than falling through to the next source.
    if (o.spawnCount == 0) {
        if (o.startFromSet && o.set) {
            place.locator = AILocatorSet::GetLocator(o.set, 0);
            if (!place.locator)
                return false;
        } else if (o.zipCount > 0) {
            place.zip = ZipUp_Pick(o.zips, o.zipCount);
            if (!place.zip)
                return false;
            place.position = place.zip->start;
            // The start of a zip line is kept as it is, not snapped to the ground.
            place.surface = false;
        } else if (const GameObject* by = o.rider ? o.rider : o.nextTo) {
            place.position = {by->ai.routePoint.x, by->ai.routePoint.y, by->ai.routePoint.z};
            place.yaw = by->heading;
        } else {
            place.position = start.position;
            place.yaw = start.yaw;
        }
    } else {
        if (o.startFromSet && o.set) {
            place.locator = AILocatorSet::GetLocator(o.set, 0);
        } else {
            const CharTypeInfo* info = CharList_Get(type);
            // The type's default radius plus 0.5 is the sphere that must be out of view; without
            // off_screen it is 0, which switches that test off.
            const float radius = o.offScreen ? (info ? info->defaults[1] : 0.0f) + 0.5f : 0.0f;
            if (o.nearestPlayer) {
                place.locator = SpawnLocators_PickNearest(o.spawn, o.spawnCount, radius,
                                                          p1 ? &p1->pos : nullptr, o.maxRange,
                                                          o.onScreen, o.maxDy, o.minDy);
            } else {
                const bool ranged = o.maxRange != kSpawnNoBound;
                // The two pickers measure differently: this one from player 1's centre, the
                // nearest one from its pos. Without player 1 a ranged request passes null and
                // finds nothing.
                place.locator = SpawnLocators_PickRandom(
                    o.spawn, o.spawnCount, radius, ranged && p1 ? &p1->centre : nullptr,
                    ranged ? o.maxRange : kSpawnNoBound, o.onScreen, o.maxDy, o.minDy);
            }
        }
        // Each pick uses up its list entry, so this is also how a long order ends early: three
        // usable locators and five ungrouped characters give three characters.
        if (!place.locator)
            return false;
        // A new locator has a new facing, so the offset is due again for this batch.
        offsetApplied = false;
    }
    if (place.locator) {
        place.position = place.locator->position;
        place.yaw = uint16_t(place.locator->yaw);
    }
    // Comes after the locator, so a ledge overrides the position and yaw found so far, while the
    // chosen locator can still be inherited.
    if (o.ledge) {
        place.position = o.ledge->position;
        place.yaw = o.ledge->angleY;
        place.surface = false;
    }
    // The offset turns in place: a later batch at a locator turns the
    // already turned offset again by its own facing.
    if (!offsetApplied && (o.offset.x != 0.0f || o.offset.y != 0.0f || o.offset.z != 0.0f)) {
        QoVec turned;
        QoVecRotateY(&turned, &o.offset, place.yaw);
        o.offset = turned;
        QoVecAddInPlace(&place.position, &o.offset);
        offsetApplied = true;
    }
    return true;
}

}  // namespace

// Collects the entries that pass visibility, range and height, then draws one of them evenly. The
// drawn entry is set to null in the caller's list, so repeated calls on one list don't give the
// same entry twice. Null means that nothing passed.
AILOCATOR* SpawnLocators_PickRandom(AILOCATOR** list, int32_t count, float radius,
                                    const QoVec* refPos, float range, int32_t onScreen, float dyMax,
                                    float dyMin) {
    if (!list)
        return nullptr;
    // The index buffer has a fixed size, so longer lists are cut; a negative count leaves the loop
    // empty.
    count = std::min(count, kSpawnLocatorsMax);
    int32_t passing[kSpawnLocatorsMax];
    int32_t n = 0;
    for (int32_t i = 0; i < count; ++i) {
        const AILOCATOR* l = list[i];
        if (!l || !CreaturePlaceSeen(l->position, radius, onScreen, true))
            continue;
        // The height bounds are tested only together with a range; without one they have no effect
        // in this picker.
        if (range != kSpawnNoBound) {
            // A range with nothing to measure from passes nothing.
            if (!refPos)
                continue;
            const QoVec d = CreatureDelta(refPos, l->position);
            if (!CreatureHeightPasses(d.y, dyMax, dyMin) || !(CreatureLengthSq(d) < range * range))
                continue;
        }
        passing[n++] = i;
    }
    if (n == 0)
        return nullptr;
    const int32_t slot = passing[CreatureRandomIndex(n)];
    AILOCATOR* chosen = list[slot];
    list[slot] = nullptr;
    return chosen;
}

// Takes the closest entry that passes visibility and height, and blanks it in the caller's list.
// Unlike the random picker it needs a reference point in all cases and tests the height bounds
// even without a range.
AILOCATOR* SpawnLocators_PickNearest(AILOCATOR** list, int32_t count, float radius,
                                     const QoVec* refPos, float range, int32_t onScreen,
                                     float dyMax, float dyMin) {
    if (!list || !refPos)
        return nullptr;
    count = std::min(count, kSpawnLocatorsMax);
    // The range doubles as the first distance to beat: with a range of 10 an entry must come under
    // 100 squared, so one at exactly 10 fails. Without a range the no-bound value itself plays
    // that part.
    float best = range == kSpawnNoBound ? kSpawnNoBound : range * range;
    int32_t taken = -1;
    for (int32_t i = 0; i < count; ++i) {
        const AILOCATOR* l = list[i];
        if (!l || !CreaturePlaceSeen(l->position, radius, onScreen, false))
            continue;
        const QoVec d = CreatureDelta(refPos, l->position);
        if (!CreatureHeightPasses(d.y, dyMax, dyMin))
            continue;
        const float distSq = CreatureLengthSq(d);
        // The strict comparison keeps the earlier entry when two are equally far.
        if (distSq < best) {
            best = distSq;
            taken = i;
        }
    }
    if (taken < 0)
        return nullptr;
    AILOCATOR* chosen = list[taken];
    list[taken] = nullptr;
    return chosen;
}

// Frees entries whose recorded holder no longer holds them. The word is an object index, and that
// object may have gone or have been given another locator since, so both are checked against the
// live object table.
void AILocatorSet_RefreshMarks(AIConvexLocatorSet* set) {
    if (!set)
        return;
    for (auto* n = set->secondMembers.Head(); n; n = CMList<AILocatorSetEntry>::NodeOf(n->next)) {
        // Negative words are no object indices and stay as they are.
        const int32_t slot = n->value.word;
        if (slot < 0)
            continue;
        // An index beyond the current object count has no holder, and so frees the entry instead
        // of reading past the table.
        const GameObject* holder =
            GameObjects && slot < NumGameObjects ? &GameObjects[slot] : nullptr;
        if (!holder || !GameObject_IsInUse(holder) ||
            holder->ai.script.locator != static_cast<const AILOCATOR*>(n->value.locator))
            n->value.word = kLocatorMarkFree;
    }
}

int32_t AIAction_CreateCreatures(AISys* sys, AIScriptInst* instance, AICreature* creature,
                                 char** words, int32_t count, int32_t first, float) {
    // All the work happens in the first call; later calls do nothing, and every path returns 1.
    if (!first)
        return 1;
    CreatureOrder o;
    for (int32_t i = 0; words && i < count; ++i) {
        const char* w = words[i];
        if (!w)
            continue;
        // Scale and ride object are read outside the chain of keys, so these tests run for every
        // word whatever the chain decides about it.
        if (const char* s = AIActionArgs_ValueAfterKey(w, "scale", 1))
            o.scale = AIActionArgs_Number(instance, creature, s);
        CreatureReadWord(o, sys, instance, creature, w);
        if (const char* v = AIActionArgs_ValueAfterKey(w, "rideobject=", 0)) {
            WorldInfo* world = CreatureWorld();
            GizmoBase* g = world ? Gizmos_FindObjectByName(world->gizmos, -1, v) : nullptr;
            // A gizmo that is found but is no ride's owner is ignored, so it does not count as a
            // source of places either.
            o.rideObject = g && Rides_FindByOwner(g) ? g : nullptr;
        }
    }

    int32_t remaining = CreatureGroupSize(o);
    if (remaining <= 0)
        return 1;

    // The place read at the start: the script's own character's.
    CreaturePlace start;
    if (const GameObject* own = AIActionArgs_Own(creature)) {
        start.position = own->pos;
        start.yaw = own->heading;
    }

    bool offsetApplied = false;
    float crateTime = 0.0f;
    const bool hub = CreatureHubLevel();
    while (remaining > 0) {
        // Tested again for each batch because a ledge arrival can clear the order's ledge. With no
        // source left the action ends.
        if (!o.spawnCount && !o.zipCount && !o.rider && !o.nextTo && !o.startFromSet && !o.ledge &&
            !o.rideObject)
            return 1;
        if (o.typeCount == 0)
            return 1;
        // One draw per batch, so a group shares a single type while ungrouped characters can
        // differ.
        const int32_t type = o.types[QoRandMinStd(nullptr) % o.typeCount];
        int32_t player = 0;
        // In a hub level a drawn type that the player list already holds ends the whole action; no
        // other type is drawn.
        if (hub && PlayerList_FindType(type, 4, &player))
            return 1;
        CreaturePlace place;
        if (!CreatureChoosePlace(o, type, start, offsetApplied, place))
            return 1;

        // A group of six is one batch at one place; with not_grouped it becomes six batches, each
        // with its own type and place.
        const int32_t batch = o.grouped ? remaining : 1;
        // Counted down before spawning, so failed spawns are not tried again and the loop is sure
        // to end.
        remaining -= batch;
        AIFormation* formation = nullptr;
        CharSpawnFormation slots = {};
        for (int32_t k = 0; k < batch; ++k) {
            // A lone character gets no formation. For a larger batch it is allocated before the
            // first spawn, because each spawn receives the slots.
            if (k == 0 && batch >= 2) {
                const CharTypeData* data = CharType_Data(CharList_Get(type));
                formation = AIFormation_Allocate(sys, o.across, o.xSpacing, o.zSpacing,
                                                 data ? data->runSpeed : 0.0f);
                // Limited to 0 to 255 before the narrowing, so 300 becomes 255 instead of wrapping
                // to 44.
                slots.width = uint8_t(std::clamp(o.across, 0, 255));
                slots.columnSpacing = o.xSpacing;
                slots.rowSpacing = o.zSpacing;
            }
            CharSpawnArgs args;
            if (o.itemCount > 0) {
                // Drawn anew for each character, so members of one group can carry different
                // items. A null entry asks for no item, whereas an order without item words leaves
                // the spawn arguments at their defaults.
                GizItemType* item = o.items[Rand16() / (65535 / o.itemCount + 1)];
                args.item = item ? CharSpawnItem::OfType : CharSpawnItem::None;
                args.itemType = item;
            }
            args.type = type;
            args.position = &place.position;
            args.yaw = place.yaw;
            args.script = o.script;
            args.formation = formation ? &slots : nullptr;
            args.snapToGround = place.surface ? 1 : 0;
            args.setNumber = o.setNumber;
            GameObject* ch = Char_Spawn(args);
            // A failed spawn only skips this member; the rest of the batch still goes ahead.
            if (!ch)
                continue;
            if (formation)
                AIFormation_AddMember(formation, &ch->ai);
            CreatureAfterSpawn(o, sys, ch, place, crateTime);
        }
    }
    return 1;
}
