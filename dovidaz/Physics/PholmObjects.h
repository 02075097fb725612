// Making and destroying the placed physics objects of the physics manager.
#pragma once

#include "dovidaz/Editor/Placeable.h"

#include <cstdint>

class Controller;
class Entity;
class PholmManager;
struct ObjectCreateArgs;
struct QoScene;

// A rigid (or water) object for the entity in the slot, shown by the scene's
// special of the entity's name (without one, an object without a scene
// instance); null when the pool has no room. Not linked.
RigidObject* RigidObject_Make(Entity* entity, QoScene* scene, int32_t slot, uint32_t attributes);
WaterObject* WaterObject_Make(Entity* entity, QoScene* scene, int32_t slot, uint32_t attributes);
// A controller object and, linked in the manager's rigid list and
// announced, a rigid object for each of the controller's bodies (only body
// 0 shown). The controller object itself is not linked.
ControllerObject* ControllerObject_Make(Controller* controller, PholmManager* manager,
                                        QoScene* scene, ObjectCreateArgs* args);
// Unlinks the object from the list and destroys it.
void PholmObjects_Delete(PholmManager* manager, CSListHeader<SceneObject>& list,
                         SceneObject* object);
