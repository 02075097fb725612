// Helpers the in-game menus, the front end and the level builder share:
// menu navigation from pad buttons with auto-repeat, menu text in the pause
// colour, the players' character types kept while a menu runs, and leaving
// the level towards a destination. Main thread only.
#pragma once

#include "dovidaz/GUI/ApiMenu.h"  // the page stack and which pages are on it

#include <cstdint>

struct ApiMenuPageState;
struct QoPadState;

constexpr int32_t kMenuInputSlots = 4;    // player slots with repeat timers
constexpr int32_t kMenuInputBits = 8;     // navigation bits with a timer each
constexpr int32_t kMenuInputPlayers = 2;  // players whose types are kept

// Pad buttons of the navigation masks.
enum : uint32_t {
    kMenuMaskD = 0x1000,  // plus the caller's first extra mask
    kMenuMaskC = 0x4000,  // plus the caller's second extra mask
    kMenuMaskB = 0x8000,  // plus kMenuStickB with the stick
    kMenuMaskA = 0x2000,  // plus kMenuStickA with the stick
    kMenuStickB = 0x5,
    kMenuStickA = 0xA,
    kMenuMaskE = 0x10,
    kMenuMaskF = 0x20,
    kMenuMaskG = 0x80,
    kMenuMaskH = 0x40,
};

// Bits of the navigation word. D and C, and B and A, are opposites.
enum : uint32_t {
    kMenuFireD = 0x1,
    kMenuFireC = 0x2,
    kMenuFireB = 0x4,
    kMenuFireA = 0x8,
    kMenuHeldD = 0x10,
    kMenuHeldC = 0x20,
    kMenuHeldB = 0x40,
    kMenuHeldA = 0x80,
    kMenuFireE = 0x100,   // E to H fire in bits 8 to 11
    kMenuHeldE = 0x1000,  // and are held in bits 12 to 15
};

struct MenuInputPlayer {
    int16_t type;              // the character's type, -1 none
    uint8_t playerControlled;  // its player-controlled flag
    uint8_t spare;
};

struct MenuInputState {
    // Per slot and navigation bit (D, C, B, A, E, F, G, H): seconds to the
    // next repeat, and the repeats so far.
    float timers[kMenuInputSlots][kMenuInputBits];
    uint8_t counters[kMenuInputSlots][kMenuInputBits];
    MenuInputPlayer players[kMenuInputPlayers];
};
extern MenuInputState MenuInput;

// Rebuilds bits 0 to 15 of *nav from the pad's held and newly pressed
// buttons (digital and stick words ORed) for the player slot; bits above 15
// keep their value. A fire bit is set on a fresh press and, while the button
// stays held, again after firstDelay seconds and then every repeatDelay
// seconds of frame time (QoFrameTime), each repeat counted. Opposite
// directions held or pressed together cancel each other. A released bit
// starts over, and so does a fresh press: its next repeat waits the whole
// first delay. A null pad counts as nothing held. Nothing changes for a null
// word or a slot outside 0 to 3.
void MenuInput_ReadRepeat(uint32_t* nav, const QoPadState* pad, int32_t slot, float firstDelay,
                          float repeatDelay, bool includeStick, uint32_t extraMask1,
                          uint32_t extraMask2);

// Prints a menu entry line at the layer's current alpha; while the game is
// paused the pause colour becomes the text colour first.
void ApiMenu_PrintTextPaused(ApiMenuPageState* menu, const char* text);

// Keeps each player's character type and player-controlled flag (-1 and 0
// without a character) and clears the spare byte, for the players in play
// (one, two with the second player active); returns how many.
int32_t Players_SaveCurrentTypes();

// The exit flag word and the exit-pending flag a level exit raises.
constexpr uint32_t kGameExitFlagsLevelExit = 0x21;
extern uint32_t Game_ExitFlags;
extern int32_t Game_ExitPending;

// Leaves the current level towards the destination: resets the gizmos'
// shared state, hands the current world and the four arguments to the door
// and level-transition code, requests the level exit, sets the exit flags
// 0x21 and raises the exit-pending flag.
void Level_ExitTo(int32_t a, int32_t b, int32_t c, int32_t d);

void MenuInputResetForTests();
