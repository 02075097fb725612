/*
 * Keeps a page object's placeable, camera and scene resolved from their names and draws them each
 * frame. GUIAnimatedModel holds the names and does the shared work, while GUIModel adds the scene
 * asset, the render-to-texture setting and the page object's own loading, copying and drawing.
 * Reading stores the names first and then resolves them; DrawSelf turns the colour's alpha into a
 * fade and passes it to DrawModel, which looks the placeables up again before using them. The
 * current camera is global state that DrawModel replaces while it draws.
 */
#include "dovidaz/GUI/GUIModel.h"

#include "davade/qo3d/qocamera.h"
#include "davade/qo3d/qoinsthandle.h"
#include "davade/qo3d/qomtl.h"
#include "davade/qo3d/qorndrpass.h"
#include "davade/qomath/qomtx.h"
#include "dovidaz/Editor/LevelEditor.h"
#include "dovidaz/Editor/Placeable.h"
#include "dovidaz/GUI/GUIAsset.h"
#include "dovidaz/GUI/GUICamera.h"
#include "dovidaz/GUI/GUIClip.h"
#include "dovidaz/GUI/GUIPanel.h"
#include "dovidaz/GUI/GameGUIThing.h"
#include "dovidaz/Maths/vumtx.h"
#include "dovidaz/Serialise/EdClassInterface.h"
#include "dovidaz/Serialise/ISerialiser.h"

namespace {

Placeable* GUIModel_findPlaceable(const char* name) {
    // A null or empty name finds nothing, as does a level editor without a placeable list.
    if (!name || !*name || !g_levelEditor.placeables)
        return nullptr;
    // The cast is unchecked, so the list must hold nothing but Placeables.
    return static_cast<Placeable*>(g_levelEditor.placeables->FindObjectByName(name));
}

}  // namespace

// The old animation is cleared before the lookup result is used, so a failed lookup leaves no
// pointer into the previous object. Only a SceneObject can supply an animation; another kind of
// placeable still returns true, with animation null and length 0.
bool GUIAnimatedModel::SetPlaceable(const char* name) {
    placeable = GUIModel_findPlaceable(name);
    animation = nullptr;
    animationLength = 0;
    if (auto* object = dynamic_cast<SceneObject*>(placeable)) {
        animation = QoSpecialGetAnim(&object->special);
        animationLength = animation ? int32_t(QoSpecialGetAnimLength(&object->special)) : 0;
    }
    return placeable != nullptr;
}

void GUIAnimatedModel::Serialise(ISerialiser* serialiser) {
    serialiser->SerialiseFixedString("Placeable", &placeableName);
    serialiser->SerialiseFixedString("CameraUsePlaceable", &cameraPlaceableName);
    serialiser->SerialiseDynamicString("InSceneAnimControlClip", &animClipName);
    serialiser->SetGroup("Camera", 1);
    uint8_t setGame = (modelFlags & kSetGameCamera) ? 1 : 0;
    uint8_t setMain = (modelFlags & kSetAsMainCamera) ? 1 : 0;
    // The key has the opposite sense of the flag, so a modelFlags of 0 is written as true.
    uint8_t multiply = (modelFlags & kKeepCamera) ? 0 : 1;
    serialiser->SerialiseBool("SetGameCamera", &setGame);
    serialiser->SerialiseBool("SetAsMainCamera", &setMain);
    serialiser->SerialiseBool("MultipyPosByOldCam", &multiply);
    // The flags are rebuilt whole from the three values: game camera on, main camera off and
    // multiply off give 0x1 | 0x4 = 0x5.
    modelFlags = (setGame ? kSetGameCamera : 0u) | (setMain ? kSetAsMainCamera : 0u) |
                 (multiply ? 0u : kKeepCamera);
}

// ownerObject is left alone, so a copy that falls back to an enclosing clip searches from its own
// place on the page.
void GUIAnimatedModel::CopyFrom(const GUIAnimatedModel& other) {
    placeableName.Set(other.placeableName.CStr());
    placeable = other.placeable;
    animation = other.animation;
    animationLength = other.animationLength;
    animClipName.Assign(other.animClipName);
    cameraPlaceableName.Set(other.cameraPlaceableName.CStr());
    cameraPlaceable = other.cameraPlaceable;
    modelFlags = other.modelFlags;
}

GUIClip* GUIAnimatedModel::ResolveClip() {
    // A clip once found is kept, and the search is repeated only while there is none. A named
    // object that is not a clip counts as not found and falls back to the enclosing clip.
    if (!animClip) {
        GUIDrawObject* named = !animClipName.IsEmpty() && g_gameGUIThing
                                   ? g_gameGUIThing->FindDrawObject(animClipName.CStr())
                                   : nullptr;
        animClip = named && named->IsClip() ? static_cast<GUIClip*>(named)
                   : ownerObject            ? ownerObject->FindEnclosingClip()
                                            : nullptr;
    }
    return animClip;
}

float GUIAnimatedModel::ClipFrame() {
    GUIClip* clip = ResolveClip();
    return clip ? clip->Frame() : 0.0f;
}

GUIModel::GUIModel() {
    SetType(kGUIType3DModel);
    // GUIAnimatedModel is not itself a draw object; this pointer is how ResolveClip reaches
    // FindEnclosingClip.
    ownerObject = this;
}

GUIModel::GUIModel(const GUIModel& source) : GUIModel() { CopyFrom(&source); }

GUIModel::~GUIModel() { SetScene(nullptr); }

void GUIModel::Serialise(ISerialiser* serialiser) {
    GUIDrawObject::Serialise(serialiser);
    serialiser->SetGroup("Basic", 0);
    serialiser->SetGroup("3D Model", 1);
    GUIAnimatedModel::Serialise(serialiser);
    // GUIAnimatedModel::Serialise leaves the group at "Camera", so it is set again for the keys
    // below.
    serialiser->SetGroup("3D Model", 1);
    serialiser->SerialiseFixedString("Scene", &sceneName);
    // Read into a local so that SetUseRenderToTexture can still compare the new value with the old
    // one; reading straight into the field would make every value look unchanged.
    int32_t use = useRenderToTexture;
    serialiser->SerialiseInt("UseRenderToTexture", &use);
    serialiser->SerialiseInt("RenderToTextureViewport", &renderToTextureViewport);
    if (serialiser->IsReading()) {
        GUIAsset* found = !sceneName.IsEmpty() && g_guiScenes
                              ? g_guiScenes->FindByName(sceneName.CStr())
                              : nullptr;
        SetScene(static_cast<GUISceneGSC*>(found));
        // The placeable must be resolved before SetUseRenderToTexture, which changes a material of
        // that placeable. The viewport it uses has been read by then too.
        SetPlaceable(placeableName.CStr());
        SetUseRenderToTexture(use);
    }
}

void GUIModel::SetUseRenderToTexture(int32_t use) {
    if (use == useRenderToTexture)
        return;
    useRenderToTexture = use;
    auto* object = dynamic_cast<SceneObject*>(placeable);
    QoMaterial* material = object ? QoSpecialGetMtl(&object->special, 0) : nullptr;
    if (!material)
        return;
    // The render thread may be drawing the material: it changes at the
    // frame hand-over.
    const QoMaterial* slot = use ? GUI_GetRenderTextureSlot(renderToTextureViewport) : nullptr;
    QoMtlSetTextureAtHandOver(material, slot ? slot->textureHandle : 0);
}

void GUIModel::CopyFrom(const ISerialise* other) {
    if (!other || other == this)
        return;
    GUIDrawObject::CopyFrom(other);
    if (const auto* source = dynamic_cast<const GUIModel*>(other)) {
        GUIAnimatedModel::CopyFrom(*source);
        sceneName.Set(source->sceneName.CStr());
        SetScene(source->scene);
        useRenderToTexture = source->useRenderToTexture;
        renderToTextureViewport = source->renderToTextureViewport;
    }
}

void GUIModel::SetScene(GUISceneGSC* newScene) { GUI_MoveAssetUse(scene, newScene); }

void GUIModel::DrawSelf(const QoMtx* world, uint32_t* colour) {
    // Alpha is the top byte: 0x80 gives 128 / 255, about 0.5. At 0 neither the placeable nor the
    // scene is drawn, and the camera is not touched.
    const float a = float(*colour >> 24) / 255.0f;
    if (a == 0.0f)
        return;
    DrawModel(world, a, scene, *colour);
}

void GUIAnimatedModel::DrawModel(const QoMtx* world, float a, GUISceneGSC* scene, uint32_t colour) {
    const float frame = ClipFrame();
    // Looked up at every drawing: placed objects go with their scenes.
    SetPlaceable(placeableName.CStr());
    cameraPlaceable = GUIModel_findPlaceable(cameraPlaceableName.CStr());
    QoCamera saved = {};
    if (cameraPlaceable) {
        saved = *QoCameraCurrent;
        // The frame is set before the matrix is read, so the view belongs to this frame. The
        // conversion drops the fraction: 12.9 becomes 12.
        cameraPlaceable->SetAnimFrame(int32_t(frame));
        VuMtx view;
        cameraPlaceable->GetMatrix(&view);
        // Static, so the address given to QoRndrSetCamera stays valid after this function returns.
        static QoCamera camera;
        camera = saved;
        if (modelFlags & kKeepCamera)
            camera.mtx = view;
        else
            QoMtxMul(&camera.mtx, &view, &saved.mtx);
        QoRndrSetCamera(nullptr, &camera, 0);
        if (modelFlags & kSetGameCamera)
            GUI_SetPendingGameCamera(&camera);
    }
    if (placeable) {
        VuMtx at;
        static_cast<QoMtx&>(at) = *world;
        if (animation) {
            placeable->SetAnimFrame(int32_t(frame));
            QoMtxMul(&at, world, animation);
        }
        // Fading needs a SceneObject; another kind of placeable is drawn through Render whatever
        // the value of a.
        auto* object = dynamic_cast<SceneObject*>(placeable);
        if (object && a < 1.0f)
            object->RenderAlpha(&at, a);
        else
            placeable->Render(&at);
    }
    if (scene)
        scene->Draw(world, colour);
    // saved is filled only when there is a camera placeable, so the camera is put back under the
    // same condition.
    if (cameraPlaceable && !(modelFlags & kSetAsMainCamera)) {
        static QoCamera back;
        back = saved;
        QoRndrSetCamera(nullptr, &back, 0);
    }
}
