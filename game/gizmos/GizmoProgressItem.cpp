/*
 * Does nothing: allocation reports false, writes are dropped and reads give 0, so no progress is
 * kept through these functions.
 */
#include "game/gizmos/GizmoProgressItem.h"

GizmoProgressItem::~GizmoProgressItem() = default;
void GizmoProgressItem::Serialise(EdStream*) {}

bool GizmoProgressItem_Alloc(GizmoProgressItem*, int32_t) { return 0; }
void GizmoProgressItem_Clear(GizmoProgressItem*) {}
void GizmoProgressItem_SetByte(GizmoProgressItem*, int32_t, uint8_t) {}
uint8_t GizmoProgressItem_GetByte(const GizmoProgressItem*, int32_t) { return 0; }
