// The "KnotParams", "Knot" and "Spline" classes and their properties.
#include "dovidaz/Editor/EditorHelpers.h"
#include "dovidaz/Editor/LevelEditor.h"
#include "dovidaz/Editor/SceneManagers.h"
#include "dovidaz/Framework/ThingManager.h"
#include "dovidaz/Serialise/EdClassRegistry.h"
#include "dovidaz/Serialise/EdRef.h"
#include "dovidaz/Serialise/EdType.h"

#include <cstdio>
#include <cstring>

namespace {

// The classes' flags: placed in a scene with the low bit 0x20 (splines);
// knots are animation-list classes (held by their splines, out of the level
// editor's list) with the low bit 0x40, their interface counted placed.
constexpr uint32_t kSplineClassesSplineFlags = 0x8000020u;
constexpr uint32_t kSplineClassesKnotFlags = 0x80a0040u;

// The scratch key record {pos, in, out, place} the files' "Params" blocks of
// knots are read into and written from.
alignas(16) constinit uint8_t g_splineClassesKnotKey[SplineKnot::kKeySize] = {};

// The registry hands objects over as void pointers to their PlaceableBase part. The cast has to go
// through that type first, since a base may sit at another address than the whole object. Null
// passes through.
SplineKnot* SplineClasses_knot(void* object) {
    return object ? static_cast<SplineKnot*>(static_cast<PlaceableBase*>(object)) : nullptr;
}

SplineObject* SplineClasses_spline(void* object) {
    return object ? static_cast<SplineObject*>(static_cast<PlaceableBase*>(object)) : nullptr;
}

bool SplineClasses_is(const EdRef* ref, const char* refName) {
    return std::strcmp(ref->name, refName) == 0;
}

// Discards the built points after an edit but does not build new ones; that takes a later
// SplineObject::Rebuild.
void SplineClasses_resetOnEdit(SplineObject* spline) {
    if (spline && g_splineHelper.resetOnEdit)
        spline->ResetPoints();
}

}  // namespace

// A knot's properties: "Spline" reads "%s_%d" of the spline's name and the
// knot's position in it, "Radius" 1.0, "LEDFile" the spline's scene slot;
// "Pos", "In" and "Out" read and write the four floats (a moved knot with a
// scene node is placed again against its parent). Sets of the others change
// nothing.
class EdRefKnot : public EdRef {
public:
    using EdRef::EdRef;
    // Returns the number of bytes written, or 0 when the property is unknown or the buffer is
    // missing or too small.
    int32_t GetValue(void* object, int32_t, void* destination, int32_t destinationSize) override {
        SplineKnot* knot = SplineClasses_knot(object);
        if (!knot || !destination)
            return 0;
        if (SplineClasses_is(this, "Spline")) {
            // snprintf needs room for at least the terminator, which the strlen below relies on.
            if (destinationSize < 1)
                return 0;
            const SplineObject* spline = knot->spline;
            const char* splineName = spline ? const_cast<SplineObject*>(spline)->GetName() : "";
            // A knot that belongs to no spline reads as "_0".
            const int32_t index = spline ? spline->knots.IndexOf(knot) : 0;
            std::snprintf(static_cast<char*>(destination), size_t(destinationSize), "%s_%d",
                          splineName, int(index));
            // Counts what was really stored, terminator included. The text "Rail_1" read into 4
            // bytes becomes "Rai" and returns 4.
            return int32_t(std::strlen(static_cast<char*>(destination))) + 1;
        }
        // With too small a buffer this falls through to Vector, which knows no "Radius", so the
        // result is 0.
        if (SplineClasses_is(this, "Radius") && destinationSize >= 4) {
            const float one = 1.0f;
            std::memcpy(destination, &one, 4);
            return 4;
        }
        if (SplineClasses_is(this, "LEDFile") && destinationSize >= 1) {
            // The slot is narrowed to one signed byte, with -1 for a knot without a spline.
            const int8_t slot = int8_t(knot->spline ? knot->spline->GetSceneIndex() : -1);
            std::memcpy(destination, &slot, 1);
            return 1;
        }
        const float* v = Vector(knot);
        if (!v || destinationSize < 16)
            return 0;
        std::memcpy(destination, v, 16);
        return 16;
    }
    int32_t SetValue(void* object, int32_t, const void* source, int32_t sourceSize) override {
        SplineKnot* knot = SplineClasses_knot(object);
        float* v = Vector(knot);
        // Vector returns null for a null knot as well as for a property that cannot be set, so
        // past this test knot can be used freely.
        if (!v || !source || sourceSize < 12)
            return 0;
        // A position needs three floats only and its fourth is forced to 1, whatever the source
        // holds. "In" and "Out" take all four floats as given and refuse fewer than 16 bytes.
        if (SplineClasses_is(this, "Pos")) {
            std::memcpy(v, source, 12);
            v[3] = 1.0f;
            // The node manager is found through the editor's load slot; if any link of the chain
            // is absent, the position is still stored and only the node update is left out.
            SceneSlot* slot = g_levelEditor.GetSceneSlot(g_levelEditor.loadSlot);
            if (knot->node && slot && slot->owner && slot->owner->sceneNodeManager)
                slot->owner->sceneNodeManager->UpdateLocal(
                    reinterpret_cast<SceneNode*>(knot->node));
        } else {
            if (sourceSize < 16)
                return 0;
            std::memcpy(v, source, 16);
        }
        SplineClasses_resetOnEdit(knot->spline);
        // Reports at most 16 bytes: a 12-byte position returns 12, a 64-byte source returns 16.
        return sourceSize < 16 ? sourceSize : 16;
    }

private:
    // Maps the property name to the knot's own array, so callers read and write the knot in place.
    // The null result for other names is what makes SetValue refuse them.
    float* Vector(SplineKnot* knot) const {
        if (!knot)
            return nullptr;
        if (SplineClasses_is(this, "Pos"))
            return knot->pos;
        if (SplineClasses_is(this, "In"))
            return knot->in;
        if (SplineClasses_is(this, "Out"))
            return knot->out;
        return nullptr;
    }
};

// A spline's "Height", "Step" (floats), "Drop" (0 or 1) and "Closed".
class EdRefSpline : public EdRef {
public:
    using EdRef::EdRef;
    // All four fields are copied as raw 4-byte values, so a field added to Field must have that
    // size too.
    int32_t GetValue(void* object, int32_t, void* destination, int32_t destinationSize) override {
        void* field = Field(SplineClasses_spline(object));
        if (!field || !destination || destinationSize < 4)
            return 0;
        std::memcpy(destination, field, 4);
        return 4;
    }
    int32_t SetValue(void* object, int32_t, const void* source, int32_t sourceSize) override {
        SplineObject* spline = SplineClasses_spline(object);
        void* field = Field(spline);
        if (!field || !source || sourceSize < 4)
            return 0;
        std::memcpy(field, source, 4);
        // Any non-zero "Drop" is stored as 1. "Closed" keeps the value it was given.
        if (field == &spline->drop)
            spline->drop = spline->drop ? 1 : 0;
        // The existing points were made with the former settings, so they go too when resetOnEdit
        // is on.
        SplineClasses_resetOnEdit(spline);
        return 4;
    }

private:
    void* Field(SplineObject* spline) const {
        if (!spline)
            return nullptr;
        if (SplineClasses_is(this, "Height"))
            return &spline->height;
        if (SplineClasses_is(this, "Step"))
            return &spline->step;
        if (SplineClasses_is(this, "Drop"))
            return &spline->drop;
        if (SplineClasses_is(this, "Closed"))
            return &spline->closed;
        return nullptr;
    }
};

// Registers the three classes, then their properties. If any registration fails, null is returned
// before a property is added; on success the result is the spline class.
EdClassInfo* SplineHelper::RegisterClasses() {
    EdClassInfo* params =
        g_edClassRegistry.RegisterClass("KnotParams", nullptr, 0, nullptr, nullptr);
    EdClassInfo* knot = g_edClassRegistry.RegisterClass(
        "Knot", &g_knotHelper, kSplineClassesKnotFlags, nullptr, "Level Editor");
    EdClassInfo* spline = g_edClassRegistry.RegisterClass(
        "Spline", &g_splineHelper, kSplineClassesSplineFlags, nullptr, "Level Editor.Placeable");
    if (!params || !knot || !spline)
        return nullptr;
    // The third argument is the byte offset in the scratch key record: three vectors 16 bytes
    // apart, then the place at 48. These offsets must agree with the record's layout.
    params->AddRef(new EdRef("QoVec", "Pos", 0, 0, 0));
    params->AddRef(new EdRef("QoVec", "In", 16, 0, 0));
    params->AddRef(new EdRef("QoVec", "Out", 32, 0, 0));
    params->AddRef(new EdRef("Int", "SplinePlace", 48, 0, 0));
    // All knots share this one scratch record, so its contents must be used before the next knot's
    // parameters are read or written.
    knot->paramsClass = params;
    knot->paramsRecord = g_splineClassesKnotKey;
    knot->paramsRecordSize = SplineKnot::kKeySize;
    // The offsets here are 0 because EdRefKnot finds its data by property name. A new name needs a
    // branch in that class as well as a line here; the same holds for EdRefSpline below.
    knot->AddRef(new EdRefKnot("String", "Spline", 0, 32, 0x10000002u));
    knot->AddRef(new EdRefKnot("Char", "LEDFile", 0, 0, 0));
    knot->AddRef(new EdRefKnot("VuVec", "Pos", 0, 0, 8));
    knot->AddRef(new EdRefKnot("VuVec", "In", 0, 0, 8));
    knot->AddRef(new EdRefKnot("VuVec", "Out", 0, 0, 8));
    knot->AddRef(new EdRefKnot("Float", "Radius", 0, 0, 0x10000040u));
    spline->AddRef(new EdRef("Placeable", "Placeable", 0, 0, 0));
    spline->AddRef(new EdRefSpline("Float", "Height", 0, 0, 0));
    spline->AddRef(new EdRefSpline("Float", "Step", 0, 0, 0));
    spline->AddRef(new EdRefSpline("Int", "Drop", 0, 0, 0));
    spline->AddRef(new EdRefSpline("Int", "Closed", 0, 0, 0));
    // Knots are registered as the spline's child objects, under the name "Knots".
    spline->AddObject(knot, "Knots");
    return spline;
}
