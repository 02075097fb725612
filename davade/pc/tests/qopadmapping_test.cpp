// Controller mappings, rumble and the prompt player, input names and the
// debug log window, over the headless input backend.
#include "davade/pc/qopadmapping.h"

#include "davade/pc/qoappnames.h"
#include "davade/pc/qoinputnames.h"
#include "davade/pc/qoinputseams.h"
#include "davade/pc/qolanguage.h"
#include "davade/pc/qopadrumble.h"
#include "davade/pc/qoreport.h"
#include "davade/pc/tests/pc_scratch.h"
#include "davade/pc/tests/qoinput_fixture.h"
#include "davade/qocore/qosettingswords.h"
#include "davade/qofile/qofile.h"
#include "davade/qofile/qogametext.h"
#include "platform/os_file.h"
#include "platform/tests/scoped_env.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

namespace hl = plat::input::headless;

namespace {

// Fixture for the mapping and name tests. It points the user folder at a scratch directory, so a
// saved mapping file lands there, and resets the names, rumble, settings words and text state on
// both sides of a test because they outlive the fixture object.
struct MappingTest : InputFixture {
    PcScratch scratch;
    ScopedEnv env;
    // Serves only as an address to put in g_zuboapiText.texts. The key name test also uses
    // dummyTexts + 1, which is one past the end: valid to hold and compare, but not to read
    // through.
    const char* dummyTexts[1] = {"x"};

    void SetUp() override {
        // Set ahead of the base set-up and of any Start or Reset, because the mapping file is
        // looked for under this folder.
        env.set("QO_USER_ROOT", scratch.path().c_str());
        InputFixture::SetUp();
        QoAppNamesResetForTests();
        QoPadRumbleResetForTests();
        QoInputNamesResetForTests();
        QoSettingsWordsResetForTests();
        ZuboapiTextResetForTests();
    }
    void TearDown() override {
        InputFixture::TearDown();
        QoPadRumbleResetForTests();
        QoInputNamesResetForTests();
        QoSettingsWordsResetForTests();
        ZuboapiTextResetForTests();
    }

    // The stick and face controls the game registers: 0 left x (type 1 and
    // 2), 2 left y, then pad-button controls 8 to 23 on bits 12-15, 4-7,
    // 2, 0, 3, 1, 9, 10, 8, 11 as the pad-button words name them.
    static void RegisterGameControls() {
        // Controls are numbered in the order they are registered, so this sequence fixes the
        // numbers used throughout the tests. Moving or adding a line here shifts every later
        // control.
        QoInputRegisterControl(kQoControlNegative, 0, -1, 0);
        QoInputRegisterControl(kQoControlPositive, 0, -1, 0);
        QoInputRegisterControl(kQoControlNegative, 1, -1, 0);
        QoInputRegisterControl(kQoControlPositive, 1, -1, 0);
        // Four controls with neither accumulator nor bit take numbers 4 to 7, so that the pad
        // buttons start at 8.
        for (int32_t i = 4; i < 8; ++i)
            QoInputRegisterControl(0, -1, -1, 0);
        // Control 8 + i sits on bit kBits[i]: control 14 is entry 6 and so bit 6, control 17 is
        // entry 9 and so bit 0, and control 19 is entry 11 and so bit 1.
        static constexpr int8_t kBits[16] = {12, 13, 14, 15, 4, 5, 6, 7, 2, 0, 3, 1, 9, 10, 8, 11};
        for (int8_t bit : kBits)
            QoInputRegisterControl(kQoControlPressure, -1, bit, 0);
    }

    // Returns the name as a string for easy comparison. The buffer is not cleared first, so the
    // call has to terminate what it writes, and capacity must not exceed the 128 bytes of text.
    std::string Name(int32_t slot, int32_t control, int32_t capacity = 64) {
        char text[128];
        QoInputSlotControlName(slot, control, text, capacity, 0, 0);
        return text;
    }

    // The folder is joined without a separator, so scratch.path() has to end in one.
    std::string MappingPath() const {
        return scratch.path() + "Documents/Orbisk/GameTitle/" + kQoPadMappingFileName;
    }
};

// ---------------------------------------------------------------------------
// Records

TEST_F(MappingTest, BuiltInRecordsApplyToKeyboardAndPadSlots) {
    // The controls must be registered before a mapping is applied, since a record is spread over
    // the controls that exist at that moment.
    QoControllerManager& m = Start();
    RegisterGameControls();
    ASSERT_EQ(QoInputApplyMappingFor(7, 10, -1, 0, 0, 1), 1);
    const QoInputAssignment* a = m.slots[10].assign;
    struct Case {
        int32_t control;
        uint8_t kind;
        int16_t index;
    };
    // A and D for the left stick, the arrows and mouse buttons for the rest.
    for (const Case& c : {Case{0, 7, 30}, Case{1, 7, 32}, Case{2, 7, 17}, Case{3, 7, 31},
                          Case{8, 7, 200}, Case{14, 4, 0}, Case{12, 4, 2}, Case{17, 7, 16}}) {
        SCOPED_TRACE(c.control);
        EXPECT_EQ(a[c.control].kind, c.kind);
        EXPECT_EQ(a[c.control].index, c.index);
    }
    // Applying a record also marks the slot as mapped, besides filling its assignments.
    EXPECT_EQ(m.slots[10].mapped, 1);
    EXPECT_EQ(m.slots[10].keyboardValue, 5);

    // The XBOX 360 record: no digital source for l2 and r2; pressure
    // controls on accumulators 5 and 7 read the trigger axes.
    m.slots[1].product = plat::com::Guid{kQoXInputProductId, 0, 0, {}};
    // The record is found by the slot's product, so product and kind are filled in by hand here in
    // place of a real device.
    m.slots[1].kind = kQoInputKindXInput;
    // The game controls take 4 + 4 + 16 = 24 numbers, so these two become controls 24 and 25, the
    // ones checked below.
    QoInputRegisterControl(kQoControlPressure, 5, 20, 0);
    QoInputRegisterControl(kQoControlPressure, 7, 21, 0);
    ASSERT_EQ(QoInputApplyMappingFor(1, 1, -1, 0, 0, 0), 1);
    EXPECT_EQ(m.slots[1].assign[17].kind, 0);  // l2, bit 0
    EXPECT_EQ(m.slots[1].assign[19].kind, 0);  // r2, bit 1
    EXPECT_EQ(m.slots[1].assign[24].kind, kQoInputPadAnaloguePos);
    EXPECT_EQ(m.slots[1].assign[24].index, 6);
    EXPECT_EQ(m.slots[1].assign[25].index, 7);
    // Variant 1 of a pad: none without the fallback, the default pad record.
    EXPECT_EQ(QoInputApplyMappingFor(1, 1, 1, 0, 0, 0), 0);
    EXPECT_EQ(QoInputApplyMappingFor(1, 1, 1, 0, 0, 1), 1);
    // A device with no record is left unmapped.
    m.slots[5].product = plat::com::Guid{0x12345678, 0, 0, {}};
    m.slots[5].kind = kQoInputKindDInput;
    EXPECT_EQ(QoInputApplyMappingFor(7, 5, -1, 0, 0, 1), 0);
}

// Builds a record back from live assignments, the reverse of applying one. Controls that share an
// accumulator meet in one analogue entry, and controls with a bit below 16 fill the digital entry
// of that bit.
TEST_F(MappingTest, BuildingARecordFollowsControlTypesAndEmptiesHalfPairs) {
    QoControllerManager& m = Start();
    QoInputRegisterControl(kQoControlNegative, 0, -1, 0);  // 0
    QoInputRegisterControl(kQoControlPositive, 0, -1, 0);  // 1
    QoInputRegisterControl(kQoControlNegative, 1, -1, 0);  // 2: half a key pair
    QoInputRegisterControl(kQoControlPressure, 2, 20, 0);  // 3: bit 20
    QoInputRegisterControl(kQoControlNegative, 3, 5, 0);   // 4
    QoInputRegisterControl(kQoControlPositive, 3, -1, 0);  // 5
    // Only the negative half of the pair is assigned at first. The record still names the positive
    // kind, so one entry can describe both directions of an axis.
    QoInputSetAssignment(0, 4, 0, 0, kQoInputPadAnalogueNeg, 0);
    QoPadMapping r;
    m.BuildMapping(4, &r, 0, 0, 0);
    EXPECT_EQ(r.analogue[0].kind, kQoInputPadAnaloguePos);  // the pair's other kind
    QoInputSetAssignment(1, 4, 0, 0, kQoInputPadAnaloguePos, 0);
    // Control 2 has no positive partner on accumulator 1, so this key is half a pair and the whole
    // entry is emptied instead of being kept with one key.
    QoInputSetAssignment(2, 4, 0, 0, kQoInputKeyDigital, 44);
    QoInputSetAssignment(3, 4, 0, 0, kQoInputPadDigital, 9);
    // Controls 4 and 5 share accumulator 3, so keys 30 and 32 join as a key pair in analogue[3].
    // Control 4 also carries bit 5, so its key appears a second time in digital[5].
    QoInputSetAssignment(4, 4, 0, 0, kQoInputKeyDigital, 30);
    QoInputSetAssignment(5, 4, 0, 0, kQoInputKeyDigital, 32);
    // Four bytes take the terminator along with the three letters.
    std::memcpy(m.slots[4].name, "Pad", 4);
    m.slots[4].product = plat::com::Guid{0xABCD1234, 2, 3, {1, 2, 3, 4, 5, 6, 7, 8}};
    m.slots[4].buttons = 12;
    // The last argument becomes the record's variant, 3 here, while name, product and button count
    // are taken from the slot.
    m.BuildMapping(4, &r, 0, 0, 3);
    EXPECT_EQ(r.analogue[0].kind, kQoInputPadAnaloguePos);
    EXPECT_EQ(r.analogue[0].first, 0);
    EXPECT_EQ(r.analogue[1].kind, 0);  // {10, 44, 255} came out {0, 0, 0}
    EXPECT_EQ(r.analogue[1].first, 0);
    EXPECT_EQ(r.analogue[2].kind, 0);  // {11, 255, 9}: half empty, {0, 0, 0}
    EXPECT_EQ(r.analogue[2].second, 0);
    EXPECT_EQ(r.analogue[3].kind, kQoInputKeyAnaloguePair);
    EXPECT_EQ(r.analogue[3].first, 30);
    EXPECT_EQ(r.analogue[3].second, 32);
    EXPECT_EQ(r.analogue[4].kind, 0);
    // Only bit 5 is filled. Control 3 is assigned too, but its bit 20 lies beyond the sixteen
    // digital entries and leaves no trace among them.
    for (int32_t bit = 0; bit < 16; ++bit)
        EXPECT_EQ(r.digital[bit].kind, bit == 5 ? kQoInputKeyDigital : 0) << bit;
    EXPECT_STREQ(r.name, "Pad");
    EXPECT_EQ(r.productId, 0xABCD1234u);
    EXPECT_EQ(r.guidField3, 3u);
    EXPECT_EQ(r.buttons, 12);
    EXPECT_EQ(r.variant, 3);
}

TEST_F(MappingTest, DumpPrintsRecordZeroAsAnInitialiser) {
    char text[2048] = "";
    QoPadMappingDump(text, sizeof text, &g_qoPadMappingBuiltIn[0]);
    EXPECT_STREQ(text,
                 "\t\"USB Joystick     \",\t0x30e8f,0,0, {0,0,'P','I','D','V','I','D'}, //Guid "
                 "stuff\n"
                 "\t12,1,4,32,0,0,0,0,\t//NumButtons etc.\n"
                 "\tPADANALOGUEPOS,0,0, PADANALOGUEPOS,1,1, PADANALOGUEPOS,5,5, "
                 "PADANALOGUEPOS,2,2, //analogue thumb sticks\n"
                 "\tNOTSET,0,0, NOTSET,0,0, NOTSET,0,0, NOTSET,0,0, //analogue shoulder buttons\n"
                 "\tPADDIGITAL,4, PADDIGITAL,5, PADDIGITAL,6, PADDIGITAL,7, //l2,r2,l1,r1\n"
                 "\tPADDIGITAL,0, PADDIGITAL,1, PADDIGITAL,2, PADDIGITAL,3, "
                 "//rup,rright,rdown,rleft\n"
                 "\tPADDIGITAL,8, PADDIGITAL,10, PADDIGITAL,11, PADDIGITAL,9, "
                 "//select,l3,r3,start\n"
                 "\tPADDIGITAL,128, PADDIGITAL,129, PADDIGITAL,130, PADDIGITAL,131, "
                 "//lup,lright,ldown,lleft\n");
    // A small buffer is cut, never overrun.
    char small[16] = "ab";
    // The return value is the length actually held: 15 characters and the terminator fill the 16
    // bytes.
    EXPECT_EQ(QoPadMappingDump(small, sizeof small, &g_qoPadMappingBuiltIn[0]), 15);
    EXPECT_EQ(std::strlen(small), 15u);
    // No size is passed for the identifier, so the buffer must have room for the longest name by
    // itself.
    char id[64];
    QoPadMappingIdentifier(&g_qoPadMappingBuiltIn[2], id);
    EXPECT_STREQ(id, "ControllerXbox360WirelessReceiverforWindows");
    EXPECT_STREQ(QoPadMappingKindName(13), "FORCEDMOUSEY");
}

TEST_F(MappingTest, LookupsByNameAndProduct) {
    QoControllerManager& m = Start();
    // Spot checks of the built-in table.
    const QoPadMapping* t = g_qoPadMappingBuiltIn;
    // The tests pick built-in records by index, so the order of the table matters as much as its
    // contents. A record inserted in the middle would move the ones after it and show up here.
    EXPECT_EQ(t[9].digital[4].index, 72);
    EXPECT_EQ(t[10].digital[4].kind, kQoInputMouseDigital);
    // An entry may hold an index although its kind is 0, as here with 6. Whether an entry is empty
    // must be told from the kind, not from the index.
    EXPECT_EQ(t[24].digital[0].kind, 0);
    EXPECT_EQ(t[24].digital[0].index, 6);
    EXPECT_EQ(t[11].analogue[2].kind, 0);
    EXPECT_EQ(t[11].analogue[2].first, 5);
    EXPECT_EQ(t[25].productId, 0xB304044Fu);
    EXPECT_EQ(t[16].padValue, 10);
    EXPECT_STREQ(t[4].name, "Rockfire PSX\\USB Bridge");
    for (const QoPadMapping& r : g_qoPadMappingBuiltIn)
        EXPECT_TRUE(QoPadMappingValid(r)) << r.name;
    EXPECT_EQ(QoPadMappingFindByName(1, "keyboard"), &g_qoPadMappingBuiltIn[7]);
    // The first argument selects the tables to search: 1 reaches the built-in records, while 2
    // leaves them out and finds nothing.
    EXPECT_EQ(QoPadMappingFindByName(2, "keyboard"), nullptr);
    m.customB[3] = g_qoPadMappingBuiltIn[12];
    // The same record now stands in the built-in table and in customB. A search with 7 returns the
    // customB copy, so a custom record hides the built-in one of that name.
    EXPECT_EQ(QoPadMappingFindByName(7, "SAITEK P2900 WIRELESS PAD"), &m.customB[3]);
    EXPECT_EQ(QoPadMappingFindByProduct(g_qoPadMappingBuiltIn, kQoPadMappingBuiltInCount,
                                        &g_qoPadMappingBuiltIn[10]),
              10);
    // Without a table argument the search covers the stored records, which are still empty, and -1
    // means not found. After the stores below the same call gives index 0.
    EXPECT_EQ(QoPadMappingFindByProduct(&g_qoPadMappingBuiltIn[10]), -1);
    // The result is the index where the record went. Record 10 takes 0, record 9 takes 1, and
    // record 10 stored again returns to 0 and uses up no third place.
    EXPECT_EQ(QoInputStoreMapping(&g_qoPadMappingBuiltIn[10]), 0);
    EXPECT_EQ(QoInputStoreMapping(&g_qoPadMappingBuiltIn[9]), 1);
    EXPECT_EQ(QoInputStoreMapping(&g_qoPadMappingBuiltIn[10]), 0);  // replaces
    EXPECT_EQ(QoPadMappingFindByProduct(&g_qoPadMappingBuiltIn[10]), 0);
}

TEST_F(MappingTest, TableAIsWrittenWholeAndReadBackCheckingEveryRecord) {
    QoControllerManager& m = Start();
    EXPECT_EQ(QoInputStoreMapping(&g_qoPadMappingBuiltIn[1]), 0);
    // An unchanged copy of record 3, stored so that table A has two used records when it is saved.
    // The damage is done later, in the file's bytes.
    QoPadMapping bad = g_qoPadMappingBuiltIn[3];
    EXPECT_EQ(QoInputStoreMapping(&bad), 1);
    ASSERT_EQ(QoInputSaveMappings(), 1);
    // Opened at the end, so that tellg gives the size of the file.
    std::ifstream in(MappingPath(), std::ios::binary | std::ios::ate);
    ASSERT_TRUE(in.good());
    // The whole table is written, used or not: 64 records of 156 bytes make 9984, although only
    // two were stored.
    EXPECT_EQ(int(in.tellg()), 64 * 156);
    in.close();

    // Reset loads it again.
    m.Reset();
    EXPECT_EQ(std::memcmp(&m.customA[0], &g_qoPadMappingBuiltIn[1], sizeof(QoPadMapping)), 0);

    // Damaged records are dropped one by one.
    struct Damage {
        size_t offset;
        uint8_t value;
    };
    // Offsets count from the start of the second record: 101 + 2 * 3 = 107 gets the value 40, and
    // 124 + 2 * 5 = 134 gets 200. Offset 63 is a marker for the name case, which overwrites the
    // first 64 bytes and so leaves no terminator there.
    for (const Damage& d :
         {Damage{100, 14}, Damage{101 + 2 * 3, 40}, Damage{124 + 2 * 5, 200}, Damage{63, 'x'}}) {
        SCOPED_TRACE(d.offset);
        // The data keeps the full table size. With any other size the file would be ignored as a
        // whole, and the check of single records would not be reached.
        std::string data(64 * 156, '\0');
        std::memcpy(data.data(), &g_qoPadMappingBuiltIn[1], 156);
        std::memcpy(data.data() + 156, &g_qoPadMappingBuiltIn[3], 156);
        if (d.offset == 63)
            std::memset(data.data() + 156, 'x', 64);
        else
            data[156 + d.offset] = char(d.value);
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before Reset reads it.
        std::ofstream(MappingPath(), std::ios::binary) << data;
        m.Reset();
        // The undamaged first record must survive while its neighbour is dropped, which shows that
        // one bad record does not spoil the rest of the file.
        EXPECT_EQ(m.customA[0].productId, g_qoPadMappingBuiltIn[1].productId);
        EXPECT_EQ(m.customA[1].productId, 0u);
    }
    // A file of the wrong size is ignored.
    std::ofstream(MappingPath(), std::ios::binary) << std::string(64 * 156 + 1, '\0');
    m.Reset();
    // The loop above left record 1 here, so a zero shows that Reset empties the table even when it
    // then ignores the file.
    EXPECT_EQ(m.customA[0].productId, 0u);
    std::ofstream(MappingPath(), std::ios::binary) << "short";
    m.Reset();
    EXPECT_EQ(m.customA[0].productId, 0u);
}

TEST_F(MappingTest, NoUserFolderWritesNothing) {
    Start();
    // A null value removes the variable. All three go, so that no folder can be worked out from
    // the others, and the save reports 0 where a successful one reports 1.
    env.set("QO_USER_ROOT", nullptr);
    env.set("HOME", nullptr);
    env.set("XDG_DOCUMENTS_DIR", nullptr);
    EXPECT_EQ(QoInputSaveMappings(), 0);
}

TEST_F(MappingTest, SettingUpAPlayerMakesTheirOwnRecord) {
    QoControllerManager& m = Start();
    RegisterGameControls();
    // Neither player has a record of their own: each gets one built from
    // the keyboard record of their slot, stored in table A.
    EXPECT_EQ(QoInputSetupPlayer(1), 1);
    // Player 1 takes slot 10 and becomes its owner, so player 2, set up next, gets the other
    // keyboard slot, 11.
    EXPECT_EQ(QoPlayerDeviceTable[1].deviceSlot, 10);
    EXPECT_EQ(QoPadSlotTable[10].owner, 1);
    EXPECT_EQ(QoInputSetupPlayer(2), 1);
    EXPECT_EQ(QoPlayerDeviceTable[2].deviceSlot, 11);
    // The variant holds the player's number, and the product id tells the keyboard slots apart, 1
    // for slot 10 and 2 for slot 11. The two records thus stand side by side in table A.
    EXPECT_EQ(m.customA[0].variant, 1);
    EXPECT_EQ(m.customA[0].productId, 1u);
    EXPECT_EQ(m.customA[1].variant, 2);
    EXPECT_EQ(m.customA[1].productId, 2u);
    // Now player 1's own record is found at once.
    QoPadSlotTable[10] = QoPadSlotRecord{0, -1};
    EXPECT_EQ(QoInputSetupPlayer(1), 1);
    // The third place is still empty: the second set-up of player 1 used the stored record and
    // added none.
    EXPECT_EQ(m.customA[2].productId, 0u);
    // The assignments are kept twice, by player and by slot. Key 30 is read from player 2's copy
    // and key 32 from that of slot 11, so both must have been filled.
    EXPECT_EQ(m.playerAssign[2][0].index, 30);
    EXPECT_EQ(m.slots[11].assign[1].index, 32);
    std::ifstream in(MappingPath(), std::ios::binary);
    EXPECT_TRUE(in.good());

    // Both on keyboards: conflicts between their keys.
    EXPECT_EQ(QoInputKeyConflict(2, 3, kQoInputKeyDigital, 30), 0);
    // A result of 1 means the key is free and 0 that it is taken. The second argument is a mask of
    // the players to compare with: 3 takes in player 1, who holds key 30, and 1 leaves them out.
    EXPECT_EQ(QoInputKeyConflict(2, 3, kQoInputKeyDigital, 99), 1);
    EXPECT_EQ(QoInputKeyConflict(2, 1, kQoInputKeyDigital, 30), 1);  // player 1 not counted
    m.excludedKeys[0] = 99;
    // A key on the excluded list counts as taken for everyone: 99 was free three lines earlier.
    EXPECT_EQ(QoInputKeyConflict(2, 3, kQoInputKeyDigital, 99), 0);
    m.ApplyMapping(&g_qoPadMappingBuiltIn[8], 10, 1, 1);
    EXPECT_EQ(QoInputResolveConflicts(2, 3), 1);
    EXPECT_EQ(m.playerAssign[2][0].kind, 0);  // A, player 1's too
    // The list ends with -1. Controls 8 and 9 are given keys 77 and 78, which clash with nothing,
    // so resolving for player 2 now returns 0.
    const int8_t list[] = {8, 9, -1};
    QoInputSetControlList(list);
    m.playerAssign[2][8] = QoInputAssignment{7, 77};
    m.playerAssign[2][9] = QoInputAssignment{7, 78};
    EXPECT_EQ(QoInputResolveConflicts(2, 3), 0);
    EXPECT_EQ(QoInputResolveConflicts(0, 3), 0);  // no keyboard
}

TEST_F(MappingTest, ChecksumAndControlHelpers) {
    QoControllerManager& m = Start();
    // The empty state hashes as 256 zero steps, which is 4 players times 32 controls times 2
    // values, a kind and an index.
    const uint32_t empty = QoInputMappingChecksum();
    uint32_t h = 0;
    for (int i = 0; i < 256; ++i)
        h = QoInputHashStep(h, 0);
    EXPECT_EQ(empty, h);
    // Changes the last entry's index and later the first entry's kind, so both ends and both
    // values are seen to count. The index is put back in between, so that the second check rests
    // on one change.
    m.playerAssign[3][31].index = 1;
    EXPECT_NE(QoInputMappingChecksum(), empty);
    m.playerAssign[3][31].index = 0;
    m.playerAssign[0][0].kind = 1;
    EXPECT_NE(QoInputMappingChecksum(), empty);

    for (int i = 0; i < 33; ++i)
        QoInputRegisterControl(kQoControlPressure, i < 8 ? i : -1, i, 0);
    // The table holds 32 controls and the 33rd registration is dropped. Control i sits on bit i,
    // and only controls 0 to 7 have an accumulator as well.
    EXPECT_EQ(m.controlCount, 32);
    struct Case {
        uint32_t bits, accumulators;
        int32_t control;
    };
    // A request must name exactly one bit or one accumulator. 1 << 3 gives control 3 and
    // accumulator 7 gives control 7. Two bits (3) give -4, two accumulators (6) give -5, both
    // sorts at once -3, nothing at all -2, and accumulator 9, which no control uses, -1.
    for (const Case& c : {Case{1u << 3, 0, 3}, Case{3, 0, -4}, Case{0, 1u << 7, 7}, Case{0, 6, -5},
                          Case{1, 1, -3}, Case{0, 0, -2}, Case{0, 1u << 9, -1}})
        EXPECT_EQ(QoInputControlFromRequest(c.bits, c.accumulators), c.control);
    EXPECT_EQ(QoInputAssignByBit(4, 2, 0, 0, 1, 128), 4);
    // No control sits on bit 40, and the miss is reported as the control count, 32, not as -1.
    EXPECT_EQ(QoInputAssignByBit(40, 2, 0, 0, 1, 128), 32);
    // Control 4 was given index 128 just above, and the filter takes the matching bit 12 out of
    // the mask: 0xF000 becomes 0xE000, and the other three bits pass.
    EXPECT_EQ(QoInputHatFilter(2, 4, 0xF000u), 0xE000u);
    // The argument is a bit, not an accumulator: control 9 was registered with accumulator -1 and
    // bit 9.
    EXPECT_EQ(QoInputFindPressureControl(9), 9);
    // The controls above were all registered as pressure controls, so a search for another type
    // finds nothing.
    EXPECT_EQ(QoInputFindControl(1, 0), -1);
    QoInputClearAssignments(2, 0, 0);
    EXPECT_EQ(QoInputAssignmentKind(2, 0, 0, 4), 0);
}

// ---------------------------------------------------------------------------
// Rumble and the prompt player

TEST_F(MappingTest, MotorsScaleTheLowGainAndSwitchTheHighOne) {
    QoControllerManager& m = Start();
    // The low motor is scaled by value / 256: 65535 * 255 / 256 is 65279 after the fraction is
    // cut. The high motor has no strength of its own and gets either its full gain or 0.
    m.slots[0].motorLowGain = 65535;
    m.slots[0].motorHighGain = 40000;
    const uint32_t first = QoPadSetMotors(0, 1, 255);
    EXPECT_EQ(QoPadSetMotors(0, 0, 0), first);
    // Slot 5 is refused with a non-zero result and reaches no motor, so the log below holds three
    // calls and not four.
    EXPECT_NE(QoPadSetMotors(5, 1, 255), 0u);
    QoPadSetMotors(0, 1, 0);
    auto calls = hl::motorCalls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].low, 65279);
    EXPECT_EQ(calls[0].high, 40000);
    EXPECT_EQ(calls[1].high, 0);
    EXPECT_EQ(calls[2].low, 0);
    EXPECT_EQ(calls[2].high, 40000);
}

TEST_F(MappingTest, ThePromptStackHoldsThirtyTwo) {
    EXPECT_EQ(QoInputGetPromptDevice(), -1);
    EXPECT_EQ(QoInputPopPromptDevice(), -1);
    // A push returns the device that was current before it: -1 for the first, then the value
    // pushed one step earlier.
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ(QoInputPushPromptDevice(i % 4), i == 0 ? -1 : (i - 1) % 4);
    // The 33rd push is refused. It returns the current device, 31 % 4 = 3, and leaves it in place,
    // so the pops below still match the 32 accepted pushes.
    EXPECT_EQ(QoInputPushPromptDevice(2), 3);
    EXPECT_EQ(QoInputGetPromptDevice(), 3);
    // A pop returns the device it brings back, not the one it removes: the first gives 30 % 4 = 2
    // and the last gives -1, the state before any push.
    for (int i = 31; i >= 0; --i)
        EXPECT_EQ(QoInputPopPromptDevice(), i == 0 ? -1 : (i - 1) % 4);
    QoPlayerDeviceTable[1] = QoPlayerDevice{12, 1, 0};
    QoPadSlotTable[12].active = 1;
    EXPECT_TRUE(QoInputPlayerIsKeyboard(1));
    EXPECT_TRUE(QoInputPlayerIsMouseKeyboard(1));
    EXPECT_FALSE(QoInputPlayerIsXInput(1));
    EXPECT_FALSE(QoInputPlayerIsKeyboard(4));
}

TEST_F(MappingTest, PlayerRumbleFindsThePlayersPad) {
    QoControllerManager& m = Start();
    // A low gain of 256 cancels the division by 256, so the strengths 100 and 50 arrive at the
    // motor unchanged.
    m.slots[2].motorLowGain = 256;
    m.slots[2].motorHighGain = 7;
    // No device assigned: -1 and no motor call.
    EXPECT_EQ(QoPlayerRumble(1, 100, 1), -1);
    // Player 4 is outside the table of four and is answered like a player without a device.
    EXPECT_EQ(QoPlayerRumble(4, 100, 1), -1);
    EXPECT_TRUE(hl::motorCalls().empty());
    // An active XInput pad rumbles directly.
    QoPlayerDeviceTable[1] = QoPlayerDevice{2, 1, 0};
    QoPadSlotTable[2].active = 1;
    QoPlayerRumble(1, 100, 1);
    // Assigned but not active: through the assignment all the same.
    QoPadSlotTable[2].active = 0;
    QoPlayerRumble(1, 50, 0);
    auto calls = hl::motorCalls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].user, 2u);
    EXPECT_EQ(calls[0].low, 100);
    EXPECT_EQ(calls[0].high, 7);
    EXPECT_EQ(calls[1].user, 2u);
    EXPECT_EQ(calls[1].low, 50);
    EXPECT_EQ(calls[1].high, 0);
    // A keyboard has no motors: the motor call's refusal comes back.
    QoPlayerDeviceTable[0] = QoPlayerDevice{10, 1, 0};
    QoPadSlotTable[10].active = 1;
    EXPECT_NE(QoPlayerRumble(0, 100, 1), 0);
    // Still two calls: the keyboard slot is turned away before the motor backend is reached.
    EXPECT_EQ(hl::motorCalls().size(), 2u);
}

TEST_F(MappingTest, PadStateResetClearsTheSelectionAndOptionallyTheCaptures) {
    QoPadStateReset(0);  // no manager yet: the prompt player all the same
    QoControllerManager& m = Start();
    // The values are written again on each pass, because the first reset has already cleared them.
    for (int keep = 0; keep < 2; ++keep) {
        QoInputSetPromptDevice(2);
        g_qoInputDevices.firstDInputSlot = 5;
        m.keyboardPair = 1;
        m.mappingVariant = 3;
        m.capture[7].digitalKind = 1;
        m.previousCapture[13].analogueIndex = 4;
        QoPadStateReset(keep);
        EXPECT_EQ(QoInputGetPromptDevice(), -1);
        EXPECT_EQ(g_qoInputDevices.firstDInputSlot, -1);
        EXPECT_EQ(QoInputGetKeyboardPair(), -1);
        EXPECT_EQ(m.mappingVariant, 0);
        // Only the captures depend on the argument: 0 clears both the current and the previous
        // ones, 1 keeps them. The selection above is cleared either way.
        EXPECT_EQ(m.capture[7].digitalKind, keep ? 1 : 0) << keep;
        EXPECT_EQ(m.previousCapture[13].analogueIndex, keep ? 4 : 0) << keep;
    }
}

// ---------------------------------------------------------------------------
// Names

TEST_F(MappingTest, KeyNamesFollowTheLayoutAndTheLanguage) {
    Start();
    g_zuboapiText.texts = dummyTexts;
    struct Case {
        uint32_t layout;
        int32_t language;
        int32_t key;
        const char* name;
    };
    // The layout decides the letters, whatever the language is. French 0x040C puts A on key 16 and
    // Q on key 30, and German 0x0407 puts Z on key 21 and Y on key 44 even when the language is
    // English.
    for (const Case& c :
         {Case{0x040C040C, FRENCH, 16, "A"}, Case{0x040C040C, FRENCH, 30, "Q"},
          Case{0x040C040C, FRENCH, 1, "Esc"}, Case{0x040C040C, ENGLISH, 1, "Esc"},
          Case{0x04070407, ENGLISH, 21, "Z"}, Case{0x04070407, ENGLISH, 44, "Y"},
          Case{0x04070407, GERMAN, 28, "Enter"}, Case{0x04070407, GERMAN, 26, "ü"},
          Case{0x04130413, DUTCH, 14, "Backspace"}, Case{0x04090409, ENGLISH, 14, "BackSpace"},
          Case{0x04090409, ENGLISH, 56, "L.Alt"}, Case{0x04090409, ENGLISH, 209, "Pd. Down"},
          Case{0x04190419, RUSSIAN, 141, "Num. ="}, Case{0x04070707, GERMAN, 53, "."},
          Case{0x0409ABCD, ENGLISH, 43, "\\"},    // by the handle's high half
          Case{0x99999999, SWEDISH, 39, "Ö"}}) {  // by the language
        SCOPED_TRACE(c.key);
        hl::setKeyboardLayout(c.layout);
        QoSetLanguage(c.language);
        g_zuboapiText.texts = c.language == ENGLISH ? dummyTexts + 1 : dummyTexts;
        // The names are a table made from the layout and language in force at this call, so both
        // must be set first. A later change shows only after another build.
        QoInputBuildKeyNames();
        EXPECT_STREQ(QoInputGetKeyNames()[c.key], c.name);
    }
    hl::setKeyboardLayout(0x04070407);
    EXPECT_EQ(QoInputKeyboardLanguage(), GERMAN);
    EXPECT_EQ(QoInputGetKeyboardLayout(), 0x04070407u);
    hl::setKeyboardLayout(0x04090999);
    // The high half is 0x0409 again, but the language query does not fall back on it as the key
    // names do, and an unknown low half gives -1.
    EXPECT_EQ(QoInputKeyboardLanguage(), -1);
}

TEST_F(MappingTest, ControlNamesByKind) {
    QoControllerManager& m = Start();
    RegisterGameControls();
    // XInput pad: stick directions and the hat.
    QoInputApplyDefaultPadMapping(0);
    // Controls 0 and 1 get the same kind and axis. Left or right in the name comes from the
    // control's own type, negative or positive, not from the assignment.
    m.slots[0].assign[0] = QoInputAssignment{kQoInputPadAnaloguePos, 0};
    m.slots[0].assign[1] = QoInputAssignment{kQoInputPadAnaloguePos, 0};
    EXPECT_EQ(Name(0, 0), "(Left Stick Left)");
    EXPECT_EQ(Name(0, 1), "(Left Stick Right)");
    EXPECT_EQ(Name(0, 14), "(Button A)");
    // DirectInput axes and buttons.
    m.slots[5].assign[3] = QoInputAssignment{kQoInputPadAnaloguePos, 1};
    m.slots[5].assign[2] = QoInputAssignment{kQoInputPadAnaloguePos, 6};
    // Button indexes count from 0 and their names from 1, so 12 reads as Button 13. Indexes from
    // 128 up are the hat's directions, and 131 is left.
    m.slots[5].assign[8] = QoInputAssignment{kQoInputPadDigital, 12};
    m.slots[5].assign[9] = QoInputAssignment{kQoInputPadDigital, 131};
    EXPECT_EQ(Name(5, 3), "(Y Axis High)");
    EXPECT_EQ(Name(5, 2), "(Analogue 6 (Low))");
    m.slots[5].assign[3] = QoInputAssignment{kQoInputPadAnaloguePos, 6};
    EXPECT_EQ(Name(5, 3), "(Analogue 6 (High))");
    EXPECT_EQ(Name(5, 8), "(Button 13)");
    EXPECT_EQ(Name(5, 9), "(Hat Left)");
    // Mouse and keys.
    m.slots[10].assign[0] = QoInputAssignment{kQoInputMouseMovePos, 0};
    m.slots[10].assign[1] = QoInputAssignment{kQoInputMouseMovePos, 0};
    m.slots[10].assign[12] = QoInputAssignment{kQoInputMouseDigital, 1};
    m.slots[10].assign[13] = QoInputAssignment{kQoInputMouseDigital, 5};
    m.slots[10].assign[15] = QoInputAssignment{kQoInputForcedMouseY, 0};
    m.slots[10].assign[16] = QoInputAssignment{kQoInputKeyDigital, 57};
    EXPECT_EQ(Name(10, 0), "(Mouse Left)");
    EXPECT_EQ(Name(10, 1), "(Mouse Right)");
    EXPECT_EQ(Name(10, 12), "(Mouse Right Button)");
    EXPECT_EQ(Name(10, 13), "(Mouse Button 6)");
    EXPECT_EQ(Name(10, 15), "(Mouse Down)");
    EXPECT_EQ(Name(10, 16), "(Space)");
    // Only 24 controls are registered, so 30 names nothing and gets the text for an unassigned
    // control.
    EXPECT_EQ(Name(10, 30), "(No Input)");
    // Three characters and the terminator fill a capacity of 4, so the closing bracket is lost
    // too.
    EXPECT_EQ(Name(10, 16, 4), "(Sp");  // cut to the capacity

    // Menu mode names the fixed keys on keyboard slots.
    m.menuMode = 1;
    // Control 14 has no assignment on slot 10, so the name can only come from the fixed menu keys.
    // The pad slot next to it keeps its own name.
    EXPECT_EQ(Name(10, 14), "(Enter)");
    EXPECT_EQ(Name(0, 14), "(Button A)");
    m.menuMode = 0;

    // Pad-button words for players and the prompt player.
    QoPlayerDeviceTable[0] = QoPlayerDevice{0, 1, 0};
    QoPadSlotTable[0].active = 1;
    char text[64];
    EXPECT_EQ(QoInputPadButtonName("PadUp", text, sizeof text, -1), 0);
    EXPECT_STREQ(text, "(Hat Up)");
    // An unknown word is no error: it comes back with a mark appended and the result is still 0.
    EXPECT_EQ(QoInputPadButtonName("jump", text, sizeof text, 0), 0);
    EXPECT_STREQ(text, "jump<?>");
    // The buffer still holds the previous name, so an empty text shows that control -1 clears it.
    QoInputPlayerControlName(0, -1, text, sizeof text);
    EXPECT_STREQ(text, "");
}

TEST_F(MappingTest, TheGameCallbackNamesGlyphsWithinTheCapacity) {
    QoControllerManager& m = Start();
    RegisterGameControls();
    QoInputApplyDefaultPadMapping(0);
    char text[8];
    // A result of 1 says that the text stands for a glyph and 0 that it is a plain name. No
    // callback is set yet, so a placeholder is written.
    EXPECT_EQ(QoInputSlotControlName(0, 300, text, sizeof text, 0, 0), 1);
    EXPECT_STREQ(text, "GFX?");
    // The callback must stay within the capacity it is given. For value 1 it writes nothing, which
    // makes the caller fall back to the plain name and return 0.
    QoInputSetNameCallback([](int32_t value, char* out, int32_t capacity) {
        if (value != 1)
            std::snprintf(out, size_t(capacity), "[glyph %d and more]", value);
    });
    // The buffer has 8 bytes, so seven characters of the glyph text remain before the terminator.
    EXPECT_EQ(QoInputSlotControlName(0, 14, text, sizeof text, 0, 0), 1);
    EXPECT_STREQ(text, "[glyph ");
    EXPECT_EQ(QoInputSlotControlName(0, 13, text, sizeof text, 0, 0), 0);  // button 1
    EXPECT_STREQ(text, "(Button");
    m.slots[0].assign[0] = QoInputAssignment{kQoInputPadAnaloguePos, 6};  // v 12
    char wide[64];
    EXPECT_EQ(QoInputSlotControlName(0, 0, wide, sizeof wide, 0, 0), 1);
    EXPECT_STREQ(wide, "[glyph 10 and more]");
    // Asked for directly with its pair of brackets, the same control gives its plain name and 0,
    // although the callback is still set.
    EXPECT_EQ(QoInputControlName(0, 0, wide, sizeof wide, 0, 0, 0, 0, "()"), 0);
    EXPECT_STREQ(wide, "(Left Trigger)");
}

// ---------------------------------------------------------------------------
// The debug log window

TEST(DebugLogWindow, ConstructionSetsTheStyleAndBuildsTheFrame) {
    // The window is one global object and this test has no fixture, so it resets the report state
    // itself at both ends.
    QoReportResetForTests();
    QoDebugLog.Construct(0);
    EXPECT_STREQ(QoDebugLog.fontName, "Arial");
    EXPECT_EQ(QoDebugLog.fontSize, 12);
    EXPECT_EQ(QoDebugLog.panelColour, 0xFF3E4637u);
    EXPECT_EQ(QoDebugLog.styleSource, &QoDebugLog);
    EXPECT_EQ(QoDebugLog.fileOpen, 0);
    // The faces: quad 3 of the text panel and of the input line.
    const QoDebugLogVertex* panel = &QoDebugLog.frame[1][12];
    // Vertex 0 is the top left corner, 2 the bottom right and 5 the bottom left, so the face spans
    // 106 to 594 across and 116 to 459 down.
    EXPECT_EQ(panel[0].x, 106.0f);
    EXPECT_EQ(panel[0].y, 116.0f);
    EXPECT_EQ(panel[2].x, 594.0f);
    EXPECT_EQ(panel[2].y, 459.0f);
    EXPECT_EQ(panel[5].x, 106.0f);
    EXPECT_EQ(panel[5].y, 459.0f);
    EXPECT_EQ(panel[0].colour, 0xFF3E4637u);
    const QoDebugLogVertex* line = &QoDebugLog.frame[2][12];
    EXPECT_EQ(line[0].y, 466.0f);
    EXPECT_EQ(line[2].x, 594.0f);
    EXPECT_EQ(line[2].y, 494.0f);
    EXPECT_EQ(QoDebugLog.frame[0][0].colour, 0xFF2D3128u);
    EXPECT_EQ(QoDebugLog.frame[0][0].z, 0.5f);
    EXPECT_EQ(QoDebugLog.frame[0][0].rhw, 1.0f);

    QoDebugLog.Printf(1, 2, 3, 4, "%s %d", "four", 4);
    EXPECT_STREQ(QoDebugLogLine(), "four 4");
    QoDebugLog.Printf(1, "one %d", 1);
    EXPECT_STREQ(QoDebugLogLine(), "one 1");
    // A null format is ignored and leaves the last line as it was.
    QoDebugLog.Printf(1, nullptr);
    EXPECT_STREQ(QoDebugLogLine(), "one 1");
    QoReportResetForTests();
}

}  // namespace

namespace {

// Changes the working folder and starts the file layer: its own process.
TEST(DebugLogWindowIsolated, LoggingOpensTheLogFileWithItsFirstLine) {
    PcScratch scratch;
    ASSERT_TRUE(plat::os::setCurrentDirectory(scratch.path().c_str()));
    uintptr_t cursor = 0;
    ASSERT_EQ(QoFileInitEx(&cursor, &cursor, 0, 0, 0), 1);
    QoReportResetForTests();
    // The file layer has to be running before this, because an argument of 1 opens the log through
    // it. With 0, as in the test above, no file is opened.
    QoDebugLog.Construct(1);
    ASSERT_EQ(QoDebugLog.fileOpen, 1);
    EXPECT_EQ(QoDebugLog.open, 1);
    // Closed before the file is read back, so that the first line has reached the disk.
    QoFileClose(QoDebugLog.fileHandle);
    // The file layer chooses the name's case on disk.
    std::ifstream in(plat::os::resolvePath("Log.txt"), std::ios::binary);
    // The extra brackets around the first iterator keep the line from being parsed as a function
    // declaration.
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "-- Log Started --\n\n");
    QoReportResetForTests();
}

}  // namespace
