/*
 * Reads the keywords of a character type's definition text, one handler per keyword, and stores
 * what they say in the type entry, the game data or the customiser parts. CharDef_Keywords ties
 * each word to its handler; the handler takes the rest of its words from the QoFPar and finds its
 * target through the shared CharConfig_Context, which has to be filled in before the text is read.
 * Later lines act on what earlier ones stored, so the order of keywords in a text matters for
 * layers, sounds, spells and items. "headlight_start" swaps in a second table until its closing
 * brace. Skin-group and default-item names are kept in lists here and referred to by number, and
 * CharDefaultItems_Resolve turns the item names into type indices for a given world.
 */
#include "game/characters/CharDefKeywords.h"

#include <cmath>
#include <cstring>

#include "davade/qocore/qostr.h"
#include "davade/qocore/qotexttable.h"
#include "davade/qofile/qogametext.h"
#include "davade/qomath/qoangle.h"
#include "dovidaz/Sound/SoundInterface.h"
#include "game/builder/BuilderAbilities.h"
#include "game/characters/Boomerang.h"
#include "game/characters/CharConfig.h"
#include "game/characters/CharDefLookups.h"
#include "game/characters/CharVariantNames.h"
#include "game/characters/Phobia.h"
#include "game/gizmos/Wares.h"
#include "game/levels/CharLists.h"
#include "game/levels/ExtraModels.h"
#include "game/progress/GameplayLookups.h"

// The target of the handlers: type and data are looked up through it again at each use, and both
// may be null, in which case a handler stores nothing there. Its seen bits collect what one text
// has already given, so they have to start clear for a new text; otherwise its first
// "default_item" would add to the old slots instead of emptying them.
constinit CharConfigContext CharConfig_Context = {};
// Non-zero lets "icon" and "weapon" add a model that the extra-model list lacks. At zero they
// still look the name up, and store -1 when it is not there.
constinit int32_t CharConfig_Full = 0;
// Index (0 to 4) of the headlight that the lines of an open block write to, and -1 outside a
// block. Headlight() turns -1 into null, so a headlight handler reached without a block reads its
// words and stores nothing.
constinit int32_t CharConfig_HeadlightCursor = -1;

namespace {
namespace CharDefKw {

// ---- Reading values ---------------------------------------------------------

using Scratch = char[kQoFParKeywordChars + 1];

// The next word as 8-bit text in scratch (so that it outlives the next
// word read); null when the line has no more words.
const char* Word(QoFPar* r, Scratch& scratch) {
    if (QoFParGetWord(r) <= 0)
        return nullptr;
    // The parser may hand back text in its own storage instead of scratch, and the copy below
    // covers that case. Callers that read an option's value while the option word is still to be
    // compared use a second Scratch for it, because reading into the same buffer would change the
    // word under the later comparisons.
    const char* text = QoFParWordText(r, scratch, int32_t(sizeof scratch));
    if (text != scratch)
        QoStrNCpy(scratch, text, int32_t(sizeof scratch));
    return scratch;
}

// A null word, which is what Word gives at the end of a line, matches nothing. Handlers can
// therefore pass the result of Word straight in without a check of their own.
bool Is(const char* word, const char* text) { return word && QoStrICmp(word, text) == 0; }

// A flag keyword's state: set unless the next word is "off".
bool FlagOn(QoFPar* r) {
    // The word is used up whatever it says. "hero", "hero on" and "hero 0" all set the flag, since
    // "off" is the one word that clears it. A handler that reads more after the flag goes on from
    // the word behind this one.
    Scratch scratch;
    return !Is(Word(r, scratch), "off");
}

// The next word as an integer or a float, when the line has one.
bool NextInt(QoFPar* r, int32_t* value) {
    // Looks ahead: a word is taken to see whether the line still has one, then put back so that
    // the number reader takes the same word again. Without the unget the reader would skip to the
    // following word. A false result leaves the value untouched and means the end of the line, not
    // a badly written number, so loops on NextInt end once the words run out.
    if (QoFParGetWord(r) <= 0)
        return false;
    QoFParUngetWord(r);
    *value = QoFParGetInt(r);
    return true;
}
bool NextFloat(QoFPar* r, float* value) {
    if (QoFParGetWord(r) <= 0)
        return false;
    QoFParUngetWord(r);
    *value = QoFParGetFloat(r);
    return true;
}

// Turns degrees into radians: 90 gives about 1.5708 and 180 gives 3.1415927.
float Radians(float degrees) { return degrees * 3.1415927f / 180.0f; }

// The locator range used across these handlers. 49 as the highest number also lets a set of
// locators fit in one 64-bit word, as LocatorSet needs, and keeps valid numbers clear of 255, the
// byte value for an empty slot.
bool IsLocator(int32_t n) { return n >= 0 && n <= 49; }

CharTypeData* Data() { return CharConfig_Context.data; }
CharTypeInfo* Type() { return CharConfig_Context.type; }

// ---- Flag words ---------------------------------------------------------------

enum FlagWordId : int32_t { kKind, kModel, kAbility, kF1, kF2, kF3, kF4, kF5 };

// Sets or clears the given bits in one flag word and leaves its other bits alone. kKind and kModel
// live in the type entry, the rest in the game data, so one keyword may take effect while another
// does nothing when just one of the two targets is present. The model flags are a single byte, so
// bits from 8 upwards would be lost there.
void Apply(int32_t word, uint32_t bits, bool on) {
    if (word == kKind || word == kModel) {
        CharTypeInfo* type = Type();
        if (!type)
            return;
        if (word == kKind)
            type->kindFlags = on ? type->kindFlags | bits : type->kindFlags & ~bits;
        else
            type->flags = uint8_t(on ? type->flags | bits : type->flags & ~bits);
        return;
    }
    CharTypeData* d = Data();
    if (!d)
        return;
    // The enumerators kF1 to kF5 must stay consecutive, as the difference is the array index: kF1
    // is flagWords[0], kF3 is flagWords[2] and kF5 is flagWords[4].
    uint32_t& target = word == kAbility ? d->abilities : d->flagWords[word - kF1];
    target = on ? target | bits : target & ~bits;
}

// Reads a flag back after Apply has changed it. The word must be kKind, kAbility or one of kF1 to
// kF5. A missing target counts as a clear bit.
bool Has(int32_t word, uint32_t bit) {
    if (word == kKind)
        return Type() && (Type()->kindFlags & bit) != 0;
    CharTypeData* d = Data();
    if (!d)
        return false;
    return ((word == kAbility ? d->abilities : d->flagWords[word - kF1]) & bit) != 0;
}

// Bits may hold several flags, which then go on and off together. "robot_heavy" sets kind bits 4
// and 5, and "robot_heavy off" clears both, so it also takes away the bit that an earlier "robot"
// line had set.
template <int32_t W, uint32_t Bits>
void Flag(QoFPar* r) {
    Apply(W, Bits, FlagOn(r));
}
// Keywords that read no word: they only set, or only clear.
template <int32_t W, uint32_t Bits>
void Set(QoFPar*) {
    // The rest of the line is not looked at, so an "off" after such a keyword has no effect:
    // "is_a_girl off" still sets the bit. The way back is the opposite keyword where the table has
    // one, here "is_a_boy".
    Apply(W, Bits, true);
}
template <int32_t W, uint32_t Bits>
void Clear(QoFPar*) {
    Apply(W, Bits, false);
}

// Bit n as a mask, for n from 0 to 31. The unsigned 1 matters for bit 31, which several keywords
// use as a template argument.
constexpr uint32_t B(int32_t n) { return 1u << n; }

// "vehicle": the kind bit, and flag word 2 bit 31 whatever the word.
void Vehicle(QoFPar* r) {
    Apply(kKind, B(13), FlagOn(r));
    Apply(kF2, B(31), true);
}
// The kind flag, then its copy into another word's bit.
template <uint32_t KindBit, int32_t W, uint32_t CopyBit>
void KindWithCopy(QoFPar* r) {
    Apply(kKind, KindBit, FlagOn(r));
    // The copy follows the state the kind flag has now, so "off" clears both. It is taken only
    // with a type entry present, because Has would otherwise report a clear bit and wipe the copy
    // in the game data. "flying_vehicle" thus sets kind bit 13 and bit 14 of flag word 3, and
    // "flying_vehicle off" removes the two.
    if (Type())
        Apply(W, CopyBit, Has(kKind, KindBit));
}

// The brawler class: a 3-bit number in bits 2 to 4 of flag word 5.
template <uint32_t Class>
void Brawler(QoFPar* r) {
    // The four classes are numbers and not flags, so a later brawler keyword replaces an earlier
    // one. "off" stores 0 whichever class was set: "standard_brawler off" also ends a
    // "super_brawler". Class 3 becomes 3 << 2 = 0xC, and the mask 0x1C keeps the neighbouring
    // flags of the word, bits 1 and 5 among them, as they were.
    const uint32_t value = FlagOn(r) ? Class : 0;
    if (CharTypeData* d = Data())
        d->flagWords[4] = (d->flagWords[4] & ~0x1Cu) | (value << 2);
}

// ---- The type entry's values ------------------------------------------------------

template <int32_t Index>
void Default(QoFPar* r) {
    // The number is read before the target is checked, so the word is used up in either case. Most
    // of the number handlers below follow the same order.
    const float value = QoFParGetFloat(r);
    if (CharTypeInfo* type = Type())
        type->defaults[Index] = value;
}
void NameId(QoFPar* r) {
    const int32_t value = QoFParGetInt(r);
    if (CharTypeInfo* type = Type())
        type->nameTextId = int16_t(value);
}
// The two painting keywords write the same field, so the later one in the text holds. Neither
// reads an "off", and no keyword in the table puts the rule back to another value.
template <uint8_t Rule>
void Painting(QoFPar*) {
    if (CharTypeInfo* type = Type())
        type->paintingRule = Rule;
}

// "name", "name_char": game text 6 without a word; with one, the text of the
// label (group "char" preferred), game text 5 when the tables lack it.
void Name(QoFPar* r) {
    CharTypeInfo* type = Type();
    if (!type)
        return;
    // The fallback text goes in first, so a keyword without a label leaves a usable name in place
    // and not the one from an earlier line.
    type->nameText = g_zuboapiText.GetText(6);
    Scratch scratch;
    const char* word = Word(r, scratch);
    if (!word)
        return;
    // The group applies to lookups made after this call, so it is set just around this one search
    // and taken off again before anything else asks for a text.
    QoTextSetGroup("char");
    const void* text = QoTextTableFind(word);
    QoTextSetGroup(nullptr);
    type->nameText = g_zuboapiText.IsMissingText(text) ? g_zuboapiText.GetText(5)
                                                       : static_cast<const char*>(text);
}

// "use_model": the type whose model this one draws (-1 for itself).
void UseModel(QoFPar* r) {
    Scratch scratch;
    const char* word = Word(r, scratch);
    CharTypeInfo* type = Type();
    if (!word || !type)
        return;
    const int32_t index = CharList_FindByName(word);
    // A type that names itself is stored as -1, the same value as having no other model. This
    // keeps a type from referring to itself as its model source.
    type->useModelType = int16_t(index == CharConfig_Context.typeIndex ? -1 : index);
    // The flag hangs on the word in the text and not on the index found, so it is set even if the
    // list has no such type. It goes into the game data, so it needs that target as well as the
    // type entry. No later "use_model" line clears it.
    if (Is(word, "Super_Small"))
        Apply(kF4, B(25), true);
}

// ---- Numbers of the game data -----------------------------------------------------

template <auto Field>
void Float(QoFPar* r) {
    const float value = QoFParGetFloat(r);
    if (CharTypeData* d = Data())
        d->*Field = value;
}
// Drops the sign, so -2.5 is stored as 2.5. It serves sizes, weights and times, where Float would
// keep a negative number.
template <auto Field>
void Unsigned(QoFPar* r) {
    const float value = std::fabs(QoFParGetFloat(r));
    if (CharTypeData* d = Data())
        d->*Field = value;
}
// The text gives degrees and the field holds radians. Code that fills the same field by another
// route has to convert too.
template <auto Field>
void Degrees(QoFPar* r) {
    const float value = Radians(QoFParGetFloat(r));
    if (CharTypeData* d = Data())
        d->*Field = value;
}
template <auto Field, uint32_t Seen>
void TurnRate(QoFPar* r) {
    const float value = QoFParGetFloat(r);
    if (CharTypeData* d = Data()) {
        d->*Field = value;
        // Besides the value, a bit notes that this text gave the rate itself. The bit is set only
        // when the value was really stored, so the two agree: "turn_rate" and "turn_rate_1" share
        // one bit and one field, while "turn_rate_2" has its own.
        CharConfig_Context.seen |= Seen;
    }
}
// Byte fields keep the low 8 bits.
template <auto Field>
void Byte(QoFPar* r) {
    // There is no clamp, so numbers outside 0 to 255 wrap: 300 is stored as 44 and -1 as 255.
    // Keywords with a limit of their own, such as "torpedo_capacity", have separate handlers.
    const int32_t value = QoFParGetInt(r);
    if (CharTypeData* d = Data())
        d->*Field = uint8_t(value);
}

void DieAirPunchChance(QoFPar* r) {
    const int32_t value = QoFParGetInt(r);
    // Zero and negative numbers are ignored and not clamped, so the field keeps its former value
    // and this keyword cannot switch the chance off. Values above 100 become 100, so 150 is stored
    // as 100.
    if (CharTypeData* d = Data(); d && value > 0)
        d->dieAirPunchChance = uint8_t(value > 100 ? 100 : value);
}
void TorpedoCapacity(QoFPar* r) {
    const int32_t value = QoFParGetInt(r);
    // Clamped at both ends, unlike the plain byte keywords: 0 and -3 give 1, and 9 gives 5. A
    // capacity of zero cannot be set from the text.
    if (CharTypeData* d = Data())
        d->torpedoCapacity = uint8_t(value < 1 ? 1 : value > 5 ? 5 : value);
}
// 0 to 10000, rounded down to a multiple of 10.
void CoinValue(QoFPar* r) {
    int32_t value = QoFParGetInt(r);
    // The clamp comes before the rounding, so the remainder is taken of a number that is not
    // negative, and the highest result, 10000, fits in 16 bits. 1234 becomes 1230, 7 becomes 0 and
    // 25000 becomes 10000.
    value = value < 0 ? 0 : value > 10000 ? 10000 : value;
    if (CharTypeData* d = Data())
        d->coinValue = uint16_t(value - value % 10);
}
template <int32_t Index>
void PilotSkill(QoFPar* r) {
    // Read as a float and then made an integer, so a text may write the skill with a fraction. The
    // result is cut to a byte without a clamp, so the text has to keep it within 0 to 255.
    const int32_t value = QoFtoI(QoFParGetFloat(r));
    if (CharTypeData* d = Data())
        d->pilotSkill[Index] = uint8_t(value);
}
void CoupledAiControlCone(QoFPar* r) {
    const float degrees = QoFParGetFloat(r);
    // Angles in the game data use 65536 units for a full turn, and 182.04444 is 65536 / 360. 90
    // degrees comes to about 16384. The 16-bit field holds less than one full turn, so larger
    // angles wrap round.
    if (CharTypeData* d = Data())
        d->coupledAiControlCone = uint16_t(QoAngFromUnits(degrees * 182.04444f));
}

// ---- Layers ---------------------------------------------------------------------------

// The customiser block's layer word the context points at (its own field
// when the context has no pointer).
int32_t* PartsLayer(int32_t* pointer, int32_t SuperCharParts::*field) {
    return pointer ? pointer : &(CharConfig_Context.parts.*field);
}

// "hair_layer", "hat_layer": the byte, and the byte sign-extended into the
// customiser block's layer.
template <auto Field, int32_t* CharConfigContext::*Pointer, int32_t SuperCharParts::*PartsField>
void LayerWithParts(QoFPar* r) {
    // The number is cut to a signed byte first, so the type's field and the customiser's wider
    // word get the same value. -1 stays -1 in both, while 200 would turn into -56 in both.
    const int8_t value = int8_t(QoFParGetInt(r));
    if (CharTypeData* d = Data()) {
        d->*Field = value;
        *PartsLayer(CharConfig_Context.*Pointer, PartsField) = value;
    }
}
// Unlike the hair and hat layers, the cape layer goes to the type's game data alone; nothing is
// copied to the customiser block.
void CapeLayer(QoFPar* r) {
    const int8_t value = int8_t(QoFParGetInt(r));
    if (CharTypeData* d = Data())
        d->capeLayer = value;
}
// The reverse of LayerWithParts: the customiser's word alone changes, at full width, and the
// type's own byte stays. With "hair_layer 3" followed by "super_hair_layer 5" the type keeps 3 and
// the customiser uses 5. In the other order both end up at 3, so the "super_" line has to come
// last to differ.
template <int32_t* CharConfigContext::*Pointer, int32_t SuperCharParts::*PartsField>
void PartsLayerKeyword(QoFPar* r) {
    const int32_t value = QoFParGetInt(r);
    if (Data())
        *PartsLayer(CharConfig_Context.*Pointer, PartsField) = value;
}

// Clears a mask and sets bit n for every following number n from 0 to 31;
// the count of bits taken.
int32_t ReadMask(QoFPar* r, uint32_t* mask) {
    *mask = 0;
    int32_t taken = 0;
    // Numbers outside 0 to 31 are passed over and reading goes on to the end of the line. "0 2 5"
    // gives the mask 0x25 and a count of 3; "0 40 2" gives 0x5 and 2. A repeated number is counted
    // again but sets no new bit, so the count tells callers just whether something valid was
    // given.
    for (int32_t n = 0; NextInt(r, &n);)
        if (n >= 0 && n <= 31) {
            *mask |= 1u << n;
            ++taken;
        }
    return taken;
}
void LayersDefault(QoFPar* r) {
    CharTypeData* d = Data();
    if (!d)
        return;
    uint32_t* m = d->layerMasks;
    // A line with no valid number empties the default mask but leaves the four others, so they are
    // not wiped by accident. With one, the default spreads to the dead, low, medium and high
    // masks. A line for a single detail level must therefore come after "layers_default" in the
    // text, or it is overwritten here.
    if (ReadMask(r, &m[kCharLayersDefault]) > 0)
        m[kCharLayersDead] = m[kCharLayersLow] = m[kCharLayersMedium] = m[kCharLayersHigh] =
            m[kCharLayersDefault];
}
void LayersHigh(QoFPar* r) {
    CharTypeData* d = Data();
    if (!d)
        return;
    uint32_t* m = d->layerMasks;
    // Spreads downwards: the medium and low masks take over the high one, while the default and
    // dead masks stay. An empty line clears the high mask alone. A text that gives separate masks
    // has to go from default to high to medium to low.
    if (ReadMask(r, &m[kCharLayersHigh]) > 0)
        m[kCharLayersLow] = m[kCharLayersMedium] = m[kCharLayersHigh];
}
void LayersMedium(QoFPar* r) {
    CharTypeData* d = Data();
    if (!d)
        return;
    ReadMask(r, &d->layerMasks[kCharLayersMedium]);
    // The low mask follows the medium one even when the line had no valid number, so here an empty
    // line clears both. "layers_high" and "layers_default" hold back in that case.
    d->layerMasks[kCharLayersLow] = d->layerMasks[kCharLayersMedium];
}
// Fills one mask and touches no other, so these keywords can refine what the spreading ones have
// set. A line without valid numbers leaves the mask empty.
template <int32_t Mask>
void LayersOnly(QoFPar* r) {
    if (CharTypeData* d = Data())
        ReadMask(r, &d->layerMasks[Mask]);
}

// Up to `count` numbers from lo to 49 (or 31) into the slots, stopping at
// the first missing or out-of-range word; the remaining slots become 255.
template <typename T>
void ReadList(QoFPar* r, T* slots, int32_t count, int32_t highest) {
    int32_t i = 0;
    // The slots stay packed from the front, so a reader may stop at the first 255. With four slots
    // and a highest number of 31, "3 40 5" gives 3, 255, 255, 255: the 40 ends the list and the 5
    // is not read. Numbers beyond the fourth are left on the line.
    for (int32_t n = 0; i < count && NextInt(r, &n) && n >= 0 && n <= highest; ++i)
        slots[i] = T(n);
    // The remaining slots are overwritten so that a shorter list does not keep entries from an
    // earlier line. A line without numbers empties the list.
    for (; i < count; ++i)
        slots[i] = T(255);
}
void BackpackLayer(QoFPar* r) {
    if (CharTypeData* d = Data())
        ReadList(r, d->backpackLayers, 4, 31);
}

// ---- Locators -----------------------------------------------------------------------------

// A single locator: -1 to 49, other values (and no word) leave the field.
template <typename T>
void ReadSingle(QoFPar* r, T* field) {
    int32_t n = 0;
    // -1 is accepted so that a text can take away a locator set earlier. The unusable word is
    // still used up, so a second ReadSingle on the same line, as in GrappleLocators, goes on with
    // the word after it.
    if (NextInt(r, &n) && n >= -1 && n <= 49)
        *field = T(n);
}
template <int32_t Index>
void Single(QoFPar* r) {
    if (CharTypeData* d = Data())
        ReadSingle(r, &d->singleLocators[Index]);
}
template <auto Field, int32_t Index>
void SingleIn(QoFPar* r) {
    if (CharTypeData* d = Data())
        ReadSingle(r, &(d->*Field)[Index]);
}
void GrappleGunLocator(QoFPar* r) {
    if (CharTypeData* d = Data())
        ReadSingle(r, &d->grappleGunLocator);
}
void GrappleLocators(QoFPar* r) {
    if (CharTypeData* d = Data()) {
        // The slots are filled in word order and separately: "grapple_locator 7" sets the first
        // and leaves the second as it was, and "grapple_locator 60 8" leaves the first and sets
        // the second to 8.
        ReadSingle(r, &d->grappleLocators[0]);
        ReadSingle(r, &d->grappleLocators[1]);
    }
}
// Two slots: 255, then each takes its word when that is 0 to 49.
void ReadPair(QoFPar* r, uint8_t* pair) {
    for (int32_t i = 0; i < 2; ++i) {
        // Cleared before the word is looked at, so a missing or bad number empties the slot
        // instead of keeping an old locator. A bad number does not shift the next one: "60 4"
        // gives 255 and 4, whereas ReadList would stop at the 60.
        pair[i] = 255;
        int32_t n = 0;
        if (NextInt(r, &n) && IsLocator(n))
            pair[i] = uint8_t(n);
    }
}
template <auto Field>
void Pair(QoFPar* r) {
    if (CharTypeData* d = Data())
        ReadPair(r, d->*Field);
}
void HoseLocators(QoFPar* r) {
    if (CharTypeData* d = Data())
        ReadList(r, d->polygonJoints, 4, 49);
}
template <auto Field>
void LocatorSet(QoFPar* r) {
    CharTypeData* d = Data();
    if (!d)
        return;
    // The set is built from nothing and replaces the old one, so two lines of the same keyword do
    // not add up, and a line without numbers clears the field. Bad numbers are skipped. The 1 must
    // be 64 bits wide, as locators go up to 49: "1 3" gives 0xA, and "40" sets a bit that a 32-bit
    // shift could not reach.
    uint64_t set = 0;
    for (int32_t n = 0; NextInt(r, &n);)
        if (IsLocator(n))
            set |= uint64_t(1) << n;
    d->*Field = set;
}
// "define_locator" name number.
void DefineLocator(QoFPar* r) {
    Scratch scratch;
    const char* name = Word(r, scratch);
    CharTypeData* d = Data();
    if (!name || !d)
        return;
    // The name picks one of 16 table entries; an unknown name is dropped after its number has been
    // read. The number is cut to a byte and not checked against the 0 to 49 range of the other
    // locator keywords.
    const int32_t index = LocatorName_Find(name);
    const int32_t number = QoFParGetInt(r);
    if (index >= 0 && index < 16)
        d->locatorTable[index] = uint8_t(number);
}

// The position in this list is the stored colour number, so its order is part of the data: "red"
// is 0 and "orange" is 4. A name that is not in the list gives 255. New colours belong at the end.
uint8_t StreakColour(const char* name) {
    static const char* const kColours[] = {"red", "green", "blue", "purple", "orange"};
    const int32_t index = QoStrFindInList(kColours, 5, name);
    return index < 0 ? 255 : uint8_t(index);
}
template <int32_t Streak>
void StreakLocators(QoFPar* r) {
    CharTypeData* d = Data();
    if (!d)
        return;
    // The pair takes the first two words of the line whatever they are, so both locator numbers
    // have to stand before the options. An option in their place would be read as a number and
    // lost.
    ReadPair(r, d->streakLocators[Streak]);
    Scratch scratch;
    for (const char* word; (word = Word(r, scratch)) != nullptr;) {
        if (Is(word, "col") || Is(word, "colour")) {
            Scratch name;
            d->streakColours[Streak] = StreakColour(Word(r, name));
        } else if (Is(word, "time")) {
            float t = QoFParGetFloat(r);
            // The clamp keeps the scaled time inside a byte. The time is stored in 128ths: 0.5
            // becomes 64, and 1.0 or more becomes 128. An option that is not given leaves the
            // streak's former colour or time alone.
            t = t < 0.0f ? 0.0f : t > 1.0f ? 1.0f : t;
            d->streakTimes[Streak] = uint8_t(QoFtoI(t * 128.0f));
        }
    }
}
void StreakColours(QoFPar* r) {
    Scratch scratch;
    const uint8_t colour = StreakColour(Word(r, scratch));
    // One colour for all the streaks. It overwrites what the "col" options of earlier streak lines
    // chose, so a text that mixes the two has to put this keyword first. An unknown name sets them
    // all to 255.
    if (CharTypeData* d = Data())
        std::memset(d->streakColours, colour, sizeof d->streakColours);
}

// ---- Headlights ----------------------------------------------------------------------------

CharHeadlight* Headlight() {
    // The range check on the cursor is what lets the light handlers run outside a block without
    // writing anywhere.
    CharTypeData* d = Data();
    const int32_t n = CharConfig_HeadlightCursor;
    return d && n >= 0 && n < 5 ? &d->headlights[n] : nullptr;
}

// "headlight_start" n: lines up to "}" (or the end) go through the headlight
// table into headlight n - 1.
void HeadlightStart(QoFPar* r) {
    const int32_t n = QoFParGetInt(r);
    // The text counts headlights from 1 to 5, the array from 0. With a bad number or without game
    // data the handler leaves here, before reading a line of the block and before changing the
    // command table, so the lines that follow go to whatever table was in use.
    if (n < 1 || n > 5 || !Data())
        return;
    // The push comes before the cursor is set, so a failed push leaves neither a foreign table nor
    // an open headlight behind. After a successful one each way out of the loop leads to the pop
    // and the reset below; an early return added in between would leave the headlight table active
    // for the rest of the text.
    if (QoFParPushCommands(r, CharDef_HeadlightKeywords) < 0)
        return;
    CharConfig_HeadlightCursor = n - 1;
    while (QoFParGetLine(r)) {
        // Empty lines are skipped. The brace has to be the first word of its line to end the
        // block, and it is tested here because the headlight table has no entry for it.
        if (QoFParGetWord(r) <= 0)
            continue;
        Scratch scratch;
        if (std::strcmp(QoFParWordText(r, scratch, int32_t(sizeof scratch)), "}") == 0)
            break;
        // The first word has been read by now, so it is the word handed to the headlight table;
        // the handler found there reads the rest of the line.
        QoFParInterpretWord(r);
    }
    QoFParPopCommands(r);
    CharConfig_HeadlightCursor = -1;
}

void LightLocator(QoFPar* r) {
    if (CharHeadlight* h = Headlight())
        ReadSingle(r, &h->locator);
}
void LightColour(QoFPar* r) {
    // The three numbers are read in the order red, green, blue before the target is looked up.
    // They are stored as they come, without a clamp.
    const float red = QoFParGetFloat(r);
    const float green = QoFParGetFloat(r);
    const float blue = QoFParGetFloat(r);
    if (CharHeadlight* h = Headlight()) {
        h->red = red;
        h->green = green;
        h->blue = blue;
    }
}
void LightAngle(QoFPar* r) {
    const int32_t angle = QoAngFromUnits(QoFParGetFloat(r) * 65536.0f / -360.0f);
    // The sine of a quarter turn minus the angle is its cosine, with 0x4000 units for the quarter.
    // The angle has a negative sign from the division by -360, which does not matter as the cosine
    // is the same for both signs. 60 degrees gives about -10922 units and a stored value of about
    // 0.5, and a wider angle gives a smaller number.
    if (CharHeadlight* h = Headlight())
        h->coneCosine = QoSinAng(0x4000 - angle);
}
void LightPitch(QoFPar* r) {
    const float degrees = QoFParGetFloat(r);
    // Stored as a 16-bit angle with 65536 units to the turn, so a negative pitch wraps to the
    // equal angle in the upper part of the range: -90 degrees becomes about 49152.
    if (CharHeadlight* h = Headlight())
        h->pitch = uint16_t(QoAngFromUnits(degrees * 182.04444f));
}
void LightRotation(QoFPar* r) {
    const float degrees = QoFParGetFloat(r);
    // The same units as the pitch, but this is a speed and not a direction, so it is not cut to 16
    // bits here. A negative value keeps its sign and turns the other way, where an angle would
    // wrap.
    if (CharHeadlight* h = Headlight())
        h->rotationSpeed = QoFtoI(degrees * 65536.0f / 360.0f);
}
template <float CharHeadlight::*Field>
void LightPositive(QoFPar* r) {
    const float value = QoFParGetFloat(r);
    // Zero and negative times are ignored and leave the field as it was, so a flash time cannot be
    // set to nothing through these keywords.
    if (CharHeadlight* h = Headlight(); h && value > 0.0f)
        h->*Field = value;
}
template <float CharHeadlight::*Field>
void LightFloat(QoFPar* r) {
    const float value = QoFParGetFloat(r);
    if (CharHeadlight* h = Headlight())
        h->*Field = value;
}

// ---- Sounds and actions -------------------------------------------------------------------

int16_t Sample(const char* name) {
    // -1 stands for no sample, both here without a sound interface and in the free slots of the
    // extra-sound list.
    return int16_t(g_soundInterface ? g_soundInterface->FindSample(name) : -1);
}
template <int32_t Index>
void Sound(QoFPar* r) {
    Scratch scratch;
    const char* word = Word(r, scratch);
    // A keyword without a name keeps the sound set before. A name is looked up at once and its
    // index stored, so the sound interface has to be there when the text is read; without it the
    // field gets -1.
    if (CharTypeData* d = Data(); d && word)
        d->sounds[Index] = Sample(word);
}
void EngineSound(QoFPar* r) {
    Sound<kCharSoundEngine>(r);
    Scratch scratch;
    // The flag follows the word after the sample name: it is set by "move_only" and cleared by
    // another word or none. A later "sfx_engine" line without the option therefore takes it away
    // again.
    Apply(kF3, B(5), Is(Word(r, scratch), "move_only"));
}
// The sample into the first extra-sound slot that holds -1; the next slot,
// when there is one, ends the list.
void MiscSound(QoFPar* r) {
    Scratch scratch;
    const char* word = Word(r, scratch);
    CharTypeData* d = Data();
    if (!word || !d)
        return;
    for (int32_t i = 0; i < 6; ++i)
        if (d->extraSounds[i] == -1) {
            d->extraSounds[i] = Sample(word);
            // The list ends at the first -1, and the slots behind may hold old samples, so the end
            // has to be moved along with each addition. After a clear, slots of -1, 12, 13 become
            // 40, -1, 13 when sample 40 is added. A full list of six has no end mark, and a
            // seventh sample is ignored. A sample that is not found stores -1, so the next line
            // uses that slot again.
            if (i + 1 < 6)
                d->extraSounds[i + 1] = -1;
            return;
        }
}
void ClearMiscSounds(QoFPar*) {
    // Ending the list at its first slot is enough to empty it, because MiscSound writes a new end
    // mark behind whatever it adds.
    if (CharTypeData* d = Data())
        d->extraSounds[0] = -1;
}

template <int32_t Index>
void Action(QoFPar* r) {
    Scratch scratch;
    const char* word = Word(r, scratch);
    // Without a name the action stays as it was. With one, the result of the lookup is stored as
    // it comes.
    if (CharTypeData* d = Data(); d && word)
        d->actions[Index] = AnimAction_FindByName(word);
}
void RiderAction(QoFPar* r) {
    Scratch scratch;
    const char* word = Word(r, scratch);
    if (CharTypeData* d = Data(); d && word)
        d->riderAction = AnimAction_FindByName(word);
}

// ---- Lookups ------------------------------------------------------------------------------

template <auto Field>
void TypeRef(QoFPar* r) {
    Scratch scratch;
    const char* word = Word(r, scratch);
    if (CharTypeData* d = Data(); d && word)
        d->*Field = int16_t(CharList_FindByName(word));
}
void CustomiserIdentity(QoFPar* r) {
    Scratch scratch;
    const char* word = Word(r, scratch);
    // Stored one above the type index, so 0 is free to mean no identity: type 0 is held as 1 and
    // type 41 as 42. Code that reads the field has to take the one off again.
    if (CharTypeData* d = Data(); d && word)
        d->customiserIdentity = int16_t(CharList_FindByName(word) + 1);
}
// A bolt type into the field and its default copy (-1 with no word).
template <auto Field, auto DefaultField>
void BoltRef(QoFPar* r) {
    Scratch scratch;
    const int16_t index = int16_t(BoltType_FindByName(Word(r, scratch), nullptr));
    // Both fields get the same index, so the default copy still holds the type's own bolt if the
    // first field is changed afterwards. Unlike most name keywords, this one also stores when the
    // line has no word.
    if (CharTypeData* d = Data())
        d->*Field = d->*DefaultField = index;
}
void Detonator(QoFPar* r) {
    Scratch scratch;
    const char* word = Word(r, scratch);
    if (CharTypeData* d = Data(); d && word)
        d->detonatorType = uint8_t(DetonatorType_FindByName(word));
}
void WandSpark(QoFPar* r) {
    Scratch scratch;
    const int32_t index = Particles_FindTypeSafe(Word(r, scratch));
    if (CharTypeData* d = Data())
        d->wandSpark = index;
}
void TakeOverVariant(QoFPar* r) {
    Scratch scratch;
    const char* word = Word(r, scratch);
    if (CharTypeData* d = Data(); d && word)
        d->takeOverVariant = uint8_t(Variants_FindByName(word));
}
void BuilderAbility(QoFPar* r) {
    Scratch scratch;
    const char* word = Word(r, scratch);
    // Abilities add up over several lines, one name per line. Nothing takes a single ability away;
    // "clear_builder_abilities" drops them all, so it has to stand before the abilities that
    // should remain.
    if (CharTypeData* d = Data(); d && word)
        d->builderAbilities |= BuilderAbility_FromName(word);
}
void ClearBuilderAbilities(QoFPar*) {
    if (CharTypeData* d = Data())
        d->builderAbilities = 0;
}

// The skin-group names, kept for the program's life.
constinit char SkinGroups[kCharSkinGroupsMax][kCharSkinGroupNameChars] = {};
// The number of names in use. A type stores its group as the index into this list, so names are
// added at the end and not moved or removed while types refer to them.
constinit int32_t SkinGroupCount = 0;

void SkinGroup(QoFPar* r) {
    Scratch scratch;
    const char* word = Word(r, scratch);
    CharTypeData* d = Data();
    if (!word || !d)
        return;
    for (int32_t i = 0; i < SkinGroupCount; ++i)
        if (QoStrICmp(SkinGroups[i], word) == 0) {
            // A known name replaces the type's group even if it already has one, whereas the code
            // below adds a new name only for a type whose group is still 255. A type that has a
            // group and names an unknown one keeps its old group, and the list does not grow.
            d->group = uint8_t(i);
            return;
        }
    // A new name: the list keeps 20, further names are ignored.
    if (d->group == 255 && SkinGroupCount < kCharSkinGroupsMax) {
        QoStrNCpy(SkinGroups[SkinGroupCount], word, kCharSkinGroupNameChars);
        d->group = uint8_t(SkinGroupCount++);
    }
}

template <auto Field>
void Phobia(QoFPar* r) {
    Scratch scratch;
    const uint8_t key = Phobia_KeyForName(Word(r, scratch));
    // An unknown or missing name gives no key, and the handler leaves before looking for "off".
    // The keys are bits, so several lines collect phobias, and "off" after the name removes that
    // one alone.
    if (key == 0)
        return;
    const bool on = FlagOn(r);
    if (CharTypeData* d = Data())
        d->*Field = uint8_t(on ? d->*Field | key : d->*Field & ~key);
}

// The membership mask from its group names ("All": the four lowest).
void Membership(QoFPar* r) {
    // The position in this list is the bit number: "north" is bit 0 and "guest" is bit 4. "All"
    // gives 0x0F and so leaves "guest" out, which has to be named as well: "All guest" gives 0x1F.
    static const char* const kGroups[] = {"north", "south", "east", "west", "guest"};
    uint8_t mask = 0;
    Scratch scratch;
    for (const char* word; (word = Word(r, scratch)) != nullptr;) {
        if (Is(word, "All"))
            mask |= 0x0F;
        else if (const int32_t bit = QoStrFindInList(kGroups, 5, word); bit >= 0)
            mask |= uint8_t(1u << bit);
    }
    // The mask is replaced and not added to, so one line has to name all the groups, and a line
    // without a known name clears the membership.
    if (CharTypeData* d = Data())
        d->membershipMask = mask;
}

// ---- Extra models ------------------------------------------------------------------------------

void Icon(QoFPar* r) {
    Scratch scratch;
    const char* word = Word(r, scratch);
    CharTypeInfo* type = Type();
    if (!word || !type)
        return;
    int32_t index = ExtraModels_FindByName(word);
    // Icons come in pairs: the named model and a second one with "1" at the end of its name, so
    // "foo" also adds "foo1". The index is looked up again before the second is added and belongs
    // to the first. Kind 4 is the one that "weapon" calls "icon_scene". A model already in the
    // list brings no second one with it.
    if (index == -1 && CharConfig_Full && ExtraModels_Add(word, 4)) {
        index = ExtraModels_FindByName(word);
        // Room for the longest keyword, the added digit and the end mark.
        char second[kQoFParKeywordChars + 2];
        QoStrNCpy(second, word, int32_t(sizeof second) - 1);
        std::strcat(second, "1");
        ExtraModels_Add(second, 4);
    }
    type->iconIndex = int16_t(index);
}

void Weapon(QoFPar* r) {
    Scratch scratch;
    const char* word = Word(r, scratch);
    CharTypeData* d = Data();
    if (!word || !d)
        return;
    int32_t index = ExtraModels_FindByName(word);
    // The scene options say where a new model is to be added, so they are read only when one is
    // added. For a model already in the list they have no effect, and its kind stays. With several
    // options on the line the last known one counts, and with none the kind is 0.
    if (index == -1 && CharConfig_Full) {
        int32_t kind = 0;
        Scratch option;
        for (const char* w; (w = Word(r, option)) != nullptr;) {
            if (Is(w, "level_scene"))
                kind = 2;
            else if (Is(w, "area_scene"))
                kind = 3;
            else if (Is(w, "icon_scene"))
                kind = 4;
            else if (Is(w, "vehicle_scene"))
                kind = 6;
        }
        if (ExtraModels_Add(word, kind))
            index = ExtraModels_FindByName(word);
    }
    d->weapon = int16_t(index);
}

// ---- Default items ---------------------------------------------------------------------------

// The first "default_item" or "clear_default_items" of a text empties the
// five slots.
void ClearItemsOnce(CharTypeData* d) {
    // The seen bit makes the first item of a text drop what the slots held before, such as items
    // from an earlier text, while the following items of the same text add up.
    if (CharConfig_Context.seen & kCharConfigSeenItemsCleared)
        return;
    CharConfig_Context.seen |= kCharConfigSeenItemsCleared;
    for (CharDefaultItem& item : d->defaultItems)
        item = {-1, 0};
    // Types and names are cleared together: a name number left behind would make
    // CharDefaultItems_Resolve fill the slot again with the old item.
    std::memset(d->defaultItemNames, 0, sizeof d->defaultItemNames);
}
void DefaultItem(QoFPar* r) {
    CharTypeData* d = Data();
    if (!d)
        return;
    ClearItemsOnce(d);
    CharDefaultItem* slot = nullptr;
    // A slot is free when its type is -1. An item whose type is not known yet holds
    // kCharDefaultItemPending instead, so it is not taken for a free slot. A sixth item finds none
    // and is ignored.
    for (CharDefaultItem& item : d->defaultItems)
        if (item.itemType == -1) {
            slot = &item;
            break;
        }
    if (!slot)
        return;
    Scratch scratch;
    const char* name = Word(r, scratch);
    slot->itemType = int16_t(GizItems_FindTypeIndex(nullptr, name));
    // The item types are a level's: the name is kept, and the type index
    // found again when a level's types are in place.
    const int32_t kept = CharDefaultItem_KeepName(name);
    // Without a kept name the slot stays as the lookup left it and the options are not read. If
    // the lookup gave -1 as well, the slot still counts as free and the next "default_item" uses
    // it.
    if (kept <= 0)
        return;
    d->defaultItemNames[slot - d->defaultItems] = uint8_t(kept);
    // Marks the slot as taken while its type is unknown. Left at -1 it would be overwritten by the
    // next "default_item" line, although its name is already noted.
    if (slot->itemType == -1)
        slot->itemType = kCharDefaultItemPending;
    for (const char* word; (word = Word(r, scratch)) != nullptr;)
        if (Is(word, "always_got"))
            slot->flags |= 1;
}
void ClearDefaultItems(QoFPar*) {
    CharTypeData* d = Data();
    if (!d)
        return;
    // This keyword empties the slots each time it appears, also after items of the same text.
    // Setting the bit tells the next "default_item" that the emptying is done.
    CharConfig_Context.seen |= kCharConfigSeenItemsCleared;
    for (CharDefaultItem& item : d->defaultItems)
        item = {-1, 0};
    std::memset(d->defaultItemNames, 0, sizeof d->defaultItemNames);
}

// ---- Customiser parts -----------------------------------------------------------------------

// A name under 32 characters into a part field; marks the block as having data.
void PartName(QoFPar* r, char* field, int32_t capacity) {
    Scratch scratch;
    const char* word = Word(r, scratch);
    // A name of 32 characters or more is refused as a whole and not cut, and the field keeps its
    // former text. The part's data flag is then not raised either.
    if (!word || !Data() || std::strlen(word) >= 32)
        return;
    QoStrNCpy(field, word, capacity);
    CharConfig_Context.parts.hasData |= 1;
}
template <char (SuperCharParts::*Field)[kSuperCharObjectChars]>
void PartObject(QoFPar* r) {
    PartName(r, CharConfig_Context.parts.*Field, kSuperCharObjectChars);
}
template <int32_t Texture>
void PartTexture(QoFPar* r) {
    PartName(r, CharConfig_Context.parts.textures[Texture], kSuperCharTextureChars);
}
void SuperFace(QoFPar* r) {
    Scratch scratch;
    const char* word = Word(r, scratch);
    if (!word || !Data())
        return;
    const int32_t index = CharList_FindByName(word);
    // The index is stored even if the face was not found, which takes back an earlier face. The
    // data flag goes up only for a type that exists, and a failed lookup does not lower it again.
    CharConfig_Context.parts.faceType = int16_t(index);
    if (index >= 0)
        CharConfig_Context.parts.hasData |= 1;
}

// ---- Options until the end of the line ---------------------------------------------------

void AwkwardShape(QoFPar* r) {
    CharTypeData* d = Data();
    if (!d)
        return;
    int32_t slot = 0;
    // A shape counts as present once its locator is set, so the first 255 marks the free place. A
    // line without a valid "locator" leaves its place free, and the next "awkward_shape" starts
    // over in it. That is why mode and radius are reset below: they may hold values from such a
    // line. After four shapes further lines are ignored.
    while (slot < 4 && d->awkwardLocators[slot] != 255)
        ++slot;
    if (slot == 4)
        return;
    d->awkwardModes[slot] = 0;
    d->awkwardRadii[slot] = 0.0f;
    Scratch scratch;
    for (const char* word; (word = Word(r, scratch)) != nullptr;) {
        if (Is(word, "locator")) {
            const int32_t n = QoFParGetInt(r);
            if (IsLocator(n))
                d->awkwardLocators[slot] = uint8_t(n);
        } else if (Is(word, "terrain")) {
            d->awkwardModes[slot] = 1;
        } else if (Is(word, "terrain_xz")) {
            d->awkwardModes[slot] = 2;
        } else if (Is(word, "terrain_xz_with_radius")) {
            d->awkwardModes[slot] = 3;
        } else if (Is(word, "terrain_xz_loc")) {
            d->awkwardModes[slot] = 4;
        } else if (Is(word, "radius")) {
            d->awkwardRadii[slot] = std::fabs(QoFParGetFloat(r));
        }
    }
}

void WheelBase(QoFPar* r) {
    CharTypeData* d = Data();
    if (!d)
        return;
    // The keyword switches the wheel base on and resets the pivot and the one-back-wheel flag,
    // which therefore have to be given again on each line. The four distances are not reset and
    // keep their former values when a line leaves them out.
    Apply(kAbility, B(21), true);
    d->wheelPivot = 0;
    Apply(kF3, B(8), false);
    static const char* const kPivots[] = {"centre", "back_only", "front_only", "back_to_front",
                                          "front_to_back"};
    Scratch scratch;
    for (const char* word; (word = Word(r, scratch)) != nullptr;) {
        if (Is(word, "off")) {
            // "off" takes back the ability and ends the line. Distances read before it on the same
            // line stay stored; options after it are not read.
            Apply(kAbility, B(21), false);
            return;
        }
        if (Is(word, "front_x"))
            d->wheelFrontX = std::fabs(QoFParGetFloat(r));
        else if (Is(word, "back_x"))
            d->wheelBackX = std::fabs(QoFParGetFloat(r));
        else if (Is(word, "front_z"))
            d->wheelFrontZ = QoFParGetFloat(r);
        else if (Is(word, "back_z"))
            d->wheelBackZ = QoFParGetFloat(r);
        else if (Is(word, "one_back_wheel"))
            Apply(kF3, B(8), true);
        else if (Is(word, "pivot")) {
            Scratch name;
            const int32_t pivot = QoStrFindInList(kPivots, 5, Word(r, name));
            // The position in the list plus one, so that 0 means no pivot was given: "centre" is 1
            // and "front_to_back" is 5. An unknown name leaves the 0 set above.
            if (pivot >= 0)
                d->wheelPivot = uint8_t(pivot + 1);
        }
    }
}

void CombatRoll(QoFPar* r) {
    if (!Data())
        return;
    // The roll and its two options start from a known state on each line, so an option from an
    // earlier line does not carry over. "off" clears the ability but does not end the reading, so
    // options after it still set their flags.
    Apply(kAbility, B(30), true);
    Apply(kF1, B(31), false);
    Apply(kF2, B(0), false);
    Scratch scratch;
    for (const char* word; (word = Word(r, scratch)) != nullptr;) {
        if (Is(word, "off"))
            Apply(kAbility, B(30), false);
        else if (Is(word, "can_get_up"))
            Apply(kF1, B(31), true);
        else if (Is(word, "can_direct_land"))
            Apply(kF2, B(0), true);
    }
}

void HasWhip(QoFPar* r) {
    CharTypeData* d = Data();
    if (!d)
        return;
    Apply(kF2, kCharTypeHasWhip, true);
    // A plain "has_whip" is complete: the type called "whip" and texture 5 are in place before the
    // options are read, and "char" or "tex" replace them only when a name follows.
    d->whipType = int16_t(CharList_FindByName("whip"));
    d->whipTexture = 5;
    Scratch scratch;
    for (const char* word; (word = Word(r, scratch)) != nullptr;) {
        Scratch name;
        if (Is(word, "off")) {
            Apply(kF2, kCharTypeHasWhip, false);
            // The whip type goes along with the flag, so code that checks either of them finds no
            // whip. The texture is left as it is.
            d->whipType = -1;
            return;
        }
        if (Is(word, "char")) {
            if (const char* type = Word(r, name))
                d->whipType = int16_t(CharList_FindByName(type));
        } else if (Is(word, "tex")) {
            if (const char* texture = Word(r, name))
                d->whipTexture = WhipTexture_FromName(texture, d->whipTexture);
        }
    }
}

void Boomerang(QoFPar* r) {
    CharTypeData* d = Data();
    if (!d)
        return;
    d->boomerang = nullptr;
    Apply(kAbility, B(29), false);
    Scratch scratch;
    // The ability follows the lookup: it is cleared first and set again only for a boomerang type
    // that exists, so the flag and the pointer agree. An unknown name takes away a boomerang set
    // earlier.
    d->boomerang = Boomerang_FindType(Word(r, scratch));
    if (d->boomerang)
        Apply(kAbility, B(29), true);
}

void SpellList(QoFPar* r) {
    CharTypeData* d = Data();
    if (!d)
        return;
    int32_t position = 0;
    // Each line fills the next of three places, and a place is free while its slot is 255. A
    // fourth line is ignored.
    while (position < 3 && d->spells[position].slot != 255)
        ++position;
    if (position == 3)
        return;
    CharSpellSlot& slot = d->spells[position];
    Scratch scratch;
    for (const char* word; (word = Word(r, scratch)) != nullptr;) {
        // Storing the position takes the place, and it happens inside the loop, so a line without
        // options leaves the place free for the next one. From the first option on it is taken,
        // even if that option is not known.
        slot.slot = uint8_t(position);
        if (Is(word, "level")) {
            const int32_t level = QoFParGetInt(r);
            // The text counts levels from 1 and the field from 0: 1 to 3 become 0 to 2. Level 0 is
            // also let through and wraps to 255 in the byte. Numbers outside 0 to 3 leave the
            // field as it was.
            if (level >= 0 && level <= 3)
                slot.level = uint8_t(level - 1);
        } else if (Is(word, "name")) {
            Scratch name;
            const char* spell = Word(r, name);
            if (Is(spell, "mindcontrol"))
                slot.spell = 33;
            else if (Is(spell, "stormcall"))
                slot.spell = 35;
            else if (Is(spell, "frostbind"))
                slot.spell = 36;
            else
                slot.spell = uint8_t(BoltType_FindByName(spell, nullptr));
        }
    }
}

void ForceType(QoFPar* r) {
    CharTypeData* d = Data();
    if (!d)
        return;
    Scratch scratch;
    // The last word of the line decides, since each word sets the field anew: "XY" gives 1, "Y"
    // gives 2 and another word 0. A line without words changes nothing.
    for (const char* word; (word = Word(r, scratch)) != nullptr;)
        d->forceType = Is(word, "XY") ? 1 : Is(word, "Y") ? 2 : 0;
}

template <int32_t Index>
void TimeBaseUpdate(QoFPar* r) {
    float time = 0.0f;
    int32_t step = 0;
    // Time and step belong together: if one is missing nothing is stored, and the seen bit does
    // not go up. The step is cut to a byte.
    if (!NextFloat(r, &time) || !NextInt(r, &step))
        return;
    if (CharTypeData* d = Data()) {
        d->timeBaseTimes[Index] = time;
        d->timeBaseSteps[Index] = uint8_t(step);
        CharConfig_Context.seen |= kCharConfigSeenTimeBase;
    }
}

void VehicleSetup(QoFPar* r) {
    Scratch scratch;
    const char* word = Word(r, scratch);
    CharTypeData* d = Data();
    if (!word || !d)
        return;
    // Clearing the whole field first, and copying at most one byte less than its size, leaves an
    // end mark even for a word that has to be cut. It also removes the tail of a longer earlier
    // name.
    std::memset(d->vehicleSetup, 0, sizeof d->vehicleSetup);
    std::strncpy(d->vehicleSetup, word, sizeof d->vehicleSetup - 1);
}

// ---- Accepted and ignored -----------------------------------------------------------------

void SkipWord(QoFPar* r) { QoFParGetWord(r); }
// For keywords that are known but have no effect here. The words behind them stay unread, while
// SkipWord takes one word off the line.
void Ignore(QoFPar*) {}

}  // namespace CharDefKw
}  // namespace

// Several words may share a handler, as "name" and "name_char" do, and the template arguments say
// what it writes: field, slot, or flag word and bits. The size is kCharDefKeywordCount plus one
// for the closing null entry. A new keyword needs that constant raised, since too many entries do
// not compile, while too few are filled up with null ones. Before taking a bit for a new flag,
// look for it in the handlers as well, since some, such as CombatRoll, set bits that no line here
// shows.
const QoFParCommand CharDef_Keywords[kCharDefKeywordCount + 1] = {
    {"use_model", CharDefKw::UseModel},
    {"name_id", CharDefKw::NameId},
    {"name", CharDefKw::Name},
    {"name_char", CharDefKw::Name},
    {"mass", CharDefKw::Default<0>},
    {"radius", CharDefKw::Default<1>},
    {"miny", CharDefKw::Default<2>},
    {"maxy", CharDefKw::Default<3>},
    {"scale", CharDefKw::Default<4>},
    {"load_face_anims", CharDefKw::Flag<CharDefKw::kModel, kCharTypeLoadFaceAnims>},
    {"painting_only", CharDefKw::Painting<1>},
    {"painting_never", CharDefKw::Painting<2>},
    {"super_face", CharDefKw::SuperFace},
    {"super_hat_obj", CharDefKw::PartObject<&SuperCharParts::hatObject>},
    {"super_hair_obj", CharDefKw::PartObject<&SuperCharParts::hairObject>},
    {"super_head_obj", CharDefKw::PartObject<&SuperCharParts::headObject>},
    {"super_hat_tex", CharDefKw::PartTexture<kSuperCharTexHat>},
    {"super_hair_tex", CharDefKw::PartTexture<kSuperCharTexHair>},
    {"super_head_tex", CharDefKw::PartTexture<kSuperCharTexHead>},
    {"super_head_front_tex", CharDefKw::PartTexture<kSuperCharTexHead>},
    {"super_head_back_tex", CharDefKw::PartTexture<kSuperCharTexHeadBack>},
    {"super_cape_tex", CharDefKw::PartTexture<kSuperCharTexCape>},
    {"super_arms_tex", CharDefKw::PartTexture<kSuperCharTexArms>},
    {"super_hands_tex", CharDefKw::PartTexture<kSuperCharTexHands>},
    {"super_body_tex", CharDefKw::PartTexture<kSuperCharTexBody>},
    {"super_back_tex", CharDefKw::PartTexture<kSuperCharTexBack>},
    {"super_pants_tex", CharDefKw::PartTexture<kSuperCharTexPants>},
    {"super_legs_tex", CharDefKw::PartTexture<kSuperCharTexLegs>},
    {"super_beard_tex", CharDefKw::PartTexture<kSuperCharTexBeard>},
    {"super_glasses_left_tex", CharDefKw::PartTexture<kSuperCharTexGlassesLeft>},
    {"super_glasses_right_tex", CharDefKw::PartTexture<kSuperCharTexGlassesRight>},
    {"super_skirt_tex", CharDefKw::PartTexture<kSuperCharTexSkirt>},
    {"hair_layer",
     CharDefKw::LayerWithParts<&CharTypeData::hairLayer, &CharConfigContext::hairLayer,
                               &SuperCharParts::hairLayer>},
    {"cape_layer", CharDefKw::CapeLayer},
    {"hat_layer", CharDefKw::LayerWithParts<&CharTypeData::hatLayer, &CharConfigContext::hatLayer,
                                            &SuperCharParts::hatLayer>},
    {"hair_layer_index",
     CharDefKw::LayerWithParts<&CharTypeData::hairLayer, &CharConfigContext::hairLayer,
                               &SuperCharParts::hairLayer>},
    {"cape_layer_index", CharDefKw::CapeLayer},
    {"hat_layer_index",
     CharDefKw::LayerWithParts<&CharTypeData::hatLayer, &CharConfigContext::hatLayer,
                               &SuperCharParts::hatLayer>},
    {"fixed_layers", CharDefKw::Flag<CharDefKw::kF1, CharDefKw::B(15)>},
    {"crowd_character", CharDefKw::Flag<CharDefKw::kF1, CharDefKw::B(16)>},
    {"skin_group", CharDefKw::SkinGroup},
    {"layers_default", CharDefKw::LayersDefault},
    {"layers", CharDefKw::LayersDefault},
    {"layers_special", CharDefKw::LayersDefault},
    {"layers_high", CharDefKw::LayersHigh},
    {"layers_medium", CharDefKw::LayersMedium},
    {"layers_low", CharDefKw::LayersOnly<kCharLayersLow>},
    {"layers_dead", CharDefKw::LayersOnly<kCharLayersDead>},
    {"layers_refractionfix", CharDefKw::LayersOnly<kCharLayersRefractionFix>},
    {"ride_layersoff", CharDefKw::LayersOnly<kCharLayersRideHidden>},
    {"super_hair_layer",
     CharDefKw::PartsLayerKeyword<&CharConfigContext::hairLayer, &SuperCharParts::hairLayer>},
    {"super_head_layer",
     CharDefKw::PartsLayerKeyword<&CharConfigContext::headLayer, &SuperCharParts::headLayer>},
    {"super_hat_layer",
     CharDefKw::PartsLayerKeyword<&CharConfigContext::hatLayer, &SuperCharParts::hatLayer>},
    {"super_hair_layer_index",
     CharDefKw::PartsLayerKeyword<&CharConfigContext::hairLayer, &SuperCharParts::hairLayer>},
    {"super_head_layer_index",
     CharDefKw::PartsLayerKeyword<&CharConfigContext::headLayer, &SuperCharParts::headLayer>},
    {"super_hat_layer_index",
     CharDefKw::PartsLayerKeyword<&CharConfigContext::hatLayer, &SuperCharParts::hatLayer>},
    {"bsa_default", CharDefKw::SkipWord},
    {"bsa_always", CharDefKw::Ignore},
    {"anim_start", CharDefKw::Ignore},
    {"anim_include", CharDefKw::Ignore},
    {"collision_locator", CharDefKw::Single<kCharLocCollision>},
    {"weapon_locator", CharDefKw::SingleIn<&CharTypeData::weaponLocators, 0>},
    {"weapon_locator_1", CharDefKw::SingleIn<&CharTypeData::weaponLocators, 0>},
    {"weapon_locator_2", CharDefKw::SingleIn<&CharTypeData::weaponLocators, 1>},
    {"weapon_locator_3", CharDefKw::SingleIn<&CharTypeData::weaponLocators, 2>},
    {"weapon_locator_4", CharDefKw::SingleIn<&CharTypeData::weaponLocators, 3>},
    {"weapon_shoot_locator", CharDefKw::SingleIn<&CharTypeData::weaponShootLocators, 0>},
    {"weapon_shoot_locator_1", CharDefKw::SingleIn<&CharTypeData::weaponShootLocators, 0>},
    {"weapon_shoot_locator_2", CharDefKw::SingleIn<&CharTypeData::weaponShootLocators, 1>},
    {"weapon_shoot_locator_3", CharDefKw::SingleIn<&CharTypeData::weaponShootLocators, 2>},
    {"weapon_shoot_locator_4", CharDefKw::SingleIn<&CharTypeData::weaponShootLocators, 3>},
    {"shield_locator", CharDefKw::Single<kCharLocShield>},
    {"throw_locator", CharDefKw::Single<kCharLocThrow>},
    {"place_locator", CharDefKw::Single<kCharLocPlace>},
    {"grapple_gun_locator", CharDefKw::GrappleGunLocator},
    {"grapple_locator", CharDefKw::GrappleLocators},
    {"grapple_locators", CharDefKw::GrappleLocators},
    {"extra_character_locator", CharDefKw::Single<kCharLocExtraCharacter>},
    {"charplatform_locator", CharDefKw::Single<kCharLocCharPlatform>},
    {"cable_locator", CharDefKw::Single<kCharLocCable>},
    {"mixer_count_locator", CharDefKw::Single<kCharLocMixerCount>},
    {"mixer_use_locator", CharDefKw::Single<kCharLocMixerUse>},
    {"pivot_locator", CharDefKw::SingleIn<&CharTypeData::pivotLocators, 0>},
    {"pivot_locator_1", CharDefKw::SingleIn<&CharTypeData::pivotLocators, 0>},
    {"pivot_locator_2", CharDefKw::SingleIn<&CharTypeData::pivotLocators, 1>},
    {"ride_locator", CharDefKw::Single<kCharLocRide>},
    {"poo_locator", CharDefKw::Single<kCharLocPoo>},
    {"boost_locator", CharDefKw::Single<kCharLocBoost>},
    {"tgtsight_locator", CharDefKw::Single<kCharLocTargetSight>},
    {"head_locator", CharDefKw::Single<kCharLocHead>},
    {"rocket_locator", CharDefKw::Single<kCharLocRocket>},
    {"thingy_locator", CharDefKw::Single<kCharLocThingy>},
    {"helmet_locator", CharDefKw::Single<kCharLocHelmet>},
    {"hat_locator", CharDefKw::Single<kCharLocHat>},
    {"shadow_locators", CharDefKw::LocatorSet<&CharTypeData::shadowLocators>},
    {"thrust_locators", CharDefKw::LocatorSet<&CharTypeData::thrustLocators>},
    {"hand_locators", CharDefKw::Pair<&CharTypeData::handLocators>},
    {"streak_locators", CharDefKw::StreakLocators<0>},
    {"streak_1_locators", CharDefKw::StreakLocators<0>},
    {"streak_2_locators", CharDefKw::StreakLocators<1>},
    {"streak_3_locators", CharDefKw::StreakLocators<2>},
    {"streak_4_locators", CharDefKw::StreakLocators<3>},
    {"headlight_start", CharDefKw::HeadlightStart},
    {"backpack_locators", CharDefKw::Pair<&CharTypeData::backpackLocators>},
    {"splat_locators", CharDefKw::LocatorSet<&CharTypeData::splatLocators>},
    {"debris_locators", CharDefKw::Pair<&CharTypeData::debrisLocators>},
    {"define_locator", CharDefKw::DefineLocator},
    {"head_joint", CharDefKw::Single<kCharLocHeadJoint>},
    {"cloak_joint", CharDefKw::Single<kCharLocCloakJoint>},
    {"cloak_joint2", CharDefKw::Single<kCharLocCloakJoint2>},
    {"sfx_die", CharDefKw::Sound<kCharSoundDie>},
    {"sfx_hurt", CharDefKw::Sound<kCharSoundHurt>},
    {"sfx_doomed", CharDefKw::Sound<kCharSoundDoomed>},
    {"sfx_grunt", CharDefKw::Sound<kCharSoundGrunt>},
    {"sfx_engine", CharDefKw::EngineSound},
    {"sfx_engine_start", CharDefKw::Sound<kCharSoundEngineStart>},
    {"sfx_engine_idle", CharDefKw::Sound<kCharSoundEngineIdle>},
    {"sfx_shoot", CharDefKw::Sound<kCharSoundShoot>},
    {"sfx_footstep", CharDefKw::Sound<kCharSoundFootstep>},
    {"sfx_footsteps", CharDefKw::Sound<kCharSoundFootstep>},
    {"sfx_chatter", CharDefKw::Sound<kCharSoundChatter>},
    {"chatter_delay", CharDefKw::Byte<&CharTypeData::chatterDelay>},
    {"sfx_sword", CharDefKw::Sound<kCharSoundSword>},
    {"sfx_sabre", CharDefKw::Sound<kCharSoundSword>},
    {"sfx_punch", CharDefKw::Sound<kCharSoundPunch>},
    {"sfx_punch_hit", CharDefKw::Sound<kCharSoundPunchHit>},
    {"sfx_beepbeep", CharDefKw::Sound<kCharSoundBeepBeep>},
    {"sfx_phobia", CharDefKw::Sound<kCharSoundPhobia>},
    {"sfx_misc", CharDefKw::MiscSound},
    {"clear_sfx_misc", CharDefKw::ClearMiscSounds},
    {"sfx_land_normal", CharDefKw::Sound<kCharSoundLandNormal>},
    {"sfx_land_lunge", CharDefKw::Sound<kCharSoundLandLunge>},
    {"sfx_land_slam", CharDefKw::Sound<kCharSoundLandSlam>},
    {"sfx_land_combatroll", CharDefKw::Sound<kCharSoundLandCombatRoll>},
    {"sfx_siren", CharDefKw::Sound<kCharSoundSiren>},
    {"customisable", CharDefKw::Byte<&CharTypeData::customisable>},
    {"customiser_identity", CharDefKw::CustomiserIdentity},
    {"alter_ego", CharDefKw::TypeRef<&CharTypeData::alterEgo>},
    {"hero", CharDefKw::Flag<CharDefKw::kF2, CharDefKw::B(20)>},
    {"villain", CharDefKw::Flag<CharDefKw::kF2, CharDefKw::B(21)>},
    {"no_collision", CharDefKw::Flag<CharDefKw::kF3, CharDefKw::B(27)>},
    {"no_weapon_check", CharDefKw::Flag<CharDefKw::kF3, CharDefKw::B(28)>},
    {"smash_vehicle_proximities", CharDefKw::Flag<CharDefKw::kF3, CharDefKw::B(29)>},
    {"use_awkward_shapes", CharDefKw::Flag<CharDefKw::kF3, CharDefKw::B(30)>},
    {"throw_kill_parts_up", CharDefKw::Flag<CharDefKw::kF3, CharDefKw::B(31)>},
    {"cloak_up_angle", CharDefKw::Degrees<&CharTypeData::cloakUpAngle>},
    {"cloak_down_angle", CharDefKw::Degrees<&CharTypeData::cloakDownAngle>},
    {"viewrange", CharDefKw::Float<&CharTypeData::viewRange>},
    {"heardistance", CharDefKw::Float<&CharTypeData::hearDistance>},
    {"max_viewheight", CharDefKw::Float<&CharTypeData::viewHeightMax>},
    {"min_viewheight", CharDefKw::Float<&CharTypeData::viewHeightMin>},
    {"mediumres_swapdist", CharDefKw::Float<&CharTypeData::mediumSwapDistance>},
    {"lowres_swapdist", CharDefKw::Float<&CharTypeData::lowSwapDistance>},
    {"mediumres_swapdist_pc", CharDefKw::Float<&CharTypeData::mediumSwapDistance>},
    {"lowres_swapdist_pc", CharDefKw::Float<&CharTypeData::lowSwapDistance>},
    {"turn_rate", CharDefKw::TurnRate<&CharTypeData::turnRate, kCharConfigSeenTurnRate>},
    {"turn_rate_1", CharDefKw::TurnRate<&CharTypeData::turnRate, kCharConfigSeenTurnRate>},
    {"turn_rate_2", CharDefKw::TurnRate<&CharTypeData::turnRate2, kCharConfigSeenTurnRate2>},
    {"banking", CharDefKw::Float<&CharTypeData::banking>},
    {"banking2", CharDefKw::Float<&CharTypeData::banking2>},
    {"thrust_draw_scale", CharDefKw::Float<&CharTypeData::thrustDrawScale>},
    {"thrust_scale", CharDefKw::Float<&CharTypeData::thrustDrawScale>},
    {"can_be_towed", CharDefKw::Flag<CharDefKw::kF1, CharDefKw::B(0)>},
    {"use_special", CharDefKw::Flag<CharDefKw::kF1, CharDefKw::B(1)>},
    {"get_torpedos", CharDefKw::Flag<CharDefKw::kF1, CharDefKw::B(2)>},
    {"dragbomb", CharDefKw::Flag<CharDefKw::kF1, CharDefKw::B(3)>},
    {"dont_tb_update", CharDefKw::Flag<CharDefKw::kAbility, CharDefKw::B(2)>},
    {"explode_on_impact", CharDefKw::Flag<CharDefKw::kF1, CharDefKw::B(7)>},
    {"immune_to_explosions", CharDefKw::Flag<CharDefKw::kF1, CharDefKw::B(8)>},
    {"always_check_anims", CharDefKw::Flag<CharDefKw::kF3, CharDefKw::B(21)>},
    {"torpedo_target", CharDefKw::Flag<CharDefKw::kF1, CharDefKw::B(5)>},
    {"zap_first", CharDefKw::Flag<CharDefKw::kF1, CharDefKw::B(6)>},
    {"zap_only", CharDefKw::Flag<CharDefKw::kF5, CharDefKw::B(12)>},
    {"vehicle_explosion", CharDefKw::Flag<CharDefKw::kF1, CharDefKw::B(9)>},
    {"choke", CharDefKw::Flag<CharDefKw::kF4, CharDefKw::B(27)>},
    {"lightning", CharDefKw::Flag<CharDefKw::kF4, CharDefKw::B(28)>},
    {"levitation", CharDefKw::Flag<CharDefKw::kF4, CharDefKw::B(29)>},
    {"resist_zap", CharDefKw::Flag<CharDefKw::kAbility, CharDefKw::B(14)>},
    {"ghost", CharDefKw::Flag<CharDefKw::kAbility, CharDefKw::B(15)>},
    {"has_no_turn", CharDefKw::Flag<CharDefKw::kAbility, CharDefKw::B(16)>},
    {"speed_up_time", CharDefKw::Float<&CharTypeData::speedUpTime>},
    {"speedup_time", CharDefKw::Float<&CharTypeData::speedUpTime>},
    {"slow_down_time", CharDefKw::Float<&CharTypeData::slowDownTime>},
    {"slowdown_time", CharDefKw::Float<&CharTypeData::slowDownTime>},
    {"jump_move_speed_scale", CharDefKw::Float<&CharTypeData::jumpMoveSpeedScale>},
    {"loop_height", CharDefKw::Float<&CharTypeData::loopHeight>},
    {"no_tiptoe", CharDefKw::Flag<CharDefKw::kAbility, CharDefKw::B(3)>},
    {"already_got_hat", CharDefKw::Flag<CharDefKw::kAbility, CharDefKw::B(4)>},
    {"not_got_hat", CharDefKw::Clear<CharDefKw::kAbility, CharDefKw::B(4)>},
    {"punch_weapon_out", CharDefKw::Flag<CharDefKw::kAbility, CharDefKw::B(5)>},
    {"can_take_over", CharDefKw::Flag<CharDefKw::kAbility, CharDefKw::B(6)>},
    {"variant_limits_take_over", CharDefKw::TakeOverVariant},
    {"turning_circle", CharDefKw::Flag<CharDefKw::kAbility, CharDefKw::B(8)>},
    {"slide_orientation", CharDefKw::Flag<CharDefKw::kAbility, CharDefKw::B(9)>},
    {"can_use_cable", CharDefKw::Flag<CharDefKw::kAbility, CharDefKw::B(10)>},
    {"extra_toggle", CharDefKw::Flag<CharDefKw::kAbility, CharDefKw::B(31)>},
    {"can_flatten", CharDefKw::Flag<CharDefKw::kAbility, CharDefKw::B(12)>},
    {"can_destroy_shiny", CharDefKw::Set<CharDefKw::kF5, CharDefKw::B(13)>},
    {"flatten_die", CharDefKw::Flag<CharDefKw::kF3, CharDefKw::B(4)>},
    {"can_blend_to_shoot", CharDefKw::Flag<CharDefKw::kF3, CharDefKw::B(6)>},
    {"can_blend_to_punch", CharDefKw::Flag<CharDefKw::kF3, CharDefKw::B(7)>},
    {"supercounter_character", CharDefKw::Flag<CharDefKw::kF3, CharDefKw::B(9)>},
    {"critter", CharDefKw::Flag<CharDefKw::kF3, CharDefKw::B(10)>},
    {"tightrope_walk", CharDefKw::Flag<CharDefKw::kAbility, CharDefKw::B(19)>},
    {"car_wheels", CharDefKw::Flag<CharDefKw::kAbility, CharDefKw::B(20)>},
    {"cannot_take_over", CharDefKw::Flag<CharDefKw::kF4, CharDefKw::B(13)>},
    {"cannot_release_take_over", CharDefKw::Flag<CharDefKw::kF4, CharDefKw::B(14)>},
    {"auto_release_coupled_take_over", CharDefKw::Flag<CharDefKw::kF4, CharDefKw::B(15)>},
    {"is_a_girl", CharDefKw::Set<CharDefKw::kAbility, CharDefKw::B(17)>},
    {"is_a_boy", CharDefKw::Clear<CharDefKw::kAbility, CharDefKw::B(17)>},
    {"icon", CharDefKw::Icon},
    {"weapon", CharDefKw::Weapon},
    {"default_item", CharDefKw::DefaultItem},
    {"clear_default_items", CharDefKw::ClearDefaultItems},
    {"shield_hit_points", CharDefKw::Byte<&CharTypeData::shieldHitPoints>},
    {"stop_speed", CharDefKw::Float<&CharTypeData::stopSpeed>},
    {"idle_speed", CharDefKw::Float<&CharTypeData::idleSpeed>},
    {"tiptoe_speed", CharDefKw::Float<&CharTypeData::tiptoeSpeed>},
    {"walk_speed", CharDefKw::Float<&CharTypeData::walkSpeed>},
    {"run_speed", CharDefKw::Float<&CharTypeData::runSpeed>},
    {"hover_down_speed", CharDefKw::Float<&CharTypeData::hoverDownSpeed>},
    {"backwards_factor", CharDefKw::Float<&CharTypeData::backwardsFactor>},
    {"air_gravity", CharDefKw::Float<&CharTypeData::gravity>},
    {"jump_speed", CharDefKw::Float<&CharTypeData::jumpSpeed>},
    {"jump_2_speed", CharDefKw::Float<&CharTypeData::jump2Speed>},
    {"acceleration", CharDefKw::Float<&CharTypeData::acceleration>},
    {"streak", CharDefKw::StreakColours},
    {"streak_col", CharDefKw::StreakColours},
    {"hit_points", CharDefKw::Byte<&CharTypeData::hitPoints>},
    {"furniture", CharDefKw::Ignore},
    {"baddie", CharDefKw::Flag<CharDefKw::kKind, CharDefKw::B(2)>},
    {"sorn", CharDefKw::Flag<CharDefKw::kKind, CharDefKw::B(3)>},
    {"magic", CharDefKw::Flag<CharDefKw::kKind, CharDefKw::B(3)>},
    {"robot", CharDefKw::Flag<CharDefKw::kKind, CharDefKw::B(4)>},
    {"robot_heavy", CharDefKw::Flag<CharDefKw::kKind, CharDefKw::B(4) | CharDefKw::B(5)>},
    {"robot_fast", CharDefKw::Flag<CharDefKw::kKind, CharDefKw::B(4) | CharDefKw::B(6)>},
    {"cannon", CharDefKw::Flag<CharDefKw::kAbility, CharDefKw::B(11)>},
    {"bounty_hunter", CharDefKw::Flag<CharDefKw::kKind, CharDefKw::B(24)>},
    {"blaster", CharDefKw::Flag<CharDefKw::kKind, CharDefKw::B(7) | CharDefKw::B(28)>},
    {"teleport", CharDefKw::Flag<CharDefKw::kKind, CharDefKw::B(18)>},
    {"zipup", CharDefKw::Flag<CharDefKw::kKind, CharDefKw::B(20)>},
    {"untargetable", CharDefKw::Flag<CharDefKw::kKind, CharDefKw::B(19)>},
    {"always_targetable", CharDefKw::Flag<CharDefKw::kF5, CharDefKw::B(11)>},
    {"orientate", CharDefKw::Flag<CharDefKw::kKind, CharDefKw::B(8)>},
    {"neutral", CharDefKw::Flag<CharDefKw::kKind, CharDefKw::B(9)>},
    {"complex_shadow", CharDefKw::Flag<CharDefKw::kKind, CharDefKw::B(16)>},
    {"complex_shadows", CharDefKw::Flag<CharDefKw::kKind, CharDefKw::B(16)>},
    {"shadow_orientation", CharDefKw::Flag<CharDefKw::kAbility, CharDefKw::B(21)>},
    {"can_open_doors", CharDefKw::Flag<CharDefKw::kKind, CharDefKw::B(10)>},
    {"non_stick", CharDefKw::Flag<CharDefKw::kKind, CharDefKw::B(11)>},
    {"can_shoot_offscreen", CharDefKw::Flag<CharDefKw::kKind, CharDefKw::B(12)>},
    {"can_fire", CharDefKw::Flag<CharDefKw::kKind, CharDefKw::B(28)>},
    {"dont_rotate_coupled", CharDefKw::Flag<CharDefKw::kF5, CharDefKw::B(14)>},
    {"use_pilot_skill", CharDefKw::Flag<CharDefKw::kF4, CharDefKw::B(31)>},
    {"pilot_skill_speed", CharDefKw::PilotSkill<0>},
    {"pilot_skill_turn", CharDefKw::PilotSkill<1>},
    {"pilot_skill_lift", CharDefKw::PilotSkill<2>},
    {"pilot_skill_control", CharDefKw::PilotSkill<3>},
    {"pilot_skill_shoot", CharDefKw::Flag<CharDefKw::kF5, CharDefKw::B(0)>},
    {"bolt_type", CharDefKw::BoltRef<&CharTypeData::boltType, &CharTypeData::defaultBoltType>},
    {"hold_bolt_type",
     CharDefKw::BoltRef<&CharTypeData::holdBoltType, &CharTypeData::defaultHoldBoltType>},
    {"torpedo_type",
     CharDefKw::BoltRef<&CharTypeData::torpedoType, &CharTypeData::defaultTorpedoType>},
    {"not_using_item_sys", CharDefKw::Set<CharDefKw::kF2, CharDefKw::B(31)>},
    {"can_poo", CharDefKw::Flag<CharDefKw::kF2, CharDefKw::B(11)>},
    {"can_super_carry", CharDefKw::Flag<CharDefKw::kF2, kCharTypeCanSuperCarry>},
    {"can_zap", CharDefKw::Flag<CharDefKw::kF2, CharDefKw::B(13)>},
    {"can_electrocute", CharDefKw::Flag<CharDefKw::kF4, CharDefKw::B(0)>},
    {"put_weapon_away_on_shoot", CharDefKw::Flag<CharDefKw::kF2, CharDefKw::B(14)>},
    {"always_stop_to_shoot", CharDefKw::Flag<CharDefKw::kF2, CharDefKw::B(15)>},
    {"second_shot_only", CharDefKw::Flag<CharDefKw::kF2, CharDefKw::B(16)>},
    {"no_start_punch_sfx", CharDefKw::Flag<CharDefKw::kF2, CharDefKw::B(17)>},
    {"single_jump_slam", CharDefKw::Flag<CharDefKw::kF2, CharDefKw::B(18)>},
    {"dont_draw_rider", CharDefKw::Flag<CharDefKw::kF2, CharDefKw::B(19)>},
    {"shoot_backwards", CharDefKw::Flag<CharDefKw::kF2, CharDefKw::B(22)>},
    {"fire_backwards", CharDefKw::Flag<CharDefKw::kF2, CharDefKw::B(22)>},
    {"curio", CharDefKw::Flag<CharDefKw::kKind, CharDefKw::B(26)>},
    {"curio_with_scene",
     CharDefKw::KindWithCopy<CharDefKw::B(26), CharDefKw::kF1, CharDefKw::B(11)>},
    {"curio_noscenewhenplayable", CharDefKw::Flag<CharDefKw::kF1, CharDefKw::B(22)>},
    {"lift_hover", CharDefKw::Flag<CharDefKw::kF1, CharDefKw::B(17)>},
    {"side_view", CharDefKw::Flag<CharDefKw::kF4, CharDefKw::B(10)>},
    {"sync_rider_anims", CharDefKw::Flag<CharDefKw::kF4, CharDefKw::B(11)>},
    {"freeze_flash", CharDefKw::Flag<CharDefKw::kF3, CharDefKw::B(22)>},
    {"shoot_turning_circle", CharDefKw::Flag<CharDefKw::kF3, CharDefKw::B(23)>},
    {"always_regenerate_hearts", CharDefKw::Flag<CharDefKw::kF3, CharDefKw::B(25)>},
    {"always_fast_build", CharDefKw::Flag<CharDefKw::kF4, CharDefKw::B(1)>},
    {"can_always_dig", CharDefKw::Flag<CharDefKw::kF4, CharDefKw::B(2)>},
    {"can_always_fix", CharDefKw::Flag<CharDefKw::kF4, CharDefKw::B(3)>},
    {"climb_anything", CharDefKw::Flag<CharDefKw::kF4, CharDefKw::B(4)>},
    {"magnet_climb_anything", CharDefKw::Flag<CharDefKw::kF4, CharDefKw::B(5)>},
    {"can_always_magnet_climb", CharDefKw::Flag<CharDefKw::kF4, CharDefKw::B(6)>},
    {"torpedo_respawn", CharDefKw::Flag<CharDefKw::kF4, CharDefKw::B(7)>},
    {"glide_anytime", CharDefKw::Flag<CharDefKw::kF1, CharDefKw::B(18)>},
    {"can_communicate", CharDefKw::Flag<CharDefKw::kF1, CharDefKw::B(19)>},
    {"immune_to_magnets", CharDefKw::Flag<CharDefKw::kF1, CharDefKw::B(20)>},
    {"immune_to_magicpush", CharDefKw::Flag<CharDefKw::kF1, CharDefKw::B(21)>},
    {"immune_to_forcepush", CharDefKw::Flag<CharDefKw::kF1, CharDefKw::B(21)>},
    {"cannot_kill", CharDefKw::Flag<CharDefKw::kF1, CharDefKw::B(23)>},
    {"wait_for_weapon_in_out", CharDefKw::Flag<CharDefKw::kF1, CharDefKw::B(24)>},
    {"double_jump_hover", CharDefKw::Flag<CharDefKw::kF1, CharDefKw::B(25)>},
    {"no_category", CharDefKw::Flag<CharDefKw::kF1, CharDefKw::B(26)>},
    {"no_force", CharDefKw::Flag<CharDefKw::kF1, CharDefKw::B(27)>},
    {"no_magic", CharDefKw::Flag<CharDefKw::kF1, CharDefKw::B(27)>},
    {"white_flash", CharDefKw::Flag<CharDefKw::kF1, CharDefKw::B(28)>},
    {"buck_rider", CharDefKw::Flag<CharDefKw::kF1, CharDefKw::B(29)>},
    {"die_usecurrentlayers", CharDefKw::Flag<CharDefKw::kF1, CharDefKw::B(30)>},
    {"no_weapon_draw", CharDefKw::Flag<CharDefKw::kF2, CharDefKw::B(1)>},
    {"no_jump_fire", CharDefKw::Flag<CharDefKw::kF2, CharDefKw::B(2)>},
    {"hover_over_mud", CharDefKw::Flag<CharDefKw::kF2, CharDefKw::B(3)>},
    {"toggle_if_not_in_collection", CharDefKw::Flag<CharDefKw::kF2, CharDefKw::B(4)>},
    {"toggle_if_in_curio_bonus", CharDefKw::Flag<CharDefKw::kF2, CharDefKw::B(5)>},
    {"deflect_bolts_in_curio_bonus", CharDefKw::Flag<CharDefKw::kF2, CharDefKw::B(6)>},
    {"has_grapple", CharDefKw::Flag<CharDefKw::kF2, CharDefKw::B(7)>},
    {"hover_wings", CharDefKw::Flag<CharDefKw::kF2, CharDefKw::B(8)>},
    {"has_whip", CharDefKw::HasWhip},
    {"can_scream", CharDefKw::Flag<CharDefKw::kF2, CharDefKw::B(23)>},
    {"respawn", CharDefKw::Flag<CharDefKw::kKind, CharDefKw::B(27)>},
    {"vehicle", CharDefKw::Vehicle},
    {"water_vehicle", CharDefKw::KindWithCopy<CharDefKw::B(13), CharDefKw::kF3, CharDefKw::B(13)>},
    {"floating_vehicle",
     CharDefKw::KindWithCopy<CharDefKw::B(13), CharDefKw::kF3, CharDefKw::B(13)>},
    {"flying_vehicle", CharDefKw::KindWithCopy<CharDefKw::B(13), CharDefKw::kF3, CharDefKw::B(14)>},
    {"helicopter", CharDefKw::Flag<CharDefKw::kF3, CharDefKw::B(15)>},
    {"super_turn", CharDefKw::Flag<CharDefKw::kF3, CharDefKw::B(26)>},
    {"fight_sequential", CharDefKw::Flag<CharDefKw::kF3, CharDefKw::B(16)>},
    {"sequential_fight", CharDefKw::Flag<CharDefKw::kF3, CharDefKw::B(16)>},
    {"only_active_when_taken_over", CharDefKw::Flag<CharDefKw::kKind, CharDefKw::B(29)>},
    {"dont_give_over_script_control", CharDefKw::Flag<CharDefKw::kF4, CharDefKw::B(16)>},
    {"only_animate_when_taken_over", CharDefKw::Flag<CharDefKw::kF3, CharDefKw::B(19)>},
    {"beast", CharDefKw::Flag<CharDefKw::kKind, CharDefKw::B(30)>},
    {"prefers_brawling", CharDefKw::Flag<CharDefKw::kKind, CharDefKw::B(31)>},
    {"dontpush", CharDefKw::Flag<CharDefKw::kKind, CharDefKw::B(14)>},
    {"dont_push", CharDefKw::Flag<CharDefKw::kKind, CharDefKw::B(14)>},
    {"dont_move_out_of_way", CharDefKw::Flag<CharDefKw::kAbility, CharDefKw::B(13)>},
    {"dontmove", CharDefKw::Flag<CharDefKw::kAbility, CharDefKw::B(7)>},
    {"dontfixtofloor", CharDefKw::Flag<CharDefKw::kF4, CharDefKw::B(18)>},
    {"no_slide", CharDefKw::Flag<CharDefKw::kF4, CharDefKw::B(19)>},
    {"builder_tester", CharDefKw::Flag<CharDefKw::kF4, CharDefKw::B(22)>},
    {"jetpack", CharDefKw::Flag<CharDefKw::kKind, CharDefKw::B(15)>},
    {"oldheadmovement", CharDefKw::Flag<CharDefKw::kKind, CharDefKw::B(17)>},
    {"marked", CharDefKw::Set<CharDefKw::kF2, CharDefKw::B(10)>},
    {"cannotbigjump", CharDefKw::Flag<CharDefKw::kKind, CharDefKw::B(21)>},
    {"no_offpath_teleport", CharDefKw::Flag<CharDefKw::kKind, CharDefKw::B(22)>},
    {"no_kill_parts", CharDefKw::Flag<CharDefKw::kKind, CharDefKw::B(25)>},
    {"high_jump", CharDefKw::Flag<CharDefKw::kAbility, CharDefKw::B(22)>},
    {"super_strength", CharDefKw::Flag<CharDefKw::kAbility, CharDefKw::B(23)>},
    {"bypass_security", CharDefKw::Flag<CharDefKw::kAbility, CharDefKw::B(25)>},
    {"techno", CharDefKw::Flag<CharDefKw::kAbility, CharDefKw::B(0)>},
    {"hazard_protection", CharDefKw::Flag<CharDefKw::kAbility, CharDefKw::B(26)>},
    {"wall_jump", CharDefKw::Flag<CharDefKw::kAbility, CharDefKw::B(27)>},
    {"boomerang", CharDefKw::Boomerang},
    {"boomerang_target", CharDefKw::Flag<CharDefKw::kF3, CharDefKw::B(17)>},
    {"tightrope_tilt", CharDefKw::Flag<CharDefKw::kAbility, CharDefKw::B(28)>},
    {"combat_roll", CharDefKw::CombatRoll},
    {"has_scene_element", CharDefKw::Flag<CharDefKw::kF1, CharDefKw::B(10)>},
    {"dont_turn", CharDefKw::Flag<CharDefKw::kF1, CharDefKw::B(12)>},
    {"wheelie", CharDefKw::Flag<CharDefKw::kF3, CharDefKw::B(3)>},
    {"no_jump", CharDefKw::Flag<CharDefKw::kF1, CharDefKw::B(13)>},
    {"no_shoot", CharDefKw::Flag<CharDefKw::kF1, CharDefKw::B(14)>},
    {"no_punch", CharDefKw::Flag<CharDefKw::kF4, CharDefKw::B(17)>},
    {"blobshadow_size", CharDefKw::Unsigned<&CharTypeData::blobShadowSize>},
    {"blobshadow_alpha", CharDefKw::Byte<&CharTypeData::blobShadowAlpha>},
    {"weight", CharDefKw::Unsigned<&CharTypeData::weight>},
    {"stun_die_chance", CharDefKw::Unsigned<&CharTypeData::stunDeathChance>},
    {"hover_height", CharDefKw::Float<&CharTypeData::hoverHeight>},
    {"hover_time", CharDefKw::Unsigned<&CharTypeData::hoverTime>},
    {"hover_always", CharDefKw::Set<CharDefKw::kF5, CharDefKw::B(1)>},
    {"maxheadturn", CharDefKw::Degrees<&CharTypeData::headTurnLimit>},
    {"maxheadtilt", CharDefKw::Degrees<&CharTypeData::headTiltLimit>},
    {"headrotrate", CharDefKw::Degrees<&CharTypeData::headTurnRate>},
    {"coinvalue", CharDefKw::CoinValue},
    {"coin_value", CharDefKw::CoinValue},
    {"timebaseupdate1", CharDefKw::TimeBaseUpdate<0>},
    {"timebaseupdate2", CharDefKw::TimeBaseUpdate<1>},
    {"timebaseupdate3", CharDefKw::TimeBaseUpdate<2>},
    {"timebaseupdate4", CharDefKw::TimeBaseUpdate<3>},
    {"rider_action", CharDefKw::RiderAction},
    {"ride_action", CharDefKw::RiderAction},
    {"dance_action", CharDefKw::Action<kCharActionDance>},
    {"idle_action", CharDefKw::Action<kCharActionIdle>},
    {"tiptoe_action", CharDefKw::Action<kCharActionTiptoe>},
    {"walk_action", CharDefKw::Action<kCharActionWalk>},
    {"run_action", CharDefKw::Action<kCharActionRun>},
    {"turn_action", CharDefKw::Action<kCharActionTurn>},
    {"special_action1", CharDefKw::Action<kCharActionSpecial1>},
    {"special_action2", CharDefKw::Action<kCharActionSpecial2>},
    {"pilot_skill_idle_action", CharDefKw::Action<kCharActionPilotIdle>},
    {"pilot_skill_walk_action", CharDefKw::Action<kCharActionPilotWalk>},
    {"pilot_skill_run_action", CharDefKw::Action<kCharActionPilotRun>},
    {"pilot_skill_turn_action", CharDefKw::Action<kCharActionPilotTurn>},
    {"pilot_skill_up_action", CharDefKw::Action<kCharActionPilotUp>},
    {"pilot_skill_down_action", CharDefKw::Action<kCharActionPilotDown>},
    {"up_action", CharDefKw::Action<kCharActionUp>},
    {"down_action", CharDefKw::Action<kCharActionDown>},
    {"phobia", CharDefKw::Phobia<&CharTypeData::phobias>},
    {"phobia_area", CharDefKw::Phobia<&CharTypeData::phobiaAreas>},
    {"member_of", CharDefKw::Membership},
    {"awkward_shape", CharDefKw::AwkwardShape},
    {"wheel_base", CharDefKw::WheelBase},
    {"wheelbase", CharDefKw::WheelBase},
    {"deflect_bolts", CharDefKw::Flag<CharDefKw::kF2, CharDefKw::B(24)>},
    {"can_deflect_bolts", CharDefKw::Flag<CharDefKw::kF2, CharDefKw::B(24)>},
    {"hose_locators", CharDefKw::HoseLocators},
    {"needs_paddling", CharDefKw::Flag<CharDefKw::kF2, CharDefKw::B(25)>},
    {"mind_control", CharDefKw::Flag<CharDefKw::kF2, CharDefKw::B(26)>},
    {"grabber_control", CharDefKw::Flag<CharDefKw::kF2, CharDefKw::B(27)>},
    {"float_high", CharDefKw::Flag<CharDefKw::kF2, CharDefKw::B(28)>},
    {"use_turnmul", CharDefKw::Flag<CharDefKw::kF3, CharDefKw::B(0)>},
    {"dont_trigger_vehicle_proximity", CharDefKw::Flag<CharDefKw::kF3, CharDefKw::B(1)>},
    {"wall_shuffle_face_wall", CharDefKw::Flag<CharDefKw::kF3, CharDefKw::B(2)>},
    {"DieAir_PunchChance", CharDefKw::DieAirPunchChance},
    {"turbo", CharDefKw::Float<&CharTypeData::turbo>},
    {"boostlength", CharDefKw::Float<&CharTypeData::boostLength>},
    {"boostwait", CharDefKw::Float<&CharTypeData::boostWait>},
    {"detonator_type", CharDefKw::Detonator},
    {"move_on_rails", CharDefKw::Flag<CharDefKw::kF2, CharDefKw::B(29)>},
    {"swimmer", CharDefKw::Flag<CharDefKw::kF2, CharDefKw::B(30)>},
    {"diver", CharDefKw::Flag<CharDefKw::kF1, CharDefKw::B(4)>},
    {"deactivate_backtonormal", CharDefKw::Flag<CharDefKw::kF3, CharDefKw::B(11)>},
    {"ai_terrain_awkwardshape", CharDefKw::Flag<CharDefKw::kF3, CharDefKw::B(12)>},
    {"can_scare", CharDefKw::Flag<CharDefKw::kF3, CharDefKw::B(18)>},
    {"cannot_be_frozen", CharDefKw::Flag<CharDefKw::kF3, CharDefKw::B(20)>},
    {"sfx_glide_is_brolly", CharDefKw::Flag<CharDefKw::kF3, CharDefKw::B(24)>},
    {"backpack_layer", CharDefKw::BackpackLayer},
    {"torpedo_capacity", CharDefKw::TorpedoCapacity},
    {"mixing_ability", CharDefKw::Flag<CharDefKw::kF4, CharDefKw::B(12)>},
    {"disable_transformations", CharDefKw::Flag<CharDefKw::kF4, CharDefKw::B(20)>},
    {"bus_stop_character", CharDefKw::Flag<CharDefKw::kF4, CharDefKw::B(21)>},
    {"spelllist", CharDefKw::SpellList},
    {"spell_list", CharDefKw::SpellList},
    {"standard_brawler", CharDefKw::Brawler<1>},
    {"advanced_brawler", CharDefKw::Brawler<2>},
    {"super_brawler", CharDefKw::Brawler<3>},
    {"sniper_brawler", CharDefKw::Brawler<4>},
    {"drop_item_when_hit", CharDefKw::Flag<CharDefKw::kF5, CharDefKw::B(5)>},
    {"drop_item_when_stunned", CharDefKw::Flag<CharDefKw::kF5, CharDefKw::B(6)>},
    {"drop_all_items_when_killed", CharDefKw::Flag<CharDefKw::kF5, CharDefKw::B(7)>},
    {"cant_block_if_lost_item", CharDefKw::Flag<CharDefKw::kF5, CharDefKw::B(8)>},
    {"allow_coupled_ai_control", CharDefKw::Flag<CharDefKw::kF5, CharDefKw::B(10)>},
    {"coupled_ai_control_cone", CharDefKw::CoupledAiControlCone},
    {"wandspark", CharDefKw::WandSpark},
    {"clear_builder_abilities", CharDefKw::ClearBuilderAbilities},
    {"builder_ability", CharDefKw::BuilderAbility},
    {"fear", CharDefKw::TypeRef<&CharTypeData::fear>},
    {"teacher", CharDefKw::Flag<CharDefKw::kF4, CharDefKw::B(24)>},
    {"student", CharDefKw::Flag<CharDefKw::kF4, CharDefKw::B(23)>},
    {"special_flag", CharDefKw::Flag<CharDefKw::kF5, CharDefKw::B(9)>},
    {"has_cloak", CharDefKw::Flag<CharDefKw::kF4, kCharTypeHasCloak>},
    {"force_type", CharDefKw::ForceType},
    {"joined_always_allow_whip_target", CharDefKw::Flag<CharDefKw::kF4, CharDefKw::B(30)>},
    {"PholmVehicleSetup", CharDefKw::VehicleSetup},
    {nullptr, nullptr},
};

// In use only between the push and the pop in HeadlightStart, so short words such as "angle" or
// "colour" need not be distinct from those of the main table. The null entry marks the end.
const QoFParCommand CharDef_HeadlightKeywords[] = {
    {"locator", CharDefKw::LightLocator},
    {"colour", CharDefKw::LightColour},
    {"angle", CharDefKw::LightAngle},
    {"xang", CharDefKw::LightPitch},
    {"yrot_speed", CharDefKw::LightRotation},
    {"flash_on_time", CharDefKw::LightPositive<&CharHeadlight::flashOnTime>},
    {"flash_off_time", CharDefKw::LightPositive<&CharHeadlight::flashOffTime>},
    {"nearplane", CharDefKw::LightFloat<&CharHeadlight::nearPlane>},
    {"falloff_start", CharDefKw::LightFloat<&CharHeadlight::falloffStart>},
    {"falloff_end", CharDefKw::LightFloat<&CharHeadlight::falloffEnd>},
    {nullptr, nullptr},
};

int32_t CharDef_SkinGroupCount() { return CharDefKw::SkinGroupCount; }

const char* CharDef_SkinGroupName(int32_t index) {
    // An index outside the list gives an empty string and not null, so the result can be used as
    // text without a check. This covers 255, the group number of a type without a skin group.
    return index >= 0 && index < CharDefKw::SkinGroupCount ? CharDefKw::SkinGroups[index] : "";
}

// ---- Default item names ----

namespace {
constinit char CharDefKeywords_itemNames[kCharDefaultItemNamesMax][kCharDefaultItemNameChars] = {};
// The number of names kept. Types store the place of a name plus one in a byte, so
// kCharDefaultItemNamesMax must not go above 255, and names must not move while types refer to
// them.
constinit int32_t CharDefKeywords_itemNameCount = 0;
}  // namespace

int32_t CharDefaultItem_KeepName(const char* name) {
    // A name that is too long is refused and not cut, because it has to match an item type's full
    // name later. 0 tells the caller that nothing was kept.
    if (!name || !name[0] || std::strlen(name) >= size_t(kCharDefaultItemNameChars))
        return 0;
    // A name seen before gets its old number back, so types that share an item share one entry.
    // Numbers start at 1, which leaves 0 for a slot without a name, and this is why clearing
    // defaultItemNames to zero bytes empties it. The first name gets 1 and the second 2; a full
    // list gives 0 for a new name but still finds the old ones.
    for (int32_t i = 0; i < CharDefKeywords_itemNameCount; ++i)
        if (QoStrICmp(CharDefKeywords_itemNames[i], name) == 0)
            return i + 1;
    if (CharDefKeywords_itemNameCount == kCharDefaultItemNamesMax)
        return 0;
    std::strcpy(CharDefKeywords_itemNames[CharDefKeywords_itemNameCount], name);
    return ++CharDefKeywords_itemNameCount;
}

const char* CharDefaultItem_Name(int32_t number) {
    // The reverse of CharDefaultItem_KeepName: number 1 is the first entry. 0 and numbers past the
    // end give null, which CharDefaultItems_Resolve takes as a slot with nothing to find.
    return number >= 1 && number <= CharDefKeywords_itemNameCount
               ? CharDefKeywords_itemNames[number - 1]
               : nullptr;
}

// Goes through the item slots of each listed type and finds the type index again from the kept
// name. Indices belong to one world's item types, so this has to run again when they change, and
// after the definition texts have been read. It may be repeated freely, because the names stay and
// the flags are not touched. Slots without a kept name keep their type.
void CharDefaultItems_Resolve(const WorldInfo* world) {
    for (int32_t t = 0; t < CharList_Count(); ++t) {
        CharTypeData* d = CharType_Data(CharList_Get(t));
        if (!d)
            continue;
        for (int32_t slot = 0; slot < 5; ++slot) {
            const char* name = CharDefaultItem_Name(d->defaultItemNames[slot]);
            if (!name)
                continue;
            const uint16_t index = GizItems_FindTypeIndex(world, name);
            // The lookup gives 0xFFFF for an item this world does not have. The slot then goes
            // back to pending and not to -1, so it stays taken and can be found again in another
            // world.
            d->defaultItems[slot].itemType =
                index == 0xFFFF ? kCharDefaultItemPending : int16_t(index);
        }
    }
}

// Puts the lists, the context and the two switches back to their starting values. Types that were
// already read are not touched: their group and item-name numbers would then point into empty
// lists, so they have to be read again or reset as well.
void CharDefKeywordsResetForTests() {
    std::memset(CharDefKeywords_itemNames, 0, sizeof CharDefKeywords_itemNames);
    CharDefKeywords_itemNameCount = 0;
    std::memset(CharDefKw::SkinGroups, 0, sizeof CharDefKw::SkinGroups);
    CharDefKw::SkinGroupCount = 0;
    CharConfig_Context = {};
    CharConfig_Full = 0;
    CharConfig_HeadlightCursor = -1;
}
