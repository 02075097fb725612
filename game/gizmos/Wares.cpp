/*
 * Reads item types from a text into GizItemType records in the caller's arena and answers lookups
 * over the records of the loaded lists. A load goes over the text twice, first to count the
 * records and then to fill them. A record starts from defaults, or from a loaded type of the same
 * name, and each of its lines is tried first as a flag word and then as a keyword. Flags and use
 * kinds that depend on other flags are worked out after the last line is read.
 * GizItemTypes_AssignIndices then numbers the new list, and the index lookups and type masks rely
 * on those numbers. The searches walk the loaded lists in order, and the first match wins.
 */
#include "game/gizmos/Wares.h"

#include "davade/qocore/qostr.h"
#include "davade/qofile/qofpar.h"
#include "dovidaz/Effects/PartDefs.h"
#include "dovidaz/Effects/ParticleTypes.h"
#include "dovidaz/Sound/SoundInterface.h"
#include "game/characters/CharDefLookups.h"
#include "game/characters/SfxIdList.h"
#include "game/flow/gameflow.h"
#include "game/levels/CharLists.h"
#include "game/levels/LevelBorrow.h"
#include "game/levels/LevelText.h"
#include "game/maths/gameprobe.h"
#include "game/progress/GameplayLookups.h"

#include <cstddef>
#include <cstring>
#include <string_view>

// Words a record may use as a line of its own to set flag bits. A row may share a bit with another
// ("gun" and "machinegun" both set 0x1) or set two at once ("ai_can_throw" sets 0x20 of "throw" as
// well). The row with the null name ends the search, so it must stay last.
constinit const GizItemFlagName GizItemFlagNames[] = {
    {0x1, "gun"},
    {0x8, "bash"},
    {0x20, "throw"},
    {0x10, "smash"},
    {0x100, "dig"},
    {0x200, "fix"},
    {0x20000, "paddle"},
    {0x400000, "banana"},
    {0x10000, "torch"},
    {0x400, "crank_handle"},
    {0x40, "explode"},
    {0x2000000000, "cannot_be_put_away"},
    {0x800000000, "hide_inside"},
    {0x2000000, "metal"},
    {0x2000, "spear"},
    {0x1, "machinegun"},
    {0x800, "book"},
    {0x4000000, "supercarry"},
    {0x4000, "whip"},
    {0x80000000, "no_bounce"},
    {0x200000000, "can_destroy_shiny"},
    {0x8000000000000, "throw_cant_stun"},
    {0x1000, "sword"},
    {0x40000000, "can_pickup_thrown"},
    {0x4000000000000, "can_throw_with_attack_button"},
    {0x20000020, "ai_can_throw"},
    {0x80000000000, "terrain"},
    {0x200000000000, "cannot_snatch_off_opponent"},
    {0x100000000000, "cannot_whip_grab"},
    {0x20000000000, "no_jump_shoot"},
    {0x80, "destroy_on_impact"},
    {0x8000, "combo"},
    {0x1000000000000, "target_auto_collects"},
    {0x10000000000, "can_shoot_and_run"},
    {0x1000000000, "pickup_glow"},
    {0x40000000000, "party_cant_use"},
    {0x1000000, "wrong_chalice"},
    {0x400000000, "can_shoot_shiny"},
    {0x10000000, "pushbackactiveplayers"},
    {0x40000, "ingredient"},
    {0x80000, "spoon"},
    {0x100000, "lightbeam"},
    {0x800000000000, "variable_ammo"},
    {0x200000, "immune_to_phobia"},
    {0x800000, "blacksleep"},
    {0x100000000000000, "Perfume"},
    {0x2000000000000, "stun"},
    {0x400000000000, "deflect_bolts"},
    {0x10000000000000, "ai_can_drop_default"},
    {0x20000000000000, "destroy_target_impact"},
    {0x40000000000000, "bash_when_behind"},
    {0x200000000000000, "shake"},
    {0x400000000000000, "can_destroy_fire"},
    {0x1000000000000000, "stay_out"},
    {0x2000000000000000, "cannot_be_taken_out"},
    {0x4000000000000000, "no_combat_roll"},
    {0x8000000000000000, "dont_hide"},
    {0, nullptr},
};

// Adds the word's bits to *flags and clears none, so flags inherited from another type stay set.
// An unknown word returns false with *flags untouched, which lets the loader try the same word as
// a keyword.
bool ItemFlags_FromName(const char* name, uint64_t* flags) {
    if (!name || !flags)
        return false;
    for (const GizItemFlagName* row = GizItemFlagNames; row->name; ++row)
        if (QoStrICmp(row->name, name) == 0) {
            *flags |= row->mask;
            return true;
        }
    return false;
}

namespace {

// Stands in as the parser's file name when the caller of GizItemTypes_LoadText gives none.
constexpr char kWaresFileName[] = "PlayerItemTypes.txt";
constexpr int32_t kWaresWordSize = 64;  // longer words are cut; no keyword is that long
// Type indices run from 0 to 254; AssignIndices hands out no higher one and FindByIndex refuses
// any other.
constexpr int32_t kWaresTypeIndexCount = 255;

// ---- Reading words ----------------------------------------------------------------

struct WaresWord {
    char text[kWaresWordSize];
};

// The next word of the line; false (text "") when the line has no more.
bool Wares_next(QoFPar* r, WaresWord* w) { return QoFParCopyWord(r, w->text, kWaresWordSize); }

bool Wares_is(const WaresWord& w, const char* keyword) { return QoStrICmp(w.text, keyword) == 0; }

// The next word copied into a name field of n bytes (at most n - 1
// characters); false when the line has none.
bool Wares_name(QoFPar* r, char* field, int32_t n) {
    // Reads into a local word first, so a line without a word leaves the field as it was.
    WaresWord w;
    if (!Wares_next(r, &w))
        return false;
    QoStrNCpy(field, w.text, n);
    return true;
}

// Three numbers of the line as a vector.
QoVec Wares_vec(QoFPar* r) {
    // Each read takes the next word of the line, so these must stay separate statements in x, y, z
    // order.
    QoVec v;
    v.x = QoFParGetFloat(r);
    v.y = QoFParGetFloat(r);
    v.z = QoFParGetFloat(r);
    return v;
}
// The offset form of the modelling tool: tenths, z the other way.
QoVec Wares_mayaVec(QoFPar* r) {
    // For example, "10 20 30" gives 1, 2, -3.
    const QoVec v = Wares_vec(r);
    return {v.x * 0.1f, v.y * 0.1f, v.z * -0.1f};
}

// Degrees to 16-bit angle units, truncated; saturates (at the same size
// both ways, so that the value can be negated) instead of overflowing for
// hostile values.
int32_t Wares_angle(int32_t degrees) {
    constexpr float kLimit = 2147483520.0f;  // the largest float below 2^31
    // 182.04445 is 65536 / 360, so 90 degrees gives 16384. Full turns are not taken off: 720
    // degrees gives 131072.
    const float units = float(degrees) * 182.04445f;
    if (units >= kLimit)
        return int32_t(kLimit);
    if (units <= -kLimit)
        return -int32_t(kLimit);
    return int32_t(units);
}

// ---- Lookups the keywords use ---------------------------------------------------------

int16_t Wares_soundId(const char* name) {
    // An empty name is not looked up, and without a sound interface every name gives -1. Ids above
    // 0x7FFF also become -1, because the sound slots are 16 bits wide.
    const int32_t id = g_soundInterface && name[0] ? g_soundInterface->FindSample(name) : -1;
    return id >= 0 && id <= 0x7FFF ? int16_t(id) : int16_t(-1);
}

// The locator index of the name; -1 when the list does not hold it.
int32_t Wares_locator(const char* name) {
    const int32_t index = LocatorName_Find(name);
    return index >= 0 && index < 0x7FFF ? index : -1;
}

// Narrows an index for an int16 field; whatever does not fit becomes -1, the value for none,
// instead of wrapping to another index.
int16_t Wares_small(int32_t index) { return index >= 0 && index <= 0x7FFF ? int16_t(index) : -1; }

// A number held in a byte: saturated to 0..255 rather than wrapped.
uint8_t Wares_byte(int32_t v) { return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v); }

// ---- The keyword tables -----------------------------------------------------------------

struct WaresSlot {
    // Ties a keyword to the place of its slot in the record, so one loop in Wares_keyword can fill
    // slots that lie in several different arrays.
    const char* keyword;
    uint16_t offset;  // of an int16 slot of GizItemType
};

// The action keywords, in the order they are tested.
constexpr WaresSlot kWaresActions[] = {
    {"throw_action", offsetof(GizItemType, actions) + 2 * kGizItemActionThrow},
    {"target_action", offsetof(GizItemType, actions) + 2 * kGizItemActionTarget},
    {"bash_action", offsetof(GizItemType, actions) + 2 * kGizItemActionBash},
    {"idle_action", offsetof(GizItemType, actions) + 2 * kGizItemActionIdle},
    {"in_action", offsetof(GizItemType, actions) + 2 * kGizItemActionIn},
    {"out_action", offsetof(GizItemType, actions) + 2 * kGizItemActionOut},
    {"shoot_action", offsetof(GizItemType, shootActions) + 0},
    {"shootback_action", offsetof(GizItemType, shootActions) + 2},
    {"shootleft_action", offsetof(GizItemType, shootActions) + 4},
    {"shootright_action", offsetof(GizItemType, shootActions) + 6},
    {"run_action", offsetof(GizItemType, actions) + 2 * kGizItemActionRun},
    {"walk_action", offsetof(GizItemType, actions) + 2 * kGizItemActionWalk},
    {"tiptoe_action", offsetof(GizItemType, actions) + 2 * kGizItemActionTiptoe},
    {"jump_action", offsetof(GizItemType, actions) + 2 * kGizItemActionJump},
    {"land_action", offsetof(GizItemType, actions) + 2 * kGizItemActionLand},
    {"lunge_action", offsetof(GizItemType, lungeAction)},
    {"block1_action", offsetof(GizItemType, blockActions) + 0},
    {"block2_action", offsetof(GizItemType, blockActions) + 2},
    {"block3_action", offsetof(GizItemType, blockActions) + 4},
    {"block4_action", offsetof(GizItemType, blockActions) + 6},
    {"block5_action", offsetof(GizItemType, blockActions) + 8},
    {"block6_action", offsetof(GizItemType, blockActions) + 10},
    {"fight1_action", offsetof(GizItemType, fightActions) + 0},
    {"fight2_action", offsetof(GizItemType, fightActions) + 2},
    {"fight3_action", offsetof(GizItemType, fightActions) + 4},
    {"fight4_action", offsetof(GizItemType, fightActions) + 6},
    {"fight5_action", offsetof(GizItemType, fightActions) + 8},
    {"fight6_action", offsetof(GizItemType, fightActions) + 10},
};
// Row of the first fight keyword. The rows from here to the end of the table also raise the
// record's fight count, so a keyword of another kind must go above this row.
constexpr int32_t kWaresFirstFight = 22;
// Stops the build when a row is added or removed above the fights without changing the number.
static_assert(std::string_view(kWaresActions[kWaresFirstFight].keyword) == "fight1_action");

// The sound keywords, in GizItemType::sounds order.
constexpr const char* kWaresSounds[kGizItemSoundCount] = {
    "sfx_pickup",  "sfx_putdown",   "sfx_shoot",      "sfx_destroy", "sfx_update",
    "sfx_putaway", "sfx_takeout",   "sfx_bash",       "sfx_plug",    "sfx_block",
    "sfx_lunge",   "sfx_lunge_hit", "sfx_lunge_miss",
};

// The offset must come from kWaresActions, whose rows name int16 members of GizItemType; nothing
// is checked here.
int16_t* Wares_slot(GizItemType* t, uint16_t offset) {
    return reinterpret_cast<int16_t*>(reinterpret_cast<char*>(t) + offset);
}

// ---- Locator blocks -------------------------------------------------------------------------

void Wares_clearLocator(GizItemLocator* l) {
    // Resets the placement values and leaves the locator index and alsoOccupies as they are; the
    // caller sets the index.
    l->offset = {0.0f, 0.0f, 0.0f};
    l->rotation[0] = l->rotation[1] = l->rotation[2] = 0;
    l->flags = 0;
    l->scale = 1.0f;
}

// The state of a locator block that no text has filled: locator -1 means none.
void Wares_defaultLocator(GizItemLocator* l) {
    Wares_clearLocator(l);
    l->locator = -1;
    l->alsoOccupies = 0;
}

// Which locator a block's words act on.
struct WaresBlock {
    // The record being filled; its put-away slots and their count change when a locator line picks
    // a slot.
    GizItemType* type;
    bool putAway;
    GizItemLocator* target;  // the hold locator, a put-away slot, or the scratch
    GizItemLocator scratch;  // a put-away block before its locator line, or one discarded
};

// The block's `locator` line.
void Wares_blockLocator(WaresBlock* b, int32_t index) {
    // An unknown locator name changes nothing: the lines that follow go on acting on the current
    // target.
    if (index < 0)
        return;
    if (!b->putAway) {
        // Naming the locator the record already has keeps its inherited offset, rotation and
        // scale, so a block can change just one of them. A different locator starts from cleared
        // values, which also wipes lines read earlier in the same block, so the locator line
        // belongs first.
        if (b->target->locator != index) {
            Wares_clearLocator(b->target);
            b->target->locator = int16_t(index);
        }
        return;
    }
    GizItemType* t = b->type;
    // The number of put-away slots in use is kept in the low bits of counts, beside the streak and
    // fight counts.
    const int32_t used = t->counts & kGizItemPutAwayCountMask;
    // A put-away locator the record already has, perhaps through a copied type, is edited in place
    // and takes no second slot.
    for (int32_t i = 0; i < used; ++i)
        if (t->putAwayLocators[i].locator == index) {
            b->target = &t->putAwayLocators[i];
            return;
        }
    if (used >= 2) {
        b->target = &b->scratch;  // both in use: the block is read and dropped
        return;
    }
    // A new slot takes nothing over from the scratch, so lines that came before the locator line
    // are lost.
    GizItemLocator* slot = &t->putAwayLocators[used];
    Wares_clearLocator(slot);
    slot->locator = int16_t(index);
    // Replaces the put-away count alone; the other counts in the same word must survive.
    t->counts = uint16_t((t->counts & ~kGizItemPutAwayCountMask) | (used + 1));
    b->target = slot;
}

// Reads lines up to the block's closing "}" (or the end of the text).
void Wares_readBlock(QoFPar* r, GizItemType* t, bool putAway) {
    // A hold block acts on the record from its first line. A put-away block has no slot until its
    // locator line names one, so it begins on the scratch, set below once the block exists.
    WaresBlock b{t, putAway, putAway ? nullptr : &t->holdLocator, {}};
    Wares_defaultLocator(&b.scratch);
    if (putAway)
        b.target = &b.scratch;
    WaresWord w;
    // The block's "}" is taken here, so it does not close the record around it. A "{" on a line of
    // its own matches no keyword and is passed over, as is any unknown word.
    while (QoFParGetLine(r)) {
        if (!Wares_next(r, &w))
            continue;
        // Fetched again for each line, because a locator line may have moved the target.
        GizItemLocator* l = b.target;
        if (Wares_is(w, "}")) {
            break;
        } else if (Wares_is(w, "locator")) {
            if (Wares_next(r, &w))
                Wares_blockLocator(&b, Wares_locator(w.text));
        } else if (Wares_is(w, "maya_offset") || Wares_is(w, "offset")) {
            l->offset = Wares_is(w, "offset") ? Wares_vec(r) : Wares_mayaVec(r);
            // The flag marks an offset that is not zero; it is set here and never cleared by a
            // zero one.
            if (l->offset.x != 0.0f || l->offset.y != 0.0f || l->offset.z != 0.0f)
                l->flags |= kGizItemLocatorOffset;
        } else if (Wares_is(w, "maya_rot") || Wares_is(w, "rot")) {
            const bool maya = Wares_is(w, "maya_rot");
            bool any = false;
            // All three angles are read before any sign is changed; missing or zero values do not
            // set the rotation flag.
            for (int32_t& angle : l->rotation) {
                angle = Wares_angle(QoFParGetInt(r));
                any = any || angle != 0;
            }
            // The modelling tool's first two angles turn the other way. Negating cannot overflow,
            // since Wares_angle saturates at the same size both ways.
            if (maya) {
                l->rotation[0] = -l->rotation[0];
                l->rotation[1] = -l->rotation[1];
            }
            if (any)
                l->flags |= kGizItemLocatorRotation;
        } else if (Wares_is(w, "scale")) {
            l->scale = QoFParGetFloat(r);
        } else if (Wares_is(w, "also_occupies")) {
            // Index 16 is a name of the list but has no bit of its own.
            if (Wares_next(r, &w)) {
                const int32_t index = Wares_locator(w.text);
                // alsoOccupies has 16 bits, one for each of the locators 0 to 15.
                if (index >= 0 && index < 16)
                    l->alsoOccupies |= uint16_t(1u << index);
            }
        }
    }
    // A block also occupies its own locator. This waits for the end of the block, when the target
    // is settled: locator 3 with also_occupies 5 gives bits 0x28. A block left on the scratch is
    // dropped.
    if (b.target != &b.scratch && b.target->locator >= 0 && b.target->locator < 16)
        b.target->alsoOccupies |= uint16_t(1u << b.target->locator);
}

// ---- Records ---------------------------------------------------------------------------------

// A cleared record with every default: actions, sounds, locators, icon
// character and shatter types -1, streak words all bits set, hold time 5.
void Wares_defaults(GizItemType* t) {
    // The zero fill must come first, as the lines after it put their own defaults on top.
    std::memset(static_cast<void*>(t), 0, sizeof *t);
    std::memset(t->streakOffsets, 0xFF, sizeof t->streakOffsets);
    t->holdTime = 5.0f;
    Wares_defaultLocator(&t->holdLocator);
    for (GizItemLocator& l : t->putAwayLocators)
        Wares_defaultLocator(&l);
    t->objectIndex = -1;
    for (int16_t& a : t->actions)
        a = -1;
    for (int16_t& a : t->shootActions)
        a = -1;
    for (int16_t& a : t->blockActions)
        a = -1;
    t->lungeAction[0] = t->lungeAction[1] = -1;
    for (int16_t& s : t->sounds)
        s = -1;
    for (int16_t& a : t->fightActions)
        a = -1;
    for (int16_t& a : t->moreActions)
        a = -1;
    t->iconCharacter = -1;
    for (int16_t& p : t->shatterParticles)
        p = -1;
    for (int16_t& p : t->shatterParts)
        p = -1;
}

// The first of the records already kept whose name matches (any case).
GizItemType* Wares_findKept(GizItemType* types, int32_t count, const char* name) {
    // The count leaves out the record still open, so a type finds only those closed before it in
    // the same text.
    for (int32_t i = 0; i < count; ++i)
        if (QoStrICmp(types[i].name, name) == 0)
            return &types[i];
    return nullptr;
}

// `reference`: the whole record of that type under this record's name,
// object and special position.
void Wares_reference(GizItemType* t, const GizItemType* from) {
    // An unknown name, or the record itself, leaves the record as it is.
    if (!from || from == t)
        return;
    // These four are set aside because the copy below replaces the whole record. Everything else
    // read before the reference line, such as flags and sounds, is lost, so that line belongs near
    // the top of a record.
    char name[kGizItemTypeNameSize];
    char object[kGizItemTypeNameSize];
    std::memcpy(name, t->name, sizeof name);
    std::memcpy(object, t->objectName, sizeof object);
    const int16_t objectIndex = t->objectIndex;
    const QoVec special = t->specialPosition;
    std::memmove(static_cast<void*>(t), from, sizeof *t);
    std::memcpy(t->name, name, sizeof name);
    std::memcpy(t->objectName, object, sizeof object);
    t->objectIndex = objectIndex;
    t->specialPosition = special;
}

// Stores the next shatter index in the first free (-1) of the three slots.
void Wares_shatter(int16_t* slots, int32_t index) {
    // A name that was not found is stored as -1, which leaves the slot free for the next one. Once
    // all three slots are filled, further names are ignored.
    for (int32_t i = 0; i < kGizItemShatterCount; ++i)
        if (slots[i] == -1) {
            slots[i] = Wares_small(index);
            return;
        }
}

// One line inside an open record whose first word is w (not "}" and no
// flag word).
void Wares_keyword(QoFPar* r, GizItemType* t, GizItemType* kept, int32_t keptCount,
                   const WaresWord& w) {
    // Handles one line by its first word, reading the arguments from the same line; block keywords
    // read further lines up to their "}". Unknown words are ignored without a message.
    WaresWord arg;
    if (Wares_is(w, "obj")) {
        // Without a name on the line, both the old object name and its index stay, so the two keep
        // matching.
        if (Wares_name(r, t->objectName, kGizItemTypeNameSize))
            t->objectIndex = Wares_small(ModelObject_FindByName(t->objectName));
    } else if (Wares_is(w, "reference")) {
        if (Wares_next(r, &arg)) {
            // A loaded type comes before one of the same name closed earlier in this text.
            GizItemType* from = GizItemTypes_FindByName(nullptr, arg.text);
            Wares_reference(t, from ? from : Wares_findKept(kept, keptCount, arg.text));
        }
    } else if (Wares_is(w, "maya_special_offset")) {
        t->specialOffset = Wares_mayaVec(r);
    } else if (Wares_is(w, "special_offset")) {
        t->specialOffset = Wares_vec(r);
    } else if (Wares_is(w, "maya_shoot_offset")) {
        t->shootOffset = Wares_mayaVec(r);
    } else if (Wares_is(w, "shoot_offset")) {
        t->shootOffset = Wares_vec(r);
    } else if (Wares_is(w, "streak_offset")) {
        // The streak count starts at bit 2 of counts: the first offset makes it 1 (adds 4), the
        // second 2. Further offsets are ignored, also when the first two came with a copied type.
        const int32_t n = (t->counts & kGizItemStreakCountMask) >> 2;
        if (n < 2) {
            t->streakOffsets[n] = Wares_vec(r);
            t->counts = uint16_t((t->counts & ~kGizItemStreakCountMask) | ((n + 1) << 2));
        }
    } else if (Wares_is(w, "damage")) {
        t->damage = Wares_byte(QoFParGetInt(r));
    } else if (Wares_is(w, "max_ammo")) {
        t->maxAmmo = Wares_byte(QoFParGetInt(r));
    } else if (Wares_is(w, "rating")) {
        t->rating = Wares_byte(QoFParGetInt(r));
    } else if (Wares_is(w, "lifetime")) {
        t->lifetime = QoFParGetFloat(r);
    } else if (Wares_is(w, "explode_proximity")) {
        // Held in a byte: saturated (a NaN gives 0) rather than overflowed.
        const float v = QoFParGetFloat(r) * 16.0f;
        // The byte counts sixteenths: 2.5 is stored as 40, and 15.9375 or more as 255. Both
        // comparisons fail for a NaN, which gives 0.
        t->explodeProximity = v >= 255.0f ? 255 : (v > 0.0f ? uint8_t(v) : 0);
        // Set by the keyword alone, even when the distance is 0.
        t->flags |= kGizItemFlagProximity;
    } else if (Wares_is(w, "respawn_time")) {
        t->respawnTime = QoFParGetFloat(r);
    } else if (Wares_is(w, "pickup_time")) {
        t->pickupTime = QoFParGetFloat(r);
    } else if (Wares_is(w, "hold_time")) {
        t->holdTime = QoFParGetFloat(r);
    } else if (Wares_is(w, "bolttype")) {
        Wares_name(r, t->boltType, kGizItemBoltNameSize);
    } else if (Wares_is(w, "plug_id")) {
        const int32_t id = QoFParGetInt(r);
        // Ids 1 to 16 map to bits 0 to 15, so id 3 sets 0x4; others are ignored. Several plug_id
        // lines add up.
        if (id >= 1 && id <= 16)
            t->plugIds = uint16_t(t->plugIds | (1u << (id - 1)));
    } else if (Wares_is(w, "gdeb_kill")) {
        if (Wares_next(r, &arg))
            Wares_shatter(t->shatterParticles, Particles_FindType(arg.text));
    } else if (Wares_is(w, "pdeb_kill")) {
        if (Wares_next(r, &arg))
            Wares_shatter(t->shatterParts, Parts_FindByName(arg.text));
    } else if (Wares_is(w, "hold_locator")) {
        Wares_readBlock(r, t, false);
    } else if (Wares_is(w, "putaway_locator")) {
        Wares_readBlock(r, t, true);
    } else if (Wares_is(w, "from_icon_scene")) {
        if (Wares_next(r, &arg))
            t->iconCharacter = Wares_small(CharList_FindByName(arg.text));
    } else {
        for (int32_t i = 0; i < int32_t(sizeof kWaresActions / sizeof kWaresActions[0]); ++i) {
            if (!Wares_is(w, kWaresActions[i].keyword))
                continue;
            int16_t* slot = Wares_slot(t, kWaresActions[i].offset);
            // A keyword without a name sets the slot to -1, which is how a text removes an action
            // taken over from another type.
            slot[0] = Wares_next(r, &arg) ? AnimAction_FindByName(arg.text) : int16_t(-1);
            // The lunge's second value: an optional second animation (the
            // one that follows the lunge), -1 without.
            if (slot == t->lungeAction)
                slot[1] = Wares_next(r, &arg) ? AnimAction_FindByName(arg.text) : int16_t(-1);
            // The fight count starts at bit 4 of counts and stops at 15, so it does not run into
            // the bits above.
            const int32_t fights = (t->counts & kGizItemFightCountMask) >> 4;
            if (i >= kWaresFirstFight && fights < 15)
                t->counts = uint16_t((t->counts & ~kGizItemFightCountMask) | ((fights + 1) << 4));
            return;
        }
        for (int32_t s = 0; s < kGizItemSoundCount; ++s)
            if (Wares_is(w, kWaresSounds[s])) {
                // As with the actions, a missing or unknown sound name clears the slot, even one
                // filled by a copied type.
                t->sounds[s] = Wares_next(r, &arg) ? Wares_soundId(arg.text) : int16_t(-1);
                return;
            }
    }
}

// Closes the open record: kept (true) when it names an object.
bool Wares_close(GizItemType* t) {
    // A record without an object is not kept; the caller leaves its count alone, so the next
    // item_type reuses the same place in the array.
    if (!t->objectName[0])
        return false;
    // The hand is worked out at closing because a hold block, a reference or a copied type may set
    // the locator anywhere in the record.
    if (t->holdLocator.locator >= 0)
        t->flags |= t->holdLocator.locator == Wares_locator("left_hand") ? kGizItemFlagHeldLeft
                                                                         : kGizItemFlagHeldOther;
    return true;
}

// The derived bits and the use kinds of a kept record.
void Wares_derive(GizItemType* t) {
    // Swords and spears both count as blades. This must come before the choice below, which tests
    // the blade flag.
    if (t->flags & (kGizItemFlagSword | kGizItemFlagSpear))
        t->flags |= kGizItemFlagBlade;
    // The first match decides: whip, then blade, then smash, then everything else. A sword that
    // also has the smash flag gets 0x92, not 0x84.
    if (t->flags & kGizItemFlagWhip)
        t->useKinds = 0x401;
    else if (t->flags & kGizItemFlagBlade)
        t->useKinds = 0x92;
    else if (t->flags & kGizItemFlagSmash)
        t->useKinds = 0x84;
    else
        t->useKinds = 0x29;
}

// ---- The loaded lists -----------------------------------------------------------------------

// Calls f(type) for every record of every loaded list in walk order until
// it returns true; that record, or null.
template <typename F>
GizItemType* Wares_each(const ZuboSetWalk& walk, F&& f) {
    // Null lists, sets without item types and lists without records are passed over. A callback
    // that always returns false visits every record, which the collecting functions below use.
    for (const ZuboSetCollection* c : walk.lists)
        for (ZuboSetNode* n = c ? c->sets.Head() : nullptr; n; n = n->Next()) {
            GizItemTypeList* list = n->set ? n->set->playerItemTypes : nullptr;
            for (int32_t i = 0; list && list->types && i < list->count; ++i)
                if (f(&list->types[i]))
                    return &list->types[i];
        }
    return nullptr;
}

// The first loaded type of that name (any case); null for none or a null
// name.
GizItemType* Wares_byName(const WorldInfo* world, const char* name) {
    if (!name)
        return nullptr;
    return Wares_each(ZuboSetCollection_Walk(nullptr, world, false),
                      [name](const GizItemType* t) { return QoStrICmp(t->name, name) == 0; });
}

}  // namespace

// Null when the text holds no item_type line, the arena is full or the parser does not open. Arena
// space already taken is not given back on failure. The new records still need
// GizItemTypes_AssignIndices, since here they have index 0 or that of the type they were copied
// from.
GizItemTypeList* GizItemTypes_LoadText(const char* name, const char* text, int32_t size,
                                       uintptr_t* cursor, uintptr_t* end) {
    if (!text || size <= 0 || !cursor || !end)
        return nullptr;
    QoFPar* r = QoFParOpenText(name ? name : kWaresFileName, text, size);
    if (!r)
        return nullptr;
    // Counts every line that starts with item_type, even one without a name or inside another
    // record, so it is an upper limit on the records kept.
    uint64_t lines = 0;
    WaresWord w;
    while (QoFParGetLine(r))
        if (Wares_next(r, &w) && Wares_is(w, "item_type"))
            ++lines;
    QoFParClose(r);
    // The arena call takes a 32-bit size. The product is formed in 64 bits, so a size too large is
    // caught here and not cut short into an allocation that is too small.
    if (lines == 0 || lines * sizeof(GizItemType) > UINT32_MAX)
        return nullptr;

    auto* list =
        static_cast<GizItemTypeList*>(ArenaAlloc16(cursor, end, uint32_t(sizeof(GizItemTypeList))));
    if (!list)
        return nullptr;
    auto* types =
        static_cast<GizItemType*>(ArenaAlloc16(cursor, end, uint32_t(lines * sizeof(GizItemType))));
    if (!types)
        return nullptr;  // the header stays taken, with no records
    list->types = types;

    r = QoFParOpenText(name ? name : kWaresFileName, text, size);
    if (!r)
        return nullptr;
    // The records already closed, and the place of the open one. It rises only when a record is
    // kept, so the kept records lie without gaps.
    int32_t count = 0;
    GizItemType* open = nullptr;
    // A record still open when the text ends is never counted, so it does not appear in the list.
    while (QoFParGetLine(r)) {
        if (!Wares_next(r, &w))
            continue;
        if (!open) {
            WaresWord typeName;
            // Outside a record, lines other than item_type are skipped. The count is tested before
            // a record is opened, so no write goes past the array.
            if (!Wares_is(w, "item_type") || uint64_t(count) >= lines || !Wares_next(r, &typeName))
                continue;
            open = &types[count];
            Wares_defaults(open);
            QoStrNCpy(open->name, typeName.text, kGizItemTypeNameSize);
            // A loaded type of this name replaces the defaults entirely, so the text need give
            // only what differs. Flags can then be added but not taken away.
            if (const GizItemType* loaded = GizItemTypes_FindByName(nullptr, open->name))
                std::memmove(static_cast<void*>(open), loaded, sizeof *open);
        } else if (Wares_is(w, "}")) {
            if (Wares_close(open))
                ++count;
            open = nullptr;
        } else if (!ItemFlags_FromName(w.text, &open->flags)) {
            Wares_keyword(r, open, types, count, w);
        }
    }
    QoFParClose(r);
    list->count = count;
    // Done after the whole text, so a reference to an earlier type of this text copies its flags
    // before the derived blade bit is added.
    for (int32_t i = 0; i < count; ++i)
        Wares_derive(&types[i]);
    return list;
}

GizItemTypeList* GizItemTypes_Load(const char* path, const void* pakDirectory, uintptr_t* cursor,
                                   uintptr_t* end) {
    if (!path || !cursor || !end)
        return nullptr;
    // A text read from disk lies at the top of the arena, below its end, for
    // as long as the read lasts; a file larger than the room is refused.
    const uintptr_t oldEnd = *end;
    const char* text = nullptr;
    int32_t size = 0;
    // The fetch may lower *end to make room for the text, and the records are then allocated below
    // it, so they cannot overwrite the text while it is being parsed.
    GizItemTypeList* list = LevelText_FetchFile(path, pakDirectory, cursor, end, &text, &size)
                                ? GizItemTypes_LoadText(path, text, size, cursor, end)
                                : nullptr;
    *end = oldEnd;
    // The records copy their names out of the text and keep no pointer into it, so its room can be
    // given back while the records stay below the cursor.
    return list;
}

// Gives each type of the list the lowest index no other list of the collection uses. With 0, 1 and
// 3 taken, three types get 2, 4 and 5. It overwrites the indices that came along with copied
// types.
void GizItemTypes_AssignIndices(GizItemTypeList* list, const ZuboSetCollection* collection) {
    if (!list || !list->types)
        return;
    // One bit for each of the 256 values a byte index can have, so any index found in a list has
    // its bit.
    uint64_t used[4] = {};
    for (const ZuboSetCollection* c : ZuboSetCollection_Walk(collection, nullptr, false).lists)
        for (ZuboSetNode* n = c ? c->sets.Head() : nullptr; n; n = n->Next()) {
            const GizItemTypeList* other = n->set ? n->set->playerItemTypes : nullptr;
            // The list itself is skipped: its indices are about to be replaced and must not block
            // any number.
            for (int32_t i = 0; other && other != list && other->types && i < other->count; ++i)
                used[other->types[i].typeIndex >> 6] |= uint64_t(1)
                                                        << (other->types[i].typeIndex & 63);
        }
    // Never goes back, since every index below it is already in use.
    int32_t next = 0;
    for (int32_t i = 0; i < list->count; ++i) {
        while (next < kWaresTypeIndexCount && (used[next >> 6] >> (next & 63) & 1))
            ++next;
        if (next < kWaresTypeIndexCount) {
            list->types[i].typeIndex = uint8_t(next);
            // This mark is what moves the search on: next is not raised here, so without it the
            // following type would get the same index.
            used[next >> 6] |= uint64_t(1) << (next & 63);
        } else {
            // All 255 indices are taken; the type can still be found by name, but not by index.
            list->types[i].typeIndex = kGizItemNoTypeIndex;
        }
    }
}

GizItemType* GizItemTypes_FindByName(WorldInfo* world, const char* name) {
    return Wares_byName(world, name);
}

GizItemType* GizItemTypes_FindByIndex(WorldInfo* world, int32_t typeIndex) {
    // Keeps the value above the last real index from matching types that have none.
    if (typeIndex < 0 || typeIndex >= kWaresTypeIndexCount)
        return nullptr;
    return Wares_each(ZuboSetCollection_Walk(nullptr, world, false),
                      [typeIndex](const GizItemType* t) { return t->typeIndex == typeIndex; });
}

// Gives 0xFFFF both for an unknown name and for a type left without an index; a real index fits in
// a byte, so the two cannot be confused.
uint16_t GizItems_FindTypeIndex(const WorldInfo* world, const char* name) {
    const GizItemType* t = Wares_byName(world, name);
    return t && t->typeIndex != kGizItemNoTypeIndex ? t->typeIndex : uint16_t(0xFFFF);
}

void GizItems_AddTypesWithFlags(const WorldInfo* world, uint64_t flags, uint64_t* mask) {
    if (!mask || !flags)
        return;
    // Adds to the mask the types that have at least one of the flags and leaves its other bits
    // alone. The mask has 64 bits, so a type with index 64 or higher is left out.
    Wares_each(ZuboSetCollection_Walk(nullptr, world, false), [flags, mask](const GizItemType* t) {
        if (t->typeIndex < 64 && (t->flags & flags))
            *mask |= uint64_t(1) << t->typeIndex;
        return false;
    });
}

// Adds the sounds of the loaded types to a list the caller may have begun already; count is passed
// on to each add, with max as the limit.
void GizItemTypes_CollectSounds(WorldInfo* world, int32_t* list, int32_t* count, int32_t max) {
    if (!list || !count)
        return;
    Wares_each(ZuboSetCollection_Walk(nullptr, world, true),
               [list, count, max](const GizItemType* t) {
                   // Slots with -1 hold no sound and are skipped.
                   for (int16_t id : t->sounds)
                       if (id >= 0)
                           IdList_AddUnique(list, count, max, id);
                   return false;
               });
}
