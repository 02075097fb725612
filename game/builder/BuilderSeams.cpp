#include "game/builder/BuilderSeams.h"

constinit BuilderTestRecord* Builder_TestRecord = nullptr;

bool Builder_LevelAllowsBuilder(LevelData*) { return false; }

void BuilderSeamsResetForTests() { Builder_TestRecord = nullptr; }
