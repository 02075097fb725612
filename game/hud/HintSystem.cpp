/*
 * Holds the hint records and decides which one is on screen. Show and request calls, and the walk
 * in Hints_Update, all end in HintSystem_putOnScreen, which sets the shared current pointer.
 * Whether the pending mark is set at that moment decides the hint's future: with it the record
 * becomes shown and is not chosen again, without it the record stays ready and may repeat.
 * Hints_Init must run first, as all lookups walk its table.
 */
#include "game/hud/HintSystem.h"

#include "davade/qocore/qomem.h"
#include "davade/qocore/qoseams.h"
#include "davade/qocore/qostr.h"
#include "game/hud/HintBoxes.h"

#include <cstring>

constinit HintCallRecord Hint_ShowRecord = {};
constinit HintCallRecord Hint_RequestRecord = {};
constinit HintCallRecord Hint_DismissRecord = {};

namespace {

struct HintSystemState {
    HintRecord* records = nullptr;
    int32_t count = 0;
    HintRecord* current = nullptr;
    float currentTime = 0.0f;  // seconds the current hint has been on screen
    HintFrameHook hook = nullptr;
    uint8_t seen[kHintSaveBlockBytes] = {};
};
constinit HintSystemState g_hints;

// Hint 10 sets bit 2 of byte 1 (10 >> 3 is 1, 10 & 7 is 2). Ids from 32 up have no bit and are
// ignored.
void HintSystem_markSeen(int32_t id) {
    if (id >= 0 && id < kHintSaveBlockBytes * 8)
        g_hints.seen[id >> 3] |= uint8_t(1u << (id & 7));
}

// Puts the record on screen: its shown count grows, a pending mark becomes
// shown with its seen bit, and its repeat countdown restarts.
void HintSystem_putOnScreen(HintRecord* r) {
    g_hints.current = r;
    g_hints.currentTime = 0.0f;
    ++r->shownCount;
    if (r->pending) {
        r->pending = 0;
        r->state = kHintShown;
        HintSystem_markSeen(r->id);
    }
    // The update skips the current hint's countdown, so the repeat time starts to run only once
    // the hint has left the screen.
    r->countdown = r->repeatTime;
}

void HintSystem_note(HintCallRecord& record, const char* seam, int32_t hint) {
    QoSeamCall(seam);
    ++record.calls;
    record.hint = hint;
}

}  // namespace

void Hints_Init(uintptr_t* cursor, uintptr_t end, int32_t count, const GameHintDef* table) {
    // Cleared before the checks, so a call that fails leaves an empty table and no pointer into
    // the old one.
    g_hints.records = nullptr;
    g_hints.count = 0;
    g_hints.current = nullptr;
    if (!cursor || count < 1)
        return;
    void* block =
        QoArenaReserve(cursor, end, uint64_t(count) * sizeof(HintRecord), alignof(HintRecord));
    if (!block)
        return;
    g_hints.records = static_cast<HintRecord*>(block);
    g_hints.count = count;
    for (int32_t i = 0; i < count; ++i) {
        HintRecord& r = g_hints.records[i];
        // A row skipped below keeps id 0 and the finished state, so neither the id lookup nor the
        // update can pick it, while its index stays in line with the table.
        r = HintRecord{};
        r.displayTime = kHintDisplayTime;
        r.repeatTime = kHintRepeatTime;
        r.state = kHintFinished;
        const GameHintDef* row = table ? &table[i] : nullptr;
        if (!row || row->id <= 0 || row->id > INT16_MAX)
            continue;
        r.name = row->name;
        r.test = row->test;
        r.id = int16_t(row->id);
        r.state = row->start ? kHintReady : kHintFinished;
    }
}

int32_t Hints_Count() { return g_hints.count; }

HintRecord* Hints_FindById(int32_t id) {
    // Id 0 belongs to the skipped rows, so it must not match one of them.
    if (id <= 0)
        return nullptr;
    for (int32_t i = 0; i < g_hints.count; ++i)
        if (g_hints.records[i].id == id)
            return &g_hints.records[i];
    return nullptr;
}

void Hint_Show(int32_t hint) {
    if (hint < 0)
        return;
    HintSystem_note(Hint_ShowRecord, "Hint_Show", hint);
    HintRecord* r = Hints_FindById(hint);
    if (!r || r->state != kHintReady)
        return;
    // Set first so that HintSystem_putOnScreen marks the hint shown and seen; a later Hint_Show
    // then finds it no longer ready. It also replaces a hint already on screen.
    r->pending = 1;
    HintSystem_putOnScreen(r);
}

void Hints_RequestIfReady(HintRecord* r) {
    if (!r || r->state != kHintReady)
        return;
    // On an empty screen the hint appears without the pending mark, so it stays ready and gets no
    // seen bit. If it has to wait, the mark makes its later showing the only one.
    if (!g_hints.current)
        HintSystem_putOnScreen(r);
    else
        r->pending = 1;
}

void Hint_Request(int32_t hint) {
    if (hint < 0)
        return;
    HintSystem_note(Hint_RequestRecord, "Hint_Request", hint);
    Hints_RequestIfReady(Hints_FindById(hint));
}

void Hint_Dismiss() {
    // Noted before the clear, so the record holds the id that was taken away.
    HintSystem_note(Hint_DismissRecord, "Hint_Dismiss", Hints_CurrentId());
    g_hints.current = nullptr;
}

HintRecord* Hints_FindByName(const char* name, bool ignoreCase) {
    if (!name)
        return nullptr;
    // Starts at 1, so the first record is never found by name.
    for (int32_t i = 1; i < g_hints.count; ++i) {
        HintRecord* r = &g_hints.records[i];
        if (r->name && (ignoreCase ? QoStrICmp(r->name, name) : std::strcmp(r->name, name)) == 0)
            return r;
    }
    return nullptr;
}

int32_t Hints_CurrentId() { return g_hints.current ? g_hints.current->id : 0; }

void Hints_SetFrameHook(HintFrameHook hook) { g_hints.hook = hook; }
HintFrameHook Hints_GetFrameHook() { return g_hints.hook; }

void Hints_Update(float frameTime, bool allowed) {
    if (g_hints.hook)
        g_hints.hook();
    HintBoxes_Update(frameTime);
    // Ends an expired hint before the walk, so another can take the screen in the same frame. This
    // runs even when hints are not allowed.
    if (g_hints.current) {
        g_hints.currentTime += frameTime;
        if (g_hints.currentTime >= g_hints.current->displayTime)
            g_hints.current = nullptr;
    }
    if (!allowed)
        return;
    // In a table of 150, records 100 to 149 are not reached: their countdowns stand still and a
    // pending mark there is not picked up.
    const int32_t walk = g_hints.count < kHintWalkMax ? g_hints.count : kHintWalkMax;
    for (int32_t i = 0; i < walk; ++i) {
        HintRecord* r = &g_hints.records[i];
        if (r == g_hints.current)
            continue;
        r->countdown -= frameTime;
        // The walk goes on after a hint is chosen, because the other countdowns must still run;
        // the current pointer then keeps later records from being shown. Earlier records therefore
        // win.
        if (g_hints.current || r->state != kHintReady || r->countdown > 0.0f)
            continue;
        // A pending hint is shown without asking its test.
        if (r->pending || (r->test && r->test(r) != 0))
            HintSystem_putOnScreen(r);
    }
}

void Hints_Reset() {
    QoSeamCall("Hints_Reset");
    g_hints.current = nullptr;
    // States, shown counts and seen bits are kept, so a hint already marked shown does not return
    // in the next level.
    for (int32_t i = 0; i < g_hints.count; ++i) {
        g_hints.records[i].pending = 0;
        g_hints.records[i].countdown = 0.0f;
    }
}

uint8_t* Hints_SaveBlock() { return g_hints.seen; }

void HintSystemResetForTests() {
    g_hints = HintSystemState{};
    HintBoxesResetForTests();
    Hint_ShowRecord = {};
    Hint_RequestRecord = {};
    Hint_DismissRecord = {};
}
