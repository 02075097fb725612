// The editor property references and class registrations of the placed
// physics objects ("Rigid", "Water", "Controller").
#pragma once

#include "dovidaz/Serialise/EdRef.h"

class EdClassInfo;
class EdClassInterfaceList;

// Computed property ids of a rigid object.
enum : int32_t {
    kPholmRefInstance = int32_t(0x80000009u),
    kPholmRefMass = int32_t(0x8000000Au),
    kPholmRefBaseName = int32_t(0x8000000Cu),
    kPholmRefLinVel = int32_t(0x8000000Eu),
    kPholmRefLayer = int32_t(0x8000000Fu),
    kPholmRefMotionType = int32_t(0x80000010u),
    kPholmRefVisible = int32_t(0x80000011u),
    kPholmRefAlpha = int32_t(0x80000012u),
    // A controller object's only computed id: its base name.
    kPholmRefControllerBaseName = int32_t(0x80000009u),
};

// A rigid object's computed properties.
//   get  the instance handle, the mass (0 without dynamics), the instance's
//        name ("" without one), the linear velocity ((0, 0, 0, 1) without
//        dynamics), the collision group (-1 without a shape), the motion
//        class, the visible bit and alpha / 255
//   set  the mass (the inverse inertia scaled by old / new mass; nothing for
//        a body of mass 0) and the motion type (0 static, 1 dynamic, 2
//        kinematic), the entity refreshed in its world on each change but
//        the change to static
class EdRefRigidObject : public EdRef {
public:
    using EdRef::EdRef;
    int32_t GetValue(void* object, int32_t type, void* destination,
                     int32_t destinationSize) override;
    int32_t SetValue(void* object, int32_t type, const void* source, int32_t sourceSize) override;
};

// A controller object's base name; nothing can be set.
class EdRefControllerObject : public EdRef {
public:
    using EdRef::EdRef;
    int32_t GetValue(void* object, int32_t type, void* destination,
                     int32_t destinationSize) override;
    int32_t SetValue(void*, int32_t, const void*, int32_t) override { return 0; }
};

// Registers "RigidParams", "WaterParams", "ControllerParams" and the classes
// "Rigid" (old name "EdRigidBody"), "Water" and "Controller" in the global
// registry under "Level Editor.Pholm"; with a list, the three helpers join
// it. Null when the registry refuses one of them; else the "Rigid" class.
EdClassInfo* PholmObjects_RegisterClasses(EdClassInterfaceList* placeables);
