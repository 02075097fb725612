/*
 * Parses a text file of special moves into an array of SpecialMoveDef records built directly in
 * caller-supplied arena memory, then answers lookups by index. The configure functions walk the
 * text line by line: a start line fills the next record with defaults, ReadKey applies each
 * keyword line to it, and an end line either accepts the record or leaves its place to the next
 * block. The table pointer and count are shared state, set only after the reading has finished, so
 * a lookup made earlier finds an empty table. The accessors go through SpecialMove_Get, which
 * turns an index outside the table into a neutral result.
 */
#include "game/characters/PairMoves.h"

#include "davade/pc/qoreport.h"
#include "davade/qocore/qostr.h"
#include "davade/qofile/qofpar.h"
#include "davade/qomath/qoangle.h"
#include "dovidaz/Sound/SoundInterface.h"
#include "game/characters/CharDefLookups.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/CharTypes.h"
#include "game/characters/CharVariantNames.h"
#include "game/characters/gameobject.h"
#include "game/gizmos/Wares.h"
#include "game/levels/CharLists.h"

#include <algorithm>
#include <cstring>

// Constant-initialised, so lookups from other static initialisers already see an empty table. The
// pointer does not own its memory: the records live in the caller's arena and must stay there as
// long as the table is in use.
constinit SpecialMoveDef* SpecialMoves_Table = nullptr;
constinit int32_t SpecialMoves_Count = 0;

namespace {
namespace SpecialMovesRead {

using Scratch = char[kQoFParKeywordChars + 1];

// The move-flag words; "not" takes the same words.
struct FlagWord {
    const char* word;
    uint32_t bit;
};
// FlagOf compares the whole word, so "targetting_only" and "targeting" set two separate flags and
// the text must match each spelling. A word listed here is complete on its own: ReadKey sets the
// bit and reads nothing more from the line.
constexpr FlagWord kFlagWords[] = {
    {"can_always_do", kSpecialMoveCanAlwaysDo},
    {"kill_victim_at_end", kSpecialMoveKillVictimAtEnd},
    {"kill_victim_at_release", kSpecialMoveKillVictimAtRelease},
    {"flash_victim_at_attack_end", kSpecialMoveFlashVictimAtAttackEnd},
    {"throw_kill_parts_up", kSpecialMoveThrowKillPartsUp},
    {"victim_ignores_attacks", kSpecialMoveVictimIgnoresAttacks},
    {"last_opponent_only", kSpecialMoveLastOpponentOnly},
    {"stun_victim_at_end", kSpecialMoveStunVictimAtEnd},
    {"ai_only", kSpecialMoveAiOnly},
    {"can_use_on_boss", kSpecialMoveCanUseOnBoss},
    {"deactivated_only", kSpecialMoveDeactivatedOnly},
    {"permanent_hold", kSpecialMovePermanentHold},
    {"deactivate_victim_at_end", kSpecialMoveDeactivateVictimAtEnd},
    {"deactivate_victim_at_release", kSpecialMoveDeactivateVictimAtRelease},
    {"only_near_obstacle", kSpecialMoveOnlyNearObstacle},
    {"victim_tied_up", kSpecialMoveVictimTiedUp},
    {"whip_only", kSpecialMoveWhipOnly},
    {"targetting_only", kSpecialMoveTargettingOnly},
    {"override_blocks", kSpecialMoveOverrideBlocks},
    {"mash", kSpecialMoveMash},
    {"targeting", kSpecialMoveTargeting},
    {"throw_victim_at_end", kSpecialMoveThrowVictimAtEnd},
    {"waggle_free", kSpecialMoveWaggleFree},
    {"exclude_players", kSpecialMoveExcludePlayers},
    {"exclude_party", kSpecialMoveExcludeParty},
};
// The words "not" takes that the flag table does not hold as line keywords:
// the button bits and the disarm flag.
constexpr FlagWord kNotOnlyWords[] = {
    {"disarm_victim_at_end", kSpecialMoveDisarmVictimAtEnd},
};

// The block keywords.
enum class Key {
    Attacker,
    Victim,
    DistanceApart,
    VictimOffsetY,
    DisarmAtEnd,
    AttackerSpeedX,
    AttackerSpeedZ,
    VictimSpeedX,
    VictimSpeedZ,
    StartVictimTransX,
    EndVictimTransX,
    StartVictimTransZ,
    EndVictimTransZ,
    StartVictimTrans,
    EndVictimTrans,
    StartAttackerTransX,
    EndAttackerTransX,
    StartAttackerTransZ,
    EndAttackerTransZ,
    StartAttackerTrans,
    EndAttackerTrans,
    PercentChance,
    Sfx,
    SfxDelay,
    DoomedSfx,
    Name,
    Button,
    Phase,
    MinDuration,
    MaxDuration,
    Fps,
    KillVictimFrame,
    ThrowVictimFrame,
    DisarmVictimFrame,
    ExtraLayer,
    StartVictimRotY,
    EndVictimRotY,
    StartAttackerRotY,
    EndAttackerRotY,
    AttackerRotDistY,
};
struct KeyWord {
    const char* word;
    Key key;
};
// The lookup goes by text, so this order need not follow the enum. A new keyword needs an enum
// value, a row here and a case in ReadKey, and it must not also be in kFlagWords, which is
// searched first.
constexpr KeyWord kKeyWords[] = {
    {"attacker", Key::Attacker},
    {"victim", Key::Victim},
    {"distance_apart", Key::DistanceApart},
    {"victim_offset_y", Key::VictimOffsetY},
    {"disarm_victim_at_end", Key::DisarmAtEnd},
    {"attacker_speed_x", Key::AttackerSpeedX},
    {"attacker_speed_z", Key::AttackerSpeedZ},
    {"victim_speed_x", Key::VictimSpeedX},
    {"victim_speed_z", Key::VictimSpeedZ},
    {"start_victim_trans_x", Key::StartVictimTransX},
    {"end_victim_trans_x", Key::EndVictimTransX},
    {"start_victim_trans_z", Key::StartVictimTransZ},
    {"end_victim_trans_z", Key::EndVictimTransZ},
    {"start_victim_trans", Key::StartVictimTrans},
    {"end_victim_trans", Key::EndVictimTrans},
    {"start_attacker_trans_x", Key::StartAttackerTransX},
    {"end_attacker_trans_x", Key::EndAttackerTransX},
    {"start_attacker_trans_z", Key::StartAttackerTransZ},
    {"end_attacker_trans_z", Key::EndAttackerTransZ},
    {"start_attacker_trans", Key::StartAttackerTrans},
    {"end_attacker_trans", Key::EndAttackerTrans},
    {"percent_chance", Key::PercentChance},
    {"sfx", Key::Sfx},
    {"sfx_delay", Key::SfxDelay},
    {"doomed_sfx", Key::DoomedSfx},
    {"name", Key::Name},
    {"button", Key::Button},
    {"phase", Key::Phase},
    {"min_duration", Key::MinDuration},
    {"max_duration", Key::MaxDuration},
    {"fps", Key::Fps},
    {"kill_victim_frame", Key::KillVictimFrame},
    {"throw_victim_frame", Key::ThrowVictimFrame},
    {"disarm_victim_frame", Key::DisarmVictimFrame},
    {"extra_layer", Key::ExtraLayer},
    {"start_victim_rot_y", Key::StartVictimRotY},
    {"end_victim_rot_y", Key::EndVictimRotY},
    {"start_attacker_rot_y", Key::StartAttackerRotY},
    {"end_attacker_rot_y", Key::EndAttackerRotY},
    {"attacker_rot_dist_y", Key::AttackerRotDistY},
};

// Ignores case and treats a null word as no match, which lets callers pass the result of Word
// straight in without testing for the line's end.
bool Is(const char* word, const char* text) { return word && QoStrICmp(word, text) == 0; }

// The next word of the line as 8-bit text (valid until the next word is
// read); null at the line's end.
const char* Word(QoFPar* r, Scratch& scratch) {
    return QoFParGetWord(r) > 0 ? QoFParWordText(r, scratch, int32_t(sizeof scratch)) : nullptr;
}

uint32_t FlagOf(const char* word) {
    for (const FlagWord& f : kFlagWords)
        if (Is(word, f.word))
            return f.bit;
    return 0;
}
uint32_t NotFlagOf(const char* word) {
    // Tries the ordinary flags first, then the words that are not plain flags.
    // "disarm_victim_at_end" is kept out of kFlagWords because as a line keyword it can be
    // followed by momentum numbers, which the flag path would skip.
    if (const uint32_t bit = FlagOf(word))
        return bit;
    for (const FlagWord& f : kNotOnlyWords)
        if (Is(word, f.word))
            return f.bit;
    return 0;
}

// Numbers: a missing word reads 0.
int32_t Int(QoFPar* r) { return QoFParGetInt(r); }
float Float(QoFPar* r) { return QoFParGetFloat(r); }
// A frame number kept in a byte: values outside 0 to 255 are held at the
// nearer end rather than wrapped.
uint8_t Frame(QoFPar* r) { return uint8_t(std::clamp(Int(r), 0, 255)); }

// The optional "mom" x y z of the disarm keywords: the momentum starts at
// (0, 1, 0) and takes each number given.
void Momentum(QoFPar* r, QoVec* momentum) {
    *momentum = QoVec{0.0f, 1.0f, 0.0f};
    Scratch scratch;
    // Without "mom" the upward default stands. Both disarm keywords write the same vector, so the
    // later line of a block replaces the momentum of the earlier one.
    if (!Is(Word(r, scratch), "mom"))
        return;
    float* axes[3] = {&momentum->x, &momentum->y, &momentum->z};
    // Stops at the first missing number and keeps the default for the remaining axes: "mom 2"
    // gives (2, 1, 0), and "mom 2 3" gives (2, 3, 0).
    for (float* axis : axes) {
        const char* word = Word(r, scratch);
        if (!word)
            return;
        *axis = QoAToF(word);
    }
}

// One side's character list: the words of a line, applied once it is read.
struct CharList {
    // The groups are only noted while the line is read. ApplyList acts on them afterwards, so the
    // order of these words on the line makes no difference.
    bool all = false, allSuper = false, girls = false, boys = false, small = false;
    bool except = false;
    uint32_t names[kSpecialMoveCharWords] = {};  // "character" types
    uint32_t variants[8] = {};                   // "variant" numbers (0 to 254)
    uint64_t itemFlags = 0;
    bool itemFlagsSet = false;  // an "itemflag" word was taken
};

constexpr uint32_t kGirlAbility = 1u << 17;    // ability word: "is_a_girl"
constexpr uint32_t kSmallFlag = 1u << 25;      // flag word 4: "Super_Small"
constexpr uint64_t kWeaponItemFlags = 0x8058;  // "weapons"

// Bit n lives in word n / 32 at position n % 32: type 70 is word 2, bit 6. An index below 0 or
// from 512 up is dropped, so a lookup result can be passed in without a range check.
void SetBit(uint32_t* set, int32_t bit, bool on) {
    if (bit < 0 || bit >= kSpecialMoveCharTypes)
        return;
    const uint32_t mask = 1u << (bit & 31);
    if (on)
        set[bit >> 5] |= mask;
    else
        set[bit >> 5] &= ~mask;
}
// Has no range check, unlike SetBit: the caller must keep bit within 0 to 511.
bool HasBit(const uint32_t* set, int32_t bit) { return (set[bit >> 5] >> (bit & 31)) & 1u; }

// Applies the group and name words to the set, in the fixed order; "except"
// turns the last five into clears.
void ApplyList(const CharList& list, uint32_t* set) {
    // The set is added to, not cleared first, so several "attacker" or "victim" lines in a block
    // build on each other. Types 480 to 511 are not covered by "all" and must come from another
    // word.
    if (list.all)
        for (int32_t w = 0; w < kSpecialMoveAllWords; ++w)
            set[w] = 0xFFFFFFFFu;
    // The sets have room for 512 types, so a longer character list is cut off here.
    const int32_t count = std::min(CharList_Count(), kSpecialMoveCharTypes);
    // "except" covers the whole line wherever it stands: "character A except character B" clears
    // both A and B. The usual form is "all except character B", where the bits set by "all" are
    // there to be cleared.
    const bool on = !list.except;
    if (list.allSuper)
        for (int32_t t = 0; t < count; ++t)
            if (const CharTypeInfo* type = CharList_Get(t);
                type && (type->flags & kCharTypeSuperChar))
                SetBit(set, t, true);
    // Runs one group test over the listed types. A type without data belongs to no group, so
    // "All_Boys", which tests for a clear ability bit, does not pick it up.
    const auto byGroup = [&](bool wanted, auto test) {
        if (!wanted)
            return;
        for (int32_t t = 0; t < count; ++t) {
            const CharTypeData* data = CharType_Data(CharList_Get(t));
            if (data && test(*data))
                SetBit(set, t, on);
        }
    };
    byGroup(list.girls, [](const CharTypeData& d) { return (d.abilities & kGirlAbility) != 0; });
    byGroup(list.boys, [](const CharTypeData& d) { return (d.abilities & kGirlAbility) == 0; });
    byGroup(list.small, [](const CharTypeData& d) { return (d.flagWords[3] & kSmallFlag) != 0; });
    // Runs over the whole set rather than the listed count, since SetBit has already limited the
    // noted names to the set's range.
    for (int32_t t = 0; t < kSpecialMoveCharTypes; ++t)
        if (HasBit(list.names, t))
            SetBit(set, t, on);
    for (int32_t t = 0; t < count; ++t) {
        const CharTypeData* data = CharType_Data(CharList_Get(t));
        // The none value must be ruled out before the bit test, as it stands for no variant and is
        // not a number a line can select. Variant 70 is looked up in word 2, bit 6.
        if (data && data->variant != kCharVariantNone &&
            ((list.variants[data->variant >> 5] >> (data->variant & 31)) & 1u))
            SetBit(set, t, on);
    }
}

// Reads the rest of an "attacker" or "victim" line.
void ReadList(QoFPar* r, SpecialMoveDef* move, bool victim) {
    CharList list;
    // Attacker and victim lines share this parser; these two pointers and the victim tests below
    // choose the side that is written.
    uint32_t* set = victim ? move->victimChars : move->attackerChars;
    uint64_t* items = victim ? &move->victimItems : &move->attackerItems;
    Scratch scratch;
    // word points into scratch, which the next call to Word overwrites. Each branch must therefore
    // finish its comparisons with word before it reads a name.
    for (const char* word = Word(r, scratch); word; word = Word(r, scratch)) {
        if (Is(word, "all")) {
            list.all = true;
        } else if (Is(word, "all_superchars")) {
            list.allSuper = true;
        } else if (Is(word, "All_Girls")) {
            list.girls = true;
        } else if (Is(word, "All_Boys")) {
            list.boys = true;
        } else if (Is(word, "All_Small")) {
            list.small = true;
        } else if (Is(word, "except")) {
            list.except = true;
        } else if (Is(word, "character")) {
            if (const char* name = Word(r, scratch))
                SetBit(list.names, CharList_FindByName(name), true);
        } else if (Is(word, "variant")) {
            if (const char* name = Word(r, scratch)) {
                const int32_t v = Variants_FindByName(name);
                if (v >= 0 && v < int32_t(kCharVariantNone))
                    list.variants[v >> 5] |= 1u << (v & 31);
            }
        } else if (Is(word, "action") || Is(word, "moveaction") || Is(word, "throwaction")) {
            // Both answers are taken now because reading the name replaces the text behind word.
            // What is left after these two is "throwaction", which is stored for the victim only;
            // on an attacker line its name is read and dropped.
            const bool plain = Is(word, "action"), moving = Is(word, "moveaction");
            const char* name = Word(r, scratch);
            if (!name)
                continue;
            const int16_t id = AnimAction_FindByName(name);
            if (plain)
                (victim ? move->victimAction : move->attackerAction) = id;
            else if (moving)
                (victim ? move->victimMoveAction : move->attackerMoveAction) = id;
            else if (victim)
                move->victimThrowAction = id;
        } else if (Is(word, "item") || Is(word, "itemflag")) {
            const bool flag = Is(word, "itemflag");
            bool include = true;
            const char* name = Word(r, scratch);
            // The optional "include" or "exclude" is consumed here and the real name read after
            // it. With neither, the name is included.
            if (Is(name, "exclude") || Is(name, "include")) {
                include = Is(name, "include");
                name = Word(r, scratch);
            }
            if (!name)
                continue;
            if (!flag) {
                const uint16_t type = GizItems_FindTypeIndex(nullptr, name);
                // The item set is a 64-bit mask, so a larger index has no bit, and shifting by 64
                // or more would be undefined. "item" words act at once and in order: an exclude
                // removes only what is already in the mask.
                if (type < 64) {
                    if (include)
                        *items |= uint64_t(1) << type;
                    else
                        *items &= ~(uint64_t(1) << type);
                }
                continue;
            }
            uint64_t bits = 0;
            ItemFlags_FromName(name, &bits);
            // Flag bits gather over the whole line. An exclude that comes first starts from every
            // flag except its own, so bits of 0x8 give a mask of all ones but bit 3; a later
            // exclude just removes its bits from what has gathered.
            if (include)
                list.itemFlags |= bits;
            else if (list.itemFlags == 0)
                list.itemFlags = ~bits;
            else
                list.itemFlags &= ~bits;
            if (Is(name, "weapons"))
                list.itemFlags |= kWeaponItemFlags;
        }
    }
    // Must wait until the line is fully read, since an "except" near the end changes how the
    // earlier words apply.
    ApplyList(list, set);
    if (list.itemFlags)
        GizItems_AddTypesWithFlags(nullptr, list.itemFlags, items);
}

void Defaults(SpecialMoveDef* m) {
    // Zero is the right start for the rest: empty character sets, no item conditions, no flags,
    // windows starting at frame 0. The clearing is also needed because a rejected block leaves its
    // data in the same record.
    std::memset(static_cast<void*>(m), 0, sizeof *m);
    // -1 marks an action as not given. The end of the block tests the two main actions for it, so
    // a block that never names them is rejected.
    m->attackerAction = m->victimAction = -1;
    m->attackerMoveAction = m->victimMoveAction = m->victimThrowAction = -1;
    m->disarmVictimFrame = kSpecialMoveNoFrame;
    m->percentChance = 100;
    // A window the file never mentions runs from frame 0 with an open end, so it covers the whole
    // animation.
    m->attackerTransXEnd = m->attackerTransZEnd = kSpecialMoveNoFrame;
    m->victimTransXEnd = m->victimTransZEnd = kSpecialMoveNoFrame;
    m->victimRotYEnd = m->attackerRotYEnd = kSpecialMoveNoFrame;
    m->sfx = -1;
    m->maxDuration = 8.0f;
    m->phase = -1;
    m->killVictimFrame = m->doomedSfx = m->throwVictimFrame = kSpecialMoveNoFrame;
    m->disarmMomentum = QoVec{0.0f, 1.0f, 0.0f};
}

bool AnyBit(const uint32_t* set) {
    for (int32_t w = 0; w < kSpecialMoveCharWords; ++w)
        if (set[w])
            return true;
    return false;
}

// Puts a window given backwards into order: start 30 and end 10 become 10 and 30. An end of 255 is
// open and stays at the end, whatever the start.
void SwapWindow(uint8_t* start, uint8_t* end) {
    if (*end != kSpecialMoveNoFrame && *end < *start)
        std::swap(*start, *end);
}

// One line of a block (its first word already read).
void ReadKey(QoFPar* r, const char* word, SpecialMoveDef* m, int16_t** nameSlot,
             const SpecialMoveName* names) {
    // Flag words are handled before the keyword table, and most lines that carry no value finish
    // here.
    if (const uint32_t bit = FlagOf(word)) {
        m->flags |= bit;
        return;
    }
    Scratch scratch;
    // A word that is unknown or absent after "not" yields 0 and changes nothing.
    if (Is(word, "not")) {
        m->notFlags |= NotFlagOf(Word(r, scratch));
        return;
    }
    const KeyWord* key = nullptr;
    for (const KeyWord& k : kKeyWords)
        if (Is(word, k.word))
            key = &k;
    // Unknown keywords are passed over without a message, and the rest of the block is still read.
    if (!key)
        return;
    switch (key->key) {
        case Key::Attacker:
            ReadList(r, m, false);
            break;
        case Key::Victim:
            ReadList(r, m, true);
            break;
        case Key::DistanceApart:
            m->distanceApart = Float(r);
            break;
        case Key::VictimOffsetY:
            m->victimOffsetY = Float(r);
            break;
        case Key::DisarmAtEnd:
            m->flags |= kSpecialMoveDisarmVictimAtEnd;
            Momentum(r, &m->disarmMomentum);
            break;
        case Key::AttackerSpeedX:
            m->attackerSpeedX = Float(r);
            break;
        case Key::AttackerSpeedZ:
            m->attackerSpeedZ = Float(r);
            break;
        case Key::VictimSpeedX:
            m->victimSpeedX = Float(r);
            break;
        case Key::VictimSpeedZ:
            m->victimSpeedZ = Float(r);
            break;
        case Key::StartVictimTransX:
            m->victimTransXStart = Frame(r);
            break;
        // Frame holds large numbers at 255, which is also the open-end mark: "end_victim_trans_x
        // 300" leaves the window open. A keyword without its number reads as frame 0.
        case Key::EndVictimTransX:
            m->victimTransXEnd = Frame(r);
            break;
        case Key::StartVictimTransZ:
            m->victimTransZStart = Frame(r);
            break;
        case Key::EndVictimTransZ:
            m->victimTransZEnd = Frame(r);
            break;
        // Sets both axes, so order matters when it is mixed with the single-axis keywords: 10 here
        // followed by "start_victim_trans_z 14" gives X 10 and Z 14, while the reverse order gives
        // 10 for both.
        case Key::StartVictimTrans:
            m->victimTransXStart = m->victimTransZStart = Frame(r);
            break;
        case Key::EndVictimTrans:
            m->victimTransXEnd = m->victimTransZEnd = Frame(r);
            break;
        case Key::StartAttackerTransX:
            m->attackerTransXStart = Frame(r);
            break;
        case Key::EndAttackerTransX:
            m->attackerTransXEnd = Frame(r);
            break;
        case Key::StartAttackerTransZ:
            m->attackerTransZStart = Frame(r);
            break;
        case Key::EndAttackerTransZ:
            m->attackerTransZEnd = Frame(r);
            break;
        case Key::StartAttackerTrans:
            m->attackerTransXStart = m->attackerTransZStart = Frame(r);
            break;
        case Key::EndAttackerTrans:
            m->attackerTransXEnd = m->attackerTransZEnd = Frame(r);
            break;
        case Key::PercentChance:
            m->percentChance = uint8_t(std::clamp(Int(r), 0, 100));
            break;
        case Key::Sfx: {
            const char* name = Word(r, scratch);
            // A name is looked up through the sound interface, so that must exist before the file
            // is read; without it the result is -1, no sound. The keyword with no name at all
            // stores 1.
            m->sfx = name ? int16_t(g_soundInterface ? g_soundInterface->FindSample(name) : -1)
                          : int16_t(1);
            break;
        }
        case Key::SfxDelay: {
            // A number word too long for a float reads as NaN: no delay.
            const float delay = Float(r) * 100.0f;
            // The clamp comes before the cast because converting a float outside the 16-bit range
            // is undefined. A delay of 0.25 is stored as 25, and 400 is held at 32767.
            m->sfxDelay = delay == delay ? int16_t(std::clamp(delay, -32768.0f, 32767.0f)) : 0;
            break;
        }
        case Key::DoomedSfx:
            m->doomedSfx = Frame(r);
            break;
        case Key::Name: {
            const char* name = Word(r, scratch);
            // Only remembers the slot. The index is written when the block is accepted, so a
            // rejected block leaves the caller's variable alone.
            for (const SpecialMoveName* n = names; n && n->name && name; ++n)
                if (Is(name, n->name)) {
                    *nameSlot = n->slot;
                    break;
                }
            break;
        }
        case Key::Button: {
            const char* which = Word(r, scratch);
            if (Is(which, "special"))
                m->flags |= kSpecialMoveButtonSpecial;
            else if (Is(which, "auto"))
                m->flags |= kSpecialMoveButtonAuto;
            break;
        }
        case Key::Phase:
            // The file counts phases from 1 and the record from 0: "phase 1" stores 0, while 0 or
            // a missing number stores -1, no phase. The upper limit of 128 becomes 127, the
            // largest value the signed byte holds.
            m->phase = int8_t(std::clamp(Int(r), 0, 128) - 1);
            break;
        case Key::MinDuration:
            m->minDuration = Float(r);
            break;
        case Key::MaxDuration:
            m->maxDuration = Float(r);
            break;
        case Key::Fps:
            m->fps = Frame(r);
            break;
        case Key::KillVictimFrame:
            m->killVictimFrame = Frame(r);
            break;
        case Key::ThrowVictimFrame:
            m->throwVictimFrame = Frame(r);
            break;
        case Key::DisarmVictimFrame:
            m->disarmVictimFrame = Frame(r);
            Momentum(r, &m->disarmMomentum);
            break;
        case Key::ExtraLayer: {
            const int32_t n = Int(r);
            // Each line adds one layer, so repeated lines combine: layers 0 and 3 give 0x9.
            // Numbers outside the byte's eight bits are ignored.
            if (n >= 0 && n < 8)
                m->extraLayers |= uint8_t(1u << n);
            break;
        }
        case Key::StartVictimRotY:
            m->victimRotYStart = Frame(r);
            break;
        case Key::EndVictimRotY:
            m->victimRotYEnd = Frame(r);
            break;
        case Key::StartAttackerRotY:
            m->attackerRotYStart = Frame(r);
            break;
        case Key::EndAttackerRotY:
            m->attackerRotYEnd = Frame(r);
            break;
        case Key::AttackerRotDistY: {
            // Turns whole degrees into units of 65536 to the circle: 90 becomes 16384 and -90
            // becomes -16384. The product is formed in 64 bits because it would overflow 32 bits
            // from 32768 degrees on.
            const int64_t units = int64_t(Int(r)) * 65536 / 360;
            m->attackerRotDistY = int32_t(units);
            break;
        }
    }
}

}  // namespace SpecialMovesRead
}  // namespace

uintptr_t SpecialMoves_ConfigureReader(QoFPar* reader, uintptr_t* cursor, uintptr_t* end,
                                       const SpecialMoveName* names) {
    using namespace SpecialMovesRead;
    // Cleared before any early return, so a failed or empty read does not leave the table of an
    // earlier read in place.
    SpecialMoves_Table = nullptr;
    SpecialMoves_Count = 0;
    if (!cursor)
        return 0;
    if (!reader)
        return *cursor;
    // Rounds up to the 8-byte alignment that the record's 64-bit item masks need: 0x1003 becomes
    // 0x1008, and 0x1008 stays.
    const uintptr_t base = (*cursor + 7) & ~uintptr_t(7);
    // With no end given the limit equals the start, which leaves room for no records at all.
    const uintptr_t limit = end ? *end : base;
    // The first test catches the rounding wrapping past the top of the address space, the second
    // an arena with no space left. The subtraction below relies on base not exceeding limit.
    if (base < *cursor || base > limit)
        return *cursor;
    *cursor = base;
    auto* table = reinterpret_cast<SpecialMoveDef*>(base);
    const uintptr_t room = (limit - base) / sizeof(SpecialMoveDef);
    // The minimum is taken at full width before narrowing, so a very large arena cannot be cut to
    // a wrong 32-bit number.
    const int32_t capacity = int32_t(std::min<uintptr_t>(room, kSpecialMoveMax));

    int32_t count = 0;
    SpecialMoveDef* move = nullptr;  // the open block
    int16_t* nameSlot = nullptr;
    Scratch scratch;
    while (QoFParGetLine(reader)) {
        const char* word = Word(reader, scratch);
        if (!word)
            continue;
        if (Is(word, "specialmove_start")) {
            // Checked only when a further block starts, so a file that fills the table exactly
            // ends without a warning.
            if (count >= capacity) {
                QO_WARNING("%s: no room for more than %d special moves; the rest are not read",
                           reader->name, int(count));
                move = nullptr;
                break;
            }
            // The record is built in place, but count does not move yet. A second start line
            // before an end line simply begins the same record again, and a block still open when
            // the file ends is never counted.
            move = &table[count];
            Defaults(move);
            nameSlot = nullptr;
            continue;
        }
        // Lines outside a block are ignored.
        if (!move)
            continue;
        if (Is(word, "specialmove_end")) {
            SwapWindow(&move->attackerTransXStart, &move->attackerTransXEnd);
            SwapWindow(&move->attackerTransZStart, &move->attackerTransZEnd);
            SwapWindow(&move->victimTransXStart, &move->victimTransXEnd);
            SwapWindow(&move->victimTransZStart, &move->victimTransZEnd);
            // A move is kept only if both sides have at least one character type and a main
            // action.
            if (AnyBit(move->attackerChars) && AnyBit(move->victimChars) &&
                move->attackerAction != -1 && move->victimAction != -1) {
                // count is still this move's index here, so the slot must be written before the
                // increment.
                if (nameSlot)
                    *nameSlot = int16_t(count);
                ++count;
            }
            move = nullptr;
            continue;
        }
        ReadKey(reader, word, move, &nameSlot, names);
    }
    if (count == 0)
        return *cursor;
    // The table is made visible only now, together with its length. The cursor then moves past the
    // accepted records alone, so space used by a rejected last block is free for the arena's next
    // user.
    SpecialMoves_Table = table;
    SpecialMoves_Count = count;
    *cursor = base + uintptr_t(count) * sizeof(SpecialMoveDef);
    return *cursor;
}

uintptr_t SpecialMoves_Configure(const char* fileName, uintptr_t* cursor, uintptr_t* end,
                                 const SpecialMoveName* names) {
    QoFPar* reader = fileName ? QoFParOpen(fileName) : nullptr;
    if (!reader) {
        SpecialMoves_Table = nullptr;
        SpecialMoves_Count = 0;
        return cursor ? *cursor : 0;
    }
    // The reader is opened here, so it is also closed here; the inner function leaves it open on
    // every path. The records are separate from it and remain after the close.
    const uintptr_t result = SpecialMoves_ConfigureReader(reader, cursor, end, names);
    QoFParClose(reader);
    return result;
}

void SpecialMovesResetForTests() {
    SpecialMoves_Table = nullptr;
    SpecialMoves_Count = 0;
}

const SpecialMoveDef* SpecialMove_Get(int32_t index) {
    // Both ends are tested because callers use -1 for no move.
    if (!SpecialMoves_Table || index < 0 || index >= SpecialMoves_Count)
        return nullptr;
    return &SpecialMoves_Table[index];
}

int32_t SpecialMove_AttackerAction(int32_t index) {
    const SpecialMoveDef* m = SpecialMove_Get(index);
    return m ? m->attackerAction : -1;
}
int32_t SpecialMove_VictimAction(int32_t index) {
    const SpecialMoveDef* m = SpecialMove_Get(index);
    return m ? m->victimAction : -1;
}
float SpecialMove_DistanceApart(int32_t index) {
    const SpecialMoveDef* m = SpecialMove_Get(index);
    return m ? m->distanceApart : 0.0f;
}
float SpecialMove_VictimOffsetY(int32_t index) {
    const SpecialMoveDef* m = SpecialMove_Get(index);
    return m ? m->victimOffsetY : 0.0f;
}
void SpecialMove_AttackerSpeeds(int32_t index, float* x, float* z) {
    const SpecialMoveDef* m = SpecialMove_Get(index);
    // For an index outside the table the outputs are left untouched, not zeroed, so the caller
    // should set them beforehand.
    if (!m)
        return;
    if (x)
        *x = m->attackerSpeedX;
    if (z)
        *z = m->attackerSpeedZ;
}
void SpecialMove_VictimSpeeds(int32_t index, float* x, float* z) {
    const SpecialMoveDef* m = SpecialMove_Get(index);
    if (!m)
        return;
    if (x)
        *x = m->victimSpeedX;
    if (z)
        *z = m->victimSpeedZ;
}
uint32_t SpecialMove_Flags(int32_t index, uint32_t mask) {
    const SpecialMoveDef* m = SpecialMove_Get(index);
    if (!m)
        return 0;
    // The result is the masked bits, not a yes or no: flags of 0x201 with the mask 0x600 give
    // 0x200. Since mask 0 asks for all flags, a computed mask that comes out as 0 does not give 0.
    return mask ? (m->flags & mask) : m->flags;
}

void SpecialMove_VictimPlace(int32_t index, const GameObject* attacker, QoVec* out) {
    if (!out)
        return;
    const float distance = SpecialMove_DistanceApart(index);
    // Without an attacker the heading is taken as 0, which puts the victim straight along positive
    // z.
    const int yaw = attacker ? int(attacker->heading) : 0;
    // The result is relative: the attacker's position is not added. At heading 0 and distance 2 it
    // is (0, height offset, 2). An index outside the table gives all zeros through the accessors'
    // neutral values.
    out->x = QoSinAng(yaw) * distance;
    out->y = SpecialMove_VictimOffsetY(index);
    out->z = QoCosAng(yaw) * distance;
}
