// Quads of GUI pages: GUIDrawQuad, the texture rectangle and corner colours
// shared by quads, and GUIPanel (type "panel"): a bitmap, a coloured quad, an
// alpha-mask quad or a render-to-texture quad; and the shared quad draws and
// the GUI's render layers. A quad is the object's local unit square shifted
// by its alignments, mapped onto the screen by its world matrix.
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
    // The draw object's channels, and channels 9 to 12 to the texture
    // rectangle (top-left u and v, bottom-right u and v).
    void BindKeyframes(bool takeValue) override;

    PointF topLeftUV = {0.0f, 0.0f};
    PointF bottomRightUV = {1.0f, 1.0f};
    uint8_t individualCornerColours = 0;
    // Top-left, top-right, bottom-left, bottom-right: opaque white.
    uint32_t cornerColours[4] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};

protected:
    void SerialiseUVs(ISerialiser* serialiser);
    void SerialiseCorners(ISerialiser* serialiser);
};

class GUIBitmap;

class GUIPanel : public GUIDrawQuad {
public:
    // Scale (0.1, 0.1, 0.1, 1).
    GUIPanel();
    explicit GUIPanel(const GUIPanel& source);
    // Its bitmap counts one user less.
    ~GUIPanel() override;
    GUIPanel& operator=(const GUIPanel&) = delete;
    // The quad's properties, "Bitmap", "UseRenderToTexture",
    // "RenderToTextureViewport" and "UseAlphaMask" (files before version 33:
    // the texture rectangle, "Bitmap", then the corner colours). "Bitmap"
    // names a bitmap of the GUI's list: an empty name keeps the bitmap, a
    // name not in the list leaves the panel without one.
    void Serialise(ISerialiser* serialiser) override;
    void CopyFrom(const ISerialise* other) override;
    // Nothing at alpha 0 (but for an alpha-mask panel); else the
    // render-to-texture slot's quad, the alpha-mask quad, the bitmap's quad
    // (nothing while it has no texture or layer material) or the solid quad,
    // in the corner colours (or the colour word at every corner).
    void DrawSelf(const QoMtx* world, uint32_t* colour) override;
    // The panel shows the bitmap (null: none), the use counts moved.
    void SetBitmap(GUIBitmap* newBitmap);
    // The first bitmap of the name that passes the filter (none when
    // none does); the name is kept.
    void FindBitmap(const char* name);

    GUIBitmap* bitmap = nullptr;
    // The name the bitmap was asked for, kept when no bitmap of it passes
    // the language and platform filter (a later switch may find one).
    InlineFixedString<256> bitmapName;
    uint8_t useRenderToTexture = 0;
    uint8_t useAlphaMask = 0;
    int32_t viewport = 0;
};

struct QoMaterial;

// The quad of the world matrix, the alignments (0 "Left", 1 "Right", 2
// "Centre") and the four corner colours (engine colour words, as given) on
// the screen's 2-D list, with the material (null: the layer material of the
// render order, else the engine's 2-D material); the textured forms with
// the texture rectangle; the material form needs its material. The "1"
// forms take one colour for the four corners.
void GUI_DrawSolidQuad(const QoMtx* world, const uint32_t colours[4], int32_t horizontalAlign,
                       int32_t verticalAlign, int32_t renderOrder = 0,
                       QoMaterial* material = nullptr);
void GUI_DrawTexturedQuad(const QoMtx* world, const uint32_t colours[4], PointF topLeftUV,
                          PointF bottomRightUV, int32_t horizontalAlign, int32_t verticalAlign,
                          QoMaterial* material, int32_t renderOrder = 0);
void GUI_DrawMaterialQuad(const QoMtx* world, const uint32_t colours[4], PointF topLeftUV,
                          PointF bottomRightUV, int32_t horizontalAlign, int32_t verticalAlign,
                          QoMaterial* material);
void GUI_DrawSolidQuad1(const QoMtx* world, uint32_t colour, int32_t horizontalAlign,
                        int32_t verticalAlign, int32_t renderOrder = 0);
void GUI_DrawTexturedQuad1(const QoMtx* world, uint32_t colour, PointF topLeftUV,
                           PointF bottomRightUV, int32_t horizontalAlign, int32_t verticalAlign,
                           QoMaterial* material, int32_t renderOrder = 0);
void GUI_DrawMaterialQuad1(const QoMtx* world, uint32_t colour, PointF topLeftUV,
                           PointF bottomRightUV, int32_t horizontalAlign, int32_t verticalAlign,
                           QoMaterial* material);

// The GUI's render layers: a layer material and an alpha-mask material for
// each render order 0 to 15, made once (the GUI thing's Init); the GUI skips
// 6 frames after. Null outside 0 to 15 or before they are made.
void GUI_CreateRenderLayers();
QoMaterial* GUI_LayerMaterial(int32_t renderOrder);
QoMaterial* GUI_AlphaMaskMaterial(int32_t renderOrder);

// The GUI's 12 render-to-texture slots: the material game code renders into
// for panels to show. Setting one makes the GUI skip 6 frames; an index
// outside 0 to 11 sets nothing and reads null.
void GUI_SetRenderTextureSlot(int32_t index, QoMaterial* material);
QoMaterial* GUI_GetRenderTextureSlot(int32_t index);
// The slots emptied and the render layers forgotten.
void GUIRenderTextureSlotsResetForTests();
