#include "dovidaz/ai/LinkKinds.h"

void AILinkKind_Register(const char*, const char*, uint32_t, AILinkKindDraw, int32_t) {}
void AILinkKind_Clear() {}
int32_t AILinkKind_Count() { return 0; }
const AILinkKind* AILinkKind_Get(int32_t) { return nullptr; }
const AILinkFlagName* AILinkKind_FlagRow(int32_t) { return nullptr; }
void AILinkKind_FlagNames(uint32_t, char*, int32_t) {}
void AILinkKind_RegisterStartUp() {}

void AIGraph_SetBaseLinkFlags(uint32_t) {}
void AIGraph_SetJumpLinkFlags(uint32_t) {}
void AIGraph_SetDoubleJumpLinkFlags(uint32_t, float) {}
void AIGraph_SetHighJumpLinkFlags(uint32_t, float) {}
void AIGraph_SetBigJumpLinkFlags(uint32_t) {}
void AIGraph_SetExclusiveLinkMaskA(uint32_t) {}
void AIGraph_SetExclusiveLinkMaskB(uint32_t) {}
void AIGraph_SetExclusiveLinkMaskC(uint32_t) {}
uint32_t AIGraph_GetLinkSetting(int32_t) { return 0; }
float AIGraph_GetDoubleJumpHeight() { return 0.0f; }
float AIGraph_GetHighJumpHeight() { return 0.0f; }

void LinkKindsResetForTests() {}
