// Test drivers of the running game for the effects that only later game
// code (the bosses) makes: QO_VFX_BEAM="<beam definition> <x y z> <x y z>"
// keeps that beam of the level's VFX player alive between the two points
// every level frame, and QO_GROUND_DECAL="<x y z> <size>" lays a ground
// decal there on the first level frame. Each reports once on the log what
// came of it: the beam's sections, the decal's triangles and those of its
// batches that the frame's draw list holds. A bad value is refused whole
// with a warning naming the variable.
#pragma once

struct WorldInfo;

// One level frame of the drivers (nothing while neither variable is set).
void EffectsProbe_Step(WorldInfo* world);

// The parsers, for the tests: false for a value that is not whole.
bool EffectsProbe_ParseBeam(const char* text, char* name, int capacity, float start[3],
                            float end[3]);
bool EffectsProbe_ParseDecal(const char* text, float at[3], float* size);
