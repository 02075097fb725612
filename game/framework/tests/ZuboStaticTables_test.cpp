/*
 * Checks tables and built-in texts entry by entry against values written out here, so a deliberate
 * change to a table has to be made in both places. The joint, ledge and text tests each call the
 * function that sets up their table before reading it. The map location test needs no such call:
 * it reads the spare location as it stands and builds one more to check the name limit. The tests
 * share no fixture, so each can run alone.
 */
#include "davade/qocore/qonamelookup.h"
#include "davade/qocore/qotexttable.h"
#include "davade/qofile/qogametext.h"
#include "davade/qofile/qogametextlabels.h"
#include "game/bosses/BossJoints.h"
#include "game/builder/BuilderGrid.h"
#include "game/frontend/MapLocation.h"
#include "game/gizmos/LedgePieces.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

TEST(BossJoints, TablesByNameAndValue) {
    BossJoints_Init();
    // Lookup by value: 6 has a name, while 7 is outside the table and gives null.
    EXPECT_STREQ(QoNameTableName(g_bossLeftArmJoints, 6), "LeftWeapon");
    EXPECT_EQ(QoNameTableName(g_bossLeftArmJoints, 7), nullptr);
    // The query is all lower case and still has to find its joint.
    EXPECT_EQ(QoNameTableFind(g_bossRightArmJoints, "rightforearmroll"), 4);
    EXPECT_EQ(QoNameTableFind(g_bossHeadJoints, "Neck"), 1);
    // A name the table does not hold gives -1, the same value its end entry carries.
    EXPECT_EQ(QoNameTableFind(g_bossHeadJoints, "LeftHand"), -1);
    // Each table has one entry more than its joint count, so indexing with the count reaches the
    // end entry and stays inside the array.
    const QoNameTableEntry* ends[] = {&g_bossLeftArmJoints[kBossArmJoints],
                                      &g_bossRightArmJoints[kBossArmJoints],
                                      &g_bossHeadJoints[kBossHeadJoints]};
    for (const QoNameTableEntry* end : ends) {
        EXPECT_EQ(end->hash, 0);
        EXPECT_EQ(end->value, -1);
        EXPECT_EQ(end->name, nullptr);
    }
}

TEST(LedgePieces, KindsNamesLabelsAndEnds) {
    LedgePieces_Init();
    // Worked out in double and rounded to float once, because the end points are compared bit for
    // bit below and a different rounding would fail. The unit is about 0.00762, and 20 times that
    // is 0.1524.
    const float step = float(20.0 * double(kBuilderGridUnit));
    EXPECT_NEAR(step, 0.1524f, 1e-7f);

    struct Row {
        const char* name;
        const char* label;
        uint8_t straight;
        QoVec first, second;
        uint16_t angle0, angle1;
    };
    // Rows are in order of kind, which is not the order of the names: kind 0 is ledge_5 and kind 1
    // is ledge_1. Straight pieces lie evenly about the origin along x; the two others turn from x
    // to z and are the only ones with nonzero angles.
    const Row rows[kLedgePieceKinds] = {
        {"ledge_5", "8", 1, {-0.3048f, 0, 0}, {0.3048f, 0, 0}, 0, 0},
        {"ledge_1", "4", 1, {-step, 0, 0}, {step, 0, 0}, 0, 0},
        {"ledge_2", "2", 1, {-0.0762f, 0, 0}, {0.0762f, 0, 0}, 0, 0},
        {"ledge_3", "inner", 0, {-step, 0, 0}, {0, 0, -step}, 0x4000, 0x2000},
        {"ledge_4", "outer", 0, {-step, 0, 0}, {0, 0, step}, 0xC000, 0x6000},
        {"ledge_6", "end", 1, {-0.03048f, 0, 0}, {0.03048f, 0, 0}, 0, 0},
        {"ledge_7", "3", 1, {-0.1143f, 0, 0}, {0.1143f, 0, 0}, 0, 0},
        {"ledge_8", "1", 1, {-0.0381f, 0, 0}, {0.0381f, 0, 0}, 0, 0},
    };
    for (int32_t kind = 0; kind < kLedgePieceKinds; ++kind) {
        const LedgePiece& p = g_ledgePieces[kind];
        const Row& r = rows[kind];
        // Adds the kind to each failure message, which would otherwise not say which row differed.
        SCOPED_TRACE(kind);
        EXPECT_STREQ(p.name, r.name);
        EXPECT_STREQ(p.label, r.label);
        EXPECT_EQ(p.unused, -1);
        // The first character of the label, for example 'i' for "inner".
        EXPECT_EQ(p.labelInitial, r.label[0]);
        EXPECT_EQ(p.straight, r.straight);
        EXPECT_EQ(std::memcmp(&p.ends[0], &r.first, sizeof(QoVec)), 0);
        EXPECT_EQ(std::memcmp(&p.ends[1], &r.second, sizeof(QoVec)), 0);
        EXPECT_EQ(p.angles[0], r.angle0);
        EXPECT_EQ(p.angles[1], r.angle1);
        EXPECT_EQ(p.special.scene, nullptr);
        EXPECT_EQ(p.specialAlt.instance, nullptr);
    }
    // A gizmo of kind 0 stands on a straight piece 0.6096 long.
    EXPECT_NEAR(g_ledgePieces[0].ends[1].x - g_ledgePieces[0].ends[0].x, 0.6096f, 1e-6f);
}

TEST(ZuboapiTextLabels, BuiltInTexts) {
    ZuboapiText_SetBuiltInTexts();
    // The position in this array is the expected id, so a text inserted in the middle shifts every
    // later one.
    const char* const expected[kZuboapiBuiltInTexts] = {
        "#",
        "?*?",
        "INVALID STRING ID",
        "INVALID ID - OUT OF INDEX ARRAY RANGE",
        "***TEXT STRING ERROR*** Please update the text string in the GizHint Editor",
        "***TEXT STRING ERROR*** No valid name entry in character text file",
        " "};
    for (int32_t id = 0; id < kZuboapiBuiltInTexts; ++id) {
        EXPECT_EQ(g_zuboapiTextLabels[id].id, id);
        EXPECT_STREQ(g_zuboapiTextLabels[id].label, expected[id]);
    }
    // The same objects the database hands out, so missing-text checks by
    // pointer hold.
    EXPECT_EQ(g_zuboapiTextLabels[3].label, kZuboapiTextInvalidId);
    // A separate string of one space would pass the loop above and fail here.
    EXPECT_EQ(g_zuboapiTextLabels[6].label, kQoTextMissing);
}

TEST(MapLocation, SpareAndNameCut) {
    const MapLocation& s = g_worldMapSpareLocation;
    EXPECT_STREQ(s.name, "-spare-");
    EXPECT_EQ(s.position.w, 1.0f);
    EXPECT_EQ(s.position.x + s.position.y + s.position.z, 0.0f);
    EXPECT_EQ(s.tint.w, 1.0f);
    EXPECT_EQ(s.glow, 1.0f);
    EXPECT_EQ(s.shown, 1);
    EXPECT_EQ(s.link, nullptr);

    char longName[300];
    std::memset(longName, 'x', sizeof longName - 1);
    // memset filled 299 of the 300 bytes, and the array starts uninitialised, so the terminator
    // has to be written by hand.
    longName[sizeof longName - 1] = '\0';
    const MapLocation cut(longName, QoVec4{}, nullptr);
    // One byte of kNameSize goes to the terminator, which leaves kNameSize - 1 characters of the
    // long name.
    EXPECT_EQ(std::strlen(cut.name), size_t(MapLocation::kNameSize - 1));
}

}  // namespace
