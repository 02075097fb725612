// The script actions the arcade AI's behaviour goals call directly:
// "PullLever" (its first call carries the words "lever=<gizmo name>" and
// "radius=0.5"; GizmoUseActions.h) and "AttackOpponent" (no words;
// CombatActions.h).
#pragma once

#include "game/aiactions/CombatActions.h"
#include "game/aiactions/GizmoUseActions.h"
