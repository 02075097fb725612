// The argument words the game's actions share: keys in an action's order,
// bare words, bounded reads after a fixed number of characters, numbers and
// sets through the script's values, and characters by name.
#include "game/aiactions/AIActionArgs.h"

#include "game/aiactions/tests/AIActionKit.h"
#include "game/characters/gameobject.h"

#include <cstring>

namespace {

using AIActionArgsTest = AIActionKit;

// The first key in the action's order that a word holds decides, wherever
// in the word it stands; other letters before the key do not matter.
TEST(AIActionArgs, KeysAreTestedInTheActionsOrder) {
    const char* const keys[] = {"character=", "set=", "state="};
    struct Case {
        const char* word;
        int32_t key;
        const char* value;
    } cases[] = {
        {"character=Bob", 0, "Bob"},
        {"xCHARACTER=Bob", 0, "Bob"},
        {"set=3", 1, "3"},
        {"state=set=3", 1, "3"},  // "set=" comes before "state=" in the order
        {"set=character=Bob", 0, "Bob"},
        {"character", -1, nullptr},  // the key holds its "="
        {"state=", 2, ""},
        {"", -1, nullptr},
    };
    for (const Case& c : cases) {
        const char* value = "unset";
        EXPECT_EQ(AIActionArgs_Key(c.word, keys, 3, &value), c.key) << c.word;
        if (c.value)
            EXPECT_STREQ(value, c.value) << c.word;
        else
            EXPECT_EQ(value, nullptr) << c.word;
    }
    EXPECT_EQ(AIActionArgs_Key(nullptr, keys, 3, nullptr), -1);
}

// A later word with the same key wins; bare words compare whole.
TEST(AIActionArgs, LaterWordsWinAndBareWordsCompareWhole) {
    char a[] = "time=2", b[] = "other", c[] = "TIME=5";
    char* words[] = {a, b, c};
    EXPECT_STREQ(AIActionArgs_Find(words, 3, "time="), "5");
    EXPECT_STREQ(AIActionArgs_Find(words, 2, "time="), "2");  // count bounds the read
    EXPECT_EQ(AIActionArgs_Find(words, 3, "range="), nullptr);
    EXPECT_TRUE(AIActionArgs_Is("true", "TRUE"));
    EXPECT_FALSE(AIActionArgs_Is("trueish", "TRUE"));
    EXPECT_FALSE(AIActionArgs_Is(nullptr, "TRUE"));
}

// The value after a fixed number of characters never lies past the word.
TEST(AIActionArgs, TheValueAfterNCharactersStopsAtTheWordsEnd) {
    struct Case {
        const char* word;
        int32_t n;
        const char* value;
    } cases[] = {
        {"character=Bob", 10, "Bob"},
        {"characterXBob", 10, "Bob"},
        {"character", 10, ""},
        {"random=4", 9, ""},
        {"random=45", 9, ""},
        {"random=456", 9, "6"},
        {"special=x", 8, "x"},
        {"name", 5, ""},
        {"", 5, ""},
    };
    for (const Case& c : cases) {
        const char* after = AIActionArgs_After(c.word, c.n);
        EXPECT_STREQ(after, c.value) << c.word;
        EXPECT_LE(after, c.word + std::strlen(c.word)) << c.word;
    }
    EXPECT_STREQ(AIActionArgs_After(nullptr, 3), "");

    char name[6];
    AIActionArgs_CopyName(name, sizeof name, "Longername");
    EXPECT_STREQ(name, "Longe");
    AIActionArgs_CopyName(name, sizeof name, nullptr);
    EXPECT_STREQ(name, "");
}

// Numbers and sets read through the script's values: its parameters and
// expressions count; a set outside 1 to 32 is none.
TEST_F(AIActionArgsTest, NumbersAndSetsReadTheScriptsValues) {
    GameObject* own = Char(0, 0);
    AIScript* script = Compile("Sets", "PARAM 0 Group 7\nSTATE Base\n{\n}\n");
    ASSERT_NE(script, nullptr);
    Start(own, script);
    AIScriptInst* inst = Instance(own);
    struct Case {
        const char* text;
        int32_t set;
    } cases[] = {
        {"3", 3},           {"32", 32}, {"0", 0},      {"33", 0},    {"-1", 0},
        {"99999999999", 0}, {"x", 0},   {"param0", 7}, {"Group", 7}, {"32.5", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AIActionArgs_Set(inst, &own->ai, c.text), c.set) << c.text;
    EXPECT_FLOAT_EQ(AIActionArgs_Number(inst, &own->ai, "2.5"), 2.5f);
    EXPECT_FLOAT_EQ(AIActionArgs_Number(inst, &own->ai, nullptr), 0.0f);

    char a[] = "set=4", b[] = "set=40";
    char* words[] = {a, b};
    EXPECT_EQ(AIActionArgs_FindSet(inst, &own->ai, words, 1), 4);
    EXPECT_EQ(AIActionArgs_FindSet(inst, &own->ai, words, 2), 0);  // the later word wins
}

// The target is the script's own character unless "character=" names one;
// a name that finds nobody leaves no target at all.
TEST_F(AIActionArgsTest, TheTargetIsOwnUnlessANameReplacesIt) {
    GameObject* own = Char(0, 0);
    GameObject* thief = Char(1, 1);
    GameObject* hero = Char(2, 2);
    GameObject* buddy = Char(3, 3);
    MakePlayer(hero, 0);
    MakePlayer(buddy, 1);
    GameObject* slot5 = Char(4, 3);
    MakePlayer(slot5, 5);
    struct Case {
        std::vector<const char*> words;
        bool level;
        GameObject* target;
    } cases[] = {
        {{}, false, own},
        {{}, true, nullptr},
        {{"character=thief"}, false, thief},
        {{"character=thief"}, true, thief},
        {{"xcharacter=Thief"}, false, thief},
        {{"character=Nobody"}, false, nullptr},
        {{"character=player"}, false, hero},
        {{"character=player_2"}, false, buddy},
        {{"character=Player5"}, false, slot5},
        {{"character=Thief", "character=player"}, false, hero},
        {{"unrelated"}, false, own},
    };
    for (const Case& c : cases) {
        std::vector<std::string> text(c.words.begin(), c.words.end());
        std::vector<char*> words;
        for (std::string& w : text)
            words.push_back(w.data());
        EXPECT_EQ(AIActionArgs_Target(&sys, c.level ? nullptr : &own->ai, words.data(),
                                      int32_t(words.size())),
                  c.target)
            << (c.words.empty() ? "(no words)" : c.words[0]);
    }
    EXPECT_EQ(AIActionArgs_Own(nullptr), nullptr);
    EXPECT_EQ(AIActionArgs_Character(&sys, nullptr), nullptr);
}

}  // namespace
