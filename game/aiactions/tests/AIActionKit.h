// The test kit of the game's script actions: a level of characters built in
// code (each a GameObject with its AI creature), the AI system they belong
// to with the game's find-character look-up installed, scripts compiled from
// text, a level script's instance (no creature), and a runner that calls an
// action as the script runtime does: first = 1, then first = 0 on every
// further update until the action finishes. The game's generators are
// seeded, and the seam log records the calls of the stand-ins.
//
// Derive a fixture from AIActionKit; its SetUp and TearDown reset what the
// actions touch. Add the resets of the globals a new action touches to
// AIActionKit::Reset.
#pragma once

#include "davade/qomath/qotypes.h"
#include "dovidaz/ai/AICritter.h"
#include "dovidaz/ai/AISys.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/CharTypes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

struct AIScript;
struct GameObject;

class AIActionKit : public ::testing::Test {
public:
    static constexpr int32_t kChars = 16;
    // The level's character types, by type index.
    static constexpr const char* kTypeNames[] = {"Guard", "Thief", "Hero", "Buddy"};
    static constexpr int32_t kTypes = 4;

    void SetUp() override;
    void TearDown() override;
    // Every global the kit or the actions touch back to its start.
    static void Reset();

    // Character i: in use, of the type, at the point, active when asked; not
    // placed by the AI system (creature index 255), no player slot, set 0.
    GameObject* Char(int32_t i, int32_t type, QoVec at = {}, bool active = true);
    // Makes the character the one of player slot `slot` (0 or 1 also the
    // current player 1 or 2).
    void MakePlayer(GameObject* c, int32_t slot);

    // The script text compiled as one of the level's scripts, its targets
    // resolved and linked; null when it does not compile.
    AIScript* Compile(const char* name, const char* text);
    // Starts the character (or, for null, the level instance) on the script.
    void Start(GameObject* c, AIScript* script);
    // The character's script instance; the level instance for null.
    AIScriptInst* Instance(GameObject* c);
    // The name of the state its instance is in ("" for none).
    std::string StateOf(GameObject* c);

    // One call of the named game action on the character's script (the level
    // script's for null) with the words: its result.
    int32_t Call(const char* action, std::initializer_list<const char*> words, GameObject* own,
                 int32_t first = 1, float dt = kDt);
    // Calls as the runtime does: first = 1, then first = 0 while the action
    // answers 0, at most `updates` calls. The number of calls it took to
    // finish, 0 when it had not finished.
    int32_t Run(const char* action, std::initializer_list<const char*> words, GameObject* own,
                int32_t updates = 1, float dt = kDt);

    // Seeds the game's generator and the engine's 16-bit one.
    static void Seed(int32_t state);
    // The stand-in or seam calls of that name logged so far.
    static int32_t Seam(const char* name);

    static constexpr float kDt = 1.0f / 30.0f;

    AISys sys{};
    AIScriptInst levelInstance{};
    CharTypeInfo types[kTypes] = {};
    CharTypeData data[kTypes] = {};
    std::unique_ptr<GameObject[]> chars;

private:
    std::vector<std::unique_ptr<uint8_t[]>> arenas;
    std::vector<std::string> wordText;
    std::vector<char*> wordPointers;
};
