// The game's capability bits of AI graph links and its start-up
// registration of them: their names in the link-kind registry and the graph
// settings of this game (jump, double jump at 1.2, high jump at 1.24, big
// jump, the goodies' and baddies' exclusive masks).
#pragma once

#include <cstdint>

enum : uint32_t {
    kGameLinkJump = 0x1,
    kGameLinkDoubleJump = 0x2,
    kGameLinkHighJump = 0x4,
    kGameLinkBigJump = 0x8,
    kGameLinkGrapple = 0x10,
    kGameLinkWhipSwing = 0x20,
    kGameLinkClimb = 0x40,
    kGameLinkLedgeMove = 0x80,
    kGameLinkUseHatch = 0x100,
    kGameLinkNoDestCheck = 0x200,
    kGameLinkJumpNow = 0x400,
    kGameLinkDontJumpNow = 0x800,
    kGameLinkForGoodies = 0x1000,
    kGameLinkForBaddies = 0x2000,
};

// The high jump's height: a hop of 0.05 either side of a 1.14 rise.
constexpr float kGameLinkHighJumpHeight = 0.05f + 1.14f + 0.05f;
constexpr float kGameLinkDoubleJumpHeight = 1.2f;

// Registers the fourteen bits of the link traversal's flag table of this
// game ("Jump" ... "For Baddies" with their short names; a bit already
// registered is left as it is, so each bit is registered once) and sets the graph
// settings: base 0, jump 0x1, double jump 0x2, high jump 0x4, big jump 0x8,
// exclusive masks 0x1000 and 0x2000.
void Game_RegisterAISettings();

// The link flag registered under the keyword (display name: its text), made
// from the game's bit of that name when it is not registered yet; 0 for a
// name the game has no bit for. "UseHatch" answers 0x100.
uint32_t AiLinkFlag_Register(const char* keyword, const char* displayName);
