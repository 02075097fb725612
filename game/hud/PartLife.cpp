/*
 * Times a flying part's blink and landing life by its life flags, and passes its touch tests to
 * Parts_TouchCharacters.
 */
#include "game/hud/PartLife.h"

#include "davade/pc/qoframetime.h"
#include "dovidaz/Effects/FlyingParts.h"
#include "game/flow/PartTouch.h"

int32_t Parts_BlinkVisible(const FlyingPart* part) {
    if (!part)
        return 0;
    if ((part->partFlags & kPartHideable) && part->hidden)
        return 0;
    // The short-life bit is tested first, so a part with both bits blinks from 1 s, matching the
    // 2.5 s Part_ResetLife gives it.
    const float blinkFrom = (part->partFlags & kPartShortLife)  ? 1.0f
                            : (part->partFlags & kPartLongLife) ? 4.0f
                                                                : 2.0f;
    if (part->life < blinkFrom && QoFrameCount % 6 >= 3)
        return 0;
    return 1;
}

void Part_ResetLife(FlyingPart* part) {
    if (!part)
        return;
    part->life = (part->partFlags & kPartShortLife)  ? 2.5f
                 : (part->partFlags & kPartLongLife) ? 10.0f
                                                     : 5.0f;
}

void Part_TouchTest(FlyingPart* part) { Parts_TouchCharacters(part, 1); }
void Part_TouchTestVehicle(FlyingPart* part) { Parts_TouchCharacters(part, 0); }
