/*
 * Moves a draw object's children along a named editor spline. Draw builds the world matrix, finds
 * the spline, asks Fraction how far along it to go, and passes the resulting matrix to the
 * children. Fraction takes its progress from the object's own frame or from a clip that it finds
 * once and keeps.
 */
#include "dovidaz/GUI/GUISpline.h"

#include "davade/qomath/qomtx.h"
#include "dovidaz/Editor/EditorHelpers.h"
#include "dovidaz/Editor/Placeable.h"
#include "dovidaz/GUI/GUIClip.h"
#include "dovidaz/GUI/GameGUIThing.h"
#include "dovidaz/Serialise/ISerialiser.h"

#include <algorithm>

GUISpline::GUISpline() {
    SetType(kGUITypeSpline);
    QoMtxSetIdentity(&pointMatrix);
}

GUISpline::GUISpline(const GUISpline& source) : GUISpline() { CopyFrom(&source); }

void GUISpline::CopyFrom(const ISerialise* other) {
    GUIDrawObject::CopyFrom(other);
    const auto* s = dynamic_cast<const GUISpline*>(other);
    if (!s)
        return;
    // The clip pointer is not copied, because Fraction finds one from the copied name or from the
    // clip around this object. The copied spline pointer lasts until the next Draw, which replaces
    // it.
    placeable.Set(s->placeable.CStr());
    spline = s->spline;
    animClipName = s->animClipName;
    frame = s->frame;
    finalFrame = s->finalFrame;
}

void GUISpline::Serialise(ISerialiser* serialiser) {
    GUIDrawObject::Serialise(serialiser);
    serialiser->SerialiseFixedString("Placeable", &placeable);
    serialiser->SerialiseFloat("Frame", &frame);
    serialiser->SerialiseFloat("finalFrame", &finalFrame);
}

float GUISpline::Fraction() {
    float t = 0.0f;
    if (keyframes.Head()) {
        // The clamp is written back to the field, so a negative frame is lost here. The divisor is
        // at least 1, which keeps a finalFrame of 0 from dividing by zero: frame 25 of 100 gives
        // 0.25, and frame 3 of 0 gives 3, cut to 1 at the end.
        if (frame < 0.0f)
            frame = 0.0f;
        t = frame / std::max(finalFrame, 1.0f);
    } else {
        // The clip is searched for until one is found and then kept, so a later change of
        // animClipName has no effect while animClip is set. A name that leads to no clip falls
        // back to the enclosing clip.
        if (!animClip) {
            GUIDrawObject* named = !animClipName.IsEmpty() && g_gameGUIThing
                                       ? g_gameGUIThing->FindDrawObject(animClipName.CStr())
                                       : nullptr;
            animClip =
                named && named->IsClip() ? static_cast<GUIClip*>(named) : FindEnclosingClip();
        }
        if (animClip)
            t = animClip->Frame() / std::max(animClip->finishFrame, 1.0f);
    }
    return std::min(t, 1.0f);
}

void GUISpline::Draw(const QoMtx* parentMatrix, uint32_t parentColour) {
    if (!IsVisible())
        return;
    const uint32_t colourWord = DrawColour(parentColour);
    QoMtx local;
    QoMtx world;
    BuildLocalMatrix(&local);
    QoMtxMul(&world, &local, parentMatrix);
    // Looked up at every drawing: the spline may have gone with its scene.
    spline = placeable.IsEmpty() ? nullptr : g_splineHelper.FindSpline(placeable.CStr());
    if (spline) {
        const float t = Fraction();
        // The matrix must be set before PlaceAlong, as the follow matrix read afterwards is to be
        // the point on the spline as placed at this object. The cast assigns just the QoMtx part.
        static_cast<QoMtx&>(spline->matrix) = world;
        spline->PlaceAlong(t);
        world = spline->follow;
        pointMatrix = world;
    }
    DrawChildren(&world, colourWord);
}
