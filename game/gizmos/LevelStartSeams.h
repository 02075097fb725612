// What the level's AI start asks of the message system and the gizmo kinds
// before their level-start parts exist: the message system's level start,
// and the gizmo kinds' level-start hooks with the start of the level's flow
// graph (run when the level has scripts of its own). Each call notes itself
// in the seam log (davade/qocore/qoseams.h).
#pragma once

class ZUBOMessageSys;
struct LevelData;
struct WorldInfo;

void MessageSys_LevelStart(ZUBOMessageSys* sys, LevelData* level);
void GizmoKinds_LevelStart(WorldInfo* world);
