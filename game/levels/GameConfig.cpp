/*
 * Reads a text configuration file line by line and writes its settings into the global GameRules.
 * The first word of a line is looked up in a keyword table, and the handler found there reads its
 * arguments from the same reader; group keywords repeat this with a table of their own. Lines
 * between a super counter start and its end go to a counter record instead of the keyword table.
 * Those records are placed in a buffer the caller supplies, before the first line is read.
 * GameRules is not cleared per read, so a setting that a file doesn't mention keeps its earlier
 * value.
 */
#include "game/levels/GameConfig.h"

#include "davade/pc/qoreport.h"
#include "davade/qocore/qostr.h"
#include "davade/qofile/qofpar.h"
#include "dovidaz/Sound/LevelMusic.h"
#include "game/builder/FadeNames.h"
#include "game/frontend/EpisodeNames.h"
#include "game/interactions/SuperChars.h"
#include "game/levels/CharLists.h"
#include "game/levels/LevelSeams.h"
#include "game/levels/SuperCounter.h"
#include "game/progress/ArcadeManager.h"

#include <cstring>

// Constant-initialised, so it already holds its starting values when static constructors run.
constinit GameRulesRecord GameRules = {};

namespace {

using GameConfigHandler = void (*)(QoFPar* reader);
// One table row. A table must end with a null keyword, since the search has no other bound. The
// handler is called with the reader just past the keyword and takes its own arguments.
struct GameConfigKeyword {
    const char* keyword;
    GameConfigHandler handler;
};

// Ignores case and returns the first match, or null when the table has none.
GameConfigHandler GameConfig_find(const GameConfigKeyword* table, const char* word) {
    for (; table->keyword; ++table)
        if (QoStrICmp(table->keyword, word) == 0)
            return table->handler;
    return nullptr;
}

// The sub-words of a group up to the end of the line; unknown ones are
// passed over.
void GameConfig_group(QoFPar* reader, const GameConfigKeyword* table) {
    // Handlers consume their values from the same line, so the loop goes on at the word after
    // them: with "max 4 extramax 8", "max" takes the 4 and the next pass sees "extramax".
    while (QoFParGetWord(reader) > 0)
        if (GameConfigHandler handler = GameConfig_find(table, reader->word))
            handler(reader);
}

// The next word as a number, or nothing when the line has no more words.
bool GameConfig_intWord(QoFPar* reader, int32_t* value) {
    if (QoFParGetWord(reader) <= 0)
        return false;
    // The first read only tests that a word is there. It is put back so that the integer read gets
    // that same word.
    QoFParUngetWord(reader);
    *value = QoFParGetInt(reader);
    return true;
}

// The field is a template argument, so each instance is a plain function that fits the table's
// handler pointer. Passing the field's present value in makes a keyword without a value leave it
// unchanged.
template <int32_t GameRulesRecord::*Field>
void GameConfig_switch(QoFPar* reader) {
    GameRules.*Field = GameConfig_ReadSwitch(reader, GameRules.*Field);
}

// Stores the number unchecked, zero and negatives included.
template <float GameRulesRecord::*Field>
void GameConfig_float(QoFPar* reader) {
    GameRules.*Field = QoFParGetFloat(reader);
}

// Zero and negative values are ignored and the field keeps what it had.
template <float GameRulesRecord::*Field>
void GameConfig_positiveFloat(QoFPar* reader) {
    const float value = QoFParGetFloat(reader);
    if (value > 0.0f)
        GameRules.*Field = value;
}

// Values below 1 are raised to 1, not ignored: 0 and -3 both store 1.
template <int32_t GameRulesRecord::*Field>
void GameConfig_atLeastOne(QoFPar* reader) {
    const int32_t value = QoFParGetInt(reader);
    GameRules.*Field = value < 1 ? 1 : value;
}

// Accepts 0 to kGameRulesLocatorSlots - 1. A missing or out-of-range number leaves the field
// alone, so it stays usable as a slot index if it was one before.
template <int32_t GameRulesRecord::*Field>
void GameConfig_locator(QoFPar* reader) {
    int32_t value = -1;
    if (GameConfig_intWord(reader, &value) && value >= 0 && value < kGameRulesLocatorSlots)
        GameRules.*Field = value;
}

template <int32_t GameRulesRecord::*Field>
void GameConfig_fade(QoFPar* reader) {
    if (QoFParGetWord(reader) > 0)
        GameRules.*Field = Fade_KindFromName(reader->word);
}

// Stored as a magnitude: -0.5 and 0.5 both give 0.5.
void GameConfig_buckClearance(QoFPar* reader) {
    const float value = QoFParGetFloat(reader);
    GameRules.buckClearance = value < 0.0f ? -value : value;
}

void GameConfig_music(QoFPar* reader) {
    if (QoFParGetWord(reader) <= 0)
        return;
    // The one name on the line is looked up once per music kind, and the result fills all slots of
    // that kind.
    static constexpr int32_t kKinds[kGameRulesMusicKinds] = {1, 2, 32};
    for (int32_t k = 0; k < kGameRulesMusicKinds; ++k) {
        const int32_t track = Music_FindTrack(kKinds[k], reader->word);
        for (int32_t& slot : GameRules.music[k])
            slot = track;
    }
}

// Sets both gaps, so order in the file matters: "punch_gap 0.5" then "punch_gap_characters 0.3"
// gives 0.5 and 0.3, while the reverse order leaves both at 0.5.
void GameConfig_punchGap(QoFPar* reader) {
    const float value = QoFParGetFloat(reader);
    if (value > 0.0f)
        GameRules.punchGap = GameRules.punchGapCharacters = value;
}

void GameConfig_superCharPath(QoFPar* reader) {
    if (QoFParGetWord(reader) > 0)
        SuperChars_SetFolder(reader->word);
}

// The keyword alone turns this on; it reads no value.
void GameConfig_takeoverNoExit(QoFPar*) { GameRules.takeoverNoExitWhileJumping = 1; }

constinit const GameConfigKeyword kGameConfigHearts[] = {
    {"display", GameConfig_switch<&GameRulesRecord::heartsDisplay>},
    {"max", GameConfig_atLeastOne<&GameRulesRecord::heartsMax>},
    {"extramax", GameConfig_atLeastOne<&GameRulesRecord::heartsExtraMax>},
    {"2in1", GameConfig_switch<&GameRulesRecord::hearts2in1>},
    {nullptr, nullptr},
};

constinit const GameConfigKeyword kGameConfigSuperCarry[] = {
    {"throw", GameConfig_switch<&GameRulesRecord::superCarryThrow>},
    {"bash", GameConfig_switch<&GameRulesRecord::superCarryBash>},
    {"jump", GameConfig_switch<&GameRulesRecord::superCarryJump>},
    {"always_throw", GameConfig_switch<&GameRulesRecord::superCarryAlwaysThrow>},
    {"use_action_button", GameConfig_switch<&GameRulesRecord::superCarryUseActionButton>},
    {"new_anims", GameConfig_switch<&GameRulesRecord::superCarryNewAnims>},
    {nullptr, nullptr},
};

// Zero and below are ignored. The cap at 100 comes before the narrowing to a byte, where 300 would
// otherwise wrap to 44.
void GameConfig_noGravityChance(QoFPar* reader) {
    const int32_t value = QoFParGetInt(reader);
    if (value > 0)
        GameRules.dieAirNoGravityChance = static_cast<uint8_t>(value > 100 ? 100 : value);
}

constinit const GameConfigKeyword kGameConfigDieAir[] = {
    {"auto", [](QoFPar*) { GameRules.dieAirMode = kDieAirAuto; }},
    {"off", [](QoFPar*) { GameRules.dieAirMode = kDieAirOff; }},
    {"speed", GameConfig_float<&GameRulesRecord::dieAirSpeed>},
    {"jump_speed", GameConfig_float<&GameRulesRecord::dieAirJumpSpeed>},
    {"no_gravity_chance", GameConfig_noGravityChance},
    {"no_streaks", [](QoFPar*) { GameRules.dieAirStreaks = 0; }},
    {nullptr, nullptr},
};

// A character name to a builder player; a missing name changes nothing.
bool GameConfig_builderPlayer(QoFPar* reader, int32_t player) {
    if (QoFParGetWord(reader) <= 0)
        return false;
    // True means a word was read, not that the name was found; the lookup result is stored either
    // way.
    GameRules.builderPlayers[player] = static_cast<int16_t>(CharList_FindByName(reader->word));
    return true;
}

constinit const GameConfigKeyword kGameConfigBuilder[] = {
    {"lifthover_lift", GameConfig_switch<&GameRulesRecord::builderLiftHoverLift>},
    {"player1", [](QoFPar* r) { GameConfig_builderPlayer(r, 0); }},
    {"player2", [](QoFPar* r) { GameConfig_builderPlayer(r, 1); }},
    {"players",
     [](QoFPar* r) {
         // The second name is read only when the first was present, so "players" with one name
         // leaves player 1's entry unchanged.
         if (GameConfig_builderPlayer(r, 0))
             GameConfig_builderPlayer(r, 1);
     }},
    {nullptr, nullptr},
};

constinit const GameConfigKeyword kGameConfigItems[] = {
    {"using_targeting", GameConfig_switch<&GameRulesRecord::itemsUsingTargeting>},
    {"quick_targeting", GameConfig_switch<&GameRulesRecord::itemsQuickTargeting>},
    {"special_cycles_items", GameConfig_switch<&GameRulesRecord::itemsSpecialCyclesItems>},
    {"pick_up_get_out", GameConfig_switch<&GameRulesRecord::itemsPickUpGetOut>},
    {nullptr, nullptr},
};

constinit const GameConfigKeyword kGameConfigSpecialMoves[] = {
    {"force_stun", GameConfig_switch<&GameRulesRecord::specialMovesForceStun>},
    {nullptr, nullptr},
};

// Binds a table at compile time, which lets a group stand in the main table like any other
// handler.
template <const GameConfigKeyword* Table>
void GameConfig_groupKeyword(QoFPar* reader) {
    GameConfig_group(reader, Table);
}

void GameConfig_dieAir(QoFPar* reader) {
    // Set before the sub-words are read, so a bare "die_air" means on, while "auto" or "off" later
    // on the line replaces it.
    GameRules.dieAirMode = kDieAirOn;
    GameConfig_group(reader, kGameConfigDieAir);
}

// The top-level keywords, matched against the first word of a line outside super counter blocks.
constinit const GameConfigKeyword kGameConfigKeywords[] = {
    {"buck_clearance", GameConfig_buckClearance},
    {"music", GameConfig_music},
    {"jump_endtime", GameConfig_float<&GameRulesRecord::jumpEndTime>},
    {"shoot_tapandrelease", GameConfig_switch<&GameRulesRecord::shootTapAndRelease>},
    {"whip_breakout_moving", GameConfig_switch<&GameRulesRecord::whipBreakoutMoving>},
    {"whip_breakout_moves", GameConfig_switch<&GameRulesRecord::whipBreakoutMoves>},
    {"whip_tether_on_tie_up", GameConfig_switch<&GameRulesRecord::whipTetherOnTieUp>},
    {"whip_tap_grab_items", GameConfig_switch<&GameRulesRecord::whipTapGrabItems>},
    {"whip_actiontarget", GameConfig_switch<&GameRulesRecord::whipActionTarget>},
    {"whip_actionspin", GameConfig_switch<&GameRulesRecord::whipActionSpin>},
    {"keeponscreen_sidesonly", GameConfig_switch<&GameRulesRecord::keepOnScreenSidesOnly>},
    {"hearts", GameConfig_groupKeyword<kGameConfigHearts>},
    {"fadetype_ingame", GameConfig_fade<&GameRulesRecord::fadeTypeInGame>},
    {"fadetype_areachange", GameConfig_fade<&GameRulesRecord::fadeTypeAreaChange>},
    {"supercarry", GameConfig_groupKeyword<kGameConfigSuperCarry>},
    {"takeover_jumptoexit", GameConfig_switch<&GameRulesRecord::takeoverJumpToExit>},
    {"superchar_path", GameConfig_superCharPath},
    {"punch_gap", GameConfig_punchGap},
    {"punch_gap_characters", GameConfig_positiveFloat<&GameRulesRecord::punchGapCharacters>},
    {"fight_minspeed", GameConfig_float<&GameRulesRecord::fightMinSpeed>},
    {"punch_always_stun", GameConfig_switch<&GameRulesRecord::punchAlwaysStun>},
    {"stun_time", GameConfig_positiveFloat<&GameRulesRecord::stunTime>},
    {"default_tiedup_locator", GameConfig_locator<&GameRulesRecord::defaultTiedUpLocator>},
    {"default_pants_locator", GameConfig_locator<&GameRulesRecord::defaultPantsLocator>},
    {"die_air", GameConfig_dieAir},
    {"builder", GameConfig_groupKeyword<kGameConfigBuilder>},
    {"items", GameConfig_groupKeyword<kGameConfigItems>},
    {"specialmoves", GameConfig_groupKeyword<kGameConfigSpecialMoves>},
    {"high_jump_height", GameConfig_float<&GameRulesRecord::highJumpHeight>},
    {"objhitobj_killpartsspeed_punch",
     GameConfig_float<&GameRulesRecord::objHitObjKillPartsSpeedPunch>},
    {"objhitobj_killpartsspeed_slam",
     GameConfig_float<&GameRulesRecord::objHitObjKillPartsSpeedSlam>},
    {"takeover_noexitwhilejumping", GameConfig_takeoverNoExit},
    {"truehero_bottom", GameConfig_switch<&GameRulesRecord::trueHeroBottom>},
    {"wandflourish_gap", GameConfig_positiveFloat<&GameRulesRecord::wandFlourishGap>},
    {nullptr, nullptr},
};

// The super counter blocks of one read.
struct GameConfigBlocks {
    bool open;
    bool fill;          // the block's lines go to the record at the episode index
    int32_t completed;  // blocks that ended with entries
    int32_t episode;    // -1 before the first block
};

// "supercounter_start" ["in_episode" name].
void GameConfig_openBlock(QoFPar* reader, GameConfigBlocks* blocks) {
    if (QoFParGetWord(reader) > 0 && QoStrICmp(reader->word, "in_episode") == 0 &&
        QoFParGetWord(reader) > 0) {
        // Stays -1 when the name is unknown. The loop runs to the end, so the last of several
        // equal names wins.
        int32_t match = -1;
        for (int32_t i = 0; i < Episodes_NameCount; ++i)
            if (const char* name = Episodes_GetName(i); name && QoStrICmp(name, reader->word) == 0)
                match = i;
        if (match >= 0)
            blocks->episode = match + 1;
    }
    // Only the initial -1 becomes 0. A later block without a known episode name stays on the
    // record of the block before it.
    if (blocks->episode < 0)
        blocks->episode = 0;
    const int32_t count = GameRules.superCounterCount;
    blocks->open = true;
    // A block that has no record is still opened, so that its lines are skipped and not taken for
    // keywords.
    blocks->fill = GameRules.superCounters && blocks->completed < count && blocks->episode < count;
    // Clears the way for the new block: a second block for the same episode starts its record
    // over.
    if (blocks->fill)
        SuperCounter_Init(&GameRules.superCounters[blocks->episode]);
}

void GameConfig_blockLine(QoFPar* reader, GameConfigBlocks* blocks) {
    // Without a record to fill, only the end word matters. It is already in reader->word, as the
    // main loop read it.
    if (!blocks->fill) {
        blocks->open = QoStrICmp(reader->word, "supercounter_end") != 0;
        return;
    }
    // Any nonzero result closes the block, but only 2 counts toward the limit that the next block
    // is checked against.
    const int32_t result = SuperCounter_ReadLine(&GameRules.superCounters[blocks->episode], reader);
    if (result != 0) {
        blocks->open = false;
        if (result == 2)
            ++blocks->completed;
    }
}

// Places count zeroed records at the cursor aligned for the record (its
// pointers need 8 bytes here) when they fit before end (an end of 0 sets no
// bound).
void GameConfig_placeCounters(uintptr_t* cursor, const uintptr_t* end, int32_t count) {
    // Dropped first, so every early return below leaves no records and a count of 0.
    GameRules.superCounters = nullptr;
    GameRules.superCounterCount = 0;
    if (count <= 0 || !cursor)
        return;
    constexpr uintptr_t kAlign = alignof(SuperCounterSet);
    // Rounds up to the next multiple of the alignment: with 8, 0x1003 becomes 0x1008 and 0x1008
    // stays.
    const uintptr_t start = (*cursor + kAlign - 1) & ~(kAlign - 1);
    const uintptr_t bytes = uintptr_t(count) * sizeof(SuperCounterSet);
    // The start is compared first because the addresses are unsigned: past the end, the
    // subtraction would wrap to a huge value and pass as room. On failure the cursor doesn't move.
    if (end && *end && (start > *end || *end - start < bytes)) {
        QO_WARNING("Game_Configure: no room for %d super counter records", count);
        return;
    }
    std::memset(reinterpret_cast<void*>(start), 0, bytes);
    // The records stay in the caller's buffer, which must outlive their use through GameRules.
    GameRules.superCounters = reinterpret_cast<SuperCounterSet*>(start);
    GameRules.superCounterCount = count;
    *cursor = start + bytes;
}

}  // namespace

int32_t GameConfig_ReadSwitch(QoFPar* reader, int32_t current) {
    if (QoFParGetWord(reader) <= 0)
        return current;
    const char* word = reader->word;
    // A digit, or a minus and a digit, makes the word a number: "0" gives 0, while "2" and "-1"
    // give 1. Of the other words only "off" gives 0, in any case; "on" and the rest give 1.
    if ((word[0] >= '0' && word[0] <= '9') || (word[0] == '-' && word[1] >= '0' && word[1] <= '9'))
        return QoAToI(word) != 0 ? 1 : 0;
    return QoStrICmp(word, "off") == 0 ? 0 : 1;
}

void Game_Configure(const char* fileName, uintptr_t* cursor, uintptr_t* end, int32_t count) {
    // A null name becomes a null reader, which leaves everything as it was.
    Game_ConfigureFrom(fileName ? QoFParOpen(fileName) : nullptr, cursor, end, count);
}

// Takes over the reader and closes it at the end. A null reader returns before the records are
// placed, so earlier records and the cursor survive.
void Game_ConfigureFrom(QoFPar* reader, uintptr_t* cursor, uintptr_t* end, int32_t count) {
    if (!reader)
        return;
    GameConfig_placeCounters(cursor, end, count);
    GameConfigBlocks blocks = {false, false, 0, -1};
    while (QoFParGetLine(reader)) {
        if (QoFParGetWord(reader) <= 0)
            continue;
        // An open block is tested first, so a configuration keyword inside it isn't applied.
        if (blocks.open)
            GameConfig_blockLine(reader, &blocks);
        else if (QoStrICmp(reader->word, "supercounter_start") == 0)
            GameConfig_openBlock(reader, &blocks);
        else if (GameConfigHandler handler = GameConfig_find(kGameConfigKeywords, reader->word))
            handler(reader);
        if (ArcadeManager* arcade = g_arcadeManager.Get())
            arcade->ConfigureWord(reader->word);
    }
    QoFParClose(reader);
}

// Also forgets the super counter records, without freeing them, since their memory belongs to the
// caller's buffer.
void GameConfigResetForTests() { GameRules = GameRulesRecord{}; }
