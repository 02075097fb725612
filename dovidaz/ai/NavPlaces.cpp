#include "dovidaz/ai/NavPlaces.h"

AIConvexCreature::AIConvexCreature(const ObjectCreateArgs* args)
    : Placeable(args, 0), AICREATURE() {}
AIConvexCreature::~AIConvexCreature() {}
void AIConvexCreature::GetMatrix(VuMtx* out) { Placeable::GetMatrix(out); }
void AIConvexCreature::SetMatrix(const VuMtx*) {}
void AIConvexCreature::GetPosition(VuVec* out) { out->SetOrigin(); }
void AIConvexCreature::SetPosition(const VuVec&, bool) {}
void AIConvexCreature::Relocate() {}
void AIConvexCreature::UpdateSlot(VuVec*, int32_t) {}

AIConvexDoorPiece::AIConvexDoorPiece(uint32_t colourWord) : colour(colourWord) {}
uint32_t AIConvexDoor_HalfBright(uint32_t argb) { return argb; }

AIConvexDoor::AIConvexDoor(const ObjectCreateArgs* args) : Placeable(args, 0) {}
AIConvexDoor::~AIConvexDoor() {}
void AIConvexDoor::GetPosition(VuVec* out) { *out = position; }
void AIConvexDoor::SetPosition(float, float, float) {}
void AIConvexDoor::UpdateStyle() {}
void AIConvexDoor::UpdateOffsets() {}
void AIConvexDoor::CutGraph(int32_t) {}
VuVec AIConvexDoor::GetPostPosition(bool) const { return position; }
int32_t AIConvexDoor::GetOutline(VuVec*) const { return 0; }
int32_t AIConvexDoor::GetOutlineBoth(VuVec*) const { return 0; }
void AIConvexDoor::SetLeftExtension(float) {}
void AIConvexDoor::SetRightExtension(float) {}
void AIConvexDoor::SetYaw(uint16_t) {}
void AIConvexDoor::SetAngle(float) {}
void AIConvexDoor::SetDoorName(const char*) {}
const char* AIConvexDoor::GetDoorName() const { return ""; }
AIConvexDoorPiece* AIConvexDoor::AddDebugPiece(const VuVec*, int32_t, uint32_t) { return nullptr; }
void AIConvexDoor::ClearDebugLines() {}
const char* AIConvexDoor::GetStyleName() const { return "Box"; }
void AIConvexDoor::Rebuild() {}
