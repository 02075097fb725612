// The VFX thing's beam operations: thin forwarders to its beam list
// (VfxBeam.h), which does the work.
#include "dovidaz/Effects/VfxLibrary.h"
#include "dovidaz/Effects/VfxThing.h"

namespace {

// Beams are made only while a library is loaded and the thing is enabled.
bool VfxThingBeams_allowed(const VfxThing* thing) { return g_vfxLibrary && !thing->IsDisabled(); }

}  // namespace

VfxBeam* VfxThing::Beam(int32_t* handle, const QoVec* start, const QoVec* end,
                        const VfxBeamDef* def, bool chain) {
    if (!VfxThingBeams_allowed(this))
        return nullptr;
    return beams.Beam(handle, start, end, def, chain);
}

VfxBeam* VfxThing::FindBeam(int32_t id) const { return beams.Find(id); }

void VfxThing::FreeBeam(VfxBeam* beam) { beams.Free(beam); }

void VfxThing::FreeBeamById(int32_t id) {
    if (VfxThingBeams_allowed(this))
        beams.Free(beams.Find(id));
}

void VfxThing::ClearBeamFreeList() { beams.ClearFreeList(); }

void VfxThing::UpdateBeams(float dt) { beams.Update(dt); }

void VfxThing::DrawBeams(int32_t pass) { beams.Draw(pass); }
