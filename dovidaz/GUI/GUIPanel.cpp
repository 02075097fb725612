/*
 * Draws GUI panels as coloured or textured rectangles and keeps the material tables they draw
 * with. A panel picks one source in a fixed order: render-to-texture slot, alpha mask, bitmap,
 * then plain colour. Whichever it picks, the quad ends in GUI_DrawMaterialQuad, which turns the
 * world matrix and alignment into a screen rectangle. The per-layer materials are shared by all
 * panels and stay null until GUI_CreateRenderLayers has run; the render texture slots are filled
 * separately through GUI_SetRenderTextureSlot.
 */
#include "dovidaz/GUI/GUIPanel.h"

#include "davade/qo3d/qomtl.h"
#include "davade/qo3d/qoprim.h"
#include "davade/qo3d/qoprimmtl.h"
#include "davade/qo3d/qoprimshape.h"
#include "dovidaz/GUI/GUIAsset.h"
#include "dovidaz/GUI/GUIClip.h"
#include "dovidaz/GUI/GUIKeyframes.h"
#include "dovidaz/GUI/GameGUIThing.h"

#include <algorithm>
#include <cmath>

namespace {

// The slots hold pointers given by callers; nothing here creates or frees these materials.
constinit QoMaterial* g_guiRenderTextureSlots[kGUIRenderTextureSlots] = {};
constinit QoMaterial* g_guiPanelLayerMaterials[kGUIAssetLayers] = {};
constinit QoMaterial* g_guiPanelAlphaMasks[kGUIAssetLayers] = {};
constinit bool g_guiPanelLayersMade = false;

// Clamps a render order into the layer range so it can index the per-layer tables: -3 gives 0, and
// kGUIAssetLayers + 2 gives kGUIAssetLayers - 1.
int32_t GUIPanelLayer(int32_t renderOrder) {
    return renderOrder < 0 ? 0 : renderOrder >= kGUIAssetLayers ? kGUIAssetLayers - 1 : renderOrder;
}

// "Bitmap": the name of the panel's bitmap, looked up as it is read.
void GUIPanelSerialiseBitmap(GUIPanel* panel, ISerialiser* s) {
    // When writing, the name comes from the bitmap held, not from the panel's bitmapName. When
    // reading, an empty name returns early and leaves the panel's present bitmap as it is.
    InlineFixedString<256> bitmapName;
    if (s->IsWriting() && panel->bitmap)
        bitmapName.Set(panel->bitmap->name.CStr());
    s->SerialiseFixedString("Bitmap", &bitmapName);
    const char* named = bitmapName.CStr();
    if (!s->IsReading() || !named || !*named)
        return;
    panel->FindBitmap(named);
}

// The offset of an alignment: "Left" 0, "Right" 1, "Centre" 0.5.
float GUIPanelAlign(int32_t align) {
    // A value that is neither left nor right counts as centre.
    return align == kGUIAlignLeft ? 0.0f : align == kGUIAlignRight ? 1.0f : 0.5f;
}

// A GUI point (x and y from -1 to 1, y up) in sixteenths of the 640 x 224
// virtual screen.
void GUIPanelToScreen(const QoMtx* m, float x, float y, float* sx, float* sy) {
    // Points are row vectors with the translation in row 3, and z is not used. With an identity
    // matrix (-1, 1) lands at (0, 0), (0, 0) at (5120, 1792) and (1, -1) at (10240, 3584).
    const float gx = m->m[0][0] * x + m->m[1][0] * y + m->m[3][0];
    const float gy = m->m[0][1] * x + m->m[1][1] * y + m->m[3][1];
    *sx = (gx + 1.0f) * 320.0f * 16.0f;
    *sy = (1.0f - gy) * 112.0f * 16.0f;
}

}  // namespace

void GUIDrawQuad::SerialiseUVs(ISerialiser* serialiser) {
    serialiser->SerialisePointF("topLeftUV", &topLeftUV);
    serialiser->SerialisePointF("bottomRightUV", &bottomRightUV);
}

void GUIDrawQuad::SerialiseCorners(ISerialiser* serialiser) {
    ISerialiser* s = serialiser;
    s->SetGroup("Advanced", 0);
    s->SetGroup("Corner Colours", 1);
    s->SerialiseBool("IndividualCornerColours", &individualCornerColours);
    s->SerialiseColour("TopLeftColour", &cornerColours[0]);
    s->SerialiseColour("TopRightColour", &cornerColours[1]);
    s->SerialiseColour("BottomLeftColour", &cornerColours[2]);
    s->SerialiseColour("BottomRightColour", &cornerColours[3]);
    // Puts the group back, so that keys serialised after the corners do not fall under "Corner
    // Colours".
    s->SetGroup("Basic", 0);
}

void GUIDrawQuad::Serialise(ISerialiser* serialiser) {
    GUIDrawObject::Serialise(serialiser);
    SerialiseUVs(serialiser);
    SerialiseCorners(serialiser);
}

void GUIDrawQuad::CopyFrom(const ISerialise* other) {
    if (!other || other == this)
        return;
    GUIDrawObject::CopyFrom(other);
    // A source that is not a quad still gives its draw-object part; the UVs and corner colours
    // here then stay as they were.
    if (const auto* source = dynamic_cast<const GUIDrawQuad*>(other)) {
        topLeftUV = source->topLeftUV;
        bottomRightUV = source->bottomRightUV;
        individualCornerColours = source->individualCornerColours;
        std::copy(std::begin(source->cornerColours), std::end(source->cornerColours),
                  cornerColours);
    }
}

void GUIDrawQuad::BindKeyframes(bool takeValue) {
    GUIDrawObject::BindKeyframes(takeValue);
    // The order must match the channel numbers, which run on from kGUIChannelTopLeftU: i = 2 binds
    // bottomRightUV.x to kGUIChannelTopLeftU + 2.
    float* const fields[4] = {&topLeftUV.x, &topLeftUV.y, &bottomRightUV.x, &bottomRightUV.y};
    for (int32_t i = 0; i < 4; ++i)
        keyframes.BindChannel(kGUIChannelTopLeftU + i, fields[i], takeValue);
}

void GUIDrawQuad::SetUVs(float u0, float v0, float u1, float v1) {
    topLeftUV = {u0, v0};
    bottomRightUV = {u1, v1};
}

GUIPanel::GUIPanel() {
    SetType(kGUITypePanel);
    scale[0] = scale[1] = scale[2] = 0.1f;
    scale[3] = 1.0f;
}

// The default constructor runs first, so the type is set before CopyFrom takes the source's values
// and its bitmap.
GUIPanel::GUIPanel(const GUIPanel& source) : GUIPanel() { CopyFrom(&source); }

// Gives up the panel's use of its bitmap.
GUIPanel::~GUIPanel() { SetBitmap(nullptr); }

void GUIPanel::FindBitmap(const char* name) {
    bitmapName.Set(name ? name : "");
    GUIAsset* found = name && *name && g_guiBitmaps ? g_guiBitmaps->FindByName(name) : nullptr;
    // SetBitmap overwrites bitmapName with the found bitmap's name, or with nothing. The name
    // asked for is held across the call and put back, so a name that finds no bitmap is still
    // remembered while bitmap is null.
    const InlineFixedString<256> kept(bitmapName.CStr());
    SetBitmap(static_cast<GUIBitmap*>(found));
    bitmapName.Set(kept.CStr());
}

// Name and pointer change together; null clears both. Changes to bitmap go through here so that
// the use counts follow.
void GUIPanel::SetBitmap(GUIBitmap* newBitmap) {
    bitmapName.Set(newBitmap ? newBitmap->name.CStr() : "");
    GUI_MoveAssetUse(bitmap, newBitmap);
}

void GUIPanel::Serialise(ISerialiser* serialiser) {
    // Calls the draw-object version rather than GUIDrawQuad::Serialise, because the place of the
    // bitmap key among the quad's keys depends on the file version.
    GUIDrawObject::Serialise(serialiser);
    ISerialiser* s = serialiser;
    const float version = s->GetFileVersion();
    // Files below version 33 have the bitmap between the UVs and the corners and lack the last
    // three keys, which then keep their present values. Version 32 takes this branch and 33 does
    // not; a version of 0 and property lists use the newer order.
    if (version > 0.0f && version < 33.0f && s->kind != kSerialiserPropertyList) {
        SerialiseUVs(s);
        GUIPanelSerialiseBitmap(this, s);
        SerialiseCorners(s);
        return;
    }
    SerialiseUVs(s);
    SerialiseCorners(s);
    GUIPanelSerialiseBitmap(this, s);
    s->SerialiseBool("UseRenderToTexture", &useRenderToTexture);
    s->SerialiseInt("RenderToTextureViewport", &viewport);
    s->SerialiseBool("UseAlphaMask", &useAlphaMask);
}

void GUIPanel::CopyFrom(const ISerialise* other) {
    if (!other || other == this)
        return;
    GUIDrawQuad::CopyFrom(other);
    if (const auto* source = dynamic_cast<const GUIPanel*>(other)) {
        SetBitmap(source->bitmap);
        // Must follow SetBitmap, which resets the name: a source whose bitmap was not found has a
        // name but no bitmap, and the copy keeps that name.
        bitmapName.Set(source->bitmapName.CStr());
        useRenderToTexture = source->useRenderToTexture;
        useAlphaMask = source->useAlphaMask;
        viewport = source->viewport;
    }
}

void GUIPanel::DrawSelf(const QoMtx* world, uint32_t* colour) {
    if (!world || !colour)
        return;
    // The object's own alpha decides this even when individual corner colours are on, so fading
    // the object to 0 hides the panel whatever its corners hold. An alpha mask is still drawn at
    // alpha 0.
    if ((*colour >> 24) == 0 && !useAlphaMask)
        return;
    uint32_t corners[4];
    for (int32_t i = 0; i < 4; ++i)
        corners[i] = individualCornerColours ? cornerColours[i] : *colour;
    const int32_t order = GUIPanelLayer(GetRenderOrder());
    const int32_t h = HorizontalAlign(), v = VerticalAlign();
    // The modes exclude each other: with this one on, an empty slot draws nothing and does not
    // fall back to the mask, bitmap or plain colour.
    if (useRenderToTexture) {
        if (QoMaterial* target = GUI_GetRenderTextureSlot(viewport))
            GUI_DrawTexturedQuad(world, corners, topLeftUV, bottomRightUV, h, v, target, order);
        return;
    }
    if (useAlphaMask) {
        // Null until the layers have been made, and then nothing is drawn.
        if (QoMaterial* mask = GUI_AlphaMaskMaterial(order))
            GUI_DrawTexturedQuad(world, corners, topLeftUV, bottomRightUV, h, v, mask, order);
        return;
    }
    if (bitmap) {
        // Nothing while the bitmap has no texture (or no material for
        // this render order yet).
        QoMaterial* material = bitmap->texture ? bitmap->layerMaterials[order] : nullptr;
        if (!material)
            return;
        // Engine colours: red, green and blue halved (128 full), alpha kept.
        uint32_t halved[4];
        for (int32_t i = 0; i < 4; ++i) {
            const uint32_t c = corners[i];
            // The mask removes the bit that each channel's shift pushes into its lower neighbour:
            // 0x80FF8040 shifts to 0x407FC020, is masked to 0x007F4020, and with its alpha back
            // becomes 0x807F4020.
            halved[i] = (c & 0xFF000000u) | ((c >> 1) & 0x007F7F7Fu);
        }
        if (!g_guiVertexCache.on) {
            GUI_DrawMaterialQuad(world, halved, topLeftUV, bottomRightUV, h, v, material);
            return;
        }
        // Under the vertex cache the corners are placed first and snapped
        // to the cached ones, so neighbouring quads meet exactly.
        const float a = GUIPanelAlign(h), b = GUIPanelAlign(v);
        QoVec corners3[2];
        // The bottom-left and top-right corners of the aligned unit square; centred both ways they
        // are (-0.5, -0.5) and (0.5, 0.5).
        const float local[2][2] = {{-a, -b}, {1.0f - a, 1.0f - b}};
        for (int32_t i = 0; i < 2; ++i) {
            const float x = local[i][0], y = local[i][1];
            corners3[i] = {world->m[0][0] * x + world->m[1][0] * y + world->m[3][0],
                           world->m[0][1] * x + world->m[1][1] * y + world->m[3][1],
                           world->m[0][2] * x + world->m[1][2] * y + world->m[3][2]};
            GUI_SnapVertex(&corners3[i]);
        }
        // Builds a matrix taking (0, 0) to the first snapped corner and (1, 1) to the second. With
        // x from 0.1 to 0.5 the scale is 0.4 and the translation 0.1, so x = 1 lands on 0.5 again.
        // It holds only scale and translation.
        QoMtx placed = {};
        placed.m[0][0] = corners3[1].x - corners3[0].x;
        placed.m[1][1] = corners3[1].y - corners3[0].y;
        placed.m[2][2] = 1.0f;
        placed.m[3][0] = corners3[0].x;
        placed.m[3][1] = corners3[0].y;
        placed.m[3][2] = corners3[0].z;
        placed.m[3][3] = 1.0f;
        // The alignment is already in the snapped corners, so the panel's own h and v must not be
        // applied a second time.
        GUI_DrawMaterialQuad(&placed, halved, topLeftUV, bottomRightUV, kGUIAlignLeft, 0, material);
        return;
    }
    GUI_DrawSolidQuad(world, corners, h, v, order);
}

// A solid quad is a textured one over the full 0 to 1 UV range; without a material it takes the
// one of its layer.
void GUI_DrawSolidQuad(const QoMtx* world, const uint32_t colours[4], int32_t horizontalAlign,
                       int32_t verticalAlign, int32_t renderOrder, QoMaterial* material) {
    GUI_DrawTexturedQuad(world, colours, {0.0f, 0.0f}, {1.0f, 1.0f}, horizontalAlign, verticalAlign,
                         material, renderOrder);
}

void GUI_DrawTexturedQuad(const QoMtx* world, const uint32_t colours[4], PointF topLeftUV,
                          PointF bottomRightUV, int32_t horizontalAlign, int32_t verticalAlign,
                          QoMaterial* material, int32_t renderOrder) {
    // A null material is replaced by the layer's, with the order clamped first because
    // GUI_LayerMaterial returns null outside the range. Before GUI_CreateRenderLayers the result
    // can still be null.
    GUI_DrawMaterialQuad(world, colours, topLeftUV, bottomRightUV, horizontalAlign, verticalAlign,
                         material ? material : GUI_LayerMaterial(GUIPanelLayer(renderOrder)));
}

// Only two opposite corners are transformed, so the result is an upright rectangle, and a rotation
// in world changes just its position and size. The material is passed on as given, null included.
void GUI_DrawMaterialQuad(const QoMtx* world, const uint32_t colours[4], PointF topLeftUV,
                          PointF bottomRightUV, int32_t horizontalAlign, int32_t verticalAlign,
                          QoMaterial* material) {
    if (!world || !colours)
        return;
    const float a = GUIPanelAlign(horizontalAlign), b = GUIPanelAlign(verticalAlign);
    float x0, y0, x1, y1;
    GUIPanelToScreen(world, -a, 1.0f - b, &x0, &y0);  // the top-left corner
    GUIPanelToScreen(world, 1.0f - a, -b, &x1, &y1);  // the bottom-right corner
    // The smaller coordinates and absolute sizes keep the rectangle valid when world has a
    // negative scale. An identity matrix with centre alignment gives x from 2560 to 7680 and y
    // from 896 to 2688, so left 2560, top 896, w 5120 and h 1792.
    const float left = std::min(x0, x1), top = std::min(y0, y1);
    const auto w = int32_t(std::lround(std::fabs(x1 - x0)));
    const auto h = int32_t(std::lround(std::fabs(y1 - y0)));
    // A side that rounds to zero sixteenths draws nothing. This returns before the push below, so
    // the screen mode stays balanced.
    if (w <= 0 || h <= 0)
        return;
    QoPrimPushScreenMode(1);
    QoPrimQuadColours(int32_t(std::lround(left)), int32_t(std::lround(top)), w, h, topLeftUV.x,
                      topLeftUV.y, bottomRightUV.x, bottomRightUV.y, colours[0], colours[1],
                      colours[2], colours[3], material);
    QoPrimPopScreenMode();
}

// The functions ending in 1 give all four corners the same colour and forward to their four-colour
// counterparts.
void GUI_DrawSolidQuad1(const QoMtx* world, uint32_t colour, int32_t horizontalAlign,
                        int32_t verticalAlign, int32_t renderOrder) {
    const uint32_t colours[4] = {colour, colour, colour, colour};
    GUI_DrawSolidQuad(world, colours, horizontalAlign, verticalAlign, renderOrder);
}

// A null material falls back to the layer's material here, unlike in GUI_DrawMaterialQuad1.
void GUI_DrawTexturedQuad1(const QoMtx* world, uint32_t colour, PointF topLeftUV,
                           PointF bottomRightUV, int32_t horizontalAlign, int32_t verticalAlign,
                           QoMaterial* material, int32_t renderOrder) {
    const uint32_t colours[4] = {colour, colour, colour, colour};
    GUI_DrawTexturedQuad(world, colours, topLeftUV, bottomRightUV, horizontalAlign, verticalAlign,
                         material, renderOrder);
}

void GUI_DrawMaterialQuad1(const QoMtx* world, uint32_t colour, PointF topLeftUV,
                           PointF bottomRightUV, int32_t horizontalAlign, int32_t verticalAlign,
                           QoMaterial* material) {
    const uint32_t colours[4] = {colour, colour, colour, colour};
    GUI_DrawMaterialQuad(world, colours, topLeftUV, bottomRightUV, horizontalAlign, verticalAlign,
                         material);
}

void GUI_CreateRenderLayers() {
    if (!g_guiPanelLayersMade) {
        // Set before the loop, so the materials are made once and a creation that failed is not
        // tried again; its table entry stays null and the getters return that.
        g_guiPanelLayersMade = true;
        for (int32_t i = 0; i < kGUIAssetLayers; ++i) {
            // Both depth-test bits on the layer material, the second alone on
            // the alpha mask.
            if (QoMaterial* layer = QoMtlCreateLayer(i)) {
                QoMtlSetDepthMode(layer, 3);
                // The pointer kept is the one QoMtlUpdate returns, so the depth mode has to be set
                // before it.
                g_guiPanelLayerMaterials[i] = QoMtlUpdate(layer);
            }
            if (QoMaterial* mask = QoMtlCreate(0, kQoMtlCreateUnlit)) {
                QoMtlSetDepthMode(mask, 2);
                g_guiPanelAlphaMasks[i] = QoMtlUpdate(mask);
            }
        }
    }
    // Done on every call, also when the layers already exist.
    if (g_gameGUIThing)
        g_gameGUIThing->skipFrames = 6;
}

// Does not clamp: an order outside the range gives null, so callers wanting the nearest layer go
// through GUIPanelLayer first.
QoMaterial* GUI_LayerMaterial(int32_t renderOrder) {
    return renderOrder >= 0 && renderOrder < kGUIAssetLayers ? g_guiPanelLayerMaterials[renderOrder]
                                                             : nullptr;
}

QoMaterial* GUI_AlphaMaskMaterial(int32_t renderOrder) {
    return renderOrder >= 0 && renderOrder < kGUIAssetLayers ? g_guiPanelAlphaMasks[renderOrder]
                                                             : nullptr;
}

// An index out of range is ignored and leaves skipFrames alone. A null material empties the slot.
void GUI_SetRenderTextureSlot(int32_t index, QoMaterial* material) {
    if (index < 0 || index >= kGUIRenderTextureSlots)
        return;
    g_guiRenderTextureSlots[index] = material;
    if (g_gameGUIThing)
        g_gameGUIThing->skipFrames = 6;
}

// Null stands for both an empty slot and an index out of range, so callers need a single check.
QoMaterial* GUI_GetRenderTextureSlot(int32_t index) {
    return index >= 0 && index < kGUIRenderTextureSlots ? g_guiRenderTextureSlots[index] : nullptr;
}

void GUIRenderTextureSlotsResetForTests() {
    for (QoMaterial*& slot : g_guiRenderTextureSlots)
        slot = nullptr;
    for (int32_t i = 0; i < kGUIAssetLayers; ++i)
        g_guiPanelLayerMaterials[i] = g_guiPanelAlphaMasks[i] = nullptr;
    // Cleared along with the tables; otherwise GUI_CreateRenderLayers would skip its loop and the
    // layer materials would stay null.
    g_guiPanelLayersMade = false;
}
