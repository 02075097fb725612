// The game menu pages of a paused level: the pause menu (page 2), the yes/no
// question that leaves a level (page 3), the options (page 4) with its work
// copy of the stored options and its controller set-up page (38), the
// quit-level question (page 7) and the pages that save before leaving (8 to
// 10). Main thread only.
#pragma once

#include "game/flow/savegamedata.h"

#include <cstdint>

struct ApiMenuPageState;

// The pause menu's entries, in their order; an entry is drawn only when
// its condition holds (PausePage_Entries).
enum PauseEntry : int32_t {
    kPauseResume,
    kPauseOptions,
    kPauseBuilderPlay,
    kPauseChangeCharacter,
    kPauseDropOut,
    kPauseLeave,
};
// What decides the pause menu's entries and the leave text.
struct PauseFacts {
    int32_t builderLevel;  // the level allows the builder
    int32_t controlledPlayers;
    int32_t playerCountOverride;
    int32_t hubLevel;  // "hub_level", "hub_new_level" or a customiser level
    int32_t missionActive;
    int32_t adventure = 0;       // a player-made adventure is in play
    int32_t fromFrontEnd = 0;    // the level was started from the front end
    int32_t buildMode = 0;       // the builder level is in build mode
    int32_t builderRefuses = 0;  // the builder refuses the switch
    int32_t heroArea = 0;
    int32_t villainArea = 0;
    int32_t builderObjectRefuses = 0;  // the builder's active object refuses
    int32_t flowBlocked = 0;           // either of the game flow's two menu blocks is set
};
PauseFacts PausePage_Facts();
// Whether the change-character entry can be used: no mission is active, the
// builder's active object does not refuse and neither game-flow block is
// set. Unusable, it is drawn at half alpha and refused.
bool PausePage_ChangeUsable(const PauseFacts& facts);
// The entries shown for the facts, in order; their count.
int32_t PausePage_Entries(const PauseFacts& facts, PauseEntry out[6]);
// The leave entry's game text (0 on a builder level: its text is the
// builder's "BUILDER_EXITBUILDER").
int32_t PausePage_LeaveText(const PauseFacts& facts);
// The leave entry's builder text label on a builder level, else null.
const char* PausePage_LeaveLabel(const PauseFacts& facts);

// The adventure marker: the player-made adventure in play, copied when the
// pause menu opens (its leave text reads it).
struct BuilderAdventure;
extern BuilderAdventure* PausePage_AdventureMarker;
void PausePage_Enter(ApiMenuPageState* state);
void PausePage_Draw(ApiMenuPageState* state);
void PausePage_Update(ApiMenuPageState* state);
void QuestionPage_Draw(ApiMenuPageState* state);
void QuestionPage_Update(ApiMenuPageState* state);
void OptionsPage_Enter(ApiMenuPageState* state);
void OptionsPage_Draw(ApiMenuPageState* state);
void OptionsPage_Update(ApiMenuPageState* state);
void OptionsPage_Exit(ApiMenuPageState* state);

// ---- Page 7, the quit-level question, and pages 8 to 10, save before leaving ----
// What decides the quit page's heading, entries and destination.
struct QuitFacts {
    int32_t returnTarget;  // the level has a return target the builder does not hold
    int32_t builderLevel;  // in the level builder
    int32_t hubLevel;      // a hub or customiser level
    int32_t adventure;     // a player-made adventure is in play
    int32_t arcade;        // arcade play
    int32_t otherLeads;    // the other player leads the arcade score
    int32_t heroArea;
    int32_t villainArea;
    int32_t saveShown;  // a save message is already shown
};
QuitFacts QuitPage_Facts();
// A text of the page: a game text id, or a builder text label (id 0).
struct QuitText {
    int32_t id;
    const char* label;
};
// The heading and its hint (both {0, null} when none).
void QuitPage_Heading(const QuitFacts& facts, QuitText* heading, QuitText* hint);
// The entries' game texts; their count (2 or 3).
int32_t QuitPage_Entries(const QuitFacts& facts, int32_t out[3]);
// Where leaving without a return target goes, in the order the kinds are
// tried.
enum QuitDestination : int32_t {
    kQuitToFrontEnd,    // an adventure in play, or started from the front end
    kQuitHubOwn,        // the hub's own leave handling
    kQuitLastBuilt,     // the last built level, after a built level
    kQuitFrontEndHub,   // from the default hub level or a customiser level
    kQuitStoryHub,      // the level a story-hub level's record names
    kQuitExitCallback,  // the level the game flow's level-exit callback gives
};
struct QuitLeaveFacts {
    int32_t adventure, fromFrontEnd, hubLevel, builtLevelLeft, defaultHubOrCustomiser, storyHub;
};
QuitDestination QuitPage_Destination(const QuitLeaveFacts& facts);

void QuitPage_Draw(ApiMenuPageState* state);
void QuitPage_Update(ApiMenuPageState* state);
void BuiltSavePage_Enter(ApiMenuPageState* state);
void BuiltSavePage_Draw(ApiMenuPageState* state);
void BuiltSavePage_Update(ApiMenuPageState* state);
void SaveLeavePage_Enter(ApiMenuPageState* state);
void SaveLeavePage_Update(ApiMenuPageState* state);
void LeavePage_Enter(ApiMenuPageState* state);
// Page 9's save-step flag: set when its save request was refused and the
// built-in save page opened; the next enter only clears it.
extern int32_t SaveLeavePage_StepFlag;

// Page 38: the controller set-up overlay for two players; a player slot
// waiting to join (-1 none) is settled by the overlay's accept (3) or
// cancel (2, its pad taken away), then the game unpauses.
void AssignPage_Enter(ApiMenuPageState* state);
void AssignPage_Draw(ApiMenuPageState* state);
void AssignPage_Update(ApiMenuPageState* state);
extern int32_t AssignPage_WaitingSlot;

// The options page's work copy of the stored options (24 bytes), and
// whether one of its sub-pages is open (returning keeps the copy).
extern SaveOptions OptionsWork;
extern int32_t OptionsPage_SubPageOpen;
// Game pages the pause pages open.
constexpr int32_t kPauseOptionsPage = 4;
constexpr int32_t kPauseCharacterPage = 5;
constexpr int32_t kPauseQuitPage = 7;
constexpr int32_t kQuitBuiltSavePage = 8;
constexpr int32_t kQuitSavePage = 9;
constexpr int32_t kQuitLeavePage = 10;
constexpr int32_t kQuitSaveFailedPage = 11;
constexpr int32_t kQuitBuiltInSavePage = 1000;
// The screen fade kind of the leave.
constexpr int32_t kQuitLeaveFadeKind = 6;
constexpr int32_t kPauseAssignPage = 38;
constexpr int32_t kPauseVideoPage = 1026;
constexpr int32_t kPauseEffectsPage = 1027;

void PausePagesResetForTests();
