#include "game/hud/PartLife.h"

#include "davade/pc/qoframetime.h"
#include "dovidaz/GUI/FlyParts.h"
#include "game/flow/PartTouch.h"

int32_t Parts_BlinkVisible(const FlyPart* part) {
    if (!part)
        return 0;
    if ((part->partFlags & kFlyPartHideable) && part->hidden)
        return 0;
    const float blinkFrom = (part->partFlags & kFlyPartShortLife)  ? 1.0f
                            : (part->partFlags & kFlyPartLongLife) ? 4.0f
                                                                   : 2.0f;
    if (part->life < blinkFrom && QoFrameCount % 6 >= 3)
        return 0;
    return 1;
}

void Part_ResetLife(FlyPart* part) {
    if (!part)
        return;
    part->life = (part->partFlags & kFlyPartShortLife)  ? 2.5f
                 : (part->partFlags & kFlyPartLongLife) ? 10.0f
                                                        : 5.0f;
}

void Part_TouchTest(FlyPart* part) { Parts_TouchCharacters(part, 1); }
void Part_TouchTestVehicle(FlyPart* part) { Parts_TouchCharacters(part, 0); }
