/*
 * Reads the security door types from a text file into an array carved from the caller's arena,
 * then serves them by name or index. The file is read twice through one handle: the first pass
 * counts closed blocks to size the array, the second lets the keyword handlers fill a work record
 * and copies it into the array at the block's end. Name and flag lists are then built in the
 * array's order, so an index found by name also fits the array. When no array can be made, the
 * globals keep their earlier values.
 */
#include "game/gizmokinds/SecurityDoorTypes.h"

#include "davade/qocore/qomem.h"
#include "davade/qocore/qostr.h"
#include "davade/qofile/qofile.h"
#include "davade/qofile/qofpar.h"
#include "game/characters/CharAnimTable.h"
#include "game/gizmokinds/Hatchway.h"
#include "game/levels/LevelObjectNames.h"

#include <cstdio>
#include <cstring>

// The records lie in the arena given to SecurityDoorSys_Init; nothing here frees them.
constinit SecurityDoorType* SecurityDoorTypes_Array = nullptr;
constinit int32_t SecurityDoorTypes_ArrayCount = 0;
constinit const char* const* SecurityDoorTypes_Names = nullptr;
constinit int32_t SecurityDoorTypes_Count = 0;
constinit const uint32_t* SecurityDoorTypes_Flags = nullptr;
constinit int32_t SecurityDoorTypes_FlagCount = 0;

namespace {

constexpr const char* kSecurityDoorTypesStart = "securitydoortype_start";
constexpr const char* kSecurityDoorTypesEnd = "securitydoortype_end";

// The record every block starts from.
SecurityDoorType SecurityDoorTypes_default() {
    SecurityDoorType t;
    // Offsets and flags get their default of 0 from this clearing, so it has to come before the
    // other defaults are set.
    std::memset(&t, 0, sizeof t);
    // The name "null" marks a block that gave no name; the second pass drops such records.
    std::snprintf(t.name, sizeof t.name, "null");
    t.frameModel = t.leftHatchModel = t.rightHatchModel = -1;
    t.leftDoorModel = t.rightDoorModel = -1;
    std::snprintf(t.bullet, sizeof t.bullet, "null");
    std::snprintf(t.openSound, sizeof t.openSound, "null");
    std::snprintf(t.closeSound, sizeof t.closeSound, "null");
    t.playerOffset = -0.25f;
    t.action = t.failAction = t.keyModel = -1;
    t.hintId = -1;
    t.hatchLength = t.hatchSpeed = t.doorLength = t.doorSpeed = 1.0f;
    t.openSoundId = t.closeSoundId = -1;
    t.keyModelLength = t.keyModelSpeed = 1.0f;
    return t;
}

// `arg` is the work record that SecurityDoorTypes_fill hands to the keyword interpreter.
SecurityDoorType* SecurityDoorTypes_of(void* arg) { return static_cast<SecurityDoorType*>(arg); }

// The next word as text; false when the line has none.
bool SecurityDoorTypes_word(QoFPar* r, char* buf, int32_t cap) {
    return QoFParCopyWord(r, buf, cap);
}

void SecurityDoorTypes_text(QoFPar* r, char* field) {
    char word[kSecurityDoorTypeText];
    // The whole buffer is copied, so a field passed here must hold at least kSecurityDoorTypeText
    // chars. Without a word the field keeps its text.
    if (SecurityDoorTypes_word(r, word, int32_t(sizeof word)))
        std::memcpy(field, word, sizeof word);
}

template <int32_t SecurityDoorType::*Field>
void SecurityDoorTypes_model(QoFPar* r, void* arg) {
    char word[64];
    // "none" or a missing word leaves the field as it is: -1 from the defaults, or the model an
    // earlier line of the block set.
    if (SecurityDoorTypes_word(r, word, int32_t(sizeof word)) && QoStrICmp(word, "none") != 0)
        SecurityDoorTypes_of(arg)->*Field = GameSpecials_FindByName(word);
}

void SecurityDoorTypes_keyModel(QoFPar* r, void* arg) {
    char word[64];
    if (SecurityDoorTypes_word(r, word, int32_t(sizeof word)) && QoStrICmp(word, "none") != 0)
        SecurityDoorTypes_of(arg)->keyModel = GameSpecials_FindByName(word);
}

template <QoVec SecurityDoorType::*Field, float QoVec::*Axis>
void SecurityDoorTypes_float(QoFPar* r, void* arg) {
    char word[64];
    // Each instance writes one axis of one offset, so hatchx, hatchy and hatchz can come in any
    // order, and an axis not given stays 0.
    if (SecurityDoorTypes_word(r, word, int32_t(sizeof word)))
        (SecurityDoorTypes_of(arg)->*Field).*Axis = QoAToF(word);
}

void SecurityDoorTypes_playerOffset(QoFPar* r, void* arg) {
    char word[64];
    if (SecurityDoorTypes_word(r, word, int32_t(sizeof word)))
        SecurityDoorTypes_of(arg)->playerOffset = QoAToF(word);
}

template <int16_t SecurityDoorType::*Field>
void SecurityDoorTypes_anim(QoFPar* r, void* arg) {
    char word[64];
    // Unlike for the models, "none" has no special case here and is looked up like any other name.
    if (SecurityDoorTypes_word(r, word, int32_t(sizeof word)))
        SecurityDoorTypes_of(arg)->*Field = int16_t(CharAnim_FindIdByName(word));
}

void SecurityDoorTypes_name(QoFPar* r, void* arg) {
    SecurityDoorTypes_text(r, SecurityDoorTypes_of(arg)->name);
}
void SecurityDoorTypes_bullet(QoFPar* r, void* arg) {
    SecurityDoorTypes_text(r, SecurityDoorTypes_of(arg)->bullet);
}
void SecurityDoorTypes_openSound(QoFPar* r, void* arg) {
    SecurityDoorTypes_text(r, SecurityDoorTypes_of(arg)->openSound);
}
void SecurityDoorTypes_closeSound(QoFPar* r, void* arg) {
    SecurityDoorTypes_text(r, SecurityDoorTypes_of(arg)->closeSound);
}

struct SecurityDoorTypesFlagWord {
    const char* word;
    uint32_t value;
};
constexpr SecurityDoorTypesFlagWord kSecurityDoorTypesFlagWords[] = {
    {"none", 0},
    {"always_draw_character", kSecurityDoorAlwaysDrawCharacter},
    {"redslab", kSecurityDoorRedslab},
    {"no_guard", kSecurityDoorNoGuard},
    {"check_access", kSecurityDoorCheckAccess},
    {"knock_first", kSecurityDoorKnockFirst},
    {"use_player_item", kSecurityDoorUsePlayerItem},
    {"add_out_phase", kSecurityDoorAddOutPhase},
    {"fade_at_end", kSecurityDoorFadeAtEnd},
    {"stick_on_fail", kSecurityDoorStickOnFail},
    {"dont_close_hatch", kSecurityDoorDontCloseHatch},
    {"turn_180", kSecurityDoorTurn180},
    {"dont_rotate_hatch", kSecurityDoorDontRotateHatch},
};

void SecurityDoorTypes_flags(QoFPar* r, void* arg) {
    char word[64];
    // Takes the words up to the line's end and ORs their bits in, so a second flags line adds to
    // the first. Unknown words are passed over, and "none" adds 0, so it clears nothing.
    while (SecurityDoorTypes_word(r, word, int32_t(sizeof word)))
        for (const SecurityDoorTypesFlagWord& f : kSecurityDoorTypesFlagWords)
            if (QoStrICmp(word, f.word) == 0)
                SecurityDoorTypes_of(arg)->flags |= f.value;
}

void SecurityDoorTypes_hintId(QoFPar* r, void* arg) {
    char word[64];
    if (!SecurityDoorTypes_word(r, word, int32_t(sizeof word)))
        return;
    // The word was read only to see that there is one; it is put back so that QoFParGetInt reads
    // it as the number.
    QoFParUngetWord(r);
    const int16_t v = int16_t(QoFParGetInt(r));
    // The value is cut to 16 bits and then stored as -1 if its top bit is set: 40000 becomes
    // -25536 and ends as -1, while 65541 becomes 5 and is kept.
    SecurityDoorTypes_of(arg)->hintId = (uint16_t(v) & 0x8000u) ? int16_t(-1) : v;
}

using T = SecurityDoorType;
// The table is passed on without a length, so the null pair has to stay last.
const QoFParCommandArg kSecurityDoorTypesKeywords[] = {
    {"name", SecurityDoorTypes_name},
    {"frame", SecurityDoorTypes_model<&T::frameModel>},
    {"leftdoor", SecurityDoorTypes_model<&T::leftDoorModel>},
    {"rightdoor", SecurityDoorTypes_model<&T::rightDoorModel>},
    {"lefthatch", SecurityDoorTypes_model<&T::leftHatchModel>},
    {"righthatch", SecurityDoorTypes_model<&T::rightHatchModel>},
    {"hatchx", SecurityDoorTypes_float<&T::hatchOffset, &QoVec::x>},
    {"hatchy", SecurityDoorTypes_float<&T::hatchOffset, &QoVec::y>},
    {"hatchz", SecurityDoorTypes_float<&T::hatchOffset, &QoVec::z>},
    {"doorx", SecurityDoorTypes_float<&T::doorOffset, &QoVec::x>},
    {"doory", SecurityDoorTypes_float<&T::doorOffset, &QoVec::y>},
    {"doorz", SecurityDoorTypes_float<&T::doorOffset, &QoVec::z>},
    {"charoffsetx", SecurityDoorTypes_float<&T::charOffset, &QoVec::x>},
    {"charoffsety", SecurityDoorTypes_float<&T::charOffset, &QoVec::y>},
    {"charoffsetz", SecurityDoorTypes_float<&T::charOffset, &QoVec::z>},
    {"bullet", SecurityDoorTypes_bullet},
    {"flags", SecurityDoorTypes_flags},
    {"s_open", SecurityDoorTypes_openSound},
    {"s_close", SecurityDoorTypes_closeSound},
    {"playeroffset", SecurityDoorTypes_playerOffset},
    {"action", SecurityDoorTypes_anim<&T::action>},
    {"fail_action", SecurityDoorTypes_anim<&T::failAction>},
    {"mobj", SecurityDoorTypes_keyModel},
    {"miscx", SecurityDoorTypes_float<&T::miscOffset, &QoVec::x>},
    {"miscy", SecurityDoorTypes_float<&T::miscOffset, &QoVec::y>},
    {"miscz", SecurityDoorTypes_float<&T::miscOffset, &QoVec::z>},
    {"hintid", SecurityDoorTypes_hintId},
    {nullptr, nullptr},
};

bool SecurityDoorTypes_is(QoFPar* r, const char* word) {
    char text[kQoFParArgKeywordChars + 1];
    return QoStrICmp(QoFParWordText(r, text, int32_t(sizeof text)), word) == 0;
}

// Pass 1: the blocks closed, at most the maximum.
int32_t SecurityDoorTypes_count(QoFPar* r) {
    int32_t count = 0;
    bool open = false;
    while (count < kSecurityDoorTypesMax && QoFParGetLine(r) > 0) {
        while (count < kSecurityDoorTypesMax && QoFParGetWord(r) > 0) {
            // A start word inside an open block changes nothing, and a block that is never closed
            // is not counted.
            if (!open && SecurityDoorTypes_is(r, kSecurityDoorTypesStart)) {
                open = true;
            } else if (open && SecurityDoorTypes_is(r, kSecurityDoorTypesEnd)) {
                open = false;
                // Blocks without a name count as well, so the array can get more slots than the
                // second pass fills.
                ++count;
            }
        }
    }
    return count;
}

// Pass 2: the named blocks into the array.
void SecurityDoorTypes_fill(QoFPar* r, SecurityDoorType* array, int32_t capacity) {
    // The keywords must be pushed before the first block line is interpreted.
    QoFParPushCommands(r, kSecurityDoorTypesKeywords);
    SecurityDoorType work = SecurityDoorTypes_default();
    bool open = false;
    int32_t stored = 0;
    while (stored < capacity && QoFParGetLine(r) > 0) {
        while (stored < capacity && QoFParGetWord(r) > 0) {
            if (!open) {
                if (SecurityDoorTypes_is(r, kSecurityDoorTypesStart)) {
                    // Fresh defaults for each block keep values of the block before from carrying
                    // over.
                    work = SecurityDoorTypes_default();
                    open = true;
                }
            } else if (SecurityDoorTypes_is(r, kSecurityDoorTypesEnd)) {
                open = false;
                // With three blocks, the second one unnamed, records go to index 0 and 1; the
                // third slot stays zeroed with an empty name but is still part of the array's
                // count.
                if (QoStrICmp(work.name, "null") != 0)
                    array[stored++] = work;
            } else {
                QoFParInterpretWordArg(r, &work);
            }
        }
    }
}

// The views the name and flag lookups read, carved after the records.
void SecurityDoorTypes_makeViews(int32_t count, uintptr_t* cursor, uintptr_t* end) {
    auto* names = static_cast<const char**>(
        QoArenaReserve(cursor, *end, sizeof(const char*) * uint64_t(count), alignof(const char*)));
    auto* flags = static_cast<uint32_t*>(
        QoArenaReserve(cursor, *end, sizeof(uint32_t) * uint64_t(count), alignof(uint32_t)));
    // The two lists are published together or not at all; the record array is already in place by
    // then.
    if (!names || !flags)
        return;
    for (int32_t i = 0; i < count; ++i) {
        // The names point into the records, so the array must not move while the list is in use;
        // the flags are copies taken at this moment.
        names[i] = SecurityDoorTypes_Array[i].name;
        flags[i] = SecurityDoorTypes_Array[i].flags;
    }
    SecurityDoorTypes_Names = names;
    SecurityDoorTypes_Count = count;
    SecurityDoorTypes_Flags = flags;
    SecurityDoorTypes_FlagCount = count;
}

}  // namespace

void SecurityDoorSys_Init(const char* fileName, uintptr_t* cursor, uintptr_t* end) {
    char path[300];
    std::snprintf(path, sizeof path, "Stuff\\%s", fileName ? fileName : "");
    const int32_t handle = QoFileOpen(path, 0);
    // Without the file the default type is not searched for either; once the file is open,
    // SecurityDoor_FindDefaultType runs even if no types were read.
    if (handle <= 0)
        return;
    int32_t count = 0;
    if (QoFPar* r = QoFParOpenHandle(path, handle)) {
        count = SecurityDoorTypes_count(r);
        // Only the reader is given up here; the handle stays in use for the second pass and is
        // closed at the end.
        QoFParRelease(r);
        SecurityDoorType* array = nullptr;
        if (count > 0 && cursor && end) {
            array = static_cast<SecurityDoorType*>(
                QoArenaReserve(cursor, *end, sizeof(SecurityDoorType) * uint64_t(count),
                               alignof(SecurityDoorType)));
            if (array)
                std::memset(static_cast<void*>(array), 0, sizeof(SecurityDoorType) * size_t(count));
        }
        // The first pass has moved through the file, so the second needs it back at the start. If
        // the seek fails, the array is not published.
        if (array && QoFileSeek(handle, 0, 0) == 0) {
            if (QoFPar* again = QoFParOpenHandle(path, handle)) {
                SecurityDoorTypes_fill(again, array, count);
                QoFParRelease(again);
            }
            SecurityDoorTypes_Array = array;
            SecurityDoorTypes_ArrayCount = count;
            SecurityDoorTypes_makeViews(count, cursor, end);
        }
    }
    QoFileClose(handle);
    SecurityDoor_FindDefaultType();
}

int32_t SecurityDoorTypes_FindIndex(const char* name) {
    const int32_t index = QoStrFindInList(SecurityDoorTypes_Names, SecurityDoorTypes_Count, name);
    // An unknown name gives 0, the same as the first type, so a caller cannot tell the two apart;
    // with no array loaded, SecurityDoorTypes_GetByIndex answers that 0 with null.
    return index < 0 ? 0 : index;
}

SecurityDoorType* SecurityDoorTypes_GetByIndex(int32_t index) {
    if (!SecurityDoorTypes_Array || index < 0 || index >= SecurityDoorTypes_ArrayCount)
        return nullptr;
    return &SecurityDoorTypes_Array[index];
}

void SecurityDoorTypesResetForTests() {
    // Only the views are dropped; the arena memory behind them stays with its owner.
    SecurityDoorTypes_Array = nullptr;
    SecurityDoorTypes_ArrayCount = 0;
    SecurityDoorTypes_Names = nullptr;
    SecurityDoorTypes_Count = 0;
    SecurityDoorTypes_Flags = nullptr;
    SecurityDoorTypes_FlagCount = 0;
}
