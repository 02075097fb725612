#include "game/gizmos/WareGizmo.h"

GizItemHookFn GizItem_UpdateHook = nullptr;
GizItemHookFn GizItem_DrawHook = nullptr;
float GizItems_Pulse[4] = {};
