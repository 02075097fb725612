/*
 * Reads text files of bolt type blocks into records and gives other code one index space over
 * them. Permanent types fill an array taken from the caller's arena and hold the low indices; a
 * level's types fill a fixed table and are numbered after them. Keyword handlers write through a
 * small block state that is reset at each start word. BoltSys_Init has to run before
 * BoltTypes_LevelLoad, because level indices begin at the permanent count. Lookup by name tries
 * the level's types first, so a level replaces a permanent type by reusing its name, and the bind
 * and remap steps then point character types at the replacement.
 */
#include "game/gameplay/BoltTypes.h"

#include "davade/pc/qoreport.h"
#include "davade/qocore/qomem.h"
#include "davade/qocore/qostr.h"
#include "davade/qofile/qofile.h"
#include "davade/qofile/qofpar.h"
#include "dovidaz/Effects/PartDefs.h"
#include "dovidaz/Effects/ParticleTypes.h"
#include "dovidaz/Effects/VfxLibrary.h"
#include "dovidaz/Sound/SoundInterface.h"
#include "game/aiactions/AIActionTable.h"
#include "game/builder/BuilderSeams.h"
#include "game/characters/CharSight.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/CharTypes.h"
#include "game/characters/SfxIdList.h"
#include "game/characters/TorpedoRack.h"
#include "game/characters/gameobject.h"
#include "game/flow/AreaLoad.h"
#include "game/flow/GameFlags.h"
#include "game/flow/GameTopLevel.h"
#include "game/flow/gameflow.h"
#include "game/gameplay/Bolts.h"
#include "game/levels/CharLists.h"
#include "game/levels/LevelSeams.h"
#include "game/levels/leveldata.h"
#include "game/progress/BoltAssist.h"
#include "game/progress/GameplayLookups.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

void BoltTypes_raiseAlert(GameObject* shooter, const QoVec* position, int32_t kind) {
    Char_RaiseAlert(shooter, position, kind);
}

// The null callbacks still count: BoltTypes_Bind copies them over the type's own, then gives
// torpedoes the standard flight and end functions. The row with a null name ends the list.
const BoltRegistration kBoltTypesVariant2List[] = {
    {"bazooka", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    {"homingbazooka", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
};
const BoltRegistration kBoltTypesMainList[] = {
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
};

// Constant masters for the two writable systems below. BoltSys_Init fills empty hooks in the
// writable copies, and the test reset copies these back to empty them again.
constexpr BoltSystem kBoltTypesVariant2 = {
    nullptr, kBoltTypesVariant2List, 0, BoltTypes_raiseAlert, nullptr, nullptr, nullptr, nullptr,
    nullptr};
constexpr BoltSystem kBoltTypesMain = {
    nullptr, kBoltTypesMainList, 0, BoltTypes_raiseAlert, nullptr, nullptr, nullptr, nullptr,
    nullptr};

// A slot is free while its name is empty. Slot i has the type index BoltType_RecordCount + i.
BoltType g_boltTypesLevel[kBoltLevelTypeSlots] = {};
// Types added by a direct call to BoltTypes_AddLevelType are not counted here; the file reader
// does the counting.
int32_t g_boltTypesLevelCount = 0;  // slots filled by the last level load

const char* const kBoltTypesStart = "bolttype_start";
const char* const kBoltTypesEnd = "bolttype_end";
const char* const kBoltTypesDefaultScene = "stuff\\things.gsc";

// The block being read.
struct BoltTypesBlock {
    // The record the handlers write to: a slot of the permanent array itself, or the level
    // reader's working copy.
    BoltType* type;
    QoScene* scene;
    // Kept beside the chosen scene so that the level reader can tell whether the block picked
    // another one.
    QoScene* defaultScene;
    WorldInfo* world;  // null in the permanent file
    bool levelFile;
    bool debris;  // the particle keywords are read
    // How many debris_moving slots the block has filled, 0 to 2; also the index of the next one.
    int32_t trails;
    // Set when a named object is not found. The level reader drops such a block, while the
    // permanent file's reader keeps it.
    bool error;
};

BoltTypesBlock* BoltTypes_of(void* arg) { return static_cast<BoltTypesBlock*>(arg); }

bool BoltTypes_word(QoFPar* r, char* out, int32_t cap) { return QoFParCopyWord(r, out, cap); }

void BoltTypes_name(QoFPar* r, void* arg) {
    char word[64];
    if (!BoltTypes_word(r, word, int32_t(sizeof word)))
        return;
    // A name of 16 or more characters does not fit with its terminator and is ignored. The block
    // then keeps its starting name, "null" or empty, and its reader drops it.
    const size_t length = std::strlen(word);
    if (length < sizeof BoltType::name)
        std::memcpy(BoltTypes_of(arg)->type->name, word, length + 1);
}

template <float BoltType::*F>
void BoltTypes_float(QoFPar* r, void* arg) {
    BoltTypes_of(arg)->type->*F = QoFParGetFloat(r);
}

void BoltTypes_scaleTime(QoFPar* r, void* arg) {
    BoltTypes_of(arg)->type->scaleTime = std::fabs(QoFParGetFloat(r));
}

int32_t BoltTypes_angle(float degrees) {
    const float units = degrees * kBoltAngleUnitsPerDegree;
    // Converting a float outside the int32 range is undefined, so such values give 0. The bound is
    // the largest float below 2^31, and the negated test turns away NaN as well.
    if (!(units > -2147483520.0f && units < 2147483520.0f))
        return 0;
    return int32_t(units);
}

void BoltTypes_randAngle(QoFPar* r, void* arg) {
    BoltType* t = BoltTypes_of(arg)->type;
    t->randAngle = BoltTypes_angle(QoFParGetFloat(r));
    // The full value stays in randAngle while spreadAngle takes the low 16 bits, so -1 unit
    // becomes 65535 there.
    t->spreadAngle = uint16_t(t->randAngle);
}

// A cone keeps the low 16 bits of the angle, so 65536 units are stored as 0.
template <uint16_t BoltType::*F>
void BoltTypes_cone(QoFPar* r, void* arg) {
    BoltTypes_of(arg)->type->*F = uint16_t(BoltTypes_angle(QoFParGetFloat(r)));
}

// Stored squared, so that a search can compare squared distances without a root: 3 in the file
// becomes 9. The sign is lost.
template <float BoltType::*F>
void BoltTypes_distance(QoFPar* r, void* arg) {
    const float d = QoFParGetFloat(r);
    BoltTypes_of(arg)->type->*F = d * d;
}

void BoltTypes_damage(QoFPar* r, void* arg) {
    // Damage is cut to its low byte: 256 becomes 0 and -1 becomes 255.
    BoltTypes_of(arg)->type->damage = uint8_t(QoFParGetInt(r));
}

void BoltTypes_hint(QoFPar* r, void* arg) {
    // The cut to 16 bits comes before the sign test, so 40000 turns negative and ends as -1, the
    // same as a negative hint.
    const int16_t v = int16_t(QoFParGetInt(r));
    BoltTypes_of(arg)->type->hint = v < 0 ? -1 : v;
}

// "scene": the default scene, then the one the word names when it is
// loaded: "level" the level's (in a level file), "area" the area's,
// "vehicle" the vehicle things, "builder" the level builder's.
void BoltTypes_scene(QoFPar* r, void* arg) {
    BoltTypesBlock* b = BoltTypes_of(arg);
    // The object keywords search the scene that is set when they are read, so "scene" has to stand
    // before them in a block. An unknown word or a scene that is not loaded leaves the default,
    // which also makes the level reader skip the block when it keeps non-default scenes alone.
    b->scene = b->defaultScene;
    char word[64];
    if (!BoltTypes_word(r, word, int32_t(sizeof word)))
        return;
    QoScene* named = nullptr;
    if (QoStrICmp(word, "level") == 0)
        named = b->levelFile && b->world ? b->world->levelScene : nullptr;
    else if (QoStrICmp(word, "area") == 0)
        named = Area_Scene;
    else if (QoStrICmp(word, "vehicle") == 0)
        named = Area_VehicleThingsScene;
    else if (QoStrICmp(word, "builder") == 0)
        named = Builder_SharedScene();
    if (named)
        b->scene = named;
}

// Looks the word up in the block's current scene. "none" or a missing word leaves the outputs as
// they were; a failed search marks the block and leaves the copy untouched.
void BoltTypes_findObject(QoFPar* r, BoltTypesBlock* b, QoHSpecial* out, QoHSpecial* copy) {
    char word[64];
    if (!BoltTypes_word(r, word, int32_t(sizeof word)) || QoStrICmp(word, "none") == 0)
        return;
    if (!b->scene || !QoSpecialFind(b->scene, out, word)) {
        b->error = true;
        return;
    }
    if (copy)
        *copy = *out;
}

void BoltTypes_obj(QoFPar* r, void* arg) {
    BoltTypesBlock* b = BoltTypes_of(arg);
    // The reference object follows the main one, so a "ref_obj" line must come after "obj" or it
    // is overwritten. The glow pair works the same way.
    BoltTypes_findObject(r, b, &b->type->specials[0], &b->type->refObj);
}
void BoltTypes_glowObj(QoFPar* r, void* arg) {
    BoltTypesBlock* b = BoltTypes_of(arg);
    BoltTypes_findObject(r, b, &b->type->specials[1], &b->type->refGlowObj);
}
void BoltTypes_refObj(QoFPar* r, void* arg) {
    BoltTypesBlock* b = BoltTypes_of(arg);
    BoltTypes_findObject(r, b, &b->type->refObj, nullptr);
}
void BoltTypes_refGlowObj(QoFPar* r, void* arg) {
    BoltTypesBlock* b = BoltTypes_of(arg);
    BoltTypes_findObject(r, b, &b->type->refGlowObj, nullptr);
}
void BoltTypes_shadowObj(QoFPar* r, void* arg) {
    BoltTypesBlock* b = BoltTypes_of(arg);
    BoltTypes_findObject(r, b, &b->type->shadowObj, nullptr);
}

// A particle type name: -1 for "none" (skipped), a missing word or none of
// that name; -2 when the particle keywords are not read.
int32_t BoltTypes_particle(QoFPar* r, BoltTypesBlock* b) {
    char word[64];
    if (!BoltTypes_word(r, word, int32_t(sizeof word)))
        return -1;
    // Tested after the word is read, so the parser has moved past the name and debris_moving can
    // read its rate next. Callers treat both negative results alike.
    if (!b->debris)
        return -2;
    if (QoStrICmp(word, "none") == 0)
        return -1;
    return Particles_FindType(word);
}

void BoltTypes_debrisShoot(QoFPar* r, void* arg) {
    const int32_t t = BoltTypes_particle(r, BoltTypes_of(arg));
    if (t >= 0)
        BoltTypes_of(arg)->type->debrisShoot = int16_t(t);
}

void BoltTypes_debrisHit(QoFPar* r, void* arg) {
    const int32_t t = BoltTypes_particle(r, BoltTypes_of(arg));
    if (t < 0)
        return;
    // Takes the first free slot, marked by -1. A fourth hit particle in a block is ignored.
    for (int16_t& slot : BoltTypes_of(arg)->type->debrisHit)
        if (slot == -1) {
            slot = int16_t(t);
            return;
        }
}

void BoltTypes_debrisMoving(QoFPar* r, void* arg) {
    BoltTypesBlock* b = BoltTypes_of(arg);
    const int32_t t = BoltTypes_particle(r, b);
    // Read before the particle is judged, so the rate is consumed even when the trail is refused.
    const float rate = QoFParGetFloat(r);
    if (t < 0 || b->trails >= 2)
        return;
    // The sign is dropped and the rate held to the int16 range: 12.7 is stored as 12, -40000 as
    // 32767.
    const float whole = std::fabs(rate);
    b->type->debrisMoving[b->trails] = int16_t(t);
    b->type->debrisRate[b->trails] = int16_t(whole < 32767.0f ? whole : 32767.0f);
    // The first trail is also kept in trailParticle, the field the header names for it; the second
    // goes to the arrays alone.
    if (b->trails == 0)
        b->type->trailParticle = t;
    ++b->trails;
}

void BoltTypes_partHit(QoFPar* r, void* arg) {
    BoltTypesBlock* b = BoltTypes_of(arg);
    char word[64];
    // The part name is looked up for level files alone; in the permanent file the word is read and
    // partHit stays -1.
    if (!BoltTypes_word(r, word, int32_t(sizeof word)) || !b->levelFile)
        return;
    b->type->partHit = int16_t(Parts_FindByName(word));
}

int32_t BoltTypes_sample(const char* name) {
    return g_soundInterface && name ? g_soundInterface->FindSample(name) : -1;
}

void BoltTypes_sfxShoot(QoFPar* r, void* arg) {
    char word[64];
    // "none" changes nothing, which leaves the template's -1, no sample, unless an earlier line
    // set one.
    if (BoltTypes_word(r, word, int32_t(sizeof word)) && QoStrICmp(word, "none") != 0)
        BoltTypes_of(arg)->type->sfxShoot = int16_t(BoltTypes_sample(word));
}

void BoltTypes_sfxHit(QoFPar* r, void* arg) {
    char word[64];
    if (!BoltTypes_word(r, word, int32_t(sizeof word)))
        return;
    BoltTypes_of(arg)->type->sfxHit =
        QoStrICmp(word, "none") == 0 ? int16_t(-2) : int16_t(BoltTypes_sample(word));
}

struct BoltTypesFlagWord {
    const char* word;
    uint8_t second;  // 1: flags2
    uint32_t bit;
};
// Words of a "flags" line, matched without regard to case. Some bits are shared with the aiming
// flags in BoltType.h: 0x4 of "no_terrain" is kBoltTypeQuietEnd and 0x20000 of "2d_angle_check" is
// kBoltTypeFlatAim, so a bit changed here has to change there too.
const BoltTypesFlagWord kBoltTypesFlagWords[] = {
    {"no_terrain", 0, 0x4},
    {"no_steal", 0, 0x8},
    {"No_offscreen_cull", 0, 0x20},
    {"no_deflect", 0, 0x100},
    {"single", 0, 0x200},
    {"converge", 0, 0x400},
    {"no_target", 0, 0x800},
    {"orientate", 0, 0x1000},
    {"quellix", 0, 0x2000},
    {"no_angle_checks", 0, 0x4000},
    {"no_bounce", 0, 0x8000},
    {"2d_angle_check", 0, 0x20000},
    {"no_deflected_bolt", 0, 0x100000},
    {"flung_10", 0, 0x200000},
    {"flung_20", 0, 0x400000},
    {"can_deactivate", 0, 0x800000},
    {"no_scale", 0, 0x2000000},
    {"can_damage_shields", 0, 0x4000000},
    {"2DCollision", 0, 0x8000000},
    {"can_adjust_flung_angle", 0, 0x40000000},
    {"freeze", 0, 0x80000000},
    {"can_destroy_shiny", 1, 0x1},
    {"water", 1, 0x2},
    {"torpedo", 1, 0x4},
    {"shoot_along_barrel", 1, 0x8},
    {"only_target_bosses", 1, 0x10},
    {"shoot_flash", 1, 0x20},
    {"TypeA", 1, 0x40},
    {"TypeB", 1, 0x80},
    {"TypeC", 1, 0x100},
    {"TypeD", 1, 0x200},
    {"poison", 1, 0x400},
    {"impact_detonate", 1, 0x800},
    {"player_deflect", 1, 0x1000},
    {"nonlethal", 1, 0x2000},
    {"vfxgroundimpact", 1, 0x4000},
    {"underslung", 1, 0x8000},
    {"track_target", 1, 0x10000},
};

void BoltTypes_flags(QoFPar* r, void* arg) {
    BoltType* t = BoltTypes_of(arg)->type;
    char word[64];
    // Takes all the words left on the line. Unknown words are skipped, and bits are only added, so
    // several flags lines in a block build up.
    while (BoltTypes_word(r, word, int32_t(sizeof word)))
        for (const BoltTypesFlagWord& f : kBoltTypesFlagWords)
            if (QoStrICmp(word, f.word) == 0) {
                (f.second ? t->flags2 : t->flags) |= f.bit;
                // Leaves the table search alone; the outer loop goes on with the next word.
                break;
            }
}

// For keywords that stand alone on their line: their presence sets the bit and no argument is
// read.
template <uint32_t Bit>
void BoltTypes_flag(QoFPar*, void* arg) {
    BoltTypes_of(arg)->type->flags |= Bit;
}
template <uint32_t Bit>
void BoltTypes_flag2(QoFPar*, void* arg) {
    BoltTypes_of(arg)->type->flags2 |= Bit;
}

template <int32_t BoltType::*F>
void BoltTypes_vfx(QoFPar* r, void* arg) {
    char word[64];
    if (BoltTypes_word(r, word, int32_t(sizeof word)))
        BoltTypes_of(arg)->type->*F = Vfx_FindByName(word);
}

void BoltTypes_vfxMuzzle(QoFPar* r, void* arg) {
    char word[64];
    if (!BoltTypes_word(r, word, int32_t(sizeof word)))
        return;
    BoltType* t = BoltTypes_of(arg)->type;
    t->vfxMuzzle = Vfx_FindByName(word);
    // The muzzle time is taken from the effect's own length, and is 0 when the effect is not
    // found.
    t->muzzleTime = t->vfxMuzzle >= 0 ? Vfx_GetDefLength(t->vfxMuzzle) : 0.0f;
}

void BoltTypes_actionHit(QoFPar* r, void* arg) {
    char word[64];
    if (!BoltTypes_word(r, word, int32_t(sizeof word)))
        return;
    // Stores the row number in the action table, which ends at its row limit or at the first row
    // without a name. An unknown action leaves actionHit at -1.
    for (int32_t i = 0; i < kAIGameActionRows && AIGame_Actions[size_t(i)].name; ++i)
        if (QoStrICmp(AIGame_Actions[size_t(i)].name, word) == 0) {
            BoltTypes_of(arg)->type->actionHit = i;
            return;
        }
}

using T = BoltType;
// Connects keywords to handlers, which receive the BoltTypesBlock as their argument. The templated
// handlers take the target field or bit as a parameter, so a new plain field needs just a row
// here. The null row ends the table.
const QoFParCommandArg kBoltTypesKeywords[] = {
    {"name", BoltTypes_name},
    {"speed", BoltTypes_float<&T::speed>},
    {"duration", BoltTypes_float<&T::lifeTime>},
    {"radius", BoltTypes_float<&T::radius>},
    {"scale", BoltTypes_float<&T::scale>},
    {"gravity", BoltTypes_float<&T::gravity>},
    {"scaletime", BoltTypes_scaleTime},
    {"rand_angle", BoltTypes_randAngle},
    {"scene", BoltTypes_scene},
    {"obj", BoltTypes_obj},
    {"ref_obj", BoltTypes_refObj},
    {"glow_obj", BoltTypes_glowObj},
    {"ref_glow_obj", BoltTypes_refGlowObj},
    {"shadow_obj", BoltTypes_shadowObj},
    {"debris_shoot", BoltTypes_debrisShoot},
    {"debris", BoltTypes_debrisHit},
    {"debris_hit", BoltTypes_debrisHit},
    {"debris_moving", BoltTypes_debrisMoving},
    {"part_hit", BoltTypes_partHit},
    {"sfx", BoltTypes_sfxShoot},
    {"sfx_shoot", BoltTypes_sfxShoot},
    {"sfx_hit", BoltTypes_sfxHit},
    {"TargetDist_Near", BoltTypes_distance<&T::nearRangeSqr>},
    {"TargetDist_Mid", BoltTypes_distance<&T::midRangeSqr>},
    {"TargetDeg_Near", BoltTypes_cone<&T::nearAngle>},
    {"TargetDeg_Mid", BoltTypes_cone<&T::midAngle>},
    {"TargetDeg_Far", BoltTypes_cone<&T::farAngle>},
    {"damage", BoltTypes_damage},
    {"hint", BoltTypes_hint},
    {"flags", BoltTypes_flags},
    {"nodeflect", BoltTypes_flag<kBoltFlagNoDeflect>},
    {"converge", BoltTypes_flag<kBoltFlagConverge>},
    {"canonlyhitplayers", BoltTypes_flag<kBoltFlagOnlyHitsPlayers>},
    {"no_terrain", BoltTypes_flag<kBoltFlagNoTerrain>},
    {"no_collide", BoltTypes_flag<kBoltFlagNoCollide>},
    {"trooper_bolt", BoltTypes_flag<kBoltFlagTrooper>},
    {"single_debris", BoltTypes_flag<kBoltFlagSingleDebris>},
    {"No_offscreen_cull", BoltTypes_flag<kBoltFlagNoOffscreenCull>},
    {"no_target", BoltTypes_flag<kBoltFlagNoTarget>},
    {"2DCollision", BoltTypes_flag<kBoltFlag2dCollision>},
    {"bolt_water", BoltTypes_flag2<kBoltFlag2Water>},
    {"torpedo", BoltTypes_flag2<kBoltFlag2Torpedo>},
    {"TypeA", BoltTypes_flag2<0x40>},
    {"TypeB", BoltTypes_flag2<0x80>},
    {"TypeC", BoltTypes_flag2<0x100>},
    {"TypeD", BoltTypes_flag2<0x200>},
    {"player_deflect", BoltTypes_flag2<kBoltFlag2PlayerDeflect>},
    {"nonlethal", BoltTypes_flag2<kBoltFlag2Nonlethal>},
    {"vfx_bolt", BoltTypes_vfx<&T::vfxBolt>},
    {"vfx_hit", BoltTypes_vfx<&T::vfxHit>},
    {"vfx_muzzle", BoltTypes_vfxMuzzle},
    {"action_hit", BoltTypes_actionHit},
    {nullptr, nullptr},
};
// 52 keywords and the ending row; adding or removing a keyword means changing this number.
static_assert(sizeof kBoltTypesKeywords / sizeof kBoltTypesKeywords[0] == 53);

bool BoltTypes_is(QoFPar* r, const char* word) {
    char text[kQoFParArgKeywordChars + 1];
    return QoStrICmp(QoFParWordText(r, text, int32_t(sizeof text)), word) == 0;
}

// Pass 1: blocks opened and later closed, at most kBoltTypesMax.
int32_t BoltTypes_count(QoFPar* r) {
    int32_t count = 0;
    bool open = false;
    // This pass looks at all the words of a line, while the fill pass looks at the first one, and
    // it also counts blocks named "null". The result is therefore an upper size for the array, and
    // the fill may return less.
    while (count < kBoltTypesMax && QoFParGetLine(r) > 0)
        while (count < kBoltTypesMax && QoFParGetWord(r) > 0) {
            if (!open && BoltTypes_is(r, kBoltTypesStart))
                open = true;
            else if (open && BoltTypes_is(r, kBoltTypesEnd)) {
                open = false;
                ++count;
            }
        }
    return count;
}

QoScene* BoltTypes_defaultScene() { return ThingsScene; }

// Pass 2 of the permanent file: named blocks into the array.
int32_t BoltTypes_fill(QoFPar* r, BoltType* array, int32_t capacity) {
    QoFParPushCommands(r, kBoltTypesKeywords);
    int32_t count = 0;
    bool open = false;
    BoltTypesBlock b = {};
    while (count < capacity && QoFParGetLine(r) > 0) {
        if (QoFParGetWord(r) <= 0)
            continue;
        if (!open) {
            if (BoltTypes_is(r, kBoltTypesStart)) {
                // The block is built in place in the next free slot. Starting from the template
                // clears whatever a dropped block left there.
                array[count] = kBoltTypeTemplate;
                b = {};
                b.type = &array[count];
                b.scene = b.defaultScene = BoltTypes_defaultScene();
                b.debris = true;
                open = true;
            }
        } else if (BoltTypes_is(r, kBoltTypesEnd)) {
            open = false;
            // The template's name is "null", so a block that never got a name is dropped with
            // those named so on purpose: the count stays and the next block reuses the slot. A
            // block still open at the end of the file is not counted either.
            if (QoStrICmp(array[count].name, "null") != 0)
                ++count;
        } else {
            QoFParInterpretWordArg(r, &b);
        }
    }
    return count;
}

}  // namespace

// Built at compile time, so it is ready before any code runs. Near and mid distances are squares
// of 1.25 and 3, and the cones are about 60, 45 and 30 degrees, with 65536 units to a full turn.
constinit const BoltType kBoltTypeTemplate = [] {
    BoltType t{};
    t.name[0] = 'n';
    t.name[1] = 'u';
    t.name[2] = 'l';
    t.name[3] = 'l';
    t.speed = 4.0f;
    t.lifeTime = 2.0f;
    t.radius = 0.125f;
    t.scale = 1.0f;
    t.scaleTime = 0.1f;
    t.damage = 1;
    t.nearRangeSqr = 1.5625f;
    t.midRangeSqr = 9.0f;
    t.nearAngle = 0x2AAA;
    t.midAngle = 0x2000;
    t.farAngle = 0x1555;
    return t;
}();

constinit BoltSystem BoltSystem_Variant2 = kBoltTypesVariant2;
constinit BoltSystem BoltSystem_Main = kBoltTypesMain;
constinit BoltSystem* BoltSys_Current = nullptr;

// Returns 1 once the file could be opened, even if no types came from it, and 0 without a system
// or a file. The system is already current, with its hooks filled, when the file fails to open.
int32_t BoltSys_Init(const char* fileName, BoltSystem* system, uintptr_t* cursor, uintptr_t* end) {
    if (!system)
        return 0;
    Bolts_Reset();
    BoltSys_Current = system;
    // Defaults go into empty hooks alone, so a system that brings its own functions keeps them.
    if (!system->hitEffect)
        system->hitEffect = Bolt_DefaultHitEffect;
    if (!system->muzzle)
        system->muzzle = Bolt_DefaultMuzzle;
    if (!system->aim)
        system->aim = Bolt_DefaultAim;
    char path[300];
    std::snprintf(path, sizeof path, "Stuff\\%s", fileName ? fileName : "");
    const int32_t handle = QoFileOpen(path, 0);
    if (handle <= 0)
        return 0;
    int32_t count = 0;
    // The file is read twice, as the arena block must have its size before the records can be
    // filled. Both parsers share one handle, which stays open until the end.
    if (QoFPar* r = QoFParOpenHandle(path, handle)) {
        count = BoltTypes_count(r);
        QoFParRelease(r);
    }
    if (count > 0 && cursor && end) {
        auto* array = static_cast<BoltType*>(
            QoArenaReserve(cursor, *end, sizeof(BoltType) * uint64_t(count), alignof(BoltType)));
        if (!array)
            QoWarning("BoltSys_Init: no room for %d bolt types", count);
        else if (QoFileSeek(handle, 0, 0) == 0)
            if (QoFPar* again = QoFParOpenHandle(path, handle)) {
                system->types = array;
                system->count = BoltTypes_fill(again, array, count);
                QoFParRelease(again);
                // The lookups use these globals. The count is the number of records filled, not
                // the number reserved, and it decides where level indices start.
                BoltType_Records = system->types;
                BoltType_RecordCount = system->count;
            }
    }
    QoFileClose(handle);
    QoDebugMsg("bolt types: %d from %s\n", system->count, path);
    // No level yet, so names resolve to permanent types and character types get permanent indices.
    BoltTypes_Bind(nullptr);
    return 1;
}

// With 40 permanent types, index 39 is the last of them and index 43 is level slot 3. The world is
// tested for null and not read, and a null world hides the level's types. A level slot is returned
// even when it is empty, so callers should pass indices from a lookup.
const BoltTypeRecord* BoltType_Get(int32_t index, const void* world) {
    if (index < 0)
        return nullptr;
    if (BoltType_Records && index < BoltType_RecordCount)
        return &BoltType_Records[index];
    const int32_t slot = index - BoltType_RecordCount;
    if (world && slot >= 0 && slot < kBoltLevelTypeSlots)
        return &g_boltTypesLevel[slot];
    return nullptr;
}

int32_t BoltType_FindByName(const char* name, const void* world) {
    if (!name || !name[0])
        return -1;
    // When a name list is set it answers alone, and the records are not searched.
    if (BoltType_Names)
        return QoStrFindInList(BoltType_Names, BoltType_NameCount, name);
    if (world)
        for (int32_t i = kBoltLevelTypeSlots - 1; i >= 0; --i)
            if (g_boltTypesLevel[i].name[0] && QoStrICmp(g_boltTypesLevel[i].name, name) == 0)
                return BoltType_RecordCount + i;
    for (int32_t i = BoltType_Records ? BoltType_RecordCount - 1 : -1; i >= 0; --i)
        if (QoStrICmp(BoltType_Records[i].name, name) == 0)
            return i;
    return -1;
}

const BoltType* BoltType_FindRecordByName(const char* name, const void* world) {
    return BoltType_Get(BoltType_FindByName(name, world), world);
}

int32_t BoltTypes_AddLevelType(const BoltType* type) {
    if (!type)
        return -1;
    // Takes the first slot without a name and returns its index in the shared numbering, or -1
    // when the table is full. A record with an empty name would leave its slot looking free.
    for (int32_t i = 0; i < kBoltLevelTypeSlots; ++i)
        if (!g_boltTypesLevel[i].name[0]) {
            g_boltTypesLevel[i] = *type;
            return BoltType_RecordCount + i;
        }
    return -1;
}

void BoltTypes_ReadLevelFile(const char* path, WorldInfo* world, int32_t keepLevelOnly) {
    QoFPar* r = path ? QoFParOpen(path) : nullptr;
    if (!r)
        return;
    QoFParPushCommands(r, kBoltTypesKeywords);
    BoltType work = kBoltTypeTemplate;
    BoltTypesBlock b = {};
    bool open = false;
    while (QoFParGetLine(r) > 0) {
        if (QoFParGetWord(r) <= 0)
            continue;
        if (!open) {
            if (BoltTypes_is(r, kBoltTypesStart)) {
                work = kBoltTypeTemplate;
                // Blanks the template's "null", so a block that gives no usable name fails the
                // test at its end and is dropped.
                work.name[0] = 0;
                b = {};
                b.type = &work;
                b.scene = b.defaultScene = BoltTypes_defaultScene();
                b.world = world;
                b.levelFile = true;
                // Without a debris set in the world, particle names are read past and the debris
                // fields keep their defaults.
                b.debris = world && world->debrisSet;
                open = true;
            }
        } else if (BoltTypes_is(r, kBoltTypesEnd)) {
            open = false;
            // The record is still in the working copy here, so a dropped block takes no slot. With
            // keepLevelOnly, blocks that stayed on the default scene are left out.
            if (b.error || (keepLevelOnly && b.scene == b.defaultScene) || !work.name[0])
                continue;
            if (BoltTypes_AddLevelType(&work) >= 0)
                ++g_boltTypesLevelCount;
        } else {
            QoFParInterpretWordArg(r, &b);
        }
    }
    QoFParClose(r);
}

void BoltTypes_LevelLoad(const char* fileName, WorldInfo* world) {
    const char* file = fileName ? fileName : "";
    char path[300];
    // Has to come before the reads, because new types go into free slots and the count adds up
    // over the files.
    BoltTypes_ClearLevel(world);  // the last level's types go
    std::snprintf(path, sizeof path, "Stuff\\%s", file);
    // Read from general to special: the shared folder, the area's, then the level's own. As the
    // later of two equal names wins, the level's folder has the last word.
    BoltTypes_ReadLevelFile(path, world, 1);
    if (currentAreaIndex != -1)
        if (const AreaData* area = Areas_Get(currentAreaIndex)) {
            std::snprintf(path, sizeof path, "levels\\%s\\%s", area->dir, file);
            BoltTypes_ReadLevelFile(path, world, 0);
        }
    if (world) {
        std::snprintf(path, sizeof path, "%s\\%s", world->levelDir, file);
        BoltTypes_ReadLevelFile(path, world, 0);
    }
    QoDebugMsg("bolt types: %d of the level\n", g_boltTypesLevelCount);
    // Runs after all the files, when the names it looks up are in the table.
    BoltTypes_RemapCharacters(world);
}

void BoltTypes_ClearLevel(WorldInfo*) {
    // All zero means an empty name, which marks the slot free. The other fields lose their -1
    // defaults too, so code walking the table must test the name first.
    std::memset(static_cast<void*>(g_boltTypesLevel), 0, sizeof g_boltTypesLevel);
    g_boltTypesLevelCount = 0;
}

namespace {

// The three bolt slots of a character type: {level index, permanent index}.
void BoltTypes_bindSlot(int16_t* level, const int16_t* permanent, const WorldInfo* world) {
    *level = *permanent;
    if (!world || *permanent < 0)
        return;
    // Goes from index to name and back: permanent type 5 becomes 42 when 40 permanent types are
    // loaded and level slot 2 has the same name. With no level type of that name, the permanent
    // one is found again.
    const BoltType* t = BoltType_Get(*permanent, nullptr);
    if (t && *permanent < BoltType_RecordCount)
        *level = int16_t(BoltType_FindByName(t->name, world));
}

void BoltTypes_bindCharType(CharTypeData* d, const WorldInfo* world) {
    if (!d)
        return;
    // The level indices are rebuilt from the defaults, which are never written here, so binding
    // can be repeated for another world.
    BoltTypes_bindSlot(&d->boltType, &d->defaultBoltType, world);
    BoltTypes_bindSlot(&d->holdBoltType, &d->defaultHoldBoltType, world);
    BoltTypes_bindSlot(&d->torpedoType, &d->defaultTorpedoType, world);
}

}  // namespace

void BoltTypes_Bind(WorldInfo* world) {
    const BoltRegistration* list = BoltSys_Current ? BoltSys_Current->registrations : nullptr;
    for (; list && list->name; ++list) {
        // The name is resolved with the world, so the callbacks go to the level's replacement when
        // there is one. A registered name without a type is skipped and its index variable left
        // alone.
        const int32_t index = BoltType_FindByName(list->name, world);
        auto* t = const_cast<BoltType*>(BoltType_Get(index, world));
        if (!t)
            continue;
        if (list->index)
            *list->index = index;
        // Copied even when null, which removes callbacks from an earlier bind. The torpedo
        // defaults below depend on this order and fill just the flight and end functions the
        // registration left empty.
        t->onFire = list->onFire;
        t->onFrame = list->onFrame;
        t->onEnd = list->onEnd;
        t->onTerrainHit = list->onTerrainHit;
        t->fifth = list->fifth;
        t->onDamage = list->value;
        if (t->flags2 & kBoltFlag2Torpedo) {
            if (!t->onFrame)
                t->onFrame = Torpedo_UpdateFlight;
            if (!t->onEnd)
                t->onEnd = Torpedo_End;
        }
    }
    // Done for all listed characters, with or without a current system.
    for (int32_t i = 0; i < CharList_Count(); ++i)
        BoltTypes_bindCharType(CharType_Data(CharList_Get(i)), world);
    BoltTypes_SetUp();
}

void BoltTypes_RemapCharacters(WorldInfo* world) {
    // Covers the types of characters placed in the world, and leaves callbacks alone. Characters
    // that share a type repeat the same work with the same result.
    for (int32_t i = 0; world && world->charList && i < world->charListCount; ++i) {
        const GameObject* c = world->charList[i].character;
        CharTypeData* d = c ? CharType_Data(c->type) : nullptr;
        if (!d)
            continue;
        // The two arrays are matched by position and must keep the same order.
        const int16_t* permanent[3] = {&d->defaultBoltType, &d->defaultHoldBoltType,
                                       &d->defaultTorpedoType};
        int16_t* level[3] = {&d->boltType, &d->holdBoltType, &d->torpedoType};
        for (int32_t s = 0; s < 3; ++s)
            if (*permanent[s] >= 0 && *permanent[s] < BoltType_RecordCount)
                *level[s] =
                    int16_t(BoltType_FindByName(BoltType_Records[*permanent[s]].name, world));
    }
}

void BoltTypes_CollectSfx(WorldInfo*, SfxIdList* list) {
    for (int32_t i = 0; BoltType_Records && i < BoltType_RecordCount; ++i)
        if (BoltType_Records[i].sfxShoot != -1)
            IdList_AddUnique(list, BoltType_Records[i].sfxShoot);
    for (const BoltType& t : g_boltTypesLevel)
        if (t.sfxShoot != -1 && t.name[0])
            IdList_AddUnique(list, t.sfxShoot);
}

void BoltTypesResetForTests() {
    // Clears the level table and restores both systems, with no types and empty hooks. The
    // published permanent record pointer and count are not touched.
    BoltTypes_ClearLevel(nullptr);
    BoltSystem_Variant2 = kBoltTypesVariant2;
    BoltSystem_Main = kBoltTypesMain;
    BoltSys_Current = nullptr;
}
