// The field lines of the gizmo kinds that drive animation sets (obstacles
// switches and dig spots) in a "gizmos" block; see GizmoSets.cpp.
#pragma once

#include "tools/content/Content.h"

#include <memory>
#include <vector>

class GizSwitch;
class GizmoTechno;
class GizmoObstacle;
class GizmoDig;
class GizmoLocomote;
class GizmoMagic;
class GizmoSpellIt;
class ZuboSpecial;

namespace content {

// The stand-ins of the level specials the sets' members name (the written
// file keeps only their names); kept until the file is written.
using GizmoSetSpecials = std::vector<std::unique_ptr<ZuboSpecial>>;

bool GizmosObstacleField(GizmoObstacle* o, const Line& line, GizmoSetSpecials* specials,
                         Error* error);
bool GizmosSwitchField(GizSwitch* s, const Line& line, GizmoSetSpecials* specials, Error* error);
bool GizmosTechnoField(GizmoTechno* t, const Line& line, Error* error);
bool GizmosDigField(GizmoDig* d, const Line& line, GizmoSetSpecials* specials, Error* error);
bool GizmosSpellItField(GizmoSpellIt* s, const Line& line, GizmoSetSpecials* specials,
                        Error* error);
bool GizmosLocomoteField(GizmoLocomote* l, const Line& line, GizmoSetSpecials* specials,
                         Error* error);
bool GizmosMagicField(GizmoMagic* m, const Line& line, GizmoSetSpecials* specials, Error* error);

}  // namespace content
