// The lights of GUI pages: a "Light" draw object lights its children with
// three directional lights and an ambient colour while they are drawn; the
// "DefaultLight" is the lighting the GUI thing applies before its pages are
// drawn. Neither moves its children: they are drawn with the matrix the
// light was given. Main thread only.
#pragma once

#include "dovidaz/GUI/GUIDrawObject.h"

inline constexpr char kGUITypeLight[] = "Light";

class GUILight : public GUIDrawObject {
public:
    GUILight();
    GUILight(const GUILight& source);
    GUILight& operator=(const GUILight&) = delete;

    // The draw-object part, then the colours and directions.
    void CopyFrom(const ISerialise* other) override;
    // "Name", then the colours and directions (no draw-object keys).
    void Serialise(ISerialiser* serialiser) override;
    // Invisible: nothing. Else the lighting state pushed, this light made
    // current, each child drawn with the parent matrix and this light's
    // colour, the lighting state restored.
    void Draw(const QoMtx* parentMatrix, uint32_t parentColour) override;
    // Makes the light the renderer's lighting: the three directional lights
    // (and the second set), the ambient colour and the specular light along
    // direction 1.
    void Apply();

    QoVec directionalColour[3];  // red, green, blue
    float direction[3][4] = {
        {0.0f, 1.0f, 0.0f, 1.0f}, {-1.0f, 0.0f, 0.0f, 1.0f}, {0.5f, 0.0f, -0.866f, 1.0f}};
    QoVec ambientColour = {0.3f, 0.3f, 0.3f};

protected:
    void SerialiseColours(ISerialiser* serialiser);
};

// Its name is a single space.
class GUIDefaultLight : public GUILight {
public:
    GUIDefaultLight();
    GUIDefaultLight(const GUIDefaultLight& source);
    // The colours and directions only.
    void Serialise(ISerialiser* serialiser) override;
};
