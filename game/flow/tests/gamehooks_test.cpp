// The hooks the game installs at start-up reach the game from the layers
// below, and the reset takes them out again.
#include "davade/qofile/qogametext.h"
#include "game/flow/gameflow.h"
#include "game/maths/gamemtx.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string GameHooksExpand(const char* text) {
    char out[64];
    QoTextExpandButtons(text, out, sizeof out);
    return out;
}

TEST(GameHooks, TheTextsTakeTheirButtonGlyphsFromTheGameOnceInstalled) {
    GameFlowResetForTests();
    EXPECT_EQ(GameHooksExpand("Press [JUMP]"), "Press [JUMP]");
    EXPECT_EQ(MirrorHeightHook, nullptr);
    GameInstallHooks();
    EXPECT_EQ(GameHooksExpand("Press [JUMP]"), "Press \xEE\x80\x80");
    EXPECT_NE(MirrorHeightHook, nullptr);
    GameFlowResetForTests();
    EXPECT_EQ(GameHooksExpand("Press [JUMP]"), "Press [JUMP]");
}

}  // namespace
