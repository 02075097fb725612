// Services of the hub's purchases, creature docking and camera visibility
// that the hub script rows and the spline wandering call, as least bodies
// until their own files are in. The purchase and docking rows do nothing
// (conditions 0, actions finish at once); the name hash, the camera test
// and the proximity trigger answer as their owners specify them.
#pragma once

#include "dovidaz/ai/AIScript.h"

#include <cstdint>

class GizmoBase;
struct AICreature;
struct AIScriptInst;
struct AISys;
struct GameObject;
struct QoVec;

// The hub's name hash: from 5381, each of at most 32 characters (a to z
// upper-cased) as h = h * 79 + c (32-bit), then one space per place the
// name lacks of its size class (4, 8, 12, 16, 24 or 32).
namespace HubNames {
uint32_t NameHash(const char* name);
}

// True when a sphere of the radius about the point is not culled by the
// main camera and the point lies between the near and far distances of the
// camera's position; false for a null point. Every test is counted.
bool Camera_IsPointVisible(const QoVec* point, float radius, float nearDistance, float farDistance);
extern int32_t Camera_PointTests;

// The character that set the gizmo's proximity trigger off; null when none
// did. Tests set (or clear, with null) a gizmo's trigger.
GameObject* Gizmo_ProximityTriggerer(const GizmoBase* gizmo);
void Gizmo_SetProximityTriggerer(const GizmoBase* gizmo, GameObject* character);

// The purchase rows.
float AIGameCond_CratePurchased(AISys* sys, AIScriptInst* inst, AICreature* creature,
                                const char* text, AIScriptArg arg);
float AIGameCond_CrateMessage(AISys* sys, AIScriptInst* inst, AICreature* creature,
                              const char* text, AIScriptArg arg);
int32_t AIGameAct_SetCrateMessageLanded(AISys* sys, AIScriptInst* inst, AICreature* creature,
                                        char** words, int32_t count, int32_t firstCall, float dt);
int32_t AIGameAct_AddPurchase(AISys* sys, AIScriptInst* inst, AICreature* creature, char** words,
                              int32_t count, int32_t firstCall, float dt);

// The docking, attaching and tracking rows.
int32_t HubAction_CreatureDockingArea(AISys* sys, AIScriptInst* instance, AICreature* creature,
                                      char** words, int32_t count, int32_t firstCall, float dt);
int32_t HubAction_CreatureSpecialAttach(AISys* sys, AIScriptInst* instance, AICreature* creature,
                                        char** words, int32_t count, int32_t firstCall, float dt);
int32_t HubAction_CreatureTrackingPosMgr(AISys* sys, AIScriptInst* instance, AICreature* creature,
                                         char** words, int32_t count, int32_t firstCall, float dt);

void HBPendingResetForTests();
