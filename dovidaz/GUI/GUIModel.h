// A "3DModel" object shows a placed object of a GUI scene (found by name
// among the level editor's placeables) and a GUI scene asset on a page: the
// placed object animated at the frame of its clip (the one named, else the
// enclosing one), optionally seen through a camera placeable's animation.
// The placed objects are looked up by name at each drawing (they go with
// their scenes); a name not found leaves that part empty. Main thread only.
#pragma once

#include "dovidaz/GUI/GUIDrawObject.h"
#include "dovidaz/Support/Misc/DynamicString.h"
#include "dovidaz/Support/Misc/FixedString.h"

#include <cstdint>

inline constexpr char kGUIType3DModel[] = "3DModel";

class GUIClip;
class GUISceneGSC;
class Placeable;
struct QoMtx;

// The animated-model part of a draw object.
struct GUIAnimatedModel {
    enum : uint32_t {
        kSetGameCamera = 0x1,
        kSetAsMainCamera = 0x2,
        kKeepCamera = 0x4,  // set when "MultipyPosByOldCam" is false
    };

    // The placeable of the name (in the placeable lists' order) and its
    // animation; false, with none, when no placeable has the name.
    bool SetPlaceable(const char* placeableName);
    // The keys, in the caller's group.
    void Serialise(ISerialiser* serialiser);
    void CopyFrom(const GUIAnimatedModel& other);
    // The clip named, else the owner's enclosing clip; null none.
    GUIClip* ResolveClip();
    // The current frame of the clip (0 without one).
    float ClipFrame();
    // The drawing shared by models and movies: the camera placeable made
    // current (and given back after unless it is to stay the main camera),
    // the placeable drawn at the clip's frame (faded when a is below 1), and
    // the scene, when given, drawn in between with the colour.
    void DrawModel(const QoMtx* world, float a, GUISceneGSC* scene, uint32_t colour);

    Placeable* placeable = nullptr;
    const QoMtx* animation = nullptr;
    int32_t animationLength = 0;
    GUIDrawObject* ownerObject = nullptr;
    GUIClip* animClip = nullptr;
    DynamicString animClipName;
    Placeable* cameraPlaceable = nullptr;
    InlineFixedString<32> cameraPlaceableName;
    uint32_t modelFlags = 0;
    InlineFixedString<256> placeableName;
};

class GUIModel : public GUIDrawObject, public GUIAnimatedModel {
public:
    GUIModel();
    GUIModel(const GUIModel& source);
    GUIModel& operator=(const GUIModel&) = delete;
    // Its scene counts one user less.
    ~GUIModel() override;

    // The draw-object keys, then the animated-model keys, "Scene",
    // "UseRenderToTexture" and "RenderToTextureViewport".
    void Serialise(ISerialiser* serialiser) override;
    void CopyFrom(const ISerialise* other) override;
    void DrawSelf(const QoMtx* world, uint32_t* colour) override;
    // The scene asset shown (null none), the use counts moved.
    void SetScene(GUISceneGSC* newScene);
    // A new value re-targets the placeable's first material: the texture of
    // the material in render-to-texture slot "RenderToTextureViewport" when
    // turned on and the slot is filled, else none; the material takes it and
    // is finalised at the next frame hand-over (QoMtlSetTextureAtHandOver).
    // The same value changes nothing.
    void SetUseRenderToTexture(int32_t use);

    GUISceneGSC* scene = nullptr;
    InlineFixedString<256> sceneName;
    int32_t useRenderToTexture = 0;
    int32_t renderToTextureViewport = 0;
};
