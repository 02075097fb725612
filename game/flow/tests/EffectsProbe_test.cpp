// The effects test drivers' values: whole or refused.
#include "game/flow/EffectsProbe.h"

#include <gtest/gtest.h>

namespace {

// Runs every text through the parser and compares just the verdict; the values themselves are
// checked afterwards on one good text. A good value is one word and six numbers, seven words in
// all, so six or eight words are refused.
TEST(EffectsProbe, BeamValuesAreANameAndTwoPointsOrRefused) {
    struct Case {
        const char* text;
        bool ok;
    } const cases[] = {
        {"yardarc -7.5 0.6 -6 -4.5 0.6 -6", true},
        {"  zap 0 0 0 1 1 1  ", true},
        {"yardarc -7.5 0.6 -6 -4.5 0.6", false},       // a point short
        {"yardarc -7.5 0.6 -6 -4.5 0.6 -6 9", false},  // a word over
        {"yardarc a 0 0 1 1 1", false},
        {"yardarc 0 0 0 1 1 1e9", false},  // beyond any level
        {"", false},
    };
    for (const Case& c : cases) {
        char name[16];
        float a[3], b[3];
        EXPECT_EQ(EffectsProbe_ParseBeam(c.text, name, sizeof name, a, b), c.ok) << c.text;
    }
    char name[16];
    float a[3], b[3];
    // Asserted, because name, a and b start uninitialised and the checks below may read them only
    // after a parse that succeeded.
    ASSERT_TRUE(EffectsProbe_ParseBeam("yardarc -7.5 0.6 -6 -4.5 0.6 -6", name, 16, a, b));
    EXPECT_STREQ(name, "yardarc");
    EXPECT_EQ(a[0], -7.5f);
    EXPECT_EQ(b[2], -6.0f);
    // A name that does not fit is refused, not cut.
    EXPECT_FALSE(EffectsProbe_ParseBeam("averyveryverylongname 0 0 0 1 1 1", name, 16, a, b));
}

// A decal takes exactly four numbers, the last being the size, and a size of 0 is refused just as
// -1 is.
TEST(EffectsProbe, DecalValuesAreAPointAndASizeAboveZero) {
    struct Case {
        const char* text;
        bool ok;
    } const cases[] = {
        {"0 0 0 1.5", true}, {"1 2 3 0", false},   {"1 2 3 -1", false},
        {"1 2 3", false},    {"1 2 3 1 x", false},
    };
    for (const Case& c : cases) {
        float at[3], size = 0.0f;
        EXPECT_EQ(EffectsProbe_ParseDecal(c.text, at, &size), c.ok) << c.text;
    }
}

}  // namespace
