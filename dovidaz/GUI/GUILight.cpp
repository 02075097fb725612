/*
 * Holds a light's three directional colours and directions plus an ambient colour, fills them by
 * copy or from a serialiser, and hands them to the renderer. Draw brackets the children between a
 * push and a restore of the lighting state and calls Apply in between. The default light reuses
 * the same storage and differs in its type, its name and what it serialises.
 */
#include "dovidaz/GUI/GUILight.h"

#include "davade/qo3d/qolightstack.h"
#include "dovidaz/Serialise/ISerialiser.h"

#include <cstring>

namespace {

// About 0.498, the mid grey that all three directional colours start with.
constexpr float kGUILightGrey = 127.0f / 255.0f;

}  // namespace

GUILight::GUILight() {
    SetType(kGUITypeLight);
    for (QoVec& c : directionalColour)
        c = {kGUILightGrey, kGUILightGrey, kGUILightGrey};
}

GUILight::GUILight(const GUILight& source) : GUILight() { CopyFrom(&source); }

void GUILight::CopyFrom(const ISerialise* other) {
    GUIDrawObject::CopyFrom(other);
    if (const auto* light = dynamic_cast<const GUILight*>(other)) {
        // The arrays are copied whole, which keeps colour i paired with direction i.
        std::memcpy(directionalColour, light->directionalColour, sizeof directionalColour);
        std::memcpy(direction, light->direction, sizeof direction);
        ambientColour = light->ambientColour;
    }
}

void GUILight::SerialiseColours(ISerialiser* s) {
    s->SetGroup("Colours", 0);
    s->SerialiseVec3("AmbientColour", &ambientColour);
    s->SerialiseVec3("DirectionalColour1", &directionalColour[0]);
    s->SerialiseVec4("Direction1", direction[0]);
    s->SerialiseVec3("DirectionalColour2", &directionalColour[1]);
    s->SerialiseVec4("Direction2", direction[1]);
    s->SerialiseVec3("DirectionalColour3", &directionalColour[2]);
    s->SerialiseVec4("Direction3", direction[2]);
}

void GUILight::Serialise(ISerialiser* serialiser) {
    serialiser->SetGroup("Basic", 0);
    ISerialise::Serialise(serialiser);
    SerialiseColours(serialiser);
}

void GUILight::Draw(const QoMtx* parentMatrix, uint32_t) {
    if (!IsVisible())
        return;
    // A push that reports 0 or less left nothing to take back, so the restore below depends on
    // this result and the stack stays balanced.
    const bool pushed = QoRndrPushLightingState() > 0;
    Apply();
    DrawChildren(parentMatrix, GetColour());
    if (pushed)
        QoRndrRestoreLightingState();
}

void GUILight::Apply() {
    const QoVec* c = directionalColour;
    // Colours go over as pointers to their red component, direction and colour alternating per
    // light.
    QoRndrSetDirLightsTracked(direction[0], &c[0].x, direction[1], &c[1].x, direction[2], &c[2].x);
    QoRndrSetSecondDirLightsTracked(direction[0], &c[0].x, direction[1], &c[1].x, direction[2],
                                    &c[2].x);
    QoRndrSetAmbientTracked(&ambientColour.x);
    QoRndrSetSpecularTracked(direction[0], nullptr);
}

GUIDefaultLight::GUIDefaultLight() {
    SetType(kGUITypeDefaultLight);
    name.SetCStr(" ");
}

GUIDefaultLight::GUIDefaultLight(const GUIDefaultLight& source) : GUIDefaultLight() {
    CopyFrom(&source);
}

void GUIDefaultLight::Serialise(ISerialiser* serialiser) { SerialiseColours(serialiser); }
