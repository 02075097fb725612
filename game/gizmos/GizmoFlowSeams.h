// What the game's top level asks of the gizmo core before the gizmo set and
// its flow graphs exist: the step of a world's animated flow boxes. The body
// notes its call in the seam log; a null world is accepted.
#pragma once

struct WorldInfo;

void FlowBoxes_Step(WorldInfo* world, float timeStep);
