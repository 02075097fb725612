// The formation step the route movement calls before it is built.
#pragma once

struct AIFormation;

// The formation leader's go-to step over its formation: no-op for now
// (noted in the seam log).
void AIFormation_GoToStep(AIFormation* formation);
