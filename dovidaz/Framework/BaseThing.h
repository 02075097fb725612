// Things: everything that runs every frame. A thing has an update mask (bit n:
// update phase n, phases 0 to 5) and a render mask (bit n: render phase n,
// phases 0 to 11), and sits in one thing manager's list.
#pragma once

#include "davade/qocore/qolist.h"
#include "dovidaz/Framework/FrameworkEvents.h"
#include "dovidaz/Memory/FrameworkMemory.h"

#include <cstdint>

class ThingManager;
struct QoPad;

constexpr int32_t kThingUpdatePhases = 6;
constexpr int32_t kThingRenderPhases = 12;

// What each thing's update receives: the four event words, then the scaled
// frame time, the pause word, the four pad records and a word holding 2.
struct ThingUpdateData : FrameworkEventData {
    float frameTime;
    int32_t pause;
    QoPad** pads;
    int32_t two;
};

class BaseThing : public CSListLink<BaseThing> {
public:
    // Things the framework makes come from the framework pool and go back to
    // it with their exact size.
    FRAMEWORK_CLASS_ALLOCATION(BaseThing, g_frameworkPool)

    // Unlinked, no owner, both masks 1 (phase 0).
    constexpr BaseThing() = default;
    constexpr BaseThing(uint32_t update, uint32_t render)
        : updateMask(update), renderMask(render) {}
    // Leaves the manager that holds it, so no list keeps a dead thing.
    virtual ~BaseThing();
    BaseThing(const BaseThing&) = delete;
    BaseThing& operator=(const BaseThing&) = delete;

    virtual const char* GetName() const = 0;
    virtual int OnEvent(int32_t eventId, FrameworkEventData* data);
    virtual void Update(int32_t phase, ThingUpdateData* data);
    virtual void Render(int32_t phase, FrameworkEventData* data);

    bool UpdatesIn(int32_t phase) const { return PhaseBit(updateMask, phase); }
    bool RendersIn(int32_t phase) const { return PhaseBit(renderMask, phase); }

    // Mask setters. A phase number selects bit (phase mod 32); the "all"
    // setters set every bit when `on` is non-zero and clear them all else.
    void SetAllUpdatePhases(bool on) { updateMask = on ? ~0u : 0u; }
    void SetUpdatePhase(int32_t phase, bool on) { SetBit(&updateMask, phase, on); }
    void SetOnlyUpdatePhase(int32_t phase) { updateMask = PhaseMask(phase); }
    void SetAllRenderPhases(bool on) { renderMask = on ? ~0u : 0u; }
    void SetRenderPhase(int32_t phase, bool on) { SetBit(&renderMask, phase, on); }
    void SetOnlyRenderPhase(int32_t phase) { renderMask = PhaseMask(phase); }

    ThingManager* owner = nullptr;
    uint32_t spare = 0;
    uint32_t updateMask = 1;
    uint32_t renderMask = 1;

private:
    static bool PhaseBit(uint32_t mask, int32_t phase) {
        return phase >= 0 && phase < 32 && ((mask >> phase) & 1u);
    }
    static uint32_t PhaseMask(int32_t phase) { return 1u << (uint32_t(phase) & 31u); }
    static void SetBit(uint32_t* mask, int32_t phase, bool on) {
        if (on)
            *mask |= PhaseMask(phase);
        else
            *mask &= ~PhaseMask(phase);
    }
};
