// What the characters' frame asks of the HUD before its footprints exist:
// their frame step of dt seconds (noted in the seam log).
#pragma once

void Footprints_Update(float dt);
