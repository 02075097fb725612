// The "gizmos" block: the gizmo file it writes through the game's gizmo code
// (its version, the item section with the crate's type, special, name and
// place), and its checks.
#include "tools/content/Builders.h"
#include "tools/content/Content.h"

#include "game/gizmos/GizDisk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Runs both stages as the tool does, under the file name "gizmos.txt" that the bad-line test
// expects back in `error.at.file`. A parse failure skips the build, so `error` comes from the
// first stage that fails.
bool GizmosBuild(const std::string& text, content::Files* files, content::Error* error) {
    std::vector<content::Block> blocks;
    return content::ParseText("gizmos.txt", text, &blocks, error) &&
           content::BuildAll(blocks, files, error);
}

// Reads four bytes in the machine's own byte order. An offset too near the end gives 0 instead of
// reading past the buffer, so a truncated file fails any comparison with a nonzero value.
int32_t GizmosInt(const std::vector<uint8_t>& b, size_t at) {
    int32_t v = 0;
    // Copied rather than cast, because section names have odd lengths and leave later integers
    // unaligned: the item section's version sits at offset 19.
    if (at + 4 <= b.size())
        std::memcpy(&v, b.data() + at, 4);
    return v;
}

// Finds the bytes at any offset, so a match shows presence, not position. Tests that care about
// field order therefore join neighbouring fields into one pattern, which matches only if they are
// adjacent and in that order.
bool GizmosHas(const std::vector<uint8_t>& b, const void* bytes, size_t n) {
    const auto* p = static_cast<const uint8_t*>(bytes);
    return std::search(b.begin(), b.end(), p, p + n) != b.end();
}

bool GizmosHasText(const std::vector<uint8_t>& b, const std::string& s) {
    // `c_str()` guarantees a zero at index `size()`, so the extra byte may be read. Names stored
    // with a length and no terminator need not match here; those are looked for with `GizmosHas`.
    return GizmosHas(b, s.c_str(), s.size() + 1);  // with its terminator
}

TEST(GizmosTest, TheItemIsWrittenInTheGameGizmoFile) {
    content::Files files;
    content::Error error;
    ASSERT_TRUE(
        GizmosBuild("begin gizmos levels/y/Y.giz\n"
                    "  GizItem yard_crate 1.5 0.25 -2 90\n"
                    "  type crate\n"
                    "  special itemcrate\n"
                    "  plug_id 3\n"
                    "end\n",
                    &files, &error))
        << error.Text();
    // A reference into `files`, which must outlive it. `at` throws if the path was not written.
    const std::vector<uint8_t>& b = files.files.at("levels/y/Y.giz");
    EXPECT_EQ(GizmosInt(b, 0), kGizFileVersion);
    // The first section is the items': its name, then its body.
    ASSERT_EQ(GizmosInt(b, 4), 7);
    // The version takes bytes 0 to 3 and the name's length 4 to 7, so the name starts at 8. It has
    // no terminator, and its 7 characters end at 15, where the body begins.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.data() + 8), 7), "GizItem");
    // The body's first four bytes are passed over: the section version is at 19 and the count at
    // 23.
    EXPECT_EQ(GizmosInt(b, 15 + 4), 7);  // the body's section version
    EXPECT_EQ(GizmosInt(b, 15 + 8), 1);  // one item
    for (const char* text : {"crate", "itemcrate", "yard_crate"})
        EXPECT_TRUE(GizmosHasText(b, text)) << text;
    // The place is three consecutive floats in the order of the item line, x, y, z; the fourth
    // number there is the yaw.
    const float place[3] = {1.5f, 0.25f, -2.0f};
    EXPECT_TRUE(GizmosHas(b, place, sizeof place));
    // Angles are 16-bit fractions of a turn: 90 / 360 * 65536 = 16384 = 0x4000. Yaw is the middle
    // of the three.
    const uint16_t angles[3] = {0, 0x4000, 0};  // 90 degrees of yaw
    EXPECT_TRUE(GizmosHas(b, angles, sizeof angles));
    // Identity n is stored as bit n - 1, so plug_id 3 gives 1 << 2 = 0x4.
    const uint16_t plugBits = 0x4;
    EXPECT_TRUE(GizmosHas(b, &plugBits, sizeof plugBits));
    // An empty block writes a file with no items.
    content::Files none;
    // A block without gizmos is valid: it still yields a file that starts with the version, but no
    // item section is named in it.
    ASSERT_TRUE(GizmosBuild("begin gizmos levels/z/Z.giz\nend\n", &none, &error)) << error.Text();
    const std::vector<uint8_t>& empty = none.files.at("levels/z/Z.giz");
    EXPECT_EQ(GizmosInt(empty, 0), kGizFileVersion);
    EXPECT_FALSE(GizmosHas(empty, "GizItem", 7));
}

TEST(GizmosTest, ABlowUpIsWrittenWithItsFieldsAndFlagNames) {
    content::Files files;
    content::Error error;
    ASSERT_TRUE(
        GizmosBuild("begin gizmos levels/y/Y.giz\n"
                    "  Blowup yard_barrel 3.5 0 4 0\n"
                    "  special barrel_obj\n"
                    "  Player Proximity\n"
                    "  No Decal\n"
                    "  hits 3\n"
                    "  coins 50\n"
                    "  blast 2\n"
                    "  respawn 5\n"
                    "  proximity 1.5\n"
                    "end\n",
                    &files, &error))
        << error.Text();
    const std::vector<uint8_t>& b = files.files.at("levels/y/Y.giz");
    // "Blowup" has 6 characters, so its body starts at 8 + 6 = 14, with the version at 18 and the
    // count at 22.
    ASSERT_EQ(GizmosInt(b, 4), 6);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.data() + 8), 6), "Blowup");
    EXPECT_EQ(GizmosInt(b, 14 + 4), 12);  // the section version
    EXPECT_EQ(GizmosInt(b, 14 + 8), 1);   // one blow-up
    for (const char* text : {"yard_barrel", "barrel_obj"})
        EXPECT_TRUE(GizmosHasText(b, text)) << text;
    const float place[3] = {3.5f, 0.0f, 4.0f};
    EXPECT_TRUE(GizmosHas(b, place, sizeof place)) << "the place with the special's name";
    // The flag lines are names with spaces, "Player Proximity" and "No Decal", and each sets one
    // of the two lowest bits: 0x2 | 0x1 = 3. The high word comes first and stays 0.
    const uint32_t flags[2] = {0, uint32_t(0x2 | 0x1)};  // high, then low
    EXPECT_TRUE(GizmosHas(b, flags, sizeof flags));
    const float tail[3] = {5.0f, 2.0f, 0.0f};  // respawn, blast, then the hits byte
    // Only 8 bytes are compared, the floats 5.0 and 2.0, so the third element of `tail` takes no
    // part. The order is respawn then blast, the reverse of the order of the lines in the block.
    EXPECT_TRUE(GizmosHas(b, tail, 8));
    const uint8_t hits = 3;
    EXPECT_TRUE(GizmosHas(b, &hits, 1));
}

// A painting's section as the game writes it: the special's name as a
// length and its characters, then flip, roll, mirror mode, the cutscene's
// name (none) and the lock.
TEST(GizmosTest, APaintingIsWrittenWithItsSpecialAndItsModes) {
    content::Files files;
    content::Error error;
    ASSERT_TRUE(
        GizmosBuild("begin gizmos levels/w/W.giz\n"
                    "  Painting mirror_one 0 1.4 5.9 0\n"
                    "  special wall_mirror\n"
                    "  fov 1.5\n"
                    "  roll 90\n"
                    "  mirror\n"
                    "  flip\n"
                    "  lock\n"
                    "end\n",
                    &files, &error))
        << error.Text();
    const std::vector<uint8_t>& b = files.files.at("levels/w/W.giz");
    // "Painting" has 8 characters, so its body starts at 16, with the version at 20 and the count
    // at 24.
    ASSERT_EQ(GizmosInt(b, 4), 8);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.data() + 8), 8), "Painting");
    EXPECT_EQ(GizmosInt(b, 16 + 4), 5);  // the section version
    EXPECT_EQ(GizmosInt(b, 16 + 8), 1);  // one painting
    EXPECT_TRUE(GizmosHasText(b, "mirror_one"));
    // Builds the expected run by hand: 4 bytes of length, the 11 characters and 4 bytes of flip,
    // 19 in all. With no terminator between name and flip, a writer that added one would break the
    // match.
    std::vector<uint8_t> special(4);
    const int32_t length = 11;
    std::memcpy(special.data(), &length, 4);
    for (char c : std::string("wall_mirror"))
        special.push_back(uint8_t(c));
    const uint32_t flip = 1;
    special.insert(special.end(), reinterpret_cast<const uint8_t*>(&flip),
                   reinterpret_cast<const uint8_t*>(&flip) + 4);
    EXPECT_TRUE(GizmosHas(b, special.data(), special.size())) << "length, name, flip";
    const float fov = 1.5f;
    EXPECT_TRUE(GizmosHas(b, &fov, sizeof fov));
    // Roll 90 is 0x4000, stored low byte first as 0x00, 0x40. Searching for all 11 bytes at once
    // checks that the empty cutscene name still takes its place between the mirror mode and the
    // lock.
    const uint8_t tail[] = {0x00, 0x40, 1, 0, 0, 0, 0, 1, 0, 0, 0};  // roll, mirror, "", lock
    EXPECT_TRUE(GizmosHas(b, tail, sizeof tail));
}

// Ledges keep the neighbours that name each other; a ladder its rungs and
// type.
TEST(GizmosTest, LedgesAndALadderAreWrittenWithTheirFields) {
    // "east" names "west" as next and "west" names "east" as prev, so that link agrees from both
    // ends. "next nobody" names a ledge the block does not hold, yet the build must still succeed,
    // unlike a hatch with an unknown destination.
    content::Files files;
    content::Error error;
    ASSERT_TRUE(
        GizmosBuild("begin gizmos levels/y/Y.giz\n"
                    "  Ledge east 1 1.4 0 180\n"
                    "  type 8\n"
                    "  next west\n"
                    "  options 2\n"
                    "  Ledge west 0.3904 1.4 0 180\n"
                    "  type 8\n"
                    "  prev east\n"
                    "  next nobody\n"
                    "  Ladder up 3 0 2 270\n"
                    "  rungs 21\n"
                    "end\n",
                    &files, &error))
        << error.Text();
    const std::vector<uint8_t>& b = files.files.at("levels/y/Y.giz");
    // `strlen` leaves the terminator out, so these match however the names are stored.
    for (const char* text : {"Ledge", "Ladder", "east", "west", "up"})
        EXPECT_TRUE(GizmosHas(b, text, std::strlen(text))) << text;
    // The one-sided "nobody" is dropped: the section names only the two.
    EXPECT_FALSE(GizmosHas(b, "nobody", 6));
    // The ladder's record: its type (16 bytes), yaw, rungs and drawn flag.
    char record[20] = "default";
    // Yaw 270 is 270 / 360 * 65536 = 49152 = 0xC000. The block gives the ladder no type, so
    // "default" is expected, and the array's initializer fills the rest of the type's 16 bytes
    // with zeros.
    const uint16_t yaw = 0xC000;
    std::memcpy(record + 16, &yaw, 2);
    // The rung count is a single byte at 18, straight after the yaw at 16 and 17.
    record[18] = 21;
    record[19] = 1;
    EXPECT_TRUE(GizmosHas(b, record, sizeof record));
}

TEST(GizmosTest, LiftsPlatformsAndHatchesAreWrittenWithTheirFields) {
    content::Files files;
    content::Error error;
    ASSERT_TRUE(
        GizmosBuild("begin gizmos levels/y/Y.giz\n"
                    "  Lift up 1 0 2 0\n"
                    "  height 11\n"
                    "  Platform stand 3 0 2 0\n"
                    "  height 13\n"
                    "  Teleport hatch_in 0 0 0 180\n"
                    "  to hatch_out\n"
                    "  walkthrough\n"
                    "  Teleport hatch_out 5 0 0 0\n"
                    "end\n",
                    &files, &error))
        << error.Text();
    // "hatch_in" leads to "hatch_out", which is declared after it, so a destination may be named
    // before its own line appears.
    const std::vector<uint8_t>& b = files.files.at("levels/y/Y.giz");
    for (const char* text : {"up", "stand", "hatch_in", "hatch_out"})
        EXPECT_TRUE(GizmosHasText(b, text)) << text;
    // The lift's and the platform's yaw and height; the hatch's yaw,
    // walk-through option and its one destination.
    EXPECT_TRUE(GizmosHas(b, "\0\0\x0b", 3));
    // Two zero bytes of yaw, then the height 13 as one byte. The length is passed explicitly
    // because the pattern begins with zeros, where `strlen` would stop at once.
    EXPECT_TRUE(GizmosHas(b, "\0\0\x0d", 3));
    // Yaw 180 is 0x8000, stored as 00 80, then option 0x02, a count of 1 and a length of 0x0a.
    // That length is 10 for the 9 characters of "hatch_out" because it includes the terminator, so
    // the 15 bytes take in the literal's own closing zero. The "\x0a" escape ends at the "h" only
    // because "h" is no hex digit; a name starting with a to f would be swallowed by it.
    EXPECT_TRUE(GizmosHas(b, "\0\x80\x02\x01\x0ahatch_out", 15));
    // A destination the file does not hold is refused.
    content::Files none;
    // The refusal must name the missing destination and leave `files` empty, even though the gizmo
    // line itself is well formed.
    EXPECT_FALSE(GizmosBuild("begin gizmos a.giz\n  Teleport t 0 0 0 0\n  to nowhere\nend\n", &none,
                             &error));
    EXPECT_NE(error.reason.find("nowhere"), std::string::npos) << error.Text();
    EXPECT_TRUE(none.files.empty());
}

TEST(GizmosTest, APushBlockIsWrittenAsItsVersion10Record) {
    content::Files files;
    content::Error error;
    ASSERT_TRUE(
        GizmosBuild("begin gizmos levels/y/Y.giz\n"
                    "  PushBlocks crate_block 2 0 3 0\n"
                    "  special crate_box\n"
                    "  snap 0.25\n"
                    "  attached crate_lid\n"
                    "  no_push_z\n"
                    "  points_not_final\n"
                    "end\n",
                    &files, &error))
        << error.Text();
    const std::vector<uint8_t>& b = files.files.at("levels/y/Y.giz");
    EXPECT_TRUE(GizmosHas(b, "PushBlocks", 10));
    EXPECT_TRUE(GizmosHasText(b, "crate_block"));
    // The record: the special's name (a length byte, no terminator), snap
    // radius, anim speed 1, one attached name, then the flag bytes (0x10000
    // third, 0x1000000 fifth) and the anim flags (bit 1 only).
    std::vector<uint8_t> record;
    // Appends to `record` through a reference, so the order of the calls and pushes below is the
    // order of the fields. The length byte counts the characters only: 9 for "crate_box".
    const auto name = [&](const std::string& text) {
        record.push_back(uint8_t(text.size()));
        record.insert(record.end(), text.begin(), text.end());
    };
    name("crate_box");
    // Snap comes from the block; the speed has no line there, so 1 is the default.
    const float numbers[2] = {0.25f, 1.0f};
    const auto* n = reinterpret_cast<const uint8_t*>(numbers);
    record.insert(record.end(), n, n + sizeof numbers);
    // The count of attached names comes before the names themselves, here 1.
    record.push_back(1);
    name("crate_lid");
    for (uint8_t c : {0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1})
        record.push_back(c);
    // The whole record is 10 + 8 + 1 + 10 + 13 = 42 bytes, and matching it as one run fixes the
    // order and width of each field.
    EXPECT_TRUE(GizmosHas(b, record.data(), record.size()));
    const int32_t version = 10;
    EXPECT_TRUE(GizmosHas(b, &version, sizeof version));
    // Each piece is only the inside of a block; the loop adds the begin and end lines. They fail
    // for a missing special, for a third attached name and for a negative snap radius.
    for (const char* bad : {"  PushBlocks b 0 0 0 0\n",  // no special
                            "  PushBlocks b 0 0 0 0\n  special s\n  attached a\n  attached "
                            "b\n  attached c\n",
                            "  PushBlocks b 0 0 0 0\n  special s\n  snap -1\n"}) {
        content::Files none;
        EXPECT_FALSE(
            GizmosBuild(std::string("begin gizmos a.giz\n") + bad + "end\n", &none, &error))
            << bad;
        EXPECT_TRUE(none.files.empty()) << bad;
    }
}

TEST(GizmosTest, APlugIsWrittenWithItsIdentitiesRadiusAndOptions) {
    content::Files files;
    content::Error error;
    ASSERT_TRUE(
        GizmosBuild("begin gizmos levels/y/Y.giz\n"
                    "  Plug socket 1 0 2 90\n"
                    "  accept 1\n"
                    "  accept 3\n"
                    "  radius 0.75\n"
                    "  keeps_item\n"
                    "  show_item\n"
                    "  Plug plain 0 0 0 0\n"
                    "end\n",
                    &files, &error))
        << error.Text();
    const std::vector<uint8_t>& b = files.files.at("levels/y/Y.giz");
    EXPECT_TRUE(GizmosHas(b, "Plug", 4));
    const int32_t version = 13;
    EXPECT_TRUE(GizmosHas(b, &version, sizeof version));
    // The record: the three angles, the identities (1 and 3), the option
    // byte (show 0x01, keep 0x08) and the radius; a plain plug's radius is
    // 0.5.
    struct {
        uint16_t angles[3] = {0, 0x4000, 0};
        // Identity n sets bit n - 1: 1 gives 0x1 and 3 gives 0x4, together 0x5. Repeated accept
        // lines add up.
        uint16_t accept = 0x5;
        // The two option lines combine as 0x01 | 0x08 = 0x09.
        uint8_t options = 0x09;
    } record;
    const float radii[2] = {0.75f, 0.5f};
    // Copies 9 bytes, not `sizeof record`: the fields take 6 + 2 + 1, and the struct is padded to
    // 10 to keep its 16-bit alignment. The radius is appended separately so that no padding byte
    // falls between it and the options, since the file packs them.
    std::vector<uint8_t> socket(reinterpret_cast<const uint8_t*>(&record),
                                reinterpret_cast<const uint8_t*>(&record) + 9);
    const auto* r = reinterpret_cast<const uint8_t*>(&radii[0]);
    socket.insert(socket.end(), r, r + 4);
    EXPECT_TRUE(GizmosHas(b, socket.data(), socket.size()));
    // The same 13-byte layout for a plug with no lines of its own: zero angles, no identities, no
    // options, then the radius. 0.5f is 0x3F000000, which stored low byte first ends in 0x3F.
    const uint8_t plain[13] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x3F};
    EXPECT_TRUE(GizmosHas(b, plain, sizeof plain));
    EXPECT_TRUE(GizmosHasText(b, "socket"));
}

TEST(GizmosTest, BadLinesAreRefusedAtTheirLineAndNothingIsWritten) {
    // Strings rather than literals, because some cases are joined with a run of repeated
    // characters to reach a refused length. For example, 16 characters of ladder type would fill
    // the 16-byte field and leave no room for its terminator. Other cases sit just outside a
    // range, such as height 3 and 17, rungs 51 or accept 0 and 6, or give a value to a word that
    // takes none.
    const std::string cases[] = {
        "begin gizmos a.giz\n  type crate\nend\n",                       // no gizmo yet
        "begin gizmos a.giz\n  Nonesuch g 0 0 0 0\nend\n",               // no such kind
        "begin gizmos a.giz\n  GizItem g 0 0 0\n  type crate\nend\n",    // no yaw
        "begin gizmos a.giz\n  GizItem g 0 x 0 0\n  type crate\nend\n",  // not a number
        "begin gizmos a.giz\n  GizItem " + std::string(32, 'g') + " 0 0 0 0\nend\n",
        "begin gizmos a.giz\n  GizItem g 0 0 0 0\n  type " + std::string(24, 't') + "\nend\n",
        "begin gizmos a.giz\n  GizItem g 0 0 0 0\n  type a\n  type b\nend\n",  // two types
        "begin gizmos a.giz\n  GizItem g 0 0 0 0\n  type a\n  plug_id 17\nend\n",
        "begin gizmos a.giz\n  GizItem g 0 0 0 0\n  type a\n  colour red\nend\n",
        "begin gizmos a.giz\n  GizItem g 0 0 0 0\n  special s\nend\n",  // no type
        "begin gizmos a.giz\n  Blowup b 0 0 0 0\nend\n",                // no special
        "begin gizmos a.giz\n  Blowup b 0 0 0 0\n  special s\n  hits 0\nend\n",
        "begin gizmos a.giz\n  Blowup b 0 0 0 0\n  special s\n  coins -1\nend\n",
        "begin gizmos a.giz\n  Blowup b 0 0 0 0\n  special s\n  respawn x\nend\n",
        "begin gizmos a.giz\n  Blowup b 0 0 0 0\n  special s\n  Player Proximty\nend\n",
        "begin gizmos a.giz\n  Blowup b 0 0 0 0\n  special s\n  special t\nend\n",
        "begin gizmos a.giz\n  GizTurret t 0 0 0 0\nend\n",  // a kind the tool cannot write yet
        "begin gizmos a.giz\n  Painting p 0 0 0 0\n  mirror\nend\n",  // no special
        "begin gizmos a.giz\n  Painting p 0 0 0 0\n  special s\n  fov 4\nend\n",
        "begin gizmos a.giz\n  Painting p 0 0 0 0\n  special s\n  mirror 1\nend\n",
        "begin gizmos a.giz\n  Painting p 0 0 0 0\n  special " + std::string(32, 's') + "\nend\n",
        "begin gizmos a.giz\n  Painting p 0 0 0 0\n  special s\n  camera 1 2 3\nend\n",
        "begin gizmos a.giz\n  Ledge l 0 0 0 0\n  type 5\nend\n",  // no such piece
        "begin gizmos a.giz\n  Ledge l 0 0 0 0\n  type 88\nend\n",
        "begin gizmos a.giz\n  Ledge l 0 0 0 0\n  options 256\nend\n",
        "begin gizmos a.giz\n  Ledge l 0 0 0 0\n  prev " + std::string(32, 'p') + "\nend\n",
        "begin gizmos a.giz\n  Ladder l 0 0 0 0\n  rungs 5\nend\n",
        "begin gizmos a.giz\n  Ladder l 0 0 0 0\n  rungs 51\nend\n",
        "begin gizmos a.giz\n  Ladder l 0 0 0 0\n  type " + std::string(16, 't') + "\nend\n",
        "begin gizmos a.giz\n  Lift l 0 0 0 0\n  height 3\nend\n",       // below 4
        "begin gizmos a.giz\n  Lift l 0 0 0 0\n  height 8.5\nend\n",     // not whole
        "begin gizmos a.giz\n  Platform p 0 0 0 0\n  height 17\nend\n",  // above 16
        "begin gizmos a.giz\n  Teleport t 0 0 0 0\n  to\nend\n",
        "begin gizmos a.giz\n  Teleport t 0 0 0 0\n  walkthrough 1\nend\n",
        "begin gizmos a.giz\n  Plug p 0 0 0 0\n  accept 6\nend\n",  // identities 1 to 5
        "begin gizmos a.giz\n  Plug p 0 0 0 0\n  accept 0\nend\n",
        "begin gizmos a.giz\n  Plug p 0 0 0 0\n  radius 0\nend\n",
        "begin gizmos a.giz\n  Plug p 0 0 0 0\n  keeps_item 1\nend\n",
        "begin gizmos a.giz\n  Plug p 0 0 0 0\n  colour red\nend\n",
    };
    for (const std::string& text : cases) {
        // Fresh objects for each case, so neither an error nor a file left by an earlier case can
        // satisfy the checks of a later one.
        content::Files files;
        content::Error error;
        EXPECT_FALSE(GizmosBuild(text, &files, &error)) << text;
        EXPECT_GT(error.at.line, 1) << error.Text();
        EXPECT_EQ(error.at.file, "gizmos.txt");
        EXPECT_TRUE(files.files.empty());
    }
}

}  // namespace
