/*
 * Only logs the request with its area; no progress is recomputed.
 */
#include "game/progress/LAProgressSeams.h"

#include "game/gizmokinds/LAGizmoKindSeams.h"

void AreaProgress_Recompute(int32_t area) { LASeam_Note("AreaProgress_Recompute", nullptr, area); }
