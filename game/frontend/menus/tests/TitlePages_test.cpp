// The title screen's film timer with a fake film player: 30 s shown ask for
// the film; the title fades out over 0.5 s, waits 0.1 s, the film plays
// once, the title menu closes, and the title fades back in after 0.5 s.
#include "game/frontend/menus/TitlePages.h"

#include "dovidaz/GUI/ApiMenu.h"
#include "dovidaz/GUI/ApiMenuPage.h"
#include "game/flow/gameflow.h"
#include "game/frontend/menus/GameMenuPages.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string g_titleTestFilm;
int32_t TitleTestPlay(const char* name, float, int32_t) {
    g_titleTestFilm = name;
    return 2;  // played to its end
}

class TitlePagesTest : public ::testing::Test {
protected:
    void SetUp() override {
        Reset();
        Title_PlayFilm = TitleTestPlay;
        GameFrameTime = 0.05f;
    }
    void TearDown() override { Reset(); }
    static void Reset() {
        TitlePagesResetForTests();
        GameMenuPagesResetForTests();
        ApiMenuResetForTests();
        g_titleTestFilm.clear();
        GameFrameTime = 1.0f / 60.0f;
    }
};

TEST_F(TitlePagesTest, ThirtyIdleSecondsFadeOutPlayTheAttractFilmAndFadeBackIn) {
    GameMenuPages_Register();
    ApiMenu_Reset();
    ApiMenu_PushPage(0, -1);
    ApiMenuPageState* menu = ApiMenu_PushPage(kGameMenuTitleMenuPage, -1);
    ASSERT_NE(menu, nullptr);
    menu->timeOpen = 29.9f;
    TitleMenuPage_Update(menu);
    EXPECT_EQ(Title_State.filmRequest, 0);
    menu->timeOpen = 30.0f;
    TitleMenuPage_Update(menu);
    EXPECT_EQ(Title_State.filmRequest, 2);

    // The fade-out: ten frames of 0.05 s, then the 0.1 s wait.
    int32_t frames = 0;
    while (Title_State.filmsPlayed == 0 && frames < 100) {
        EXPECT_EQ(GameMenus_AttractTimer(menu), 1);
        ++frames;
    }
    EXPECT_EQ(frames, 10 + 2);
    EXPECT_EQ(g_titleTestFilm, "attract");
    EXPECT_EQ(Title_State.titleFade, 0.0f);
    EXPECT_EQ(Title_State.musicVolume, 0.0f);
    EXPECT_EQ(ApiMenu_CurrentPageId(), 0) << "the title menu is closed by the film";

    // Back in: 0.5 s of waiting, then 0.5 s of fade.
    frames = 0;
    while (Title_State.filmRequest != 0 && frames < 100) {
        GameMenus_AttractTimer(nullptr);
        ++frames;
    }
    EXPECT_EQ(frames, 10 + 10);
    EXPECT_EQ(Title_State.titleFade, 1.0f);
    EXPECT_EQ(GameMenus_AttractTimer(nullptr), 0) << "no film requested";
    EXPECT_EQ(Title_State.filmsPlayed, 1);
}

}  // namespace
