/*
 * Compiles texture-animation scripts from text into 16-bit code words and runs them with one small
 * interpreter per scene record. During a compile the keyword handlers append to the script in
 * g_texAnimTarget and write label numbers, which QoTexAnimResolveLabels turns into code positions
 * before the script is linked into the list. QoTexAnimBindScene finds scripts there by name, so
 * they must be compiled before the scene is bound. An update pass walks the active groups, and
 * QoTexAnimRun applies trigger edges, counts the timer down and executes code. The compile state
 * is file-wide, so one compile runs at a time.
 */
#include "davade/qo3d/qotexanim.h"

#include <cmath>
#include <cstddef>
#include <cstring>

#include "davade/pc/qoreport.h"
#include "davade/qo3d/qomtl.h"
#include "davade/qo3d/qosceneload.h"
#include "davade/qo3d/qotexanimset.h"
#include "davade/qocore/qocritsect.h"
#include "davade/qocore/qomem.h"
#include "davade/qocore/qostr.h"
#include "davade/qofile/qofile.h"
#include "davade/qofile/qofpar.h"
#include "davade/qomath/qorand.h"

namespace {

// Set in a script's flags when its record came from the default allocator; QoTexAnimScriptFree
// then returns the memory. A record in a caller's arena lacks it and is just unlinked.
constexpr uint32_t kTexAnimOwnRecord = 1u;
constexpr int32_t kTexAnimLabelChars = 63;

// One bound scene list. A node is on either the free or the active chain, and its place in the
// pool is the number QoTexAnimGroupAdd returns.
struct TexAnimGroup {
    QoSceneLinkedRecord* entries;
    TexAnimGroup* next;
};

constinit QoTexAnimHooks g_texAnimHooks = {};

constinit QoTexAnimScript* g_texAnimScripts = nullptr;
constinit TexAnimGroup g_texAnimGroupPool[kQoTexAnimGroups] = {};
constinit TexAnimGroup* g_texAnimFreeGroups = nullptr;
constinit TexAnimGroup* g_texAnimActiveGroups = nullptr;
constinit bool g_texAnimGroupsReady = false;
constinit uint16_t g_texAnimRunMask = 0xffff;
constinit uint32_t g_texAnimPrevTriggers = 0;
constinit uint32_t g_texAnimOnEdge = 0;
constinit uint32_t g_texAnimOffEdge = 0;
// Ticks to take off the timers in the current pass, 4096 to one unit of frame time. It and the
// update mask are kept here because QoTexAnimRun takes neither as a parameter.
constinit int32_t g_texAnimTickStep = 0;
constinit uint16_t g_texAnimUpdateMask = 0;
constinit int32_t g_texAnimSeed = 0;
constinit int32_t g_texAnimLock = 0;
constinit QoTexAnimExternalFn g_texAnimExternal = nullptr;
constinit int32_t g_texAnimLastExternal = -1;

// The compile in progress.
constinit QoTexAnimScript* g_texAnimTarget = nullptr;
// Code position of each label, -1 while it has been used but not yet defined; g_texAnimLabelNames
// has the names at the same index.
constinit int32_t g_texAnimLabels[kQoTexAnimLabels] = {};
constinit char g_texAnimLabelNames[kQoTexAnimLabels][kTexAnimLabelChars + 1] = {};
constinit int32_t g_texAnimLabelCount = 0;
constinit int32_t g_texAnimRepeatNesting = 0;
constinit bool g_texAnimFailed = false;

int32_t TexAnimLockIndex() {
    if (g_texAnimLock == 0)
        g_texAnimLock = QoCritSectCreate("QoTexAnimLock");
    return g_texAnimLock;
}

// Holds the animation lock for a scope, early returns included. QoTexAnimBindScene calls
// QoTexAnimGroupAdd with the lock already held, so the section must let its own thread enter
// again.
struct TexAnimLocked {
    int32_t index;
    TexAnimLocked() : index(TexAnimLockIndex()) { QoCritSectEnter(index); }
    ~TexAnimLocked() { QoCritSectLeave(index); }
    TexAnimLocked(const TexAnimLocked&) = delete;
    TexAnimLocked& operator=(const TexAnimLocked&) = delete;
};

void TexAnimChainGroups() {
    for (int32_t i = 0; i < kQoTexAnimGroups; ++i)
        g_texAnimGroupPool[i] = {nullptr,
                                 i + 1 < kQoTexAnimGroups ? &g_texAnimGroupPool[i + 1] : nullptr};
    g_texAnimFreeGroups = &g_texAnimGroupPool[0];
    g_texAnimActiveGroups = nullptr;
    g_texAnimGroupsReady = true;
}

void TexAnimCopyName(char* to, const char* from) {
    size_t n = 0;
    while (from && n < size_t(kQoTexAnimNameChars) && from[n])
        ++n;
    if (n)
        std::memcpy(to, from, n);
    to[n] = '\0';
}

// ---------------------------------------------------------------------------
// Compile

void TexAnimFail(QoFPar* r, const char* what) {
    // Parsing goes on after a fault, so the handlers keep returning usable values; just the first
    // fault is reported, and the flag refuses the script at the end.
    if (!g_texAnimFailed)
        QO_WARNING("%s line %d: %s; script refused", r->name, r->lineNumber, what);
    g_texAnimFailed = true;
}

// The next word narrowed into out (cut to capacity - 1 characters); its length.
int32_t TexAnimWord(QoFPar* r, char* out, int32_t capacity) {
    QoFParGetWord(r);
    const char* word = QoFParWordText(r, out, capacity);
    return word == out ? int32_t(std::strlen(out)) : QoStrNCpy(out, word, capacity);
}

void TexAnimEmit(QoFPar* r, int32_t word) {
    QoTexAnimScript* s = g_texAnimTarget;
    // codeLength stays at the capacity after a refusal, so later handlers can go on emitting
    // without writing past the record.
    if (s->codeLength >= s->codeCapacity) {
        TexAnimFail(r, "code past the script's capacity");
        return;
    }
    s->code[s->codeLength++] = int16_t(word);
}

// A number that must fit a code word.
int32_t TexAnimNumber(QoFPar* r, int32_t low = -32768, int32_t high = 32767) {
    const int32_t v = QoFParGetInt(r);
    if (v < low || v > high)
        TexAnimFail(r, "number out of range");
    return v;
}

// Reads a time in sixtieths and gives ticks. The result has to fit one signed code word, hence the
// limit of 32767 after the conversion; a bad time becomes 0 in a script that is refused anyway.
int32_t TexAnimTime(QoFPar* r) {
    const int32_t n = QoFParGetInt(r);
    const int32_t ticks = (n < 0 || n > 0xffff) ? -1 : QoTexAnimTicks(n);
    if (ticks < 0 || ticks > 32767) {
        TexAnimFail(r, "time outside 0 to 479 sixtieths");
        return 0;
    }
    return ticks;
}

// The label-table index of the next word, adding the name when new.
int32_t TexAnimLabel(QoFPar* r) {
    char name[kTexAnimLabelChars + 1];
    if (TexAnimWord(r, name, sizeof name) == 0) {
        TexAnimFail(r, "label name missing");
        return 0;
    }
    // Names match without regard to case. A goto may come before its label: both go through here
    // and get the same index.
    for (int32_t i = 0; i < g_texAnimLabelCount; ++i)
        if (QoStrICmp(g_texAnimLabelNames[i], name) == 0)
            return i;
    // Index 0 is returned on failure because it is in range for the store in TexAnimKwLabel, and
    // the script is already refused.
    if (g_texAnimLabelCount == kQoTexAnimLabels) {
        TexAnimFail(r, "more than 64 labels");
        return 0;
    }
    std::memcpy(g_texAnimLabelNames[g_texAnimLabelCount], name, sizeof name);
    g_texAnimLabels[g_texAnimLabelCount] = -1;
    return g_texAnimLabelCount++;
}

int32_t TexAnimOperator(QoFPar* r) {
    char op[8];
    TexAnimWord(r, op, sizeof op);
    // Two characters decide an operator that starts with an angle bracket; an exclamation mark
    // alone is enough for not-equal, and a word with another first character counts as equality.
    if (op[0] == '<')
        return op[1] == '=' ? kQoTexAnimOpLe : op[1] == '>' ? kQoTexAnimOpNe : kQoTexAnimOpLt;
    if (op[0] == '>')
        return op[1] == '=' ? kQoTexAnimOpGe : kQoTexAnimOpGt;
    return op[0] == '!' ? kQoTexAnimOpNe : kQoTexAnimOpEq;
}

int32_t TexAnimTrigger(QoFPar* r) {
    const int32_t bit = QoFParGetInt(r);
    if (bit < 0 || bit >= kQoTexAnimTriggerBits) {
        TexAnimFail(r, "trigger bit outside 0 to 31");
        return -1;
    }
    return bit;
}

void TexAnimKwScriptMask(QoFPar* r) {
    // Stored directly, not as a code word, so the full 16 bits are allowed. A mask of 0 shares no
    // bit with an update mask, and QoTexAnimRun then skips the script.
    g_texAnimTarget->runMask = uint16_t(TexAnimNumber(r, 0, 0xffff));
}
void TexAnimKwTex(QoFPar* r) {
    TexAnimEmit(r, kQoTexAnimTex);
    TexAnimEmit(r, TexAnimNumber(r));
}
void TexAnimKwTexR(QoFPar* r) {
    TexAnimEmit(r, kQoTexAnimTexR);
    // The count is a divisor in TexAnimRandom, so 0 must not get through.
    TexAnimEmit(r, TexAnimNumber(r, 1));
}
void TexAnimKwTexAdj(QoFPar* r) {
    TexAnimEmit(r, kQoTexAnimTexAdj);
    for (int32_t i = 0; i < 3; ++i)
        TexAnimEmit(r, TexAnimNumber(r));
}
void TexAnimKwTexAdjR(QoFPar* r) {
    TexAnimEmit(r, kQoTexAnimTexAdjR);
    const int32_t from = TexAnimNumber(r);
    const int32_t to = TexAnimNumber(r);
    if (to < from)
        TexAnimFail(r, "texadjr range ends below its start");
    TexAnimEmit(r, from);
    TexAnimEmit(r, to);
    TexAnimEmit(r, TexAnimNumber(r));
    TexAnimEmit(r, TexAnimNumber(r));
}
// Shared by wait and rate: the code, a fixed time, then the size of the random extra time, which
// is 0 for none.
void TexAnimTimed(QoFPar* r, int32_t code) {
    TexAnimEmit(r, code);
    TexAnimEmit(r, TexAnimTime(r));
    TexAnimEmit(r, TexAnimTime(r));
}
void TexAnimKwWait(QoFPar* r) { TexAnimTimed(r, kQoTexAnimWait); }
void TexAnimKwRate(QoFPar* r) { TexAnimTimed(r, kQoTexAnimRate); }
void TexAnimKwOn(QoFPar* r) {
    // Emits no code: the handler for the trigger is simply what follows. With codeLength 12, bit 3
    // gets onEntry[3] = 12 and onMask gains 8. Code above it runs straight into it unless it ends
    // or jumps.
    const int32_t bit = TexAnimTrigger(r);
    if (bit < 0)
        return;
    g_texAnimTarget->onEntry[bit] = g_texAnimTarget->codeLength;
    g_texAnimTarget->onMask |= 1u << bit;
}
void TexAnimKwOff(QoFPar* r) {
    const int32_t bit = TexAnimTrigger(r);
    if (bit < 0)
        return;
    g_texAnimTarget->offEntry[bit] = g_texAnimTarget->codeLength;
    g_texAnimTarget->offMask |= 1u << bit;
}
// Marks the position of the next instruction. Defining a name again moves the label, also for
// jumps already emitted, since they hold the index until the end of the compile.
void TexAnimKwLabel(QoFPar* r) { g_texAnimLabels[TexAnimLabel(r)] = g_texAnimTarget->codeLength; }
void TexAnimKwGoto(QoFPar* r) {
    TexAnimEmit(r, kQoTexAnimGoto);
    TexAnimEmit(r, TexAnimLabel(r));
}
void TexAnimKwBTex(QoFPar* r) {
    TexAnimEmit(r, kQoTexAnimBTex);
    TexAnimEmit(r, TexAnimOperator(r));
    TexAnimEmit(r, TexAnimNumber(r));
    TexAnimEmit(r, TexAnimLabel(r));
}
void TexAnimKwGosub(QoFPar* r) {
    TexAnimEmit(r, kQoTexAnimGosub);
    TexAnimEmit(r, TexAnimLabel(r));
}
void TexAnimKwRet(QoFPar* r) { TexAnimEmit(r, kQoTexAnimRet); }
void TexAnimKwRepeat(QoFPar* r) {
    // Counts nesting in the text. A repeat inside a called subroutine adds to the caller's at run
    // time, so TexAnimExecute checks its stack again.
    if (++g_texAnimRepeatNesting > kQoTexAnimDepth)
        TexAnimFail(r, "more than 16 nested repeat blocks");
    TexAnimEmit(r, kQoTexAnimRepeat);
    const int32_t count = TexAnimNumber(r);
    TexAnimEmit(r, count == 0 ? -1 : count);
    TexAnimEmit(r, TexAnimNumber(r));
}
void TexAnimCloseRepeat() {
    if (g_texAnimRepeatNesting > 0)
        --g_texAnimRepeatNesting;
}
void TexAnimKwRepEnd(QoFPar* r) {
    TexAnimCloseRepeat();
    TexAnimEmit(r, kQoTexAnimRepEnd);
}
void TexAnimKwUntilTex(QoFPar* r) {
    TexAnimCloseRepeat();
    TexAnimEmit(r, kQoTexAnimUntilTex);
    TexAnimEmit(r, TexAnimOperator(r));
    TexAnimEmit(r, TexAnimNumber(r));
}
void TexAnimKwEnd(QoFPar* r) { TexAnimEmit(r, kQoTexAnimEnd); }
void TexAnimKwScriptName(QoFPar* r) {
    char name[kQoTexAnimNameChars + 1];
    TexAnimWord(r, name, sizeof name);
    TexAnimCopyName(g_texAnimTarget->name, name);
}
int16_t TexAnimExternal(QoFPar* r) {
    char name[kTexAnimLabelChars + 1];
    if (TexAnimWord(r, name, sizeof name) == 0)
        TexAnimFail(r, "external name missing");
    return QoTexAnimExternalId(name);
}
void TexAnimKwXDef(QoFPar* r) {
    QoTexAnimScript* s = g_texAnimTarget;
    const int16_t id = TexAnimExternal(r);
    if (s->xdefCount == kQoTexAnimExternals) {
        TexAnimFail(r, "more than 32 xdef names");
        return;
    }
    s->xdefIds[s->xdefCount] = id;
    s->xdefPositions[s->xdefCount] = s->codeLength;
    ++s->xdefCount;
}
void TexAnimKwXRef(QoFPar* r) {
    TexAnimEmit(r, kQoTexAnimXRef);
    TexAnimEmit(r, TexAnimExternal(r));
}
void TexAnimKwUnknown(QoFPar* r) { TexAnimFail(r, "unknown keyword"); }

const QoFParCommand kTexAnimKeywords[] = {
    {"scriptmask", TexAnimKwScriptMask},
    {"tex", TexAnimKwTex},
    {"texr", TexAnimKwTexR},
    {"texadj", TexAnimKwTexAdj},
    {"texadjr", TexAnimKwTexAdjR},
    {"wait", TexAnimKwWait},
    {"rate", TexAnimKwRate},
    {"on", TexAnimKwOn},
    {"off", TexAnimKwOff},
    {"label", TexAnimKwLabel},
    {"goto", TexAnimKwGoto},
    {"btex", TexAnimKwBTex},
    {"gosub", TexAnimKwGosub},
    {"ret", TexAnimKwRet},
    {"repeat", TexAnimKwRepeat},
    {"repend", TexAnimKwRepEnd},
    {"untiltex", TexAnimKwUntilTex},
    {"end", TexAnimKwEnd},
    {"scriptname", TexAnimKwScriptName},
    {"xdef", TexAnimKwXDef},
    {"xref", TexAnimKwXRef},
    {nullptr, nullptr},
};

// Words of the instruction with this code, 0 for a code that is none.
int32_t TexAnimLength(int32_t code) {
    // The emitters, QoTexAnimResolveLabels and TexAnimExecute rely on these lengths agreeing. A
    // new instruction must be added here with the number of words its handler emits, or label
    // resolving fails at it.
    switch (code) {
        case kQoTexAnimTex:
        case kQoTexAnimTexR:
        case kQoTexAnimGoto:
        case kQoTexAnimGosub:
        case kQoTexAnimXRef:
            return 2;
        case kQoTexAnimTexAdj:
        case kQoTexAnimBTex:
            return 4;
        case kQoTexAnimTexAdjR:
            return 5;
        case kQoTexAnimWait:
        case kQoTexAnimRate:
        case kQoTexAnimRepeat:
        case kQoTexAnimUntilTex:
            return 3;
        case kQoTexAnimRet:
        case kQoTexAnimRepEnd:
        case kQoTexAnimEnd:
            return 1;
        default:
            return 0;
    }
}

// Reads the script from the reader into a new record; the record, or null.
QoTexAnimScript* TexAnimCompile(QoFPar* r, uintptr_t* cursor, uintptr_t end) {
    const uintptr_t start = cursor ? *cursor : 0;
    int32_t capacityBytes = kQoTexAnimCodeCapacity * 2;
    if (cursor) {
        // A window with less room takes a smaller record.
        const uintptr_t at = (start + 15) & ~uintptr_t(15);
        const uintptr_t header = offsetof(QoTexAnimScript, code);
        // The address test comes before the unsigned subtraction. Two bytes beyond the header are
        // one code word, the least capacity accepted here.
        if (at > end || end - at < header + 2) {
            QO_WARNING("%s: no room for the script", r->name);
            return nullptr;
        }
        if (end - at - header < uintptr_t(capacityBytes))
            capacityBytes = int32_t(end - at - header);
    }
    QoTexAnimScript* s = QoTexAnimScriptCreate(cursor, end, capacityBytes, nullptr);
    if (!s) {
        QO_WARNING("%s: no room for the script", r->name);
        return nullptr;
    }
    g_texAnimTarget = s;
    g_texAnimLabelCount = 0;
    g_texAnimRepeatNesting = 0;
    g_texAnimFailed = false;
    // The hook is not tied to one reader, so the earlier one is put back as soon as parsing ends.
    const QoFParHandler previous = QoFParSetUnknownHook(TexAnimKwUnknown);
    QoFParPushCommands(r, kTexAnimKeywords);
    while (QoFParGetLine(r))
        if (QoFParGetWord(r))
            QoFParInterpretWord(r);
    QoFParSetUnknownHook(previous);
    if (r->readFailed)
        TexAnimFail(r, "the file could not be read whole");
    // Labels are resolved before linking, so a compiled script found in the list has positions in
    // its jumps. A failed compile skips this, as its code may be cut short.
    if (!g_texAnimFailed && !QoTexAnimResolveLabels(s))
        TexAnimFail(r, "a label is used but never defined");
    g_texAnimTarget = nullptr;
    if (g_texAnimFailed) {
        // A refused script leaves nothing behind: an allocated record is freed, and a window's
        // cursor returns to where it was before the compile.
        if (s->flags & kTexAnimOwnRecord)
            QoMemArenaFree(s, &g_qoDefaultAllocator);
        else
            *cursor = start;
        return nullptr;
    }
    if (cursor) {
        // Give back the code capacity the script does not use.
        const uintptr_t used = reinterpret_cast<uintptr_t>(&s->code[s->codeLength]);
        *cursor = (used + 3) & ~uintptr_t(3);
    }
    QoTexAnimLinkScript(s);
    return s;
}

// ---------------------------------------------------------------------------
// Run

int32_t TexAnimRandom(int32_t n) { return QoRandMinStd(&g_texAnimSeed) % n; }

// Shows frame f; false when f lies outside the table.
bool TexAnimSetFrame(QoTexAnimVM* vm, int32_t f) {
    // On false nothing has changed and the callers leave pc alone, so the same instruction is
    // tried again in the next pass.
    if (!vm->frameTable || f < 0 || f >= vm->frameCount)
        return false;
    vm->currentFrame = f;
    const int16_t handle = vm->frameTable[f];
    if (QoMaterial* m = vm->material) {
        m->textureHandle = handle;
        m->shaderAttr.layerTexture[0] = uint16_t(handle) & 0x7fff;
    }
    // Added, not assigned: a timer that ran below 0 carries its overshoot into the next frame
    // time. With frame time 100 and a step of 68, 100 goes to 32, then -36, and the next frame
    // starts at 64.
    vm->timer += vm->frameTime;
    if (vm->frameSpread != 0)
        vm->timer += TexAnimRandom(vm->frameSpread);
    return true;
}

// The upper limit is applied last and wins when the two are crossed: 5 held between 8 and 3 gives
// 3.
int32_t TexAnimClamp(int32_t v, int32_t lo, int32_t hi) {
    const int32_t m = v > lo ? v : lo;
    return hi < m ? hi : m;
}

// Executes instructions until one ends the frame, or parks the interpreter.
void TexAnimExecute(QoTexAnimVM* vm) {
    const QoTexAnimScript* s = vm->script;
    // A pass ends at a frame, a wait, an end or a fault. The limit stops a loop with none of
    // these, such as a goto to itself; pc is kept, so the next pass goes on from there.
    for (int32_t steps = 0; steps < kQoTexAnimStepLimit; ++steps) {
        const int32_t pc = vm->pc;
        // Leaving with pc unchanged parks the script: later passes stop here again until an event
        // moves pc. Running off the end of the code comes here too.
        if (pc < 0 || pc >= s->codeLength)
            break;
        const int16_t* w = &s->code[pc];
        const int32_t length = TexAnimLength(w[0]);
        if (length == 0 || pc + length > s->codeLength)
            break;
        switch (w[0]) {
            case kQoTexAnimTex:
                if (TexAnimSetFrame(vm, w[1]))
                    vm->pc += 2;
                return;
            case kQoTexAnimTexR:
                if (w[1] >= 1 && TexAnimSetFrame(vm, TexAnimRandom(w[1])))
                    vm->pc += 2;
                return;
            case kQoTexAnimTexAdj:
                if (TexAnimSetFrame(vm, TexAnimClamp(vm->currentFrame + w[1], w[2], w[3])))
                    vm->pc += 4;
                return;
            case kQoTexAnimTexAdjR: {
                // Number of possible steps, both ends included: 1 to 3 gives 3, and a random 0 to
                // 2 is then added to 1.
                const int32_t n = w[2] - w[1] + 1;
                if (n >= 1 &&
                    TexAnimSetFrame(
                        vm, TexAnimClamp(vm->currentFrame + w[1] + TexAnimRandom(n), w[3], w[4])))
                    vm->pc += 5;
                return;
            }
            case kQoTexAnimWait:
                vm->timer += w[1];
                if (w[2] != 0)
                    vm->timer += TexAnimRandom(w[2]);
                vm->pc += 3;
                return;
            case kQoTexAnimRate:
                vm->frameTime = w[1];
                vm->frameSpread = w[2];
                vm->pc += 3;
                break;
            case kQoTexAnimGoto:
                vm->pc = w[1];
                break;
            case kQoTexAnimGosub:
                if (vm->callDepth < 0 || vm->callDepth >= kQoTexAnimDepth)
                    return;
                // The return position is just past this two-word instruction. A full stack returns
                // earlier without moving pc, so the script stays at the call.
                vm->returns[vm->callDepth++] = pc + 2;
                vm->pc = w[1];
                break;
            case kQoTexAnimBTex:
                vm->pc = QoTexAnimCompare(vm->currentFrame, w[1], w[2]) ? w[3] : pc + 4;
                break;
            case kQoTexAnimRet:
                if (vm->callDepth <= 0 || vm->callDepth > kQoTexAnimDepth)
                    return;
                vm->pc = vm->returns[--vm->callDepth];
                break;
            case kQoTexAnimRepeat: {
                if (vm->repeatDepth < 0 || vm->repeatDepth >= kQoTexAnimDepth)
                    return;
                int32_t count = w[1];
                if (w[2] != 0)
                    count += TexAnimRandom(w[2]);
                vm->pc += 3;
                // The start is stored after pc has moved past the repeat itself, so going back
                // does not load the counter again.
                vm->repeatCounters[vm->repeatDepth] = count;
                vm->repeatStarts[vm->repeatDepth] = vm->pc;
                ++vm->repeatDepth;
                break;
            }
            case kQoTexAnimRepEnd:
            case kQoTexAnimUntilTex: {
                if (vm->repeatDepth <= 0 || vm->repeatDepth > kQoTexAnimDepth)
                    return;
                const int32_t top = vm->repeatDepth - 1;
                int32_t& counter = vm->repeatCounters[top];
                // The counter is tested before it is lowered, so a counter that starts at 2 runs
                // the body three times: the closing word sees 2, 1 and then 0. untiltex also
                // leaves as soon as its comparison holds.
                const bool done =
                    w[0] == kQoTexAnimRepEnd
                        ? counter == 0
                        : counter == 0 || QoTexAnimCompare(vm->currentFrame, w[1], w[2]);
                if (done) {
                    vm->repeatDepth = top;
                    vm->pc += length;
                } else {
                    vm->pc = vm->repeatStarts[top];
                    // A negative count (count 0 in the text) loops until an
                    // event moves pc.
                    if (counter > 0)
                        --counter;
                }
                break;
            }
            case kQoTexAnimEnd:
                return;
            case kQoTexAnimXRef:
                // pc moves on before the call, so a handler that sets it through vm is not
                // overruled afterwards.
                vm->pc += 2;
                if (g_texAnimExternal)
                    g_texAnimExternal(w[1], vm);
                else
                    g_texAnimLastExternal = w[1];
                break;
            default:
                return;
        }
    }
}

// Moves pc to the entry of the lowest event bit, when there is one.
void TexAnimEvent(QoTexAnimVM* vm, uint32_t bits, const int32_t* entries) {
    // Also keeps 0 from __builtin_ctz, whose result would be undefined. With bits 12, bit 2 is
    // taken and bit 3 is dropped.
    if (bits == 0)
        return;
    vm->pc = entries[__builtin_ctz(bits)];
    // A zero timer lets the entry run in this same pass, and the empty stacks drop the loops and
    // calls that the jump leaves.
    vm->timer = 0;
    vm->callDepth = 0;
    vm->repeatDepth = 0;
}

void TexAnimPass(float frameTime, uint16_t mask) {
    // Whole ticks: a frame time of 1/60 gives 68.27, so 68. The limits and the self-comparison,
    // false for a NaN, keep the conversion to int32_t defined.
    const double ticks = std::trunc(double(frameTime) * 4096.0);
    g_texAnimTickStep = ticks >= 0x7fffffff    ? 0x7fffffff
                        : ticks <= -0x7fffffff ? -0x7fffffff
                        : ticks == ticks       ? int32_t(ticks)
                                               : 0;
    g_texAnimUpdateMask = mask;
    for (TexAnimGroup* g = g_texAnimActiveGroups; g; g = g->next)
        QoTexAnimRunList(g->entries);
}

}  // namespace

int32_t QoTexAnimTicks(int32_t sixtieths) {
    return int32_t(std::trunc(double(sixtieths) * kQoTexAnimTickFactor * 4096.0));
}

int16_t QoTexAnimExternalId(const char* name) {
    if (!name)
        return 0;
    // A 32-bit FNV-1a hash over upper-cased bytes, so case does not matter. It is folded to 15
    // bits to keep ids non-negative in an int16_t; two names can therefore share an id.
    uint32_t h = 2166136261u;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p; ++p) {
        uint32_t c = *p;
        if ((c >= 'a' && c <= 'z') || c >= 0xe0)
            c -= 32;
        h = (h ^ c) * 16777619u;
    }
    return int16_t((h ^ (h >> 15)) & 0x7fff);
}

void QoTexAnimReset() {
    TexAnimLocked lock;
    // Forgets the scripts without freeing them and empties the groups; the run mask, hooks and
    // external handler stay as they are.
    g_texAnimScripts = nullptr;
    TexAnimChainGroups();
    g_texAnimPrevTriggers = g_texAnimOnEdge = g_texAnimOffEdge = 0;
    g_texAnimSeed = 0;
}

void QoTexAnimClearScriptList() { g_texAnimScripts = nullptr; }

QoTexAnimScript* QoTexAnimScriptCreate(uintptr_t* arenaCursor, uintptr_t arenaEnd,
                                       int32_t codeBytes, const char* name) {
    if (codeBytes < 0)
        return nullptr;
    // Code positions and the capacity are held as int16_t word counts, so 32767 words is the most
    // a script can address.
    if (codeBytes > 32767 * 2)
        codeBytes = 32767 * 2;
    const uint32_t size = uint32_t(offsetof(QoTexAnimScript, code)) + uint32_t(codeBytes);
    QoTexAnimScript* s;
    if (arenaCursor) {
        const uintptr_t at = (*arenaCursor + 15) & ~uintptr_t(15);
        if (at < *arenaCursor || at > arenaEnd || arenaEnd - at < size)
            return nullptr;
        s = reinterpret_cast<QoTexAnimScript*>(at);
        *arenaCursor = at + size;
        QoTexAnimScriptInit(s);
    } else {
        s = static_cast<QoTexAnimScript*>(QoMemArenaAlloc(&g_qoDefaultAllocator, size, 16));
        if (!s)
            return nullptr;
        // Init clears the own-record flag, so the flag has to be set after it.
        QoTexAnimScriptInit(s);
        s->flags |= kTexAnimOwnRecord;
    }
    s->next = s->prev = nullptr;
    s->codeCapacity = int16_t(codeBytes / 2);
    if (name)
        TexAnimCopyName(s->name, name);
    return s;
}

void QoTexAnimScriptInit(QoTexAnimScript* script) {
    if (!script)
        return;
    for (int32_t i = 0; i < kQoTexAnimTriggerBits; ++i)
        script->onEntry[i] = script->offEntry[i] = -1;
    script->onMask = script->offMask = 0;
    script->codeLength = 0;
    script->xdefCount = 0;
    script->name[0] = '\0';
    script->flags &= uint16_t(~kTexAnimOwnRecord);
    script->runMask = 1;
}

// Works on the label table of the latest compile and may run once per script: a second run would
// take the positions for label numbers.
int32_t QoTexAnimResolveLabels(QoTexAnimScript* script) {
    if (!script)
        return 0;
    int32_t pc = 0;
    while (pc < script->codeLength) {
        int16_t* w = &script->code[pc];
        const int32_t length = TexAnimLength(w[0]);
        if (length == 0 || pc + length > script->codeLength)
            return 0;
        const int32_t slot = w[0] == kQoTexAnimGoto || w[0] == kQoTexAnimGosub ? 1
                             : w[0] == kQoTexAnimBTex                          ? 3
                                                                               : 0;
        if (slot) {
            const int32_t label = w[slot];
            if (label < 0 || label >= g_texAnimLabelCount || g_texAnimLabels[label] < 0)
                return 0;
            w[slot] = int16_t(g_texAnimLabels[label]);
        }
        pc += length;
    }
    return 1;
}

QoTexAnimScript* QoTexAnimCompileHandle(const char* name, int32_t handle, uintptr_t* cursor,
                                        uintptr_t end) {
    QoFPar* r = QoFParOpenHandle(name ? name : "", handle);
    if (!r) {
        QO_WARNING("%s: script file cannot be read", name ? name : "");
        return nullptr;
    }
    QoTexAnimScript* s = TexAnimCompile(r, cursor, end);
    QoFParClose(r);
    return s;
}

QoTexAnimScript* QoTexAnimCompileFile(const char* path, uintptr_t* cursor, uintptr_t end) {
    QoFPar* r = path ? QoFParOpen(path) : nullptr;
    if (!r) {
        QO_WARNING("%s: script file cannot be read", path ? path : "");
        return nullptr;
    }
    QoTexAnimScript* s = TexAnimCompile(r, cursor, end);
    QoFParClose(r);
    return s;
}

void QoTexAnimLinkScript(QoTexAnimScript* script) {
    if (!script)
        return;
    TexAnimLocked lock;
    // New scripts go to the front, so of two with the same name the later one is found.
    script->prev = nullptr;
    script->next = g_texAnimScripts;
    if (g_texAnimScripts)
        g_texAnimScripts->prev = script;
    g_texAnimScripts = script;
}

QoTexAnimScript* QoTexAnimFindScript(const char* name) {
    if (!name)
        return nullptr;
    for (QoTexAnimScript* s = g_texAnimScripts; s; s = s->next)
        if (QoStrICmp(s->name, name) == 0)
            return s;
    return nullptr;
}

void QoTexAnimScriptFree(QoTexAnimScript* script) {
    if (!script)
        return;
    TexAnimLocked lock;
    // A script that is neither linked after another nor the head leaves the list's start alone.
    // Interpreters keep a plain pointer to their script, so they must be done with it before this
    // call.
    if (script->prev)
        script->prev->next = script->next;
    else if (g_texAnimScripts == script)
        g_texAnimScripts = script->next;
    if (script->next)
        script->next->prev = script->prev;
    script->next = script->prev = nullptr;
    if (script->flags & kTexAnimOwnRecord)
        QoMemArenaFree(script, &g_qoDefaultAllocator);
}

int32_t QoTexAnimScriptCount() {
    int32_t n = 0;
    for (QoTexAnimScript* s = g_texAnimScripts; s; s = s->next)
        ++n;
    return n;
}

QoTexAnimVM* QoTexAnimVMCreate(const QoAllocator* allocator, QoMaterial* material,
                               int16_t* frameTable, int32_t frameCount, QoTexAnimScript* script) {
    const QoAllocator* a = allocator ? allocator : &g_qoDefaultAllocator;
    auto* vm = static_cast<QoTexAnimVM*>(QoMemArenaAlloc(a, uint32_t(sizeof(QoTexAnimVM)), 16));
    if (!vm)
        return nullptr;
    std::memset(static_cast<void*>(vm), 0, sizeof(QoTexAnimVM));
    vm->script = script;
    vm->material = material;
    vm->frameTable = frameTable;
    vm->frameCount = frameTable && frameCount > 0 ? frameCount : 0;
    vm->flags &= ~1u;
    return vm;
}

void QoTexAnimVMReset(QoTexAnimVM* vm) {
    if (!vm)
        return;
    vm->pc = vm->repeatDepth = vm->callDepth = 0;
    vm->frameTime = vm->frameSpread = vm->timer = 0;
    vm->currentFrame = 0;
}

int32_t QoTexAnimCompare(int32_t current, int32_t op, int32_t value) {
    switch (op) {
        case kQoTexAnimOpEq:
            return current == value;
        case kQoTexAnimOpLt:
            return current < value;
        case kQoTexAnimOpGt:
            return current > value;
        case kQoTexAnimOpLe:
            return current <= value;
        case kQoTexAnimOpGe:
            return current >= value;
        case kQoTexAnimOpNe:
            return current != value;
        default:
            return 0;
    }
}

void QoTexAnimRun(QoTexAnimVM* vm) {
    if (!vm || !vm->script || (vm->script->runMask & g_texAnimUpdateMask) == 0)
        return;
    const QoTexAnimScript* s = vm->script;
    // Off comes before on: when both kinds of edge apply in a pass, the second jump replaces the
    // first and the on entry runs.
    TexAnimEvent(vm, s->offMask & g_texAnimOffEdge, s->offEntry);
    TexAnimEvent(vm, s->onMask & g_texAnimOnEdge, s->onEntry);
    if (vm->timer != 0)
        vm->timer -= g_texAnimTickStep;
    if (vm->timer <= 0)
        TexAnimExecute(vm);
    // A long step is not caught up: timer 100, step 300 and frame time 100 end at -100, which
    // becomes 0.
    if (vm->timer < 0)
        vm->timer = 0;
}

void QoTexAnimRunList(QoSceneLinkedRecord* entries) {
    for (QoSceneLinkedRecord* e = entries; e; e = e->next)
        if (e->vm)
            QoTexAnimRun(e->vm);
}

void QoTexAnimUpdate(float frameTime) {
    TexAnimLocked lock;
    QoTexAnimApplyAll();
    TexAnimPass(frameTime, g_texAnimRunMask);
}

void QoTexAnimUpdateMask(float frameTime, uint16_t runMask) {
    TexAnimLocked lock;
    TexAnimPass(frameTime, runMask);
}

void QoTexAnimSetRunMask(uint16_t mask) { g_texAnimRunMask = mask; }

void QoTexAnimSetTriggers(uint32_t triggers) {
    // From 5 to 6, bit 1 is an on edge and bit 0 an off edge. The edges stay until the next call,
    // so this has to be called for unchanged triggers too, or each pass fires them again.
    g_texAnimOnEdge = triggers & ~g_texAnimPrevTriggers;
    g_texAnimOffEdge = ~triggers & g_texAnimPrevTriggers;
    g_texAnimPrevTriggers = triggers;
}

int32_t QoTexAnimGroupAdd(QoSceneLinkedRecord* entries) {
    TexAnimLocked lock;
    if (!g_texAnimGroupsReady)
        TexAnimChainGroups();
    // The walk ends with tail at the last link, so a new group goes behind the others. Adding a
    // list twice gives its present number and takes no second node.
    TexAnimGroup** tail = &g_texAnimActiveGroups;
    for (; *tail; tail = &(*tail)->next)
        if ((*tail)->entries == entries)
            return int32_t(*tail - g_texAnimGroupPool);
    TexAnimGroup* g = g_texAnimFreeGroups;
    if (!g)
        return -1;
    g_texAnimFreeGroups = g->next;
    g->entries = entries;
    g->next = nullptr;
    *tail = g;
    return int32_t(g - g_texAnimGroupPool);
}

void QoTexAnimGroupRemove(QoSceneLinkedRecord* entries) {
    TexAnimLocked lock;
    for (TexAnimGroup** at = &g_texAnimActiveGroups; *at; at = &(*at)->next) {
        TexAnimGroup* g = *at;
        if (g->entries != entries)
            continue;
        *at = g->next;
        g->entries = nullptr;
        g->next = g_texAnimFreeGroups;
        g_texAnimFreeGroups = g;
        return;
    }
}

int32_t QoTexAnimGroupCount() {
    int32_t n = 0;
    for (TexAnimGroup* g = g_texAnimActiveGroups; g; g = g->next)
        ++n;
    return n;
}

int32_t QoTexAnimBindScene(QoSceneLinkedRecord* entries, const QoAllocator* allocator) {
    if (!entries)
        return 1;
    TexAnimLocked lock;
    for (QoSceneLinkedRecord* e = entries; e; e = e->next) {
        e->flags = 0;
        // A name with no linked script gives an interpreter with a null script, which QoTexAnimRun
        // skips; linking the script later does not fill it in.
        e->vm = QoTexAnimVMCreate(allocator, e->material, reinterpret_cast<int16_t*>(e->range),
                                  e->count, QoTexAnimFindScript(e->shaderTypeName));
        if (!e->vm) {
            QO_WARNING("no room for a texture-animation interpreter");
            return 0;
        }
    }
    if (QoTexAnimGroupAdd(entries) < 0) {
        QO_WARNING("all %d texture-animation groups are in use", kQoTexAnimGroups);
        return 0;
    }
    return 1;
}

void QoTexAnimSetExternalHandler(QoTexAnimExternalFn handler) { g_texAnimExternal = handler; }
int32_t QoTexAnimLastExternalRef() { return g_texAnimLastExternal; }

int32_t QoScriptFileLoad(const char* path, uintptr_t* cursor, uintptr_t end, int32_t frameRate) {
    // An installed hook replaces the compile entirely, and its result is returned as it is.
    if (g_texAnimHooks.scriptFileLoad)
        return g_texAnimHooks.scriptFileLoad(path, cursor, end, frameRate);
    return QoTexAnimCompileFile(path, cursor, end) ? 1 : 0;
}

void QoTexAnimSetHooks(const QoTexAnimHooks* hooks) {
    g_texAnimHooks = hooks ? *hooks : QoTexAnimHooks{};
}

void QoTexAnimScriptsResetForTests() {
    QoTexAnimReset();
    g_texAnimHooks = {};
    g_texAnimRunMask = 0xffff;
    g_texAnimTickStep = 0;
    g_texAnimUpdateMask = 0;
    g_texAnimExternal = nullptr;
    g_texAnimLastExternal = -1;
    g_texAnimTarget = nullptr;
    g_texAnimLabelCount = 0;
}
