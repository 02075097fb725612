#include "game/hud/PartLife.h"

#include "davade/pc/qoframetime.h"
#include "dovidaz/Effects/FlyingParts.h"
#include "dovidaz/GUI/FlyParts.h"
#include "game/flow/PartTouch.h"

namespace {

// Both part records carry the same life flag bits.
static_assert(int(kPartShortLife) == int(kFlyPartShortLife) &&
              int(kPartLongLife) == int(kFlyPartLongLife) &&
              int(kPartHideable) == int(kFlyPartHideable));

template <typename P>
int32_t PartLife_blink(const P* part) {
    if (!part)
        return 0;
    if ((part->partFlags & kPartHideable) && part->hidden)
        return 0;
    const float blinkFrom = (part->partFlags & kPartShortLife)  ? 1.0f
                            : (part->partFlags & kPartLongLife) ? 4.0f
                                                                : 2.0f;
    if (part->life < blinkFrom && QoFrameCount % 6 >= 3)
        return 0;
    return 1;
}

template <typename P>
void PartLife_reset(P* part) {
    if (!part)
        return;
    part->life = (part->partFlags & kPartShortLife)  ? 2.5f
                 : (part->partFlags & kPartLongLife) ? 10.0f
                                                     : 5.0f;
}

}  // namespace

int32_t Parts_BlinkVisible(const FlyingPart* part) { return PartLife_blink(part); }
int32_t Parts_BlinkVisible(const FlyPart* part) { return PartLife_blink(part); }
void Part_ResetLife(FlyingPart* part) { PartLife_reset(part); }
void Part_ResetLife(FlyPart* part) { PartLife_reset(part); }

void Part_TouchTest(FlyingPart* part) { Parts_TouchCharacters(part, 1); }
void Part_TouchTestVehicle(FlyingPart* part) { Parts_TouchCharacters(part, 0); }
void Part_TouchTest(FlyPart* part) { Parts_TouchCharacters(part, 1); }
void Part_TouchTestVehicle(FlyPart* part) { Parts_TouchCharacters(part, 0); }
