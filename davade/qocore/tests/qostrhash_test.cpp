/*
 * Pins a string hash to fixed keys and to a slow reference. The main key starts at 5381 and, for
 * each character, multiplies by 79 and adds the character with a-z folded to upper case, then goes
 * on with spaces up to the end of a size class. KeyOneByOne restates that rule, and a sweep
 * compares the two at each length from 0 to 140. The second hash, QoStrHashFnv, keeps case apart.
 */
#include "davade/qocore/qostrhash.h"

#include <gtest/gtest.h>

#include <string>

namespace {

uint32_t Key(const char* text) { return static_cast<uint32_t>(QoStrHash(text)); }

TEST(QoStrHash, KnownKeys) {
    EXPECT_EQ(QoStrHash(nullptr), 0);
    EXPECT_EQ(Key(""), 3447935173u);
    EXPECT_EQ(Key("abc"), 3464420419u);
    EXPECT_EQ(Key("ABC"), 3464420419u);
    EXPECT_EQ(Key("abc "), 3464420419u);
    // The last step only adds, so this key exceeds that of "abc " by 'D' - ' ' = 68 - 32 = 36.
    EXPECT_EQ(Key("abcd"), 3464420455u);
    EXPECT_EQ(Key("abcde"), 3070108978u);
    EXPECT_EQ(Key("event"), 1023170603u);
    EXPECT_EQ(Key("Event  "), 1023170603u);
}

TEST(QoStrHash, TrailingSpacesCountOnlyAcrossASizeClass) {
    // Size classes 4, 8, 12, 16, then steps of 8.
    const struct {
        int length;
        int sameUpTo;  // the length of its size class
    } cases[] = {{0, 4}, {3, 4}, {5, 8}, {13, 16}, {16, 16}, {17, 24}, {113, 120}};
    for (const auto& c : cases) {
        const std::string name(c.length, 'n');
        std::string padded = name;
        while (static_cast<int>(padded.size()) < c.sameUpTo) {
            padded += ' ';
            EXPECT_EQ(QoStrHash(padded.c_str()), QoStrHash(name.c_str())) << padded.size();
        }
        padded += ' ';
        EXPECT_NE(QoStrHash(padded.c_str()), QoStrHash(name.c_str())) << padded.size();
    }
}

TEST(QoStrHash, OnlyTheFirst128CharactersCount) {
    std::string a(200, 'x');
    std::string b = a;
    b[150] = 'y';
    EXPECT_EQ(QoStrHash(a.c_str()), QoStrHash(b.c_str()));
    // Index 127 is the last character that counts.
    b[127] = 'y';
    EXPECT_NE(QoStrHash(a.c_str()), QoStrHash(b.c_str()));
    EXPECT_EQ(QoStrHash(a.c_str()), QoStrHash(a.substr(0, 128).c_str()));
}

// One character at a time, as the key is defined.
uint32_t KeyOneByOne(const std::string& text) {
    const int n = text.size() < 128 ? static_cast<int>(text.size()) : 128;
    uint32_t h = 5381;
    for (int i = 0; i < n; ++i) {
        // The int8_t cast makes bytes from 0x80 up negative whether plain char is signed or not.
        int32_t c = static_cast<int8_t>(text[i]);
        h = h * 79u + static_cast<uint32_t>(c >= 'a' && c <= 'z' ? c - 32 : c);
    }
    // 13 rounds up to 16 and 17 to 24; 128 is its own class and gets no padding.
    const int sizeClass = n <= 4 ? 4 : n <= 16 ? (n + 3) / 4 * 4 : (n + 7) / 8 * 8;
    for (int i = n; i < sizeClass; ++i) {
        h = h * 79u + 32u;
    }
    return h;
}

TEST(QoStrHash, EveryLengthAgreesWithOneCharacterAtATime) {
    // No zero byte, so c_str() shows the hash the whole text; 7 and the 11 characters share no
    // factor, so each one gets its turn.
    const std::string chars = "aZ_9\xE9\x80 z.\xFF{";
    std::string text;
    for (int length = 0; length <= 140; ++length) {
        EXPECT_EQ(Key(text.c_str()), KeyOneByOne(text)) << length;
        text += chars[static_cast<size_t>(length * 7) % chars.size()];
    }
}

TEST(QoStrHash, HighBytesEnterNegativeAndAreNotFolded) {
    EXPECT_NE(QoStrHash("\xE9"), QoStrHash("\xC9"));
    // 0xFF enters as -1: 5381 * 79 - 1, then three space steps.
    uint32_t h = 5381u * 79u - 1u;
    for (int i = 0; i < 3; ++i) {
        h = h * 79u + 32u;
    }
    EXPECT_EQ(Key("\xFF"), h);
}

TEST(QoStrHashFnv, MatchesFnv1aOnAsciiAndSignExtendsHighBytes) {
    EXPECT_EQ(QoStrHashFnv(""), 2166136261u);
    EXPECT_EQ(QoStrHashFnv("a"), 0xE40C292Cu);       // published FNV-1a of "a"
    EXPECT_EQ(QoStrHashFnv("foobar"), 0xBF9CF968u);  // and of "foobar"
    EXPECT_NE(QoStrHashFnv("abc"), QoStrHashFnv("ABC"));
    EXPECT_EQ(QoStrHashFnv("\x80"), (2166136261u ^ 0xFFFFFF80u) * 16777619u);
}

}  // namespace
