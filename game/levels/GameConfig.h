// The game rules: the game-wide switches and numbers of the game
// configuration file ("stuff\game.txt"), read once at boot by Game_Configure
// into the one record GameRules, which every subsystem reads. Each field
// keeps its default until the file sets it.
//
// The file is a keyword file: one keyword per line, its values after it.
// Switches read one word: "off" (or the number 0) gives 0, any other word 1,
// and a missing word keeps the switch (GameConfig_ReadSwitch). Keywords that take a group
// of sub-words ("hearts", "supercarry", "die_air", "builder", "items",
// "specialmoves") read them in any order up to the end of the line, passing
// over sub-words they do not know. Word values that are missing change
// nothing; missing numbers read 0. After each line the word the reader
// stands on is offered to the arcade manager (ArcadeManager::ConfigureWord).
//
// Super counter blocks: "supercounter_start" ["in_episode" name] opens a
// block that "supercounter_end" closes; its lines fill the super counter
// record of the block's episode index (the position of the last episode of
// that name plus 1, 0 without an episode; without a match the index of the
// previous block is kept). The record is set to its defaults when the block
// opens. A block whose index is not below the record count, or that opens
// once count blocks are complete, is passed over up to its
// "supercounter_end"; the lines after it are read as usual.
#pragma once

#include <cstdint>

struct QoFPar;
struct SuperCounterSet;

constexpr int32_t kGameRulesMusicKinds = 3;  // music kinds 1, 2 and 32
constexpr int32_t kGameRulesMusicSlots = 6;
constexpr int32_t kGameRulesLocatorSlots = 50;

// The die_air modes.
enum : int32_t {
    kDieAirOff = 0,
    kDieAirOn = 1,
    kDieAirAuto = 2,
};

struct GameRulesRecord {
    float buckClearance = 1.0f;  // "buck_clearance" (absolute value)
    // "music": the track of each kind (1, 2, 32) in all six slots; -1 none.
    int32_t music[kGameRulesMusicKinds][kGameRulesMusicSlots] = {
        {-1, -1, -1, -1, -1, -1}, {-1, -1, -1, -1, -1, -1}, {-1, -1, -1, -1, -1, -1}};
    float jumpEndTime = 0.1f;
    int32_t shootTapAndRelease = 0;
    int32_t whipBreakoutMoving = 0;
    int32_t whipBreakoutMoves = 0;
    int32_t whipTetherOnTieUp = 0;
    int32_t whipTapGrabItems = 1;
    int32_t whipActionTarget = 0;
    int32_t whipActionSpin = 0;
    int32_t keepOnScreenSidesOnly = 1;
    // "hearts": "display", "max", "extramax" (both at least 1), "2in1".
    int32_t heartsDisplay = 1;
    int32_t heartsMax = 4;
    int32_t heartsExtraMax = 6;
    int32_t hearts2in1 = 0;
    // Transition kinds (Fade_KindFromName); 6 is "blackcrossfade".
    int32_t fadeTypeInGame = 6;
    int32_t fadeTypeAreaChange = 6;
    // "supercarry": "throw", "bash", "jump", "always_throw",
    // "use_action_button", "new_anims".
    int32_t superCarryThrow = 0;
    int32_t superCarryBash = 0;
    int32_t superCarryJump = 0;
    int32_t superCarryAlwaysThrow = 0;
    int32_t superCarryUseActionButton = 0;
    int32_t superCarryNewAnims = 0;
    int32_t takeoverJumpToExit = 0;
    // "punch_gap" sets both gaps, "punch_gap_characters" the second; only
    // values above 0.
    float punchGap = 0.3f;
    float punchGapCharacters = 0.3f;
    float fightMinSpeed = 0.0f;
    int32_t punchAlwaysStun = 0;
    float stunTime = 5.0f;  // only values above 0
    // Locator slots 0 to 49; -1 none.
    int32_t defaultTiedUpLocator = -1;
    int32_t defaultPantsLocator = -1;
    // "die_air": the mode (1 by the keyword, then "auto" 2 or "off" 0),
    // "speed", "jump_speed", "no_gravity_chance" (percent, 1 to 100) and
    // "no_streaks".
    int32_t dieAirMode = kDieAirOff;
    float dieAirSpeed = 2.0f;
    float dieAirJumpSpeed = 2.0f;
    uint8_t dieAirNoGravityChance = 0;
    int32_t dieAirStreaks = 1;
    // "builder": "lifthover_lift" and the level builder's two players
    // ("player1", "player2", "players"), as character indices.
    int32_t builderLiftHoverLift = 1;
    int16_t builderPlayers[2] = {0, 0};
    // "items": "using_targeting", "quick_targeting", "special_cycles_items",
    // "pick_up_get_out".
    int32_t itemsUsingTargeting = 0;
    int32_t itemsQuickTargeting = 0;
    int32_t itemsSpecialCyclesItems = 0;
    int32_t itemsPickUpGetOut = 0;
    int32_t specialMovesForceStun = 0;  // "specialmoves" "force_stun"
    float highJumpHeight = 1.14f;
    float objHitObjKillPartsSpeedPunch = 0.0f;
    float objHitObjKillPartsSpeedSlam = 0.0f;
    int32_t takeoverNoExitWhileJumping = 0;  // set by the keyword alone
    int32_t trueHeroBottom = 0;              // the HUD also sets and clears it
    float wandFlourishGap = 0.5f;            // only values above 0
    // The super counter records of the file (null: none) and their count.
    SuperCounterSet* superCounters = nullptr;
    int32_t superCounterCount = 0;
};
extern GameRulesRecord GameRules;

// Reads the game configuration file into GameRules. Places count super
// counter records (zeroed) at *cursor aligned for the record and moves the
// cursor past them; records that would pass *end are not placed (a warning;
// no table). A file that cannot be opened changes nothing and places no
// records.
void Game_Configure(const char* fileName, uintptr_t* cursor, uintptr_t* end, int32_t count);
// The same over an open reader, which it closes (null: nothing happens).
void Game_ConfigureFrom(QoFPar* reader, uintptr_t* cursor, uintptr_t* end, int32_t count);

// The next word of the line as a switch: 0 for "off", 1 for any other word
// ("on", "yes", ...); a number gives 0 for 0 and 1 for any other value;
// current when the line has no more words.
int32_t GameConfig_ReadSwitch(QoFPar* reader, int32_t current);

// GameRules back to its defaults.
void GameConfigResetForTests();
