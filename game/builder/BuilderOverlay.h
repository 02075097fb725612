// The level builder's draw for one character on levels the builder built.
// The builder's character drawing is not built yet: the call is noted in the
// seam log.
#pragma once

struct GameObject;

void Builder_DrawCharacter(GameObject* character);
