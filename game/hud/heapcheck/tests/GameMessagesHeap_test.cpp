// Adding, updating and drawing game messages takes nothing from the heap: a
// counting operator new for this program (it has no other tests).
#include "tools/testsupport/qo_counting_new.h"

#include "davade/qo3d/qocamera.h"
#include "davade/qomath/qomtx.h"
#include "game/flow/gameflow.h"
#include "game/hud/GameMessages.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(GameMessagesHeap, AddingUpdatingAndDrawingAllocateNothing) {
    GameMessagesResetForTests();
    QoCameraCurrent = &QoCameraMain;
    QoMtxSetIdentity(&QoCameraMain.viewProjScreen);
    GameFrameTime = 0.1f;
    const std::string longText(300, 'x');
    const QoVec at = {0.0f, 0.0f, 2.0f};
    const uint64_t before = QoCountingNewCount();
    // Twice round the table: the second round evicts.
    for (int32_t i = 0; i < 2 * kGameMessageSlots; ++i) {
        GameMessageRequest r = GameMessageDefaultRequest;
        r.text = longText.c_str();
        r.position = &at;
        r.flags = kGameMessageWorld | kGameMessageLinearFade;
        ASSERT_NE(GameMessages_Add(&r), nullptr);
        GameMessages_AddCount(&at, i, 2 * kGameMessageSlots, 255, 255, 255, 0.0f);
    }
    GameMessages_Update();
    GameMessages_Draw();
    GameMessages_DrawViews();
    EXPECT_EQ(QoCountingNewCount() - before, 0u);
    GameMessagesResetForTests();
}

}  // namespace
