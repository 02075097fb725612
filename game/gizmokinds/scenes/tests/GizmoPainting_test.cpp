// The painting gizmo kind: its section (the current form, the old forms,
// hostile special names), the 16-painting limit, the save dropping
// paintings without a special, its targets at level start and end, the
// mirror camera, the map onto its surface and the lookups.
#include "game/gizmokinds/scenes/GizmoPainting.h"
#include "davade/qo3d/qocamera.h"
#include "davade/qo3d/qoinsthandle.h"
#include "davade/qo3d/qorndrpass.h"
#include "davade/qo3d/qorndrtotex.h"
#include "davade/qo3d/qoscene.h"
#include "davade/qofile/qobinfile.h"
#include "davade/qomath/qomtx.h"
#include "dovidaz/Editor/LevelEditor.h"
#include "dovidaz/Effects/ParticleSystem.h"
#include "dovidaz/Effects/Particles.h"
#include "game/cutscenes/CutsceneClips.h"
#include "game/gizmokinds/scenes/GizmoCutscene.h"
#include "game/gizmos/GizStream.h"
#include "game/gizmos/gizmomanager.h"
#include "scenes_support.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A level scene holding one special, "Mirror": a board 2 wide, 1 high and
// 0.1 deep standing at (0, 1, 5), its front face towards -z at z 4.95.
struct GizmoPaintingTest : ScenesTest {
    void SetUp() override {
        ScenesTest::SetUp();
        QoRndrTargetsResetForTests();
        LevelEditorResetForTests();
        QoCameraResetForTests();
        QoMtxSetIdentity(&instance.matrix);
        instance.matrix.m[3][1] = 1.0f;
        instance.matrix.m[3][2] = 5.0f;
        instance.boundsMin = {-1.0f, 0.0f, -0.05f};
        instance.boundsMax = {1.0f, 1.0f, 0.05f};
        instance.flags = kQoInstanceVisible;
        entry.name = "Mirror";
        entry.instance = &instance;
        scene.specials = &entry;
        scene.specialCount = 1;
        scene.instanceInfo = &info;
        world.levelScene = &scene;
    }
    void TearDown() override {
        world.levelScene = nullptr;
        ScenesTest::TearDown();
        QoRndrTargetsResetForTests();
        LevelEditorResetForTests();
        CutsceneClipsResetForTests();
        QoCameraResetForTests();
    }
    GizmoPaintingManager* Paintings() const {
        return dynamic_cast<GizmoPaintingManager*>(Manager(kScenesPainting));
    }
    GizmoPainting* Add(const char* special = "Mirror") {
        const QoVec at = {0.0f, 1.5f, 4.9f};
        auto* p = static_cast<GizmoPainting*>(Paintings()->AddGizmo(&world, &at, 0, 0));
        if (!p)
            return nullptr;
        std::snprintf(p->specialName, sizeof p->specialName, "%s", special);
        QoSpecialFind(&scene, &p->special, special);
        return p;
    }
    // A section record of the version: the name length word as given and
    // the name's bytes after it.
    static std::vector<uint8_t> Record(int32_t version, int32_t length, const std::string& name) {
        return Scenes_Write([&] {
            for (int32_t i = 0; i < 12; ++i)
                GizWrite_Float(i % 4 == 0 ? 1.0f : 0.0f);
            GizWrite_Float(0.5f);
            GizWrite_Int(length);
            GizWrite_Bytes(name.data(), int32_t(name.size()));
            GizWrite_UInt(1);  // flip
            if (version >= 4)
                GizWrite_UShort(0x4000);
            if (version >= 2)
                GizWrite_UInt(7);  // mirror
            if (version >= 3)
                GizWrite_String("cut");
            if (version >= 5)
                GizWrite_UInt(1);
        });
    }

    QoScene scene{};
    QoSceneInstanceInfo info{};
    QoSceneInstance instance{};
    QoSceneSpecialEntry entry{};
};

TEST_F(GizmoPaintingTest, TheSectionRoundTripsAndItsSpecialIsFoundAgain) {
    GizmoPainting* p = Add();
    ASSERT_NE(p, nullptr);
    p->camera.m[3][0] = 4.0f;
    p->camera.m[1][2] = 0.25f;
    p->fov = 1.25f;
    p->flip = 1;
    p->roll = 0x1234;
    p->mirror = 1;
    p->cutsceneLock = 1;
    const std::vector<uint8_t> bytes = Scenes_Write([&] { p->SaveData(nullptr); });
    GizmoPainting* q = Add("none");
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(Scenes_Read(bytes, [&] { return q->LoadData(&world, 5); }), 1);
    EXPECT_TRUE(QoSpecialExists(&q->special));
    EXPECT_STREQ(q->specialName, "Mirror");
    EXPECT_EQ(std::memcmp(&q->camera, &p->camera, sizeof q->camera), 0);
    EXPECT_EQ(q->fov, 1.25f);
    EXPECT_EQ(q->flip, 1u);
    EXPECT_EQ(q->roll, 0x1234);
    EXPECT_EQ(q->mirror, 1u);
    EXPECT_EQ(q->cutsceneLock, 1u);
    EXPECT_EQ(Paintings()->GetSectionVersion(), 5);
}

// Roll came in version 4 but is read before the mirror mode of version 2;
// a version-3 record has no roll, its mirror mode right after the flip and
// no cutscene lock.
TEST_F(GizmoPaintingTest, OldSectionsReadTheFieldsTheyHave) {
    const struct {
        int32_t version;
        uint16_t roll;
        uint32_t mirror;
        const char* cutscene;
        uint32_t lock;
    } cases[] = {
        {1, 0, 0, "", 0},         {2, 0, 7, "", 0},         {3, 0, 7, "cut", 0},
        {4, 0x4000, 7, "cut", 0}, {5, 0x4000, 7, "cut", 1},
    };
    for (const auto& c : cases) {
        GizmoPainting* p = Add("none");
        ASSERT_NE(p, nullptr);
        const std::vector<uint8_t> bytes = Record(c.version, 6, "Mirror");
        Scenes_Read(bytes, [&] {
            p->LoadData(&world, c.version);
            EXPECT_EQ(BinFileBytesLeft(), 0) << c.version;
            return 1;
        });
        EXPECT_TRUE(QoSpecialExists(&p->special)) << c.version;
        EXPECT_EQ(p->fov, 0.5f) << c.version;
        EXPECT_EQ(p->flip, 1u) << c.version;
        EXPECT_EQ(p->roll, c.roll) << c.version;
        EXPECT_EQ(p->mirror, c.mirror) << c.version;
        EXPECT_STREQ(p->cutsceneName, c.cutscene) << c.version;
        EXPECT_EQ(p->cutsceneLock, c.lock) << c.version;
        Paintings()->DeleteGizmo(p);
    }
}

// The special's name is outside input: a negative length or one past the
// record names no special; a long name keeps 31 characters and the fields
// after it are still read in their places.
TEST_F(GizmoPaintingTest, HostileSpecialNamesNameNoSpecialAndKeepTheRecordInPlace) {
    GizmoPainting* p = Add("none");
    ASSERT_NE(p, nullptr);
    const std::string long40 = "Mirror" + std::string(34, 'x');
    Scenes_Read(Record(5, 40, long40), [&] {
        EXPECT_EQ(p->LoadData(&world, 5), 1);
        EXPECT_EQ(BinFileBytesLeft(), 0);
        return 1;
    });
    EXPECT_EQ(std::strlen(p->specialName), 31u);
    EXPECT_EQ(p->cutsceneLock, 1u);
    EXPECT_FALSE(QoSpecialExists(&p->special));

    Scenes_Read(Record(5, -3, ""), [&] { return p->LoadData(&world, 5); });
    EXPECT_EQ(p->specialName[0], 0);
    EXPECT_FALSE(QoSpecialExists(&p->special));
    EXPECT_EQ(p->flip, 1u);
    EXPECT_EQ(p->cutsceneLock, 1u);

    Scenes_Read(Record(5, 1 << 30, "Mirror"), [&] {
        EXPECT_EQ(p->LoadData(&world, 5), 0);
        return 1;
    });
    EXPECT_FALSE(QoSpecialExists(&p->special));
}

TEST_F(GizmoPaintingTest, ASeventeenthPaintingCannotBeMade) {
    for (int32_t i = 0; i < kGizPaintingsMax; ++i)
        ASSERT_NE(Add(), nullptr) << i;
    EXPECT_EQ(Add(), nullptr);
    EXPECT_EQ(Paintings()->gizmos.GetCount(), kGizPaintingsMax);
}

TEST_F(GizmoPaintingTest, SavingDropsAPaintingWhoseSpecialMatchesNothing) {
    GizmoPainting* kept = Add();
    Add("Nothing");
    ASSERT_EQ(Paintings()->gizmos.GetCount(), 2);
    Scenes_Write([&] { Paintings()->SaveSection(nullptr, 0); });
    EXPECT_EQ(Paintings()->gizmos.GetCount(), 1);
    EXPECT_EQ(Paintings()->gizmos.Head(), kept);
    EXPECT_EQ(Paintings()->FindBySpecial(&kept->special), kept);
    QoHSpecial none{};
    EXPECT_EQ(Paintings()->FindBySpecial(&none), nullptr);
}

// Level start makes the 512 x 512 target with the painting's render as its
// callback, shows the linked cutscene's clip scenes; level end and deletion
// release it. A refresh by the special's name (any case) reaches it.
TEST_F(GizmoPaintingTest, LevelStartMakesTheTargetAndShowsTheLinkedClipScenes) {
    static const CutsceneTableEntry kClips[] = {{"clipA", "one", 1.0f, {}, 0.5f, 0}};
    CutsceneTableSetForTests(kClips, 1);
    auto* cuts = dynamic_cast<GizmoCutsceneManager*>(Manager(kScenesCutscene));
    const QoVec at = {};
    auto* cut = static_cast<GizmoCutscene*>(cuts->AddGizmo(&world, &at, 0, 0));
    std::strcpy(cut->name, "film");
    GizmoCutscene_AddClip(cut, &kClips[0]);
    SceneSlot* slot = g_levelEditor.GetSceneSlot(5);
    slot->kind = kSceneSlotScene;
    std::strcpy(slot->name, "clipA");

    GizmoPainting* p = Add();
    std::strcpy(p->cutsceneName, "FILM");
    p->OnLevelStart(&world);
    ASSERT_NE(p->target, nullptr);
    EXPECT_EQ(p->target->width, kGizPaintingTargetSide);
    EXPECT_EQ(p->target->height, kGizPaintingTargetSide);
    EXPECT_EQ(p->target->callback, &GizmoPainting_Render);
    EXPECT_EQ(p->target->user, p);
    EXPECT_EQ(p->cutscene, cut);
    EXPECT_EQ(slot->flags & (kLevelEditorSceneAnimated | kLevelEditorSceneShown),
              kLevelEditorSceneAnimated | kLevelEditorSceneShown);
    GizmoCutscene_SetClipScenesHidden(cut, 1);
    EXPECT_EQ(slot->flags & (kLevelEditorSceneAnimated | kLevelEditorSceneShown), 0u);

    Paintings()->RefreshBySpecialName("mIrRoR");
    EXPECT_EQ(p->target->refreshAsked, 1);
    EXPECT_EQ(QoRndrTargetsLive(), 1);
    p->OnLevelEnd(0);
    EXPECT_EQ(p->target, nullptr);
    EXPECT_EQ(QoRndrTargetsLive(), 0);
    p->OnLevelStart(&world);
    EXPECT_EQ(QoRndrTargetsLive(), 1);
    Paintings()->DeleteGizmo(p);
    EXPECT_EQ(QoRndrTargetsLive(), 0);
}

// The mirror: the eye reflected in the front face, looking through the
// board, its fields of view from the board's edges; from behind the board
// there is no mirror camera (the picture keeps its last image).
TEST_F(GizmoPaintingTest, TheMirrorCameraReflectsTheEyeAndFailsFromBehind) {
    GizmoPainting* p = Add();
    p->mirror = 1;
    QoCamera game{};
    QoMtxSetIdentity(&game.mtx);
    game.mtx.m[3][0] = 0.0f;
    game.mtx.m[3][1] = 1.5f;
    game.mtx.m[3][2] = 2.95f;  // two metres in front of the face
    QoCamera mirror{};
    ASSERT_TRUE(GizmoPainting_MirrorCamera(p, &game, &mirror));
    EXPECT_NEAR(mirror.mtx.m[3][0], 0.0f, 1e-4f);
    EXPECT_NEAR(mirror.mtx.m[3][1], 1.5f, 1e-4f);
    EXPECT_NEAR(mirror.mtx.m[3][2], 6.95f, 1e-4f);
    EXPECT_NEAR(mirror.mtx.m[2][2], -1.0f, 1e-3f);  // looking along -z, out of the wall
    EXPECT_NEAR(mirror.fov, 2.0f * std::atan(0.5f / 2.0f), 1e-3f);
    EXPECT_NEAR(p->aspect, std::atan(1.0f / 2.0f) / std::atan(0.5f / 2.0f), 1e-3f);
    EXPECT_GE(mirror.fov, kGizPaintingFovMin);

    game.mtx.m[3][2] = 7.0f;  // behind the board
    const QoCamera before = mirror;
    EXPECT_FALSE(GizmoPainting_MirrorCamera(p, &game, &mirror));
    EXPECT_EQ(std::memcmp(&mirror, &before, sizeof mirror), 0);
    // Near enough for the field of view to pass its bound: clamped.
    game.mtx.m[3][2] = 4.949f;
    ASSERT_TRUE(GizmoPainting_MirrorCamera(p, &game, &mirror));
    EXPECT_EQ(mirror.fov, kGizPaintingFovMax);
}

// The render makes the painting's camera current while it draws (the level
// scene, the characters, both particle layer sets) and gives the view's back;
// a mirror seen from behind draws nothing, so the picture keeps its last
// image, and neither does a hidden special.
TEST_F(GizmoPaintingTest, TheRenderDrawsFromItsCameraOnlyWhenItCanSeeTheRoom) {
    GizmoPainting* p = Add();
    QoCamera view{};
    QoMtxSetIdentity(&view.mtx);
    view.mtx.m[3][1] = 1.5f;
    view.mtx.m[3][2] = 1.0f;  // in front of the board
    view.fov = 1.0f;
    view.nearclip = 0.1f;
    view.farclip = 100.0f;
    QoRndrSetCamera(nullptr, &view, 0);
    QoCameraMain = *QoCameraCurrent;
    // The particle system running (with nothing to draw), so that its
    // layer draws count.
    std::vector<uint8_t> particleArena(size_t(Particles_InitBytes(16, 4, 8, 16)));
    uintptr_t at = reinterpret_cast<uintptr_t>(particleArena.data());
    uintptr_t end = at + particleArena.size();
    ASSERT_TRUE(Particles_Init(&at, &end, "", 16, 4, 8, 16));
    const auto layers = [] { return g_particlesDraw.renderLayers; };
    const struct {
        uint32_t mirror;
        float eyeZ;
        bool hidden;
        int32_t drawn;
    } cases[] = {{0, 1.0f, false, 2}, {1, 1.0f, false, 2}, {1, 8.0f, false, 0}, {0, 1.0f, true, 0}};
    for (const auto& c : cases) {
        ParticlesDrawResetForTests();
        p->mirror = c.mirror;
        QoCameraMain.mtx.m[3][2] = c.eyeZ;
        QoSpecialSetVisible(&p->special, c.hidden ? 0 : 1, 0);
        GizmoPainting_Render(nullptr, p);
        EXPECT_EQ(layers(), c.drawn) << c.mirror << " " << c.eyeZ << " " << c.hidden;
        EXPECT_EQ(Painting_Rendering, 0);
        EXPECT_EQ(QoCameraCurrent->mtx.m[3][2], 1.0f);
        EXPECT_EQ(QoCameraCurrent->farclip, 100.0f);
    }
    // Hidden by its own draw (the quad stands in for it): still drawn.
    ParticlesDrawResetForTests();
    p->mirror = 0;
    QoSpecialSetVisible(&p->special, 0, 1);
    GizmoPainting_Render(nullptr, p);
    EXPECT_EQ(layers(), 2);
    ParticlesDrawResetForTests();
    ParticleSystemResetForTests();
}

// A fixed camera in front of the board looking at it: a point straight
// ahead lands on the middle of the quad, one off to the side is outside.
TEST_F(GizmoPaintingTest, MapToSurfaceFindsWhereAPointShowsOnThePicture) {
    GizmoPainting* p = Add();
    QoMtxSetIdentity(&p->camera);
    p->camera.m[0][0] = -1.0f;  // at z 20 looking along -z
    p->camera.m[2][2] = -1.0f;
    p->camera.m[3][2] = 20.0f;
    QoVec out{};
    const QoVec ahead = {0.0f, 0.0f, 0.0f};
    ASSERT_TRUE(p->MapToSurface(&ahead, &out));
    EXPECT_NEAR(out.x, 0.0f, 1e-4f);
    EXPECT_NEAR(out.y, 1.5f, 1e-4f);
    EXPECT_NEAR(out.z, 4.95f, 1e-4f);
    const QoVec aside = {100.0f, 0.0f, 0.0f};
    EXPECT_FALSE(p->MapToSurface(&aside, &out));
    const QoVec behind = {0.0f, 0.0f, 30.0f};
    EXPECT_FALSE(p->MapToSurface(&behind, &out));
    QoVec view{};
    p->GetViewPoint(&view);
    EXPECT_EQ(view.z, 5.0f);
    QoSpecialClear(&p->special);
    p->GetViewPoint(&view);
    EXPECT_EQ(view.z, 4.9f);
}

}  // namespace
