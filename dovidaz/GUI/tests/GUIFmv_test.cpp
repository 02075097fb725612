// GUI movie objects: their keys, the player they bind on "init" and share
// with their copies, and what they do while their player has no movie.
#include "dovidaz/GUI/GUIFmv.h"

#include "davade/qo3d/qomtl.h"
#include "davade/qo3d/qotexmgr.h"
#include "davade/qo3d/qotexoverride.h"
#include "davade/qo3d/qotextable.h"
#include "davade/qomath/qomtx.h"
#include "dovidaz/Editor/LevelEditor.h"
#include "dovidaz/Editor/Placeable.h"
#include "dovidaz/GUI/GUIEventData.h"
#include "dovidaz/GUI/tests/gui_fixture.h"
#include "dovidaz/Serialise/EdClassInterface.h"

namespace {

class GUIFmvTest : public gui_test::GUITest {
protected:
    void TearDown() override {
        GUIFmvPlayersResetForTests();
        gui_test::GUITest::TearDown();
    }
};

TEST_F(GUIFmvTest, AFmvBlockReadsItsKeysAndStartsAtColour127) {
    WriteProject("gui/fmv.gix",
                 "begin page\nName Page\nbegin objects\n"
                 "begin Fmv\nName Movie\nFilename movies\\loop.qmv\nLoop 1\nPlaceable Screen\n"
                 "Volume 0.5\nFMVScaleX 2\nFMVScaleY 3\nFmvPlayer 1\nend\n"
                 "begin Fmv\nName Plain\nend\n"
                 "end\nend\n");
    PageCollection* pages = gui->LoadPageCollections("gui\\fmv.gix", 0, nullptr);
    ASSERT_NE(pages, nullptr);
    auto* movie = dynamic_cast<GUIFmv*>(gui->FindDrawObject("Movie"));
    auto* plain = dynamic_cast<GUIFmv*>(gui->FindDrawObject("Plain"));
    ASSERT_NE(movie, nullptr);
    ASSERT_NE(plain, nullptr);
    EXPECT_STREQ(movie->fileName.CStr(), "movies\\loop.qmv");
    EXPECT_EQ(movie->loop, 1);
    EXPECT_FLOAT_EQ(movie->volume, 0.5f);
    EXPECT_FLOAT_EQ(movie->fmvScaleX, 2.0f);
    EXPECT_FLOAT_EQ(movie->fmvScaleY, 3.0f);
    EXPECT_EQ(movie->playerIndex, 1);
    EXPECT_STREQ(movie->placeableName.CStr(), "Screen");
    for (float c : plain->colour)
        EXPECT_FLOAT_EQ(c, 127.0f);
    EXPECT_EQ(plain->loop, 0);
    EXPECT_FLOAT_EQ(plain->volume, 1.0f);
    // The file's "init" bound each to its player (the movie did not open:
    // this GUI has no video streams).
    EXPECT_EQ(movie->player, GUI_FmvPlayer(1));
    EXPECT_EQ(plain->player, GUI_FmvPlayer(0));
    EXPECT_STREQ(GUI_FmvPlayer(1)->fileName.CStr(), "movies\\loop.qmv");
    EXPECT_EQ(GUI_FmvPlayer(1)->loop, 1);
    EXPECT_EQ(GUI_FmvPlayer(1)->startPaused, 1);
    gui->UnloadPageCollection(pages);
}

TEST_F(GUIFmvTest, InitBindsThePlayerOfTheIndexAndCopiesShareIt) {
    const struct {
        int32_t index;
        FmvPlayer* player;
    } cases[] = {{0, GUI_FmvPlayer(0)}, {1, GUI_FmvPlayer(1)}, {2, nullptr}, {-1, nullptr}};
    ASSERT_NE(GUI_FmvPlayer(0), GUI_FmvPlayer(1));
    for (const auto& c : cases) {
        GUIFmv fmv;
        fmv.playerIndex = c.index;
        EXPECT_TRUE(fmv.HandleEvent(kGUIEventInit, nullptr));
        EXPECT_EQ(fmv.player, c.player) << c.index;
        GUIFmv copy(fmv);
        EXPECT_EQ(copy.player, fmv.player) << c.index;
        for (int32_t event : {kGUIEventPlay, kGUIEventPause, kGUIEventFinished})
            EXPECT_TRUE(fmv.HandleEvent(event, nullptr)) << event;
    }
}

// A player whose movie did not open reports state 3; its objects draw
// nothing and count no drawing; its update and play change nothing.
TEST_F(GUIFmvTest, APlayerWithoutAMovieDrawsNothing) {
    GUIFmv fmv;
    fmv.fileName.Set("movies\\absent.qmv");
    ASSERT_TRUE(fmv.HandleEvent(kGUIEventInit, nullptr));
    FmvPlayer* player = fmv.player;
    ASSERT_NE(player, nullptr);
    EXPECT_FALSE(player->MovieOpen());
    EXPECT_EQ(player->State(), kFmvNoMovie);
    EXPECT_EQ(player->FrameMaterial(), nullptr);
    fmv.HandleEvent(kGUIEventPlay, nullptr);
    EXPECT_EQ(player->State(), kFmvNoMovie);
    QoMtx at;
    QoMtxSetIdentity(&at);
    uint32_t colour = 0x7F7F7F7Fu;
    fmv.DrawSelf(&at, &colour);
    EXPECT_EQ(player->drawnCount, 0);
    GUI_UpdateMoviePlayers();
    EXPECT_EQ(player->State(), kFmvNoMovie);
    EXPECT_FALSE(player->Open(nullptr, false, false)) << "no name opens nothing";
    EXPECT_EQ(player->State(), kFmvNoMovie);
}

// A placed object that notes the override texture at each drawing.
class FmvScreen : public Placeable {
public:
    void GetMatrix(VuMtx*) override {}
    void SetMatrix(const VuMtx*) override {}
    void SetMatrixEx(const VuMtx*, float, int32_t) override {}
    void SetNode(intptr_t) override {}
    intptr_t GetNode() override { return 0; }
    const char* GetName() override { return "Screen"; }
    void SetSceneIndex(int32_t) override {}
    int32_t GetSceneIndex() override { return 0; }
    void Render(const VuMtx*) override {
        ++renders;
        seen = QoRndrOverrideTexture();
    }
    int32_t renders = 0;
    const QoTexture* seen = nullptr;
};

class FmvScreenList : public PlaceableInterface {
public:
    void* NextObject(void* previous, void*) override {
        return previous ? nullptr : static_cast<PlaceableBase*>(&screen);
    }
    void* CreateObject(void*, int32_t, uint32_t, void*, ObjectCreateArgs*) override {
        return nullptr;
    }
    int32_t DeleteObject(void*, uint32_t, void*, ObjectCreateArgs*) override { return 0; }
    FmvScreen screen;
};

// With its placeable found, a movie object draws the placeable with the
// current frame as the override texture, cleared after; a name that finds
// nothing draws no model.
TEST_F(GUIFmvTest, APlaceableIsDrawnWithTheFrameInPlaceOfItsTextures) {
    FmvScreenList screens;
    EdClassInterfaceList list;
    ASSERT_TRUE(list.Add(&screens));
    EdClassInterfaceList* saved = g_levelEditor.placeables;
    g_levelEditor.placeables = &list;
    static QoTexture image{};  // the table keeps its address
    const int32_t handle = QoTexTableAdd(&image, nullptr, 0);
    ASSERT_NE(handle, 0);
    QoMaterial frame{};
    frame.textureHandle = handle;

    GUIFmv fmv;
    ASSERT_TRUE(fmv.HandleEvent(kGUIEventInit, nullptr));
    FmvPlayer* player = fmv.player;
    ASSERT_NE(player, nullptr);
    // An open movie's frame, as the video layer leaves it.
    QoFmvStream* stream = reinterpret_cast<QoFmvStream*>(&frame);
    player->movie.stream = stream;
    player->movie.material = &frame;
    player->state = kFmvPlaying;
    QoMtx at;
    QoMtxSetIdentity(&at);
    uint32_t colour = 0xFF7F7F7Fu;
    for (const char* name : {"Screen", "screen", "Nothing"}) {
        const int32_t before = screens.screen.renders;
        fmv.placeableName.Set(name);
        fmv.DrawSelf(&at, &colour);
        const bool found = name[0] != 'N';
        EXPECT_EQ(screens.screen.renders - before, found ? 1 : 0) << name;
        if (found) {
            EXPECT_EQ(screens.screen.seen, &image) << name;
        }
        EXPECT_EQ(QoRndrOverrideTexture(), nullptr) << name;
    }
    EXPECT_EQ(player->drawnCount, 3);
    player->movie = {};
    g_levelEditor.placeables = saved;
}

}  // namespace
