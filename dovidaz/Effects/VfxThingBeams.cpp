// The VFX thing's beams: the update its step runs and the draw of its first
// pass. The beam holder (VfxBeam.h) does the work.
#include "dovidaz/Effects/VfxThing.h"

void VfxThing::UpdateBeams(float dt) { VfxBeam::UpdateAll(&beams, dt); }

void VfxThing::DrawBeams() {
    // The beams' draw belongs to the beam holder; until it draws, nothing.
}
