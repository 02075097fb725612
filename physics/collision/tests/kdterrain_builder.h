// The tests' and benchmarks' terrain records come from the library's own
// offline builder (physics/collision/kdterrainbuild.h).
#pragma once

#include "physics/collision/kdterrainbuild.h"

#include <algorithm>
