/*
 * Answers lookups over tables held as a pointer and a count, a null pointer standing for an empty
 * table. The locator names are the one table filled here: the file is read twice, first to count
 * its names and then to copy them into the caller's arena, and the table is published after the
 * second pass. The names live in that arena, and nothing here frees them.
 */
#include "game/progress/GameplayLookups.h"

#include <cstring>

#include "davade/qocore/qostr.h"
#include "davade/qofile/qofpar.h"
#include "dovidaz/Effects/ParticleTypes.h"
#include "game/maths/gameprobe.h"

constinit const char* const* BoltType_Names = nullptr;
constinit int32_t BoltType_NameCount = 0;
constinit const char* const* DetonatorType_Names = nullptr;
constinit int32_t DetonatorType_NameCount = 0;
constinit const char* const* LocatorName_Names = nullptr;
constinit int32_t LocatorName_NameCount = 0;
constinit const char* const* ModelObject_Names = nullptr;
constinit int32_t ModelObject_NameCount = 0;

constinit const BoltTypeRecord* BoltType_Records = nullptr;
constinit int32_t BoltType_RecordCount = 0;

bool Char_IsCarriedSpecially(const GameObject*) { return false; }

int32_t DetonatorType_FindByName(const char* name) {
    if (!name || !DetonatorType_Names)
        return -1;
    // Null entries are passed over but keep their place in the numbering.
    for (int32_t i = 0; i < DetonatorType_NameCount; ++i)
        if (DetonatorType_Names[i] && std::strcmp(DetonatorType_Names[i], name) == 0)
            return i;
    return -1;
}

int32_t Particles_FindTypeSafe(const char* name) { return name ? Particles_FindType(name) : -1; }

int32_t LocatorName_Find(const char* name) {
    const int32_t index = QoStrFindInList(LocatorName_Names, LocatorName_NameCount, name);
    // A negative search result becomes 0xFFFF; a found index keeps its low 16 bits.
    return index < 0 ? 0xFFFF : index & 0xFFFF;
}

namespace {

// The first word of every line of the file, in order, into names (when
// given); the count of such lines. A word is cut to its first 63 characters.
int32_t GameplayLookups_readNames(const char* fileName, char** names, int32_t most,
                                  uintptr_t* cursor, uintptr_t* end, bool* failed) {
    QoFPar* r = QoFParOpen(fileName);
    if (!r)
        return 0;
    int32_t n = 0;
    char word[64];
    // The counting pass gives null names and has no limit; the filling pass stops at most, so a
    // file that grew in between cannot write past the array.
    while (QoFParGetLine(r) && (!names || n < most)) {
        // A line that yields no word is skipped in both passes and takes no number.
        if (!QoFParCopyWord(r, word, int32_t(sizeof word)))
            continue;
        if (names) {
            const uint32_t length = uint32_t(std::strlen(word));
            auto* copy = static_cast<char*>(ArenaAlloc16(cursor, end, length + 1));
            if (!copy) {
                *failed = true;
                break;
            }
            std::memcpy(copy, word, length);
            names[n] = copy;
        }
        ++n;
    }
    QoFParClose(r);
    return n;
}

}  // namespace

void DefinedLocators_Init(const char* fileName, uintptr_t* cursor, uintptr_t* end) {
    // The old list is dropped before any check, so each early return below leaves the list absent,
    // not stale.
    LocatorName_Names = nullptr;
    LocatorName_NameCount = 0;
    if (!fileName || !cursor || !end)
        return;
    bool failed = false;
    // Null names make this pass count only, without moving the arena cursor.
    const int32_t count = GameplayLookups_readNames(fileName, nullptr, 0, cursor, end, &failed);
    if (count <= 0)
        return;
    auto* names = static_cast<char**>(ArenaAlloc16(cursor, end, uint32_t(count) * sizeof(char*)));
    if (!names)
        return;
    const int32_t read = GameplayLookups_readNames(fileName, names, count, cursor, end, &failed);
    // A file that changed between the passes, or an arena that ran out,
    // keeps the names read whole.
    LocatorName_Names = names;
    LocatorName_NameCount = read;
}

const char* LocatorName_Get(int32_t number) {
    // The 0xFFFF that LocatorName_Find gives for an absent name falls outside a list of up to
    // 65535 names, so it yields null here.
    if (!LocatorName_Names || number < 0 || number >= LocatorName_NameCount)
        return nullptr;
    return LocatorName_Names[number];
}

int32_t ModelObject_FindByName(const char* name) {
    return QoStrFindInList(ModelObject_Names, ModelObject_NameCount, name);
}

// Forgets the tables without freeing them.
void GameplayLookupsResetForTests() {
    BoltType_Records = nullptr;
    BoltType_RecordCount = 0;
    BoltType_Names = nullptr;
    BoltType_NameCount = 0;
    DetonatorType_Names = nullptr;
    DetonatorType_NameCount = 0;
    LocatorName_Names = nullptr;
    LocatorName_NameCount = 0;
    ModelObject_Names = nullptr;
    ModelObject_NameCount = 0;
}

int32_t BoltType_ReactionAnim(int32_t kind) {
    if (kind == 0 || !BoltType_Records)
        return -1;
    for (int32_t i = 0; i < BoltType_RecordCount; ++i)
        if (BoltType_Records[i].kind == kind)
            return BoltType_Records[i].reactionAnim;
    return -1;
}
