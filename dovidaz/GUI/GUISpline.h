// A "Spline" draw object carries its children along an editor spline: at
// each drawing the spline is placed at the object's world matrix and
// evaluated at a fraction of its length, and the point's matrix becomes the
// matrix the children are drawn with. The fraction is "Frame" over
// "finalFrame" while the object is animated by keyframes, else the frame of
// its clip (the one named, else the enclosing one) over the clip's frames.
// The spline is looked up by name at each drawing; one that is not found
// leaves the children where the object is.
#pragma once

#include "davade/qomath/qotypes.h"
#include "dovidaz/GUI/GUIDrawObject.h"
#include "dovidaz/Support/Misc/DynamicString.h"
#include "dovidaz/Support/Misc/FixedString.h"

class SplineObject;

inline constexpr char kGUITypeSpline[] = "Spline";

class GUISpline : public GUIDrawObject {
public:
    GUISpline();
    GUISpline(const GUISpline& source);
    GUISpline& operator=(const GUISpline&) = delete;

    void CopyFrom(const ISerialise* other) override;
    // The draw-object keys, then "Placeable", "Frame" and "finalFrame".
    void Serialise(ISerialiser* serialiser) override;
    void Draw(const QoMtx* parentMatrix, uint32_t parentColour) override;
    // The fraction along the spline for the next drawing (0 to 1).
    float Fraction();

    QoMtx pointMatrix;               // the matrix of the point last drawn
    SplineObject* spline = nullptr;  // the one found at the last drawing
    InlineFixedString<32> placeable;
    GUIClip* animClip = nullptr;
    DynamicString animClipName;
    float frame = 0.0f;
    float finalFrame = 100.0f;
};
