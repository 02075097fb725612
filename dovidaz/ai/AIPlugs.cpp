/*
 * Holds the function pointers and settings through which the AI code reaches the game, plus two
 * random range helpers and a fixed-size pool of named floats. The hooks and settings are file-wide
 * state changed by plain stores with no locking; each setter replaces the previous value, and
 * passing null to a hook setter removes the hook. A named pool is carved once from an arena, and
 * from then on its records only move between a used and a free list, so record addresses stay
 * fixed. AIPlugsResetForTests puts the hooks and settings back to their initial values but touches
 * no pool.
 */
#include "dovidaz/ai/AIPlugs.h"

#include "davade/qocore/qomem.h"
#include "davade/qocore/qostr.h"
#include "davade/qocore/qostrhash.h"
#include "davade/qomath/qorand.h"

#include <cmath>
#include <cstring>
#include <new>
#include <utility>

// ---------------------------------------------------------------------------
// Host hooks

constinit AIHostBodyTestFn AIHost_MovesFreely = nullptr;
// constinit makes the compiler reject an initialiser that would have to run at start-up. The
// pointers are therefore null before any constructor runs, and a hook set from another file's
// static initialiser can't be overwritten later by this file's own initialisation.
constinit AIHostThingTestFn AIHost_OnSpecialGround = nullptr;
constinit AIHostTakeOverMovementFn AIHost_TakeOverMovement = nullptr;
constinit AIHostTakeOverDispatchFn AIHost_TakeOverDispatch = nullptr;
constinit AIHostBodyTestFn AIHost_MayTakeOver = nullptr;
constinit AIHostBodyTestFn AIHost_PlayerControlled = nullptr;
constinit AIHostKeepNodeObjectFn AIHost_KeepNodeObject = nullptr;
constinit AIHostFormationStepFn AIHost_FormationStep = nullptr;
constinit AIHostResolveSymbolFn AIHost_ResolveSymbol = nullptr;
constinit AIHostCharacterWordFn AIHost_CharacterWord = nullptr;
constinit AIHostActionStartFn AIHost_ActionStart = nullptr;
constinit AIHostFindCharacterFn AIHost_FindCharacter = nullptr;
constinit AIHostCreatureOriginFn AIHost_CreatureOrigin = nullptr;
constinit AIHostGetCharacterFn AIHost_GetCharacter = nullptr;
constinit AIHostAfterAIDataLoadFn AIHost_AfterAIDataLoad = nullptr;
constinit AIHostTypeFloatFn AIHost_DefaultViewDistance = nullptr;
constinit AIHostTypeFloatFn AIHost_DefaultHearDistance = nullptr;
constinit AIHostTypeFloatFn AIHost_DefaultMaxViewHeight = nullptr;
constinit AIHostTypeFloatFn AIHost_DefaultMinViewHeight = nullptr;
constinit AIHostKindMaskByNameFn AIHost_KindMaskByName = nullptr;
constinit AIHostKindMaskByNameFn AIHost_KindMaskByName2 = nullptr;
constinit AIHostKindNameFn AIHost_KindName = nullptr;
constinit AIHostKindNameFn AIHost_KindName2 = nullptr;
constinit AIHostKindTypeFn AIHost_KindType = nullptr;
constinit AIHostTypeByNameFn AIHost_TypeByName = nullptr;
constinit AIHostTypeNameFn AIHost_TypeName = nullptr;
constinit AIHostResetBodyFn AIHost_ResetBody = nullptr;
constinit AIHostThingTestFn AIHost_IsDisabled = nullptr;
constinit AIHostGroundQueryFn AIHost_GroundQuery = nullptr;
constinit AIHostBodyTestFn AIHost_BodyTest = nullptr;
constinit AIHostMoveBodyFn AIHost_ForceMoveTo = nullptr;
constinit AIHostMoveBodyFn AIHost_Teleport = nullptr;
constinit AIHostPointBlockedFn AIHost_PointBlocked = nullptr;
constinit AIHostLinkedThingFn AIHost_LinkedThing = nullptr;
constinit AIHostLinkedThingFn AIHost_LinkedThing2 = nullptr;
constinit AIHostLinkedThingFn AIHost_LinkedThing3 = nullptr;
constinit AIHostProbeScaleFn AIHost_ProbeScale = nullptr;
constinit AIHostProbePointFn AIHost_ProbePoint = nullptr;
constinit AIHostThingTestFn AIHost_ProbeFar = nullptr;
constinit AIHostBodyTestFn AIHost_InSpecialState = nullptr;
constinit AIHostNotifyFn AIHost_Notify = nullptr;
constinit AIHostNotify2Fn AIHost_Notify2 = nullptr;
constinit AIHostObjectByIndexFn AIHost_ObjectByIndex = nullptr;
constinit AIHostFlagTestFn AIHost_FlagTest = nullptr;
constinit AIHostReservedFn AIHost_Reserved = nullptr;
constinit AIHostMoveModeWordFn AIHost_MoveModeWord = nullptr;
constinit AIHostTypeItemNameFn AIHost_TypeItemName = nullptr;
constinit AIHostLinkTestFn AIHost_LinkTakeTest = nullptr;
constinit AIHostLinkTestFn AIHost_LinkEnterTest = nullptr;
constinit AIHostLinkConditionFn AIHost_LinkCondition = nullptr;
constinit AIHostLinkFlagBitFn AIHost_LinkFlagBit = nullptr;
constinit AIHostOwnerIntFn AIHost_PlayerSlot = nullptr;
constinit AIHostOwnerIntFn AIHost_OnGround = nullptr;
constinit AIHostOwnerIntFn AIHost_CharacterType = nullptr;

void AIHost_SetMovesFreely(AIHostBodyTestFn fn) { AIHost_MovesFreely = fn; }
void AIHost_SetOnSpecialGround(AIHostThingTestFn fn) { AIHost_OnSpecialGround = fn; }
void AIHost_SetTakeOverMovement(AIHostTakeOverMovementFn fn) { AIHost_TakeOverMovement = fn; }
void AIHost_SetTakeOverDispatch(AIHostTakeOverDispatchFn fn) { AIHost_TakeOverDispatch = fn; }
void AIHost_SetMayTakeOver(AIHostBodyTestFn fn) { AIHost_MayTakeOver = fn; }
void AIHost_SetPlayerControlled(AIHostBodyTestFn fn) { AIHost_PlayerControlled = fn; }
void AIHost_SetKeepNodeObject(AIHostKeepNodeObjectFn fn) { AIHost_KeepNodeObject = fn; }
void AIHost_SetFormationStep(AIHostFormationStepFn fn) { AIHost_FormationStep = fn; }
void AIHost_SetResolveSymbol(AIHostResolveSymbolFn fn) { AIHost_ResolveSymbol = fn; }
void AIHost_SetCharacterWord(AIHostCharacterWordFn fn) { AIHost_CharacterWord = fn; }
void AIHost_SetActionStart(AIHostActionStartFn fn) { AIHost_ActionStart = fn; }
void AIHost_SetFindCharacter(AIHostFindCharacterFn fn) { AIHost_FindCharacter = fn; }
void AIHost_SetCreatureOrigin(AIHostCreatureOriginFn fn) { AIHost_CreatureOrigin = fn; }
void AIHost_SetGetCharacter(AIHostGetCharacterFn fn) { AIHost_GetCharacter = fn; }
void AIHost_SetAfterAIDataLoad(AIHostAfterAIDataLoadFn fn) { AIHost_AfterAIDataLoad = fn; }
void AIHost_SetDefaultViewDistance(AIHostTypeFloatFn fn) { AIHost_DefaultViewDistance = fn; }
void AIHost_SetDefaultHearDistance(AIHostTypeFloatFn fn) { AIHost_DefaultHearDistance = fn; }
void AIHost_SetDefaultMaxViewHeight(AIHostTypeFloatFn fn) { AIHost_DefaultMaxViewHeight = fn; }
void AIHost_SetDefaultMinViewHeight(AIHostTypeFloatFn fn) { AIHost_DefaultMinViewHeight = fn; }
// Fills both slots, so the order of calls matters: a separate function for the second slot has to
// be set after this call. Setting A through AIHost_SetKindMaskByName2 and then B here leaves B in
// both.
void AIHost_SetKindMaskByName(AIHostKindMaskByNameFn fn) {
    AIHost_KindMaskByName = fn;
    AIHost_KindMaskByName2 = fn;
}
void AIHost_SetKindMaskByName2(AIHostKindMaskByNameFn fn) { AIHost_KindMaskByName2 = fn; }
// Same pairing as the kind-mask setters: this overwrites whatever AIHost_SetKindName2 stored
// earlier, so the call for the second slot alone comes last.
void AIHost_SetKindName(AIHostKindNameFn fn) {
    AIHost_KindName = fn;
    AIHost_KindName2 = fn;
}
void AIHost_SetKindName2(AIHostKindNameFn fn) { AIHost_KindName2 = fn; }
void AIHost_SetKindType(AIHostKindTypeFn fn) { AIHost_KindType = fn; }
void AIHost_SetTypeByName(AIHostTypeByNameFn fn) { AIHost_TypeByName = fn; }
void AIHost_SetTypeName(AIHostTypeNameFn fn) { AIHost_TypeName = fn; }
void AIHost_SetResetBody(AIHostResetBodyFn fn) { AIHost_ResetBody = fn; }
void AIHost_SetIsDisabled(AIHostThingTestFn fn) { AIHost_IsDisabled = fn; }
void AIHost_SetGroundQuery(AIHostGroundQueryFn fn) { AIHost_GroundQuery = fn; }
void AIHost_SetBodyTest(AIHostBodyTestFn fn) { AIHost_BodyTest = fn; }
void AIHost_SetForceMoveTo(AIHostMoveBodyFn fn) { AIHost_ForceMoveTo = fn; }
void AIHost_SetTeleport(AIHostMoveBodyFn fn) { AIHost_Teleport = fn; }
void AIHost_SetPointBlocked(AIHostPointBlockedFn fn) { AIHost_PointBlocked = fn; }
void AIHost_SetLinkedThing(AIHostLinkedThingFn fn) { AIHost_LinkedThing = fn; }
void AIHost_SetLinkedThing2(AIHostLinkedThingFn fn) { AIHost_LinkedThing2 = fn; }
void AIHost_SetLinkedThing3(AIHostLinkedThingFn fn) { AIHost_LinkedThing3 = fn; }
void AIHost_SetProbeScale(AIHostProbeScaleFn fn) { AIHost_ProbeScale = fn; }
void AIHost_SetProbePoint(AIHostProbePointFn fn) { AIHost_ProbePoint = fn; }
void AIHost_SetProbeFar(AIHostThingTestFn fn) { AIHost_ProbeFar = fn; }
void AIHost_SetInSpecialState(AIHostBodyTestFn fn) { AIHost_InSpecialState = fn; }
void AIHost_SetNotify(AIHostNotifyFn fn) { AIHost_Notify = fn; }
void AIHost_SetNotify2(AIHostNotify2Fn fn) { AIHost_Notify2 = fn; }
void AIHost_SetObjectByIndex(AIHostObjectByIndexFn fn) { AIHost_ObjectByIndex = fn; }
void AIHost_SetFlagTest(AIHostFlagTestFn fn) { AIHost_FlagTest = fn; }
void AIHost_SetReserved(AIHostReservedFn fn) { AIHost_Reserved = fn; }
void AIHost_SetMoveModeWord(AIHostMoveModeWordFn fn) { AIHost_MoveModeWord = fn; }
void AIHost_SetTypeItemName(AIHostTypeItemNameFn fn) { AIHost_TypeItemName = fn; }
// All three pointers are replaced in one call. To change one of them, pass the current values of
// the other two again, since a null argument clears its hook rather than keeping it.
void AIHost_SetOwnerFacts(AIHostOwnerIntFn playerSlot, AIHostOwnerIntFn onGround,
                          AIHostOwnerIntFn characterType) {
    AIHost_PlayerSlot = playerSlot;
    AIHost_OnGround = onGround;
    AIHost_CharacterType = characterType;
}
// Both slots are overwritten, so passing null for one test removes that test even when the other
// is being kept.
void AIHost_SetLinkTests(AIHostLinkTestFn take, AIHostLinkTestFn enter) {
    AIHost_LinkTakeTest = take;
    AIHost_LinkEnterTest = enter;
}
void AIHost_SetLinkCondition(AIHostLinkConditionFn fn) { AIHost_LinkCondition = fn; }
void AIHost_SetLinkFlagBit(AIHostLinkFlagBitFn fn) { AIHost_LinkFlagBit = fn; }

// ---------------------------------------------------------------------------
// Settings

namespace {
// Shared by the variable's initialiser and AIPlugsResetForTests, so the starting value and the
// restored value can't drift apart.
constexpr float kAIPlugsHalfHeight = 0.2f;

// Apart from the half height, the initial values below are written out a second time in
// AIPlugsResetForTests; a changed default or an added setting needs the same edit there.
constinit bool g_aiPlugsUsePak = true;
constinit bool g_aiPlugsHiResPlatform = true;
constinit float g_aiPlugsHalfHeight = kAIPlugsHalfHeight;
constinit int32_t g_aiPlugsScriptMode = 0;
constinit int32_t g_aiPlugsThreadMode = 0;
// Borrowed pointer, as is the camera below: nothing here deletes or tracks the object. Whoever
// destroys it must first store null or a replacement through the setter.
constinit PholmWorld* g_aiPlugsPhysicsWorld = nullptr;
constinit const QoCamera* g_aiPlugsViewCamera = nullptr;
constinit char g_aiPlugsDataRoot[kAIDataRootSize] = {};
}  // namespace

void AI_SetDataRoot(const char* root) {
    // The text is copied, so the caller's string need not outlive the call. Null is turned into an
    // empty string first, which keeps a null pointer out of QoStrNCpy.
    QoStrNCpy(g_aiPlugsDataRoot, root ? root : "", kAIDataRootSize);
}
// Returns the shared buffer itself, not a copy: a later AI_SetDataRoot changes the text behind a
// pointer obtained earlier.
const char* AI_GetDataRoot() { return g_aiPlugsDataRoot; }

void AIScript_SetUsePak(bool on) { g_aiPlugsUsePak = on; }
bool AIScript_GetUsePak() { return g_aiPlugsUsePak; }
void AIScript_SetHiResPlatform(bool on) { g_aiPlugsHiResPlatform = on; }
bool AIScript_GetHiResPlatform() { return g_aiPlugsHiResPlatform; }
void AIObstacle_SetHalfHeight(float halfHeight) { g_aiPlugsHalfHeight = halfHeight; }
float AIObstacle_GetHalfHeight() { return g_aiPlugsHalfHeight; }

void AIScript_SetMode(int32_t mode) {
    // An out-of-range mode is dropped without any report. With mode 1 stored, a call with 3 or -1
    // leaves 1, so a caller that needs to know must read the mode back.
    if (mode >= 0 && mode <= 2)
        g_aiPlugsScriptMode = mode;
}
int32_t AIScript_GetMode() { return g_aiPlugsScriptMode; }

// Unlike the script mode, this word is stored unchecked, whatever its value.
void AIThread_SetMode(int32_t mode) { g_aiPlugsThreadMode = mode; }
int32_t AIThread_GetMode() { return g_aiPlugsThreadMode; }

void AI_SetPhysicsWorld(PholmWorld* world) { g_aiPlugsPhysicsWorld = world; }
PholmWorld* AI_GetPhysicsWorld() { return g_aiPlugsPhysicsWorld; }
void AI_SetViewCamera(const QoCamera* camera) { g_aiPlugsViewCamera = camera; }
const QoCamera* AI_GetViewCamera() { return g_aiPlugsViewCamera; }

// ---------------------------------------------------------------------------
// Random ranges

// Ends given the wrong way round are swapped first, so that the whole range
// is drawn from.
float RandFloatRange(float a, float b) {
    if (b < a)
        std::swap(a, b);
    // The extra 0.1 lets the draw overshoot b, and the clamp below folds the overshoot onto b, so
    // b itself turns up noticeably often. For 2 to 3, a draw of 0.5 gives 2.55, while 0.95 gives
    // 3.045 and returns 3. With a equal to b the result is that value.
    const float v = a + QoRandFloat() * (b - a + 0.1f);
    return v < a ? a : (v > b ? b : v);
}

int32_t RandIntRange(int32_t a, int32_t b) {
    if (b < a)
        std::swap(a, b);
    // In double: b - a + 1 does not fit 32 bits for the widest ranges.
    const double v = double(a) + std::floor(double(QoRandFloat()) * (double(b) - double(a) + 1.0));
    // The clamp is done on the double, before the conversion, because converting a double outside
    // the int32_t range is undefined. For 1 to 6, a draw of 0.5 gives 1 + floor(3.0) = 4; a draw
    // of exactly 1.0 would give 7 and is held to 6.
    return v < double(a) ? a : (v > double(b) ? b : int32_t(v));
}

// ---------------------------------------------------------------------------
// Named value pools

namespace {

// The name as a record holds it: at most 31 characters.
void AIPlugsCutName(char (&out)[kAINamedValueNameSize], const char* name) {
    // The parameter is a reference to an array of exactly kAINamedValueNameSize characters, so a
    // buffer of another size does not compile and this length always fits.
    QoStrNCpy(out, name, kAINamedValueNameSize);
}

// Linear search of the used list. The caller passes the name already cut, and the hash of that cut
// form; a hash of the full long name would miss the stored record. The public functions refuse
// empty names before coming here.
AINamedValue* AIPlugsFindUsed(const AINamedPool* pool, const char* cut, int32_t hash) {
    // The hash comparison weeds out most records cheaply, and the name comparison settles
    // collisions. Both must agree, so spellings that differ only in case meet only where QoStrHash
    // gives them the same hash.
    for (AINamedValue* r = pool->used.Head(); r; r = r->Next())
        if (r->hash == hash && QoStrNICmp(r->name, cut, kAINamedValueNameSize) == 0)
            return r;
    return nullptr;
}

// Leaves the list links alone, so it may run whether or not the record is linked. Emptying the
// name is what marks a record as free for AINamedPool_Release.
void AIPlugsZero(AINamedValue* r) {
    std::memset(r->name, 0, sizeof r->name);
    r->hash = 0;
    r->value = 0.0f;
}

}  // namespace

AINamedPool* AINamedPool_Create(uintptr_t* cursor, uintptr_t end, int32_t count) {
    // A null cursor is refused as well, before it is read below.
    if (!cursor || count <= 0)
        return nullptr;
    // Reservations advance this local copy. The caller's cursor is written only after both have
    // succeeded, so a failure on the second one also gives back the space taken by the first.
    uintptr_t at = *cursor;
    void* head = QoArenaReserve(&at, end, sizeof(AINamedPool), alignof(AINamedPool));
    // Widened to 64 bits before multiplying, so a large count can't wrap to a small size and pass
    // as a block that fits.
    void* block = head ? QoArenaReserve(&at, end, uint64_t(sizeof(AINamedValue)) * uint64_t(count),
                                        alignof(AINamedValue))
                       : nullptr;
    if (!block)
        return nullptr;
    *cursor = at;
    // Arena memory is raw, so the header and each record are constructed in place. Nothing here
    // frees them one by one: the pool lives as long as the arena memory under it.
    AINamedPool* pool = new (head) AINamedPool();
    pool->records = static_cast<AINamedValue*>(block);
    for (int32_t i = 0; i < count; i++)
        new (&pool->records[i]) AINamedValue();
    pool->count = count;
    // Clear walks records up to count and unlinks both lists, so the header has to be constructed
    // and both fields set by this point.
    AINamedPool_Clear(pool);
    return pool;
}

// Pointers handed out earlier still point into the block afterwards, but at free, nameless
// records, and a later FindOrAdd may give the same record to another name. Callers that keep
// pointers must drop them.
void AINamedPool_Clear(AINamedPool* pool) {
    if (!pool)
        return;
    // Both lists are emptied before any record is relinked, because a record has a single pair of
    // links and can sit on one list at a time.
    pool->used.UnlinkAll();
    pool->free.UnlinkAll();
    for (int32_t i = 0; i < pool->count; i++) {
        AINamedValue* r = &pool->records[i];
        r->next = r->prev = nullptr;
        AIPlugsZero(r);
        pool->free.InsertAfter(r, nullptr);
    }
}

// The third argument lets a caller keep the pointer from an earlier call and skip the search on
// later ones.
AINamedValue* AINamedPool_FindOrAdd(AINamedPool* pool, const char* name, AINamedValue* record) {
    // Returned as is, before the other arguments are looked at: neither pool nor name is compared
    // with it. The caller must therefore pass only a record that is still in use for that name.
    if (record)
        return record;
    if (!pool || !name || !name[0])
        return nullptr;
    // Cut before hashing, so a 40-character name and its first 31 characters give the same hash
    // and the same record. The zero fill also means the full-size memcpy below copies no
    // uninitialised bytes.
    char cut[kAINamedValueNameSize] = {};
    AIPlugsCutName(cut, name);
    const int32_t hash = QoStrHash(cut);
    if (AINamedValue* found = AIPlugsFindUsed(pool, cut, hash))
        return found;
    // The pool never grows: once count names are in use, a new name gets null, while names already
    // present are still found.
    AINamedValue* r = pool->free.Head();
    if (!r)
        return nullptr;
    // Taken off the free list before being put on the used one, since both lists use the same
    // links in the record.
    pool->free.Remove(r);
    std::memcpy(r->name, cut, sizeof r->name);
    r->hash = hash;
    r->value = 0.0f;
    // The oldest-first order described for AINamedPool_First depends on where this insert places
    // the record.
    pool->used.InsertAfter(r, nullptr);
    return r;
}

bool AINamedPool_Release(AINamedPool* pool, AINamedValue* record) {
    // Compared as addresses: the record may belong to no pool at all.
    const uintptr_t at = reinterpret_cast<uintptr_t>(record);
    // The pool is tested here too, because its records are read before the null check in the next
    // statement.
    const uintptr_t first = reinterpret_cast<uintptr_t>(pool ? pool->records : nullptr);
    // Accepts addresses from the first record up to, but not including, the end of the block: with
    // 4 records, the address of a fifth is refused. Only the range is tested, so the pointer must
    // be to the start of a record.
    if (!pool || !record || at < first ||
        at >= first + uintptr_t(pool->count) * sizeof(AINamedValue))
        return false;
    // A free record has an empty name: releasing it again changes nothing.
    if (!record->name[0])
        return false;
    // Remove from the used list, wipe, then link as free. The removal needs the links still
    // intact, and the wiped name makes a second release of the same pointer return false.
    pool->used.Remove(record);
    AIPlugsZero(record);
    pool->free.InsertAfter(record, nullptr);
    return true;
}

bool AINamedPool_ReleaseByName(AINamedPool* pool, const char* name) {
    if (!pool || !name || !name[0])
        return false;
    char cut[kAINamedValueNameSize] = {};
    AIPlugsCutName(cut, name);
    // A name that isn't in use makes the search return null, which AINamedPool_Release answers
    // with false, so no separate check is needed.
    return AINamedPool_Release(pool, AIPlugsFindUsed(pool, cut, QoStrHash(cut)));
}

// Names, list order and record addresses are kept, so pointers held by callers stay valid and
// simply read 0.
void AINamedPool_ResetValues(AINamedPool* pool) {
    if (!pool)
        return;
    for (AINamedValue* r = pool->used.Head(); r; r = r->Next())
        r->value = 0.0f;
}

AINamedValue* AINamedPool_First(const AINamedPool* pool) {
    // A loop that releases records while walking must fetch Next() before the release, because
    // releasing relinks the record into the free list.
    return pool ? pool->used.Head() : nullptr;
}

// ---------------------------------------------------------------------------

void AIPlugsResetForTests() {
    // Stores to the pointers directly, so the paired slots are each listed on their own. A newly
    // added hook needs its own line here, or it stays set from one test to the next.
    AIHost_MovesFreely = nullptr;
    AIHost_OnSpecialGround = nullptr;
    AIHost_TakeOverMovement = nullptr;
    AIHost_TakeOverDispatch = nullptr;
    AIHost_MayTakeOver = nullptr;
    AIHost_PlayerControlled = nullptr;
    AIHost_KeepNodeObject = nullptr;
    AIHost_FormationStep = nullptr;
    AIHost_ResolveSymbol = nullptr;
    AIHost_CharacterWord = nullptr;
    AIHost_ActionStart = nullptr;
    AIHost_FindCharacter = nullptr;
    AIHost_CreatureOrigin = nullptr;
    AIHost_GetCharacter = nullptr;
    AIHost_AfterAIDataLoad = nullptr;
    AIHost_DefaultViewDistance = nullptr;
    AIHost_DefaultHearDistance = nullptr;
    AIHost_DefaultMaxViewHeight = nullptr;
    AIHost_DefaultMinViewHeight = nullptr;
    AIHost_KindMaskByName = nullptr;
    AIHost_KindMaskByName2 = nullptr;
    AIHost_KindName = nullptr;
    AIHost_KindName2 = nullptr;
    AIHost_KindType = nullptr;
    AIHost_TypeByName = nullptr;
    AIHost_TypeName = nullptr;
    AIHost_ResetBody = nullptr;
    AIHost_IsDisabled = nullptr;
    AIHost_GroundQuery = nullptr;
    AIHost_BodyTest = nullptr;
    AIHost_ForceMoveTo = nullptr;
    AIHost_Teleport = nullptr;
    AIHost_PointBlocked = nullptr;
    AIHost_LinkedThing = nullptr;
    AIHost_LinkedThing2 = nullptr;
    AIHost_LinkedThing3 = nullptr;
    AIHost_ProbeScale = nullptr;
    AIHost_ProbePoint = nullptr;
    AIHost_ProbeFar = nullptr;
    AIHost_InSpecialState = nullptr;
    AIHost_Notify = nullptr;
    AIHost_Notify2 = nullptr;
    AIHost_ObjectByIndex = nullptr;
    AIHost_FlagTest = nullptr;
    AIHost_Reserved = nullptr;
    AIHost_MoveModeWord = nullptr;
    AIHost_TypeItemName = nullptr;
    AIHost_PlayerSlot = nullptr;
    AIHost_OnGround = nullptr;
    AIHost_CharacterType = nullptr;
    AIHost_LinkTakeTest = nullptr;
    AIHost_LinkEnterTest = nullptr;
    AIHost_LinkCondition = nullptr;
    AIHost_LinkFlagBit = nullptr;

    g_aiPlugsUsePak = true;
    g_aiPlugsHiResPlatform = true;
    g_aiPlugsHalfHeight = kAIPlugsHalfHeight;
    g_aiPlugsScriptMode = 0;
    g_aiPlugsThreadMode = 0;
    g_aiPlugsPhysicsWorld = nullptr;
    g_aiPlugsViewCamera = nullptr;
    // Ending the string at its first character is enough to make the root empty; the older
    // characters behind it remain in the buffer.
    g_aiPlugsDataRoot[0] = 0;
}
