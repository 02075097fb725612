// The area progress as the level scripts ask before it exists: recomputing
// an area's progress after levels were marked complete is noted
// (LASeam_Note) with the area.
#pragma once

#include <cstdint>

void AreaProgress_Recompute(int32_t area);
