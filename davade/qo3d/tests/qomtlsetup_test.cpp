// The render thread's material set-up: which shader a material draws with in
// each pass, the constants uploaded only when they change, the fallback
// colour of a material whose shader is not ready, and two pictures drawn from
// draw lists into an 8 x 8 target: a lit, textured generated-shader material
// (also as a model recorded while an override texture was set) and one drawn
// in its fallback colour.
#include "davade/qo3d/tests/mtl_fixture.h"

#include "davade/qo3d/qodrawcmd.h"
#include "davade/qo3d/qoengineview.h"
#include "davade/qo3d/qoinsthandle.h"
#include "davade/qo3d/qorenderstate.h"
#include "davade/qo3d/qorndrdecl.h"
#include "davade/qo3d/qoscene.h"
#include "davade/qo3d/qoscenedraw.h"
#include "davade/qo3d/qotex.h"
#include "davade/qo3d/qotexoverride.h"
#include "davade/qo3d/qotextable.h"
#include "davade/shaderBuilder/qoshaderbuilder.h"
#include "platform/gfx/device.h"
#include "platform/gfx/shader/compiler.h"
#include "platform/tests/scoped_env.h"

#include <cctype>
#include <cmath>
#include <cstring>
#include <sstream>
#include <string>

namespace {

using mtl_test::MtlTest;
namespace gfx = plat::gfx;

class MtlSetup : public mtl_test::MtlShaderTest {
protected:
    // The device, the shader manager, the built-in pairs and the materials.
    void Start(int32_t level) { StartShaders(8, 8, level); }
    // Each material path at the level (below).
    void CheckPaths(int32_t level);
    // Kind 175 under each "UseHires" and "SoftParticles" at the level.
    void CheckDepthEffects(int32_t level);
    // Two animated-uv materials set up in turn at the level (below).
    void CheckOffsetsAndExtras(int32_t level);
    static bool ObjectReady(const QoShaderObjectPC* o) {
        return o && o->vertexShader && o->pixelShader;
    }

    // A 2 x 1 managed texture, registered: its handle (0 when it could not
    // be made). The caller fills and releases the device texture.
    QoTexture texture{};
    int32_t TwoTexelTexture(gfx::Texture** t) {
        *t = nullptr;
        if (QoD3DCreateTexture(2, 1, 1, 0, gfx::kFormatA8R8G8B8, gfx::kPoolManaged, t) != plat::kOk)
            return 0;
        texture = QoTexture{};
        texture.width = 2;
        texture.height = 1;
        texture.d3dTexture = *t;
        return QoTexTableAdd(&texture, nullptr, 0);
    }

    // The two-texel texture with a red-brown texel on the left and a
    // blue-green one on the right: its handle (0 when it could not be made).
    int32_t BrownBlueTexture(gfx::Texture** t) {
        const int32_t handle = TwoTexelTexture(t);
        gfx::LockedRect locked{};
        if (!handle || (*t)->lockRect(0, &locked, nullptr, 0) != plat::kOk)
            return 0;
        static_cast<uint32_t*>(locked.bits)[0] = 0xFFC08040u;
        static_cast<uint32_t*>(locked.bits)[1] = 0xFF4080C0u;
        (*t)->unlockRect(0);
        return handle;
    }

    // An object slot of the manager that is in use but has no shaders.
    static uint16_t NotReadyObject() {
        QoShaderObjectPC& o = QoShaderMgr->objects[900];
        o.index = 900;
        o.refCount = 1;
        return 900;
    }

    static uint32_t Pixel(int x, int y) { return BackBufferPixel(x, y); }
};

// Within a small tolerance of the expected floats (0 to 1) per channel.
::testing::AssertionResult SetupNear(uint32_t argb, float r, float g, float b) {
    const float got[3] = {float((argb >> 16) & 0xFF), float((argb >> 8) & 0xFF),
                          float(argb & 0xFF)};
    const float want[3] = {r * 255.0f, g * 255.0f, b * 255.0f};
    for (int i = 0; i < 3; ++i)
        if (std::fabs(got[i] - want[i]) > 3.0f)
            return ::testing::AssertionFailure() << std::hex << argb << " is not near " << std::dec
                                                 << want[0] << ", " << want[1] << ", " << want[2];
    return ::testing::AssertionSuccess();
}

TEST_F(MtlSetup, ConstantsAreUploadedOnlyWhenTheyChange) {
    Start(6);
    QoMaterial* a = QoMtlCreate(-1, 0);
    QoMaterial* b = QoMtlCreate(-1, 0);
    a->shaderIds[0] = b->shaderIds[0] = NotReadyObject();
    // Constant 65 is "uvOffset01": every set-up leaves the material's uv
    // offsets there, never its colour (generated shaders take the colour
    // with their layer-0 diffuse).
    const QoShaderConstRecord* rec = QoShaderConstGet(kQoConstIdUvOffset01);
    ASSERT_NE(rec, nullptr);
    ASSERT_GE(rec->vertexRegister, 0);
    b->constValues.uvOffset01[1] = 0.25f;
    for (QoMaterial* m : {a, b, b}) {
        QoRndrCmdSetMaterial(m);
        float v[4];
        Dev()->getVertexShaderConstantF(uint32_t(rec->vertexRegister), v, 1);
        EXPECT_EQ(std::memcmp(v, m->constValues.uvOffset01, sizeof v), 0);
        b->g = 0.5f;
    }

    // The extra colours follow their stamps.
    QoShaderMgr->objects[900].flags = kQoShaderFlagAmbient;
    b->setup.extraColours[0] = 0xFF0000FFu;
    b->setup.extraColourStamps[0] = 1;
    const uint64_t pixels = Calls(gfx::Op::SetPixelShaderConstantF);
    QoRndrCmdSetMaterial(b);
    QoRndrCmdSetMaterial(b);
    // Each set-up uploads the fallback colour; the ambient colour went once.
    EXPECT_EQ(Calls(gfx::Op::SetPixelShaderConstantF), pixels + 3);

    // Additive materials black the fog, once per change.
    QoShaderLevel = 2;
    QoMtlSetBlendMode(b, 2);
    QoRndrCmdSetMaterial(b);
    EXPECT_EQ(QoRndrFog.black, 1);
    EXPECT_EQ(QoRndrMaterial.lastAdditive, 1);
}

TEST_F(MtlSetup, PassesAndFallbacks) {
    Start(6);
    QoMaterial* m = QoMtlCreate(-1, 0);
    m->shaderIds[0] = NotReadyObject();
    // Not ready: the fallback pair, a new random colour every set-up.
    QoRndrCmdSetMaterial(m);
    EXPECT_EQ(QoRndrCurrentPixelShader, QoBuiltinShaders[kQoBuiltinFallback].pixel);
    EXPECT_EQ(QoRndrDrawState.skip, 0);
    float c1[4], c2[4];
    Dev()->getPixelShaderConstantF(133, c1, 1);
    QoRndrCmdSetMaterial(m);
    Dev()->getPixelShaderConstantF(133, c2, 1);
    EXPECT_NE(std::memcmp(c1, c2, sizeof c1), 0);
    EXPECT_EQ(c1[3], 1.0f);

    // The velocity pass: no special-pass shader, or no motion: not drawn.
    QoRndrDrawMode = kQoPassVelocity;
    QoRndrCmdSetMaterial(m);
    EXPECT_EQ(QoRndrDrawState.skip, 1);
    m->shaderIds[1] = NotReadyObject();
    m->setup.motion = 1;
    QoRndrCmdSetMaterial(m);
    EXPECT_EQ(QoRndrDrawState.skip, 1);  // no motion-blur amount
    QoRndrMotionBlurAmounts[0] = 0.5f;
    QoRndrCmdSetMaterial(m);
    EXPECT_EQ(QoRndrDrawState.skip, 0);
    QoRndrDrawMode = kQoPassNormal;

    // A built-in shader slot without a pair draws nothing.
    QoBuiltinShaders[kQoBuiltinPlain] = QoBuiltinShaderPair{};
    m->setup.shaderOptions = 0x10;
    QoRndrCmdSetMaterial(m);
    EXPECT_EQ(QoRndrDrawState.skip, 1);
    QoRndrCmdSetMaterial(nullptr);
    EXPECT_EQ(QoRndrDrawState.skip, 1);

    // A video material without a second texture unbinds stage 0.
    static QoTexture tex;
    tex = QoTexture{};
    gfx::Texture* t = nullptr;
    ASSERT_EQ(QoD3DCreateTexture(2, 2, 1, 0, gfx::kFormatA8R8G8B8, gfx::kPoolManaged, &t),
              plat::kOk);
    tex.d3dTexture = t;
    QoRndrSetTexture(&tex, 0);
    m->setup.shaderOptions = 0;
    m->kind = 168;
    m->setup.texture2 = 0;
    QoRndrCmdSetMaterial(m);
    gfx::BaseTexture* bound = reinterpret_cast<gfx::BaseTexture*>(1);
    Dev()->getTexture(0, &bound);
    EXPECT_EQ(bound, nullptr);
    QoD3DReleaseResource(t);

    // The motion constant.
    float v[4];
    QoMotionConstant(2, 5.0f, v);
    EXPECT_FLOAT_EQ(v[0], 0.6f);
    QoMotionConstant(2, 1.0f, v);
    EXPECT_FLOAT_EQ(v[2], 0.2f);
}

// A quad over the whole target facing the camera, with a normal and uvs.
struct SetupVertex {
    float x, y, z;
    float nx, ny, nz;
    float u, v;
};

QoRenderMesh* SetupQuad(QoVtxBuffer* vb, QoMeshLayout* layout, QoMeshStream* stream) {
    const SetupVertex v[6] = {
        {-1, 1, 0.5f, 0, 0, -1, 0, 0},  {1, 1, 0.5f, 0, 0, -1, 1, 0},
        {-1, -1, 0.5f, 0, 0, -1, 0, 1}, {1, 1, 0.5f, 0, 0, -1, 1, 0},
        {1, -1, 0.5f, 0, 0, -1, 1, 1},  {-1, -1, 0.5f, 0, 0, -1, 0, 1},
    };
    int32_t stride = 0;
    layout->decls[0] = layout->decls[1] =
        QoRndrVertexDecl(kQoVtxFmtPosition | kQoVtxFmtNormal | (1u << kQoVtxFmtTexShift), &stride);
    if (!layout->decls[0] || stride != int32_t(sizeof(SetupVertex)))
        return nullptr;
    if (!QoVtxBufferInit(vb, 6, stride, 0))
        return nullptr;
    void* p = QoRndrBufferLock(vb);
    if (!p)
        return nullptr;
    std::memcpy(p, v, sizeof v);
    QoRndrBufferUnlock(vb);
    *stream = QoMeshStream{};
    stream->buffer = vb;
    stream->modeMask = ~0u;
    QoMeshArgs args{};
    args.layout = layout;
    args.primitiveType = kQoPrimTriangleList;
    args.vertexCount = 6;
    args.streams = stream;
    args.streamCount = 1;
    return QoMeshCreate(&g_qoDefaultAllocator, &args);
}

void SetupIdentity(QoMtx* m) {
    *m = QoMtx{};
    for (int i = 0; i < 4; ++i)
        m->m[i][i] = 1.0f;
}

// The quad, an identity view and world, and a light set: what a frame draws.
struct SetupScene {
    QoVtxBuffer vb{};
    QoMeshLayout layout{};
    QoMeshStream stream{};
    QoRenderMesh* mesh = nullptr;
    QoDrawViewRecord view{};
    QoLightSetRecord lights{};
    QoMtx world{};

    SetupScene() {
        mesh = SetupQuad(&vb, &layout, &stream);
        QoMtx identity;
        SetupIdentity(&identity);
        QoRndrViewRecordFill(&view, &identity, &identity);
        view.viewport[2] = view.viewport[3] = 1.0f;
        SetupIdentity(&world);
    }
    ~SetupScene() {
        QoMeshDestroy(mesh);
        QoVtxBufferFree(&vb);
    }

    // The frame's list: the view and the light set, then the sort layers
    // with the material's world and mesh; replayed into the cleared target.
    void Draw(QoMaterial* m) {
        QoDrawList* list = QoMtlUseList(m);
        ASSERT_NE(list, nullptr);
        QoDrawListPush(list, kQoCmdWorld, kQoCmdKindCall, &world);
        QoDrawListPush(list, kQoCmdDrawMesh, kQoCmdKindCall, mesh);
        Replay();
    }
    // The frame's list over the material lists recorded so far, replayed.
    void Replay() {
        QoDrawList frame{};
        QoDrawListPush(&frame, kQoCmdView, kQoCmdKindCall, &view);
        QoDrawListPush(&frame, kQoCmdLightSet, kQoCmdKindCall, &lights);
        ASSERT_TRUE(QoMtlBuildLayerLists(&frame));
        QoD3DClear(0, nullptr, gfx::kClearTarget | gfx::kClearZBuffer, 0xFF000000u, 1.0f, 0);
        QoDeviceRecord.device->beginScene();
        QoDrawListReplay(0, kQoViewSlotScene, &frame);
        QoDeviceRecord.device->endScene();
    }
};

TEST_F(MtlSetup, ALitTexturedMaterialDrawsFromADrawList) {
    Start(6);
    // A 2 x 1 texture: a red-brown texel on the left, a blue-green one on the right.
    gfx::Texture* t = nullptr;
    const int32_t handle = BrownBlueTexture(&t);
    ASSERT_NE(handle, 0);

    QoMaterial* m = mtl_test::LitTexturedMaterial(handle);
    ASSERT_NE(m->shaderIds[0], 0);
    const QoShaderObjectPC* object = &QoShaderMgr->objects[m->shaderIds[0]];
    ASSERT_TRUE(object->vertexShader && object->pixelShader);

    SetupScene scene;
    ASSERT_NE(scene.mesh, nullptr);
    QoLightSetRecord& lights = scene.lights;
    lights.ambient[0] = lights.ambient[1] = lights.ambient[2] = 0.25f;
    lights.colours[0][0] = lights.colours[0][1] = lights.colours[0][2] = 0.5f;
    lights.directions[0][2] = -1.0f;  // towards the camera, along the quad's normal
    scene.Draw(m);
    const float light = 0.25f + 0.5f;
    EXPECT_TRUE(SetupNear(Pixel(1, 3), 0xC0 / 255.0f * light, 0x80 / 255.0f * light,
                          0x40 / 255.0f * light));
    EXPECT_TRUE(SetupNear(Pixel(6, 4), 0x40 / 255.0f * light, 0x80 / 255.0f * light,
                          0xC0 / 255.0f * light));
    EXPECT_EQ(QoRndrDrawState.skip, 0);
    QoD3DReleaseResource(t);
}

// A model drawn while an override texture is set records its draw with a
// substitute of its material: replayed after the override was cleared (as
// the render thread replays a frame), the model shows the override's
// texture; drawn the next frame without it, its own. Its material is not
// touched.
TEST_F(MtlSetup, AModelRecordedWithTheOverrideTextureShowsItWhenReplayed) {
    Start(6);
    gfx::Texture* own = nullptr;
    const int32_t handle = BrownBlueTexture(&own);
    ASSERT_NE(handle, 0);
    gfx::LockedRect locked{};
    gfx::Texture* green = nullptr;
    ASSERT_EQ(QoD3DCreateTexture(1, 1, 1, 0, gfx::kFormatA8R8G8B8, gfx::kPoolManaged, &green),
              plat::kOk);
    ASSERT_EQ(green->lockRect(0, &locked, nullptr, 0), plat::kOk);
    static_cast<uint32_t*>(locked.bits)[0] = 0xFF00FF00u;
    green->unlockRect(0);
    QoTexture other{};
    other.width = other.height = 1;
    other.d3dTexture = green;
    ASSERT_NE(QoTexTableAdd(&other, nullptr, 0), 0);

    SetupScene scene;
    ASSERT_NE(scene.mesh, nullptr);
    scene.lights.ambient[0] = scene.lights.ambient[1] = scene.lights.ambient[2] = 1.0f;
    QoLightingSetCurrent(&scene.lights, nullptr);
    // The model: one instance showing the quad with the textured material.
    QoMaterial* materials[1] = {mtl_test::LitTexturedMaterial(handle)};
    const uint16_t partMaterials[1] = {0};
    const QoSceneMeshPart part{0, 1, partMaterials};
    QoSceneMesh mesh{};
    mesh.renderMesh = scene.mesh;
    QoSceneInstance instance{};
    instance.matrix = scene.world;
    instance.boundsMin = {-1.0f, -1.0f, 0.0f};
    instance.boundsMax = {1.0f, 1.0f, 1.0f};
    instance.flags = kQoInstanceVisible;
    instance.meshParts = &part;
    instance.meshPartCount = 1;
    QoSceneDrawBlock draw{};
    draw.instances = &instance;
    draw.instanceCount = 1;
    draw.meshes = &mesh;
    draw.meshCount = 1;
    QoScene model{};
    model.draw = &draw;
    model.materials = materials;
    model.materialCount = 1;
    const QoHSpecial h{&model, nullptr, &instance};
    const int32_t hint = QoRndrForceVisibility(1, 1);

    QoRndrSetOverrideTexture(&other);
    ASSERT_EQ(QoRndrDrawInstance(&h, &scene.world, nullptr, nullptr, 0, nullptr), 1);
    QoRndrSetOverrideTexture(nullptr);
    scene.Replay();
    EXPECT_TRUE(SetupNear(Pixel(1, 3), 0.0f, 1.0f, 0.0f));
    EXPECT_TRUE(SetupNear(Pixel(6, 4), 0.0f, 1.0f, 0.0f));
    EXPECT_EQ(QoTexOverrideSubstituteCount(), 1);
    EXPECT_EQ(materials[0]->textureHandle, handle);
    EXPECT_EQ(materials[0]->shaderAttr.layerTexture[0], handle);

    QoMtlFrameReset();
    ASSERT_EQ(QoRndrDrawInstance(&h, &scene.world, nullptr, nullptr, 0, nullptr), 1);
    scene.Replay();
    EXPECT_TRUE(SetupNear(Pixel(1, 3), 0xC0 / 255.0f, 0x80 / 255.0f, 0x40 / 255.0f));
    EXPECT_TRUE(SetupNear(Pixel(6, 4), 0x40 / 255.0f, 0x80 / 255.0f, 0xC0 / 255.0f));
    QoRndrForceVisibility(hint != -1, hint);
    QoD3DReleaseResource(green);
    QoD3DReleaseResource(own);
}

TEST_F(MtlSetup, AMaterialWhoseShaderIsNotReadyShowsItsFlatColour) {
    Start(6);
    QoMaterial* m = QoMtlCreate(-1, 0);
    QoMtlSetCullMode(m, 2);
    QoMtlUpdate(m);
    m->shaderIds[0] = NotReadyObject();

    SetupScene scene;
    ASSERT_NE(scene.mesh, nullptr);
    QoRandSetSeed(1234);
    const float r = QoRandFloat(), g = QoRandFloat(), b = QoRandFloat();
    QoRandSetSeed(1234);
    scene.Draw(m);
    for (int y : {0, 4, 7})
        for (int x : {0, 3, 7})
            EXPECT_TRUE(SetupNear(Pixel(x, y), r, g, b)) << x << ", " << y;
}

// Whether a program reads each word: "s2" a sampler stage, "c133" a float
// register (within an array too), anything else a constant's name.
::testing::AssertionResult SetupReads(const gfx::Shader* shader, const char* words) {
    if (!shader)
        return ::testing::AssertionFailure() << "no shader bound";
    gfx::shader::ConstantTable table;
    if (gfx::shader::getConstantTable(shader->code().data(), shader->code().size(), &table) !=
        plat::kOk)
        return ::testing::AssertionFailure() << "no constant table";
    std::istringstream in(words);
    for (std::string w; in >> w;) {
        const bool reg = w.size() > 1 && (w[0] == 's' || w[0] == 'c') && std::isdigit(w[1]);
        bool found = false;
        for (const gfx::shader::ConstantDesc& c : table.entries()) {
            if (!reg) {
                found = found || c.name == w;
                continue;
            }
            const bool sampler = c.set == gfx::shader::RegisterSet::Sampler;
            const uint32_t r = uint32_t(std::stoul(w.substr(1)));
            found = found || ((w[0] == 's') == sampler && r >= c.index &&
                              r < c.index + (c.count ? c.count : 1));
        }
        if (!found)
            return ::testing::AssertionFailure() << "does not read " << w;
    }
    return ::testing::AssertionSuccess();
}

bool SetupReadsNoSampler(const gfx::Shader* shader) {
    gfx::shader::ConstantTable table;
    gfx::shader::getConstantTable(shader->code().data(), shader->code().size(), &table);
    for (const gfx::shader::ConstantDesc& c : table.entries())
        if (c.set == gfx::shader::RegisterSet::Sampler)
            return false;
    return true;
}

// Every material path binds a pair whose programs read what the path binds
// and uploads: its texture stages and its pixel registers.
void MtlSetup::CheckPaths(int32_t level) {
    Start(level);
    struct Case {
        const char* path;
        int32_t level;  // the lowest level whose pair exists
        void (*prepare)(QoMaterial*);
        const char* pixel;      // at every level
        const char* pixelLow;   // and below level 6
        const char* pixelHigh;  // and at level 6
        const char* vertex;     // at the case's levels
        // Below its level: drawn with a plain pair (the device manager's
        // layer-175 switch is off there), else not drawn.
        bool plainBelow = false;
    } cases[] = {
        {"kind 151", 2, [](QoMaterial* m) { m->setup.shaderOptions = 0x10, m->kind = 151; },
         "s0 s1", "", "", ""},
        {"kind 176", 1, [](QoMaterial* m) { m->setup.shaderOptions = 0x10, m->kind = 176; }, "", "",
         "", ""},
        {"kind 176, second", 1,
         [](QoMaterial* m) {
             m->setup.shaderOptions = 0x10, m->kind = 176, m->setup.builtinFeatures = 0x08;
         },
         "", "", "", ""},
        {"plain", 2, [](QoMaterial* m) { m->setup.shaderOptions = 0x10; }, "s0", "", "", ""},
        {"plain, lit", 2,
         [](QoMaterial* m) { m->setup.shaderOptions = 0x10, m->setup.builtinFeatures = 0x04; },
         "s0 c1 c7", "", "", ""},
        {"plain, extra map", 2,
         [](QoMaterial* m) { m->setup.shaderOptions = 0x10, m->setup.builtinFeatures = 0x02; },
         "s0 s2", "", "", ""},
        {"plain, second set", 2,
         [](QoMaterial* m) { m->setup.shaderOptions = 0x10, m->setup.builtinFeatures = 0x08; },
         "s0", "", "", ""},
        {"plain, second set, extra map", 2,
         [](QoMaterial* m) { m->setup.shaderOptions = 0x10, m->setup.builtinFeatures = 0x0A; },
         "s0 s2", "", "", ""},
        {"depth effect", 6, [](QoMaterial* m) { m->setup.shaderOptions = 0x10, m->kind = 175; },
         "s0 s1", "", "", "", true},
        {"depth effect, lit", 6,
         [](QoMaterial* m) {
             m->setup.shaderOptions = 0x10, m->kind = 175, m->setup.builtinFeatures = 0x04;
         },
         "s0 s1", "", "", "", true},
        {"depth effect, second set, extra map", 6,
         [](QoMaterial* m) {
             m->setup.shaderOptions = 0x10, m->kind = 175, m->setup.builtinFeatures = 0x0A;
         },
         "s0 s1 s2", "", "", "", true},
        {"video", 1, [](QoMaterial* m) { m->kind = 168; }, "s0", "", "s1 s2", ""},
        {"video with a render list", 1,
         [](QoMaterial* m) {
             static QoRenderList list;
             m->kind = 168, m->renderList = &list;
         },
         "s0", "", "s1 s2", ""},
        {"fallback", 1, [](QoMaterial* m) { m->shaderIds[0] = NotReadyObject(); }, "", "c31",
         "c133", "viewProj world"},
        // The motion colour goes to c133, which the pair reads at level 6.
        {"motion", 1,
         [](QoMaterial* m) {
             m->shaderIds[0] = NotReadyObject();
             m->setup.motionAmount = 1.0f;
             QoRndrMotionMode = 1;
         },
         "", "", "c133", "viewProj world"},
        {"texture-layer view", 6,
         [](QoMaterial* m) {
             m->shaderIds[0] = NotReadyObject();
             QoRndrMotionMode = 3;
         },
         "c200", "", "", "c200 c201"},
    };
    {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.path);
            QoMaterial* m = QoMtlCreate(-1, 0);
            c.prepare(m);
            QoRndrCurrentPixelShader = nullptr;
            QoRndrCurrentVertexShader = nullptr;
            QoRndrCmdSetMaterial(m);
            QoRndrMotionMode = 0;
            EXPECT_EQ(QoRndrDrawState.skip, level >= c.level || c.plainBelow ? 0 : 1);
            if (level < c.level)
                continue;
            EXPECT_TRUE(SetupReads(QoRndrCurrentPixelShader, c.pixel));
            EXPECT_TRUE(SetupReads(QoRndrCurrentPixelShader, level < 6 ? c.pixelLow : c.pixelHigh));
            EXPECT_TRUE(SetupReads(QoRndrCurrentVertexShader, c.vertex));
        }
    }
}

TEST_F(MtlSetup, EachPathBindsAPairThatReadsWhatItSetsAtLevel3) { CheckPaths(3); }
TEST_F(MtlSetup, EachPathBindsAPairThatReadsWhatItSetsAtLevel6) { CheckPaths(6); }

// Depth-effect materials (kind 175) take the depth-effect pairs only while
// the device manager's layer-175 switch is on: with "UseHires" above shader
// level 3; otherwise the plain pairs, whatever "SoftParticles" says.
void MtlSetup::CheckDepthEffects(int32_t level) {
    Start(level);
    for (uint8_t hires : {0, 1}) {
        for (uint8_t soft : {0, 1}) {
            SCOPED_TRACE(std::to_string(hires) + "/" + std::to_string(soft));
            g_pcSettings = PCSettings();
            g_pcSettings.UseHires = hires;
            g_pcSettings.SoftParticles = soft;
            QoDeviceRecord.UpdateFeatureWords();
            const bool on = hires && level > 3;
            EXPECT_EQ(g_pcSettings.softParticlesAvailable, on ? 1 : 0);
            for (uint8_t features : {0x00, 0x0A}) {
                QoMaterial* m = QoMtlCreate(-1, 0);
                m->setup.shaderOptions = 0x10;
                m->setup.builtinFeatures = features;
                m->kind = 175;
                QoRndrCurrentPixelShader = nullptr;
                QoRndrCmdSetMaterial(m);
                EXPECT_EQ(QoRndrDrawState.skip, 0);
                const int32_t set = features ? 1 : 0, which = features ? 2 : 0;
                const int32_t slot =
                    on ? kQoBuiltinDepthEffectSlots[set][which] : kQoBuiltinPlainSlots[set][which];
                EXPECT_EQ(QoRndrCurrentPixelShader, QoBuiltinShaders[slot].pixel) << slot;
            }
        }
    }
}

TEST_F(MtlSetup, DepthEffectsFollowTheLayer175SwitchAtLevel3) { CheckDepthEffects(3); }
TEST_F(MtlSetup, DepthEffectsFollowTheLayer175SwitchAtLevel6) { CheckDepthEffects(6); }

// The depth shaders of the four families, and the depth table's eight
// depth-pass shaders: textured ones read the texture on s0 (and the depth
// pass's "uvOffset01"), untextured ones no texture.
TEST_F(MtlSetup, DepthShadersFitTheirTexturing) {
    Start(3);
    for (int32_t textured = 0; textured < 2; ++textured) {
        for (int32_t which = 0; which < 4; ++which) {
            SCOPED_TRACE(textured * 10 + which);
            QoMaterial* m = QoMtlCreate(-1, 0);
            m->shaderIds[0] = NotReadyObject();
            m->inputs.textured = textured;
            // which: 0 special pass, 1 families 1-3 with bit 1, 2 family 4
            // with bit 1, 3 the default.
            m->setup.specialPassOption = which == 0;
            m->setup.shaderOptions = which == 1 || which == 2 ? 0x02 : 0;
            m->inputs.furtherFlags = which == 1 ? 1 : 0;
            QoRndrDeferredShadowPass = 1;
            QoRndrCurrentPixelShader = nullptr;
            QoRndrCmdSetMaterial(m);
            QoRndrDeferredShadowPass = 0;
            ASSERT_EQ(QoRndrDrawState.skip, 0);
            EXPECT_EQ(QoRndrCurrentPixelShader,
                      QoBuiltinShaders[kQoBuiltinDepthSlots[textured][which]].pixel);
            if (textured)
                EXPECT_TRUE(SetupReads(QoRndrCurrentPixelShader, "s0"));
            else
                EXPECT_TRUE(SetupReadsNoSampler(QoRndrCurrentPixelShader));

            // The depth pass: attribute bit 1 and colour output.
            m->inputs.attrB = which & 2;
            QoRndrColourWriteOff = (which & 1) ? 0 : 1;
            QoRndrCurrentPixelShader = nullptr;
            QoRndrCurrentVertexShader = nullptr;
            QoRndrDepthPassMaterial(m);
            QoRndrColourWriteOff = 0;
            ASSERT_EQ(QoRndrDrawState.skip, 0);
            EXPECT_EQ(QoRndrCurrentPixelShader,
                      QoBuiltinShaders[kQoBuiltinDepthSlots[textured][which]].pixel);
            if (textured) {
                EXPECT_TRUE(SetupReads(QoRndrCurrentPixelShader, "s0"));
                EXPECT_TRUE(SetupReads(QoRndrCurrentVertexShader, "uvOffset01"));
            } else {
                EXPECT_TRUE(SetupReadsNoSampler(QoRndrCurrentPixelShader));
            }
        }
    }
}

// The uv offsets of animated materials and the extra colours of step 7 are
// in their registers after every set-up, whatever the material before and
// whether its colour was the same: no colour upload lands on "uvOffset01",
// and no remembered stamp skips a register the material's own constants
// rewrote (below level 2, where those constants include the extra colours'
// registers).
void MtlSetup::CheckOffsetsAndExtras(int32_t level) {
    Start(level);
    gfx::Texture* t = nullptr;
    const int32_t handle = TwoTexelTexture(&t);
    ASSERT_NE(handle, 0);
    QoMaterial* a = mtl_test::LitTexturedMaterial(handle);
    QoMaterial* b = mtl_test::LitTexturedMaterial(handle);
    ASSERT_EQ(a->shaderIds[0], b->shaderIds[0]);
    const QoShaderObjectPC& object = QoShaderMgr->objects[a->shaderIds[0]];
    ASSERT_TRUE(ObjectReady(&object));
    ASSERT_TRUE(object.flags & kQoShaderFlagAmbient);
    const float offsetA[4] = {0.5f, 0.25f, 0.0f, 0.0f};
    const float offsetB[4] = {0.125f, 0.0f, 0.75f, 0.0f};
    std::memcpy(a->constValues.uvOffset01, offsetA, sizeof offsetA);
    std::memcpy(b->constValues.uvOffset01, offsetB, sizeof offsetB);
    // Both draw with one extra colour, stamped alike; their own ambient
    // colours differ.
    a->constValues.ambientColor = 0xFF102030u;
    b->constValues.ambientColor = 0xFF405060u;
    const QoShaderConstRecord* uv = QoShaderConstGet(kQoConstIdUvOffset01);
    const QoShaderConstRecord* ambient = QoShaderConstGet(level > 2 ? 0 : 146);
    ASSERT_TRUE(uv && uv->vertexRegister >= 0 && ambient);
    const bool pixelAmbient = ambient->pixelRegister >= 0;
    const int32_t ambientRegister = pixelAmbient ? ambient->pixelRegister : ambient->vertexRegister;
    ASSERT_GE(ambientRegister, 0);

    struct Step {
        QoMaterial* m;
        const float* offset;
        float green;  // the material's colour
    } steps[] = {
        {a, offsetA, 1.0f}, {b, offsetB, 1.0f}, {a, offsetA, 1.0f},
        {b, offsetB, 0.5f}, {a, offsetA, 1.0f}, {b, offsetB, 0.5f},
    };
    int n = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(n++);
        s.m->g = s.green;
        QoRndrCurrentVertexShader = nullptr;
        QoRndrCmdSetMaterial(s.m);
        ASSERT_EQ(QoRndrDrawState.skip, 0);
        EXPECT_TRUE(SetupReads(QoRndrCurrentVertexShader, "uvOffset01"));
        float v[4];
        Dev()->getVertexShaderConstantF(uint32_t(uv->vertexRegister), v, 1);
        EXPECT_EQ(std::memcmp(v, s.offset, sizeof v), 0)
            << v[0] << ", " << v[1] << ", " << v[2] << ", " << v[3];
        if (pixelAmbient)
            Dev()->getPixelShaderConstantF(uint32_t(ambientRegister), v, 1);
        else
            Dev()->getVertexShaderConstantF(uint32_t(ambientRegister), v, 1);
        EXPECT_EQ(v[0], 1.0f);  // the extra colour's white
        EXPECT_EQ(v[2], 1.0f);
    }
    QoD3DReleaseResource(t);
}

TEST_F(MtlSetup, EachMaterialKeepsItsUvOffsetAndExtraColourAtLevel1) { CheckOffsetsAndExtras(1); }
TEST_F(MtlSetup, EachMaterialKeepsItsUvOffsetAndExtraColourAtLevel6) { CheckOffsetsAndExtras(6); }

}  // namespace
