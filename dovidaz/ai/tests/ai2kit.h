// The tests' names for the level AI file writer (dovidaz/ai/Ai2Write.h).
#pragma once

#include "dovidaz/ai/Ai2Write.h"

namespace ai2kit {

using ai2write::Area;
using ai2write::Bytes;
using ai2write::Creature;
using ai2write::File;
using ai2write::Graph;
using ai2write::Locator;
using ai2write::Obstacle;
using ai2write::Out;
using ai2write::Set;
using ai2write::Write;
using ai2write::WriteRoutes;
using Node = ai2write::GraphNode;

}  // namespace ai2kit
