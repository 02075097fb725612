// The property references of placed objects whose values live behind the
// objects' operations rather than in fields. Each kind answers by the
// property's name and type; other properties declared with it read and write
// nothing. Objects are the addresses of their PlaceableBase part.
#pragma once

#include "dovidaz/Serialise/EdRef.h"

// "Name" and "Params" (String) and the matrix ("Mtx", "Pos": type Mtx) of a
// Placeable.
//   get  Name: Placeable::GetName, an empty text for none; Params: the
//        parameter text, empty for none or a property of no length; the
//        matrix: Placeable::GetMatrix. Texts are cut to the property's and
//        the caller's size.
//   set  Name: Placeable::SetName, null for an empty text; Params: a
//        non-empty text replaces it, an empty one frees it; the matrix: when
//        one of rows 0 to 2 has no length, rows 0 to 2 become the unit axes
//        (each with fourth value 1.0) and the translation row keeps x, y, z
//        with fourth value 1.0; then Placeable::SetMatrix (SetMatrixEx with
//        the time step and flag in mode 3); an object with a scene node has
//        the node's local matrix re-derived by the scene-node manager of the
//        owner of the level editor's loadSlot, when that slot has one.
class EdRefPlaceable : public EdRef {
public:
    // The write mode that hands a matrix on with a time step.
    static constexpr int32_t kModeStepped = 3;

    using EdRef::EdRef;
    int32_t GetValue(void* object, int32_t type, void* destination,
                     int32_t destinationSize) override;
    // SetValueWithMode in mode 0.
    int32_t SetValue(void* object, int32_t type, const void* source, int32_t sourceSize) override;
    int32_t SetValueWithMode(void* object, int32_t type, const void* source, int32_t sourceSize,
                             int32_t mode, float timeStep, int32_t flag);
};

// "Object" (the special handle), "Visible", "Collision" (Int) and "Radius"
// (Float) of a SceneObject.
//   get  Object: the handle's three words; Visible: the special's visible
//        bit; Collision: slot 8 (HasInstance); Radius: GetBoundRadius
//   set  Object: the three words; Visible: the special's visibility;
//        Collision: slot 9 (SetAnimFrame) with the value; Radius: nothing
class EdRefSceneObject : public EdRef {
public:
    using EdRef::EdRef;
    int32_t GetValue(void* object, int32_t type, void* destination,
                     int32_t destinationSize) override;
    int32_t SetValue(void* object, int32_t type, const void* source, int32_t sourceSize) override;
};
