// The game menu pages of a paused level: the pause menu (page 2), the yes/no
// question that leaves a level (page 3), the options (page 4) with its work
// copy of the stored options and its controller set-up page (38). Main thread only.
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
};
PauseFacts PausePage_Facts();
// The entries shown for the facts, in order; their count.
int32_t PausePage_Entries(const PauseFacts& facts, PauseEntry out[6]);
// The leave entry's game text (0 on a builder level: its text is the
// builder's "BUILDER_EXITBUILDER").
int32_t PausePage_LeaveText(const PauseFacts& facts);

void PausePage_Enter(ApiMenuPageState* state);
void PausePage_Draw(ApiMenuPageState* state);
void PausePage_Update(ApiMenuPageState* state);
void QuestionPage_Draw(ApiMenuPageState* state);
void QuestionPage_Update(ApiMenuPageState* state);
void OptionsPage_Enter(ApiMenuPageState* state);
void OptionsPage_Draw(ApiMenuPageState* state);
void OptionsPage_Update(ApiMenuPageState* state);
void OptionsPage_Exit(ApiMenuPageState* state);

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
constexpr int32_t kPauseAssignPage = 38;
constexpr int32_t kPauseVideoPage = 1026;
constexpr int32_t kPauseEffectsPage = 1027;

void PausePagesResetForTests();
