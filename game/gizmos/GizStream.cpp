#include "game/gizmos/GizStream.h"

void GizWrite_Begin(uint8_t*, int32_t, int32_t) {}
int32_t GizWrite_End() { return 0; }
int32_t GizWrite_Size() { return 0; }
void GizWrite_Char(int8_t) {}
void GizWrite_Int(int32_t) {}
void GizWrite_Float(float) {}
void GizWrite_Bytes(const void*, int32_t) {}
void GizWrite_String(const char*) {}
int32_t GizRead_String(char*, int32_t) { return 0; }
