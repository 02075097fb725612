// Quads of GUI pages: GUIDrawQuad, the texture rectangle and corner colours
// shared by quads, and GUIPanel (type "panel"), a coloured quad, and the
// shared solid-quad draw. A quad is the object's local unit square shifted by
// its alignments, mapped onto the screen by its world matrix.
//
// Bitmaps and the alpha-mask layers are not drawn yet: a panel keeps its
// "Bitmap" name and its switches, and a panel that would show a bitmap or an
// alpha mask draws nothing. A render-to-texture panel draws the material of
// its slot (nothing while the slot is empty).
#pragma once

#include "dovidaz/GUI/GUIDrawObject.h"
#include "dovidaz/Serialise/ISerialiser.h"
#include "dovidaz/Support/Misc/FixedString.h"

#include <cstdint>

inline constexpr char kGUITypePanel[] = "panel";
constexpr int32_t kGUIRenderTextureSlots = 12;

class GUIDrawQuad : public GUIDrawObject {
public:
    // The draw-object properties, then "topLeftUV", "bottomRightUV",
    // "IndividualCornerColours" and the four corner colours.
    void Serialise(ISerialiser* serialiser) override;
    void CopyFrom(const ISerialise* other) override;
    void SetUVs(float u0, float v0, float u1, float v1);

    PointF topLeftUV = {0.0f, 0.0f};
    PointF bottomRightUV = {1.0f, 1.0f};
    uint8_t individualCornerColours = 0;
    // Top-left, top-right, bottom-left, bottom-right: opaque white.
    uint32_t cornerColours[4] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};

protected:
    void SerialiseUVs(ISerialiser* serialiser);
    void SerialiseCorners(ISerialiser* serialiser);
};

class GUIPanel : public GUIDrawQuad {
public:
    // Scale (0.1, 0.1, 0.1, 1).
    GUIPanel();
    explicit GUIPanel(const GUIPanel& source);
    GUIPanel& operator=(const GUIPanel&) = delete;
    // The quad's properties, "Bitmap", "UseRenderToTexture",
    // "RenderToTextureViewport" and "UseAlphaMask" (files before version 33:
    // the texture rectangle, "Bitmap", then the corner colours).
    void Serialise(ISerialiser* serialiser) override;
    void CopyFrom(const ISerialise* other) override;
    // Nothing at alpha 0 (but for an alpha-mask panel); else the solid quad
    // in the corner colours (or the colour word at every corner).
    void DrawSelf(const QoMtx* world, uint32_t* colour) override;

    InlineFixedString<256> bitmapName;
    uint8_t useRenderToTexture = 0;
    uint8_t useAlphaMask = 0;
    int32_t viewport = 0;
};

struct QoMaterial;

// The quad of the world matrix, the alignments (0 "Left", 1 "Right", 2
// "Centre") and the four corner colours (engine colour words, as given), on
// the screen's 2-D list; the textured form with the texture rectangle and a
// material (null: the default 2-D material).
void GUI_DrawSolidQuad(const QoMtx* world, const uint32_t colours[4], int32_t horizontalAlign,
                       int32_t verticalAlign);
void GUI_DrawTexturedQuad(const QoMtx* world, const uint32_t colours[4], PointF topLeftUV,
                          PointF bottomRightUV, int32_t horizontalAlign, int32_t verticalAlign,
                          QoMaterial* material);

// The GUI's 12 render-to-texture slots: the material game code renders into
// for panels to show. Setting one makes the GUI skip 6 frames; an index
// outside 0 to 11 sets nothing and reads null.
void GUI_SetRenderTextureSlot(int32_t index, QoMaterial* material);
QoMaterial* GUI_GetRenderTextureSlot(int32_t index);
void GUIRenderTextureSlotsResetForTests();
