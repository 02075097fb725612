// The binding services of the controller set-up screen over the controller
// manager's tables.
#include "davade/pc/qoinputbind.h"

#include "davade/pc/qoappnames.h"
#include "davade/pc/tests/pc_scratch.h"
#include "davade/pc/tests/qoinput_fixture.h"
#include "platform/tests/scoped_env.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

// Adds a scratch folder as the per-user root to the input fixture and resets the binding state
// around each test. Since env is declared after scratch, it is destroyed first, while the folder
// object it was pointed at still exists.
struct InputBindTest : InputFixture {
    PcScratch scratch;
    ScopedEnv env;

    void SetUp() override {
        // The variable is set before the application names are reset, so whatever is worked out
        // from them afterwards leads to the scratch folder and not to the real user's files.
        env.set("QO_USER_ROOT", scratch.path().c_str());
        InputFixture::SetUp();
        QoAppNamesResetForTests();
        QoInputBindResetForTests();
    }
    void TearDown() override {
        // Undone in the reverse order of SetUp: the bindings go first, while the input state they
        // refer to is still there.
        QoInputBindResetForTests();
        InputFixture::TearDown();
    }

    // Registers controls 0 to 23 for the tests that bind keys. They are registered after Start,
    // which creates the manager whose tables receive them.
    QoControllerManager& StartWithControls() {
        QoControllerManager& m = Start();
        for (int32_t i = 0; i < 24; ++i)
            QoInputRegisterControl(kQoControlPressure, -1, int8_t(i), 0);
        return m;
    }
};

TEST_F(InputBindTest, DeviceIdsAndValuesKeepToTheirKind) {
    QoControllerManager& m = Start();
    struct Case {
        int32_t id;
        int isPad, first4, keyboard, primary;
    };
    // The id -1 counts as a pad and as one of the first four, so these tests check no lower bound.
    // A caller cannot use them to validate an index. Ids 10 and 12 are the primary ones among the
    // keyboard slots.
    for (const Case& c :
         {Case{-1, 1, 1, 0, 0}, Case{0, 1, 1, 0, 0}, Case{4, 1, 0, 0, 0}, Case{9, 1, 0, 0, 0},
          Case{10, 0, 0, 1, 1}, Case{11, 0, 0, 1, 0}, Case{12, 0, 0, 1, 1}, Case{13, 0, 0, 1, 0}}) {
        EXPECT_EQ(QoInputIsPad(c.id) != 0, c.isPad != 0) << c.id;
        EXPECT_EQ(QoInputIsDeviceId0To3(c.id) != 0, c.first4 != 0) << c.id;
        EXPECT_EQ(QoInputIsDeviceId10To13(c.id) != 0, c.keyboard != 0) << c.id;
        EXPECT_EQ(QoInputIsPrimaryKeyboard(c.id) != 0, c.primary != 0) << c.id;
    }
    QoInputSetPadSensitivity(2, 40);
    QoInputSetPadSensitivity(10, 70);  // ignored: a keyboard-kind device
    QoInputSetKeyboardValue(2, 9);     // ignored: a pad
    QoInputSetKeyboardValue(10, 7);
    EXPECT_EQ(QoInputGetPadSensitivity(2), 40);
    EXPECT_EQ(QoInputGetPadSensitivity(10), 0);
    EXPECT_EQ(QoInputGetKeyboardValue(2), 0);
    EXPECT_EQ(QoInputGetKeyboardValue(10), 7);
    // Looks at the field itself, since the getter would return 0 for a pad even if the setter had
    // stored the 9.
    EXPECT_EQ(m.slots[2].keyboardValue, 0);
    // Although -1 passes as a pad, the getter must not index the slot table with it; out of range
    // reads give 0.
    EXPECT_EQ(QoInputGetPadSensitivity(-1), 0);
    EXPECT_EQ(QoInputGetKeyboardValue(14), 0);
}

TEST_F(InputBindTest, AssigningADeviceReleasesThePlayersPreviousOne) {
    QoControllerManager& m = Start();
    QoInputAssignDeviceToPlayer(10, 0, 0);
    // An assignment is recorded in three places, the player's pad, the pad slot's owner and the
    // manager's playerDevice, and they have to agree.
    EXPECT_EQ(QoPadForPlayer(0, 0), 10);
    EXPECT_EQ(QoPadSlotTable[10].owner, 0);
    EXPECT_EQ(m.playerDevice[0], 10);
    // The arguments here are the player and then the device, the opposite order to
    // QoInputAssignDeviceToPlayer.
    QoInputAssignPlayerPad(0, 2);
    EXPECT_EQ(QoPadForPlayer(0, 0), 2);
    EXPECT_EQ(QoPadSlotTable[10].active, 0);
    // The owner of a free slot is -1, because 0 is a valid player.
    EXPECT_EQ(QoPadSlotTable[10].owner, -1);
    QoInputAssignDevice(5, 0, 0);  // not the player's device: nothing
    EXPECT_EQ(QoPadForPlayer(0, 0), 2);
    QoInputAssignDevice(2, 0, 0);
    EXPECT_EQ(QoPadForPlayer(0, 0), -1);
    QoInputAssignPlayerPad(7, 2);   // no such player
    QoInputAssignPlayerPad(0, 14);  // no such device: released
    EXPECT_EQ(QoPadForPlayer(0, 0), -1);
}

TEST_F(InputBindTest, ASourceBindsOneButtonOfAPlayersTable) {
    QoControllerManager& m = StartWithControls();
    QoInputAssignDeviceToPlayer(10, 0, 0);
    // The button comes first and the device second here, while QoInputHasBinding and
    // QoInputBindingName take the device first. In those two, the 1 after the button selects a
    // player's table and the last number is the player.
    QoInputBindKey(3, 10, kQoInputKeyDigital, 30, 1, 1, 0, 0);
    EXPECT_TRUE(QoInputHasBinding(10, 3, 1, 0));
    EXPECT_FALSE(QoInputHasBinding(10, 3, 0, 0)) << "the device's own table is untouched";
    char name[64];
    QoInputBindingName(10, 3, name, sizeof name, 1, 0);
    EXPECT_STRNE(name, "");
    // The same key on another button leaves the first without one.
    QoInputBindKey(5, 10, kQoInputKeyDigital, 30, 1, 1, 0, 0);
    EXPECT_FALSE(QoInputHasBinding(10, 3, 1, 0));
    EXPECT_TRUE(QoInputHasBinding(10, 5, 1, 0));
    QoInputBindingName(10, 3, name, sizeof name, 1, 0);
    EXPECT_STREQ(name, "");
    // Kinds, buttons and players out of range bind nothing.
    const uint32_t before = QoInputBindingChecksum();
    // Each call has one bad argument, just outside its range: kinds 0 and kQoInputKindCount,
    // button 32, player 4. Key 31 is not bound yet, so an accepted call would change the table.
    QoInputBindKey(6, 10, 0, 31, 1, 1, 0, 0);
    QoInputBindKey(6, 10, kQoInputKindCount, 31, 1, 1, 0, 0);
    QoInputBindKey(32, 10, kQoInputKeyDigital, 31, 1, 1, 0, 0);
    QoInputBindKey(6, 10, kQoInputKeyDigital, 31, 1, 1, 4, 0);
    EXPECT_EQ(QoInputBindingChecksum(), before);
    // The refresh gives the player's device the player's table.
    QoInputRefreshBindings(0, 1, 0, 1);
    EXPECT_EQ(m.slots[10].assign[5].kind, kQoInputKeyDigital);
    EXPECT_EQ(m.slots[10].assign[5].index, 30);
}

TEST_F(InputBindTest, EscapeTheSetUpKeysAndAnotherPlayersKeysAreRefused) {
    StartWithControls();
    const uint8_t setup[4] = {59, 60, 1, 0};
    QoInputSetup(setup);
    QoInputAssignDeviceToPlayer(10, 0, 0);
    QoInputAssignDeviceToPlayer(11, 1, 1);
    // Gives key 44 to player 1 on the other keyboard slot; player 0 is refused it below, even for
    // the same button number.
    QoInputBindKey(2, 11, kQoInputKeyDigital, 44, 1, 1, 1, 0);
    struct Case {
        int32_t kind, index, accepted;
    };
    // The number alone does not decide. Index 1 is refused as a key but accepted as a mouse
    // button, so the refusal also looks at the kind.
    for (const Case& c : {Case{kQoInputKeyDigital, 1, 0}, Case{kQoInputKeyDigital, 59, 0},
                          Case{kQoInputKeyDigital, 60, 0}, Case{kQoInputKeyDigital, 44, 0},
                          Case{kQoInputKeyDigital, 30, 1}, Case{kQoInputMouseDigital, 1, 1}})
        EXPECT_EQ(QoInputAcceptKey(0, 2, c.kind, c.index), c.accepted) << c.kind << " " << c.index;
}

TEST_F(InputBindTest, KeyboardDefaultSetsFollowTheHalfOfTheKeyboard) {
    StartWithControls();
    EXPECT_EQ(QoInputDefaultSet(1, 10, 0), 0) << "no key tables yet";
    int32_t first[kQoInputDefaultKeys], second[kQoInputDefaultKeys];
    // The first set has keys 16 to 19 and the second 71 to 74 for controls 0 to 3, with -1 for no
    // key. Only the second has an entry for control 4, and it is out of range.
    for (int32_t i = 0; i < kQoInputDefaultKeys; ++i) {
        first[i] = i < 4 ? 16 + i : -1;
        second[i] = i < 4 ? 71 + i : i == 4 ? 999 : -1;  // 999: no key
    }
    const uint8_t rebindable[] = {0, 1, 2, 3, 255};
    QoInputSetDefaultKeys(first, 0, second, 0, rebindable);
    QoInputSetShareIndex(0);
    EXPECT_EQ(QoInputDefaultSet(1, 10, 0), 1);
    EXPECT_EQ(QoInputDefaultSet(1, 10, 1), 2) << "player 1 is not the sharing player";
    QoInputApplyDefaultSet(2, 11, 1, 1, 1);
    char name[64];
    // Controls 0 to 3 are bound. Control 4 with its 999 and control 5 with its -1 both stay
    // without a key, so an entry out of range is skipped in the same way as an empty one.
    for (int32_t c = 0; c < 6; ++c)
        EXPECT_EQ(QoInputHasBinding(11, c, 1, 1) != 0, c < 4) << c;
    QoInputBindingName(11, 0, name, sizeof name, 1, 1);
    EXPECT_STRNE(name, "");
    QoInputApplyDefaultSet(0, 11, 1, 1, 1);  // no set: nothing
    QoInputApplyDefaultSet(99, 11, 1, 1, 1);
    // The two calls with unknown sets must not clear the table before they notice that there is
    // nothing to apply; the bindings of set 2 are still there.
    EXPECT_TRUE(QoInputHasBinding(11, 0, 1, 1));
}

TEST_F(InputBindTest, TheLatchClearsSoAHeldInputIsNotNew) {
    QoControllerManager& m = Start();
    // The capture record is filled in by hand, as if key 30 had been seen on device 10, so no
    // scripted key press is needed.
    m.previousCapture[10].digitalKind = kQoInputKeyDigital;
    m.previousCapture[10].digitalIndex = 30;
    EXPECT_EQ(QoInputFindActiveDevice(0, 0x10, nullptr, nullptr, 0), 10);
    QoInputClearLatch();
    EXPECT_EQ(QoInputFindActiveDevice(0, 0x10, nullptr, nullptr, 0), -1);
}

TEST_F(InputBindTest, TheConfigurationIsWrittenInThePerUserFolder) {
    StartWithControls();
    QoInputAssignDeviceToPlayer(10, 0, 0);
    QoInputBindKey(3, 10, kQoInputKeyDigital, 30, 1, 1, 0, 0);
    ASSERT_EQ(QoInputSaveConfig(), 1);
    // Opened at its end, so the read position is the file's size; binary mode keeps that a plain
    // byte count.
    std::ifstream in(scratch.path() + "Documents/Orbisk/GameTitle/" + kQoPadMappingFileName,
                     std::ios::binary | std::ios::ate);
    ASSERT_TRUE(in.good());
    // The file has a fixed size of kQoPadMappingCustomCount whole records, although only one key
    // was bound.
    EXPECT_EQ(int(in.tellg()), kQoPadMappingCustomCount * int(sizeof(QoPadMapping)));
    // Without a per-user folder nothing is written.
    env.set("QO_USER_ROOT", nullptr);
    env.set("HOME", nullptr);
    QoAppNamesResetForTests();
    EXPECT_EQ(QoInputSaveConfig(), 0);
}

}  // namespace
