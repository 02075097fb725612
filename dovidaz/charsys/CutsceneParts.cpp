// Streamed cutscene data: the part service that reads the next part of a
// playing instance on the background runner into a part buffer of its data,
// and the instance's moves between parts.
#include "dovidaz/charsys/CutsceneInst.h"

#include "davade/pc/qoreport.h"
#include "davade/qocore/qobgproc.h"
#include "platform/os.h"

#include <atomic>
#include <cmath>
#include <cstring>

constinit int32_t CutsceneInst_PartWaitSwitch = 0;
int32_t (*CutsceneParts_Post)(QoBgProcJob* job) = bgProcPost;

namespace {

struct CutscenePartJob {
    QoBgProcJob header;
    char name[1024];
    uint8_t* buffer;
    uint32_t size;
    CutsceneData* result;
};

enum : int32_t { kCutscenePartsIdle = 0, kCutscenePartsRunning = 1, kCutscenePartsDone = 2 };

CutscenePartJob g_cutscenePartJob = {};
// Idle, running (the runner has the job) or done (its part waits to be
// handed over); the runner's finish function moves running to done.
std::atomic<int32_t> g_cutscenePartState{kCutscenePartsIdle};
constinit CutsceneInst* g_cutscenePartTarget = nullptr;  // waits for its load to start
constinit CutsceneInst* g_cutscenePartFor = nullptr;     // the running load's instance
constinit uint8_t g_cutscenePartNumber = 0;

void CutsceneParts_run(QoBgProcJob* job) {
    auto* j = reinterpret_cast<CutscenePartJob*>(job);
    uintptr_t cursor = reinterpret_cast<uintptr_t>(j->buffer);
    j->result = CutsceneData_Load(j->name, &cursor, cursor + j->size, 1);
}

void CutsceneParts_finish(QoBgProcJob*) {
    g_cutscenePartState.store(kCutscenePartsDone, std::memory_order_release);
}

bool CutsceneParts_inBuffer(const CutsceneData* d, const uint8_t* buffer, uint32_t size) {
    const auto* at = reinterpret_cast<const uint8_t*>(d);
    return d && buffer && at >= buffer && at < buffer + size;
}

// A part takes the first part's place in the instance's state tables: the
// same tables with the same counts.
bool CutsceneParts_fits(const CutsceneData* part, const CutsceneData* first) {
    return part->nodeCount == first->nodeCount && part->itemCount == first->itemCount &&
           part->kindCount == first->kindCount && part->recordCount == first->recordCount &&
           part->nameCount == first->nameCount && part->wordCount == first->wordCount &&
           part->characterCount == first->characterCount && part->curveCount == first->curveCount;
}

// The buffer part n goes to: they take turns, starting with the first.
int32_t CutsceneParts_bufferOf(const CutsceneData* first, int32_t part) {
    return first->partBuffers[1] ? (part - 1) % 2 : 0;
}

// Whether an instance other than the waiting one plays from the buffer, or
// holds a loaded part there. The waiting one may be overwritten only while
// it holds at the end of its part.
bool CutsceneParts_bufferBusy(const uint8_t* buffer, uint32_t size, const CutsceneInst* waiting) {
    for (int32_t list = 0; list < 2; ++list)
        for (CutsceneInst* i = CutsceneInst_FirstOfList(list); i; i = i->next) {
            if (CutsceneParts_inBuffer(i->nextPart, buffer, size))
                return true;
            if (!CutsceneParts_inBuffer(i->data, buffer, size))
                continue;
            const bool holding = i == waiting && i->time >= i->partFrames - 1.0f;
            if (!holding)
                return true;
        }
    return false;
}

void CutsceneParts_deliver() {
    CutsceneInst* inst = g_cutscenePartFor;
    g_cutscenePartFor = nullptr;
    CutsceneData* part = g_cutscenePartJob.result;
    g_cutscenePartJob.result = nullptr;
    g_cutscenePartState.store(kCutscenePartsIdle, std::memory_order_release);
    if (!inst || !inst->source)
        return;
    CutsceneData* first = inst->source;
    if (!part || !CutsceneParts_fits(part, first)) {
        QoWarning("cutscene %s: part %d cannot be played; it ends with part %d\n", inst->name,
                  int(g_cutscenePartNumber), int(inst->partIndex));
        inst->partLast = inst->partIndex;
        return;
    }
    CutsceneData_Bind(part, first->scene, first->secondScene);
    inst->nextPart = part;
    inst->readyPart = g_cutscenePartNumber;
    inst->flagsA |= kCutsceneNextPartReady;
}

void CutsceneParts_start() {
    CutsceneInst* inst = g_cutscenePartTarget;
    CutsceneData* first = inst ? inst->source : nullptr;
    const int32_t part = inst ? inst->pendingPart : 0;
    if (!first || !first->fileName || part < 1 || part >= first->partCount) {
        g_cutscenePartTarget = nullptr;
        return;
    }
    uint8_t* buffer = first->partBuffers[CutsceneParts_bufferOf(first, part)];
    if (!buffer || CutsceneParts_bufferBusy(buffer, first->partBufferSize, inst))
        return;  // tried again next frame
    if (!CutsceneData_PartName(first->fileName, part, g_cutscenePartJob.name,
                               sizeof g_cutscenePartJob.name)) {
        g_cutscenePartTarget = nullptr;
        inst->partLast = inst->partIndex;
        return;
    }
    g_cutscenePartJob.header.run = CutsceneParts_run;
    g_cutscenePartJob.header.complete = CutsceneParts_finish;
    g_cutscenePartJob.buffer = buffer;
    g_cutscenePartJob.size = first->partBufferSize;
    g_cutscenePartJob.result = nullptr;
    g_cutscenePartFor = inst;
    g_cutscenePartNumber = uint8_t(part);
    g_cutscenePartTarget = nullptr;
    g_cutscenePartState.store(kCutscenePartsRunning, std::memory_order_release);
    if (!CutsceneParts_Post || CutsceneParts_Post(&g_cutscenePartJob.header) != 1) {
        g_cutscenePartState.store(kCutscenePartsIdle, std::memory_order_release);
        g_cutscenePartFor = nullptr;
        g_cutscenePartTarget = inst;  // tried again next frame
    }
}

// Asks for part n of the instance unless a load is asked for already.
void CutsceneParts_ask(CutsceneInst* inst, int32_t part) {
    if (g_cutscenePartTarget || g_cutscenePartFor == inst || part > inst->partLast)
        return;
    inst->pendingPart = uint8_t(part);
    g_cutscenePartTarget = inst;
}

void CutsceneParts_dropReady(CutsceneInst* inst) {
    inst->nextPart = nullptr;
    inst->readyPart = 0;
    inst->flagsA &= ~kCutsceneNextPartReady;
}

}  // namespace

bool CutsceneInst_IsStreamed(const CutsceneInst* instance) {
    return instance && instance->source && instance->source->partCount >= 2 &&
           instance->source->partBuffers[0];
}

void CutsceneParts_Service() {
    if (g_cutscenePartState.load(std::memory_order_acquire) == kCutscenePartsDone)
        CutsceneParts_deliver();
    if (g_cutscenePartState.load(std::memory_order_acquire) == kCutscenePartsIdle &&
        g_cutscenePartTarget)
        CutsceneParts_start();
}

bool CutsceneParts_Overwriting(const CutsceneData* data) {
    return g_cutscenePartState.load(std::memory_order_acquire) != kCutscenePartsIdle &&
           CutsceneParts_inBuffer(data, g_cutscenePartJob.buffer, g_cutscenePartJob.size);
}

bool CutsceneParts_Loading() {
    return g_cutscenePartState.load(std::memory_order_acquire) != kCutscenePartsIdle;
}

// Called by a step of a streamed instance (not at its last part, no part
// ready): asks for the next part.
void CutsceneInst_AskNextPart(CutsceneInst* instance) {
    if (CutsceneInst_IsStreamed(instance) && !(instance->flagsA & kCutsceneNextPartReady) &&
        instance->partIndex < instance->partLast)
        CutsceneParts_ask(instance, instance->partIndex + 1);
}

// The ready part becomes current with frame 1 plus the overflow.
void CutsceneInst_TakeNextPart(CutsceneInst* instance, float overflow) {
    // With one buffer the part that played may be gone: its count was kept.
    instance->partTime += instance->partFrames;
    instance->partIndex = instance->readyPart;
    instance->flagsA ^= kCutsceneBufferSelect;
    instance->data = instance->nextPart;
    instance->partFrames = CutsceneData_Header(instance->data)->frameCount;
    CutsceneParts_dropReady(instance);
    instance->time = instance->displayFrame = 1.0f + overflow;
    instance->previousTime = 1.0f;
    instance->cameraSwitch = -1;  // the new part's cameras from its start
}

void CutsceneInst_StepPart(CutsceneInst* instance, float stepFactor) {
    if (!instance || !instance->data)
        return;
    const float frames = CutsceneData_Header(instance->data)->frameCount;
    if (instance->partIndex == 0)
        instance->time = frames - 1.0f;
    instance->time -= instance->rate * stepFactor;
    if (g_cutscenePartFor == instance)
        return;
    if (instance->partIndex >= instance->partLast) {
        instance->time = frames - 1.0f;
        instance->flagsB &= ~kCutscenePartBackwards;
        return;
    }
    if ((instance->flagsA & kCutsceneNextPartReady) && instance->readyPart == instance->partLast) {
        CutsceneInst_TakeNextPart(instance, 0.0f);
        instance->time = CutsceneData_Header(instance->data)->frameCount - 1.0f;
        instance->flagsB &= ~kCutscenePartBackwards;
        return;
    }
    if (instance->flagsA & kCutsceneNextPartReady)
        CutsceneParts_dropReady(instance);  // another part: the last is wanted
    CutsceneParts_ask(instance, instance->partLast);
}

void CutsceneInst_RewindParts(CutsceneInst* instance) {
    if (!CutsceneInst_IsStreamed(instance))
        return;
    if (instance->partIndex != 0) {
        instance->data = instance->source;
        instance->partIndex = 0;
        instance->flagsA &= ~kCutsceneBufferSelect;
        if (instance->readyPart != 1)
            CutsceneParts_dropReady(instance);
    }
    instance->partTime = 0.0f;
    instance->partFrames = CutsceneData_Header(instance->source)->frameCount;
    instance->flagsB &= ~kCutscenePartBackwards;
    // Ten steps without advancing, for the next part to arrive.
    instance->flagsA |= kCutsceneCountdown;
    instance->flagsB = (instance->flagsB & ~kCutsceneCountdownMask) | 10u;
}

void CutsceneParts_Wait() {
    for (int32_t ms = 0;
         ms < 2000 && g_cutscenePartState.load(std::memory_order_acquire) == kCutscenePartsRunning;
         ++ms)
        plat::os::sleepMs(1);
    if (g_cutscenePartState.load(std::memory_order_acquire) == kCutscenePartsRunning)
        QoWarning("cutscene parts: a part load is still running\n");
}

void CutsceneParts_Forget(const CutsceneInst* instance) {
    if (g_cutscenePartTarget == instance)
        g_cutscenePartTarget = nullptr;
    if (g_cutscenePartFor == instance)
        g_cutscenePartFor = nullptr;  // its part is dropped when it arrives
}

void CutscenePartsResetForTests() {
    g_cutscenePartState.store(kCutscenePartsIdle);
    g_cutscenePartTarget = g_cutscenePartFor = nullptr;
    g_cutscenePartJob.result = nullptr;
    g_cutscenePartJob.buffer = nullptr;
    g_cutscenePartNumber = 0;
    CutsceneInst_PartWaitSwitch = 0;
    CutsceneParts_Post = bgProcPost;
}
