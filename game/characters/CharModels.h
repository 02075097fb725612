// The character model tables: the loaded character models (types whose
// definition is loaded and has a scene), indexed by type id. The global
// table holds the permanent models; each level's world info holds a table of
// its own. Models load in tiers (0 permanent, 1 area, 2 level, 3 the level's
// extra characters) and unload from the top down to a tier's mark.
#pragma once

#include <cstdint>

class CharAnimSet;
class CharDef;
struct CharTypeInfo;
struct GameObject;

constexpr int32_t kCharModelSlots = 80;    // model slots of the global table
constexpr int32_t kCharAnimIdCount = 900;  // animation ids

// CharModel flags bits.
enum : uint8_t {
    kCharModelLoaded = 0x01,
    kCharModelStreamed = 0x02,  // loaded with its animation sets
    kCharModelExtra = 0x08,     // the loader's caller asked for it
};

struct CharModel {
    int16_t typeId;
    uint8_t flags;
    uint8_t spare;
    CharDef* definition;
};

using CharModelCallback = void (*)(GameObject* character);

struct alignas(16) CharModelTable {
    int32_t typeCount;
    int32_t modelCapacity;
    int32_t animIdCount;
    int32_t modelCount;
    CharModel* models;    // modelCapacity slots
    int16_t* slotOfType;  // per type: its model slot, -1 none
    CharTypeInfo* types;
    int32_t permanentMark;
    int32_t areaMark;
    int32_t levelMark;
    int32_t endMark;
    CharModelCallback callback;  // kept for the game
};

// One request of a load list, ended by type id -1.
struct CharModelRequest {
    int16_t typeId;
    uint8_t streaming;  // load the type's animation sets with it
    uint8_t groups;     // skipped when these meet the load's group mask
};

// One pair of an id list, ended by type id -1.
struct CharIdPair {
    int16_t typeId;
    int16_t value;
};

// Carves the global table at *cursor (header at 16, then the model slots,
// cleared, and one slot number per type, all -1) and keeps the types and the
// callback. Returns it, or null (cursor unchanged, the previous global table
// kept) for negative counts or when it does not fit before end.
CharModelTable* APICharacterSysInit(uintptr_t* cursor, uintptr_t end, int32_t typeCount,
                                    int32_t modelCapacity, int32_t animIdCount, CharTypeInfo* types,
                                    CharModelCallback callback);
CharModelTable* CharModels_GetGlobal();

// Loads the requested types' definitions into the table (null: the global
// one) under the character system's lock. A request is skipped when its
// groups meet groupMask, its type has no definition, or the type already has
// a model in the global table or this one. With streaming set (and data read
// from archives) the animation sets of the streaming requests are loaded
// first, once each, in ascending archive order, and let go of at the end.
// Each definition is loaded with its sets when streaming and the request's
// streaming byte are both set; one with a scene takes the next slot, one
// without gives its use back. When the bytes taken from *cursor since the
// call began exceed budget, or the abort flag is set, the last definition is
// released, the cursor put back to where it was before it, and the loop
// stops with result 0; a full table stops it the same way. A non-zero
// *abortByte stops the loop after the current request. The tier's marks are
// then set from the model count (tier 0 all four, 1 area and on, 2 level
// and on, 3 end). Returns 1, or 0 as said (and for a tier outside 0 to 3 or
// no table).
int32_t APILoadCharacterModels(CharModelTable* table, const CharModelRequest* requests,
                               int32_t tier, uintptr_t* cursor, int32_t budget, int32_t streaming,
                               int32_t extraFlag, uint32_t groupMask, const uint8_t* abortByte);
// Releases the table's models (null: the global one) from the last down to
// the tier's mark (tier 0: all, 1: the permanent mark, 2: the area mark, 3:
// the level mark), then resets the marks of the tier and above to the
// count. A tier outside 0 to 3 does nothing.
void CharModels_Unload(CharModelTable* table, int32_t tier);
// The type's model in the table (null: the global one); null for an id
// outside the types or a type without a model. A model loaded on another
// thread is seen whole or not at all (the load publishes it last).
CharModel* CharModels_Get(const CharModelTable* table, int32_t typeId);
// The type's model in the level's table (null: none), else in the global one.
CharModel* CharModels_GetLevelFirst(const CharModelTable* level, int32_t typeId);
// The flag that stops a model load (see APILoadCharacterModels); it may be
// set from another thread.
void CharModels_SetAbort(int32_t flag);

// True when the model's definition has a loaded scene defining the numbered
// locator; false for a null model and a number outside 0 to 255.
bool CharModel_HasLocator(const CharModel* model, int32_t locator);

// The animation names and values by animation id (the global table's count
// of ids; 900 without one): "?" and 0 for an id outside them, without a
// table, or for a missing name.
void CharAnimNames_Set(const char* const* names, const int32_t* values);
const char* CharAnimNames_GetName(int32_t animId);
int32_t CharAnimNames_GetValue(int32_t animId);

// Finds the type in a list ended by type id -1: 1 and its position, else 0
// and -1 (also for a null list).
int32_t CharIdList_Find(const CharIdPair* list, int32_t typeId, int32_t* position);

// Forgets the global table, the abort flag and the animation names.
void CharModelsResetForTests();
// Called by APILoadCharacterModels before each animation set it loads (with
// the set) and after each definition it loads (with the definition), so
// that tests see the order and stand in for the bytes a load takes; null
// for none.
using CharModelsLoadObserver = void (*)(CharDef* definition, CharAnimSet* set);
void CharModelsSetLoadObserverForTests(CharModelsLoadObserver observer);
