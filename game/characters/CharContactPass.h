// The once-a-frame character contact pass: which characters take part in
// character-to-character contact, which others each one ignores this frame,
// and the game's rules for each touching pair on top of the bump response
// (Chars_FindContacts and Chars_BumpResponse, CharContacts.h): injuries on
// touch, characters that explode on touch, flattening, half of a faller's
// vertical speed passed to the one below, and a speed limit after the push.
//
// The per-frame masks are 32-bit words: only characters whose index is
// below 32 take part. Main thread only.
#pragma once

#include <cstdint>

struct GameObject;
struct WorldInfo;

// modeFlags bits the pass sets.
enum : uint32_t {
    kCharModeBreakableContact = 0x80,  // in a contact with a breakable object
    kCharModePushed = 0x100000,        // pushed this frame
};
// touchFlags bits.
enum : uint32_t {
    kCharTouchExplodes = 0x2,
    kCharTouchHurts = 0x8000,
};
// The damage a character that hurts on touch deals.
constexpr float kCharTouchDamage = 2.0f;

// Once a frame: nothing in an area without character collisions; else the
// masks, the taking part and the ignore masks, then every touching pair
// through Chars_ContactCallback.
void Chars_ContactPass(WorldInfo* world);

// One touching pair: the bump response's kind (kCharBumpNew for a new
// contact), or for a magic-push pair 1 when either already touched the
// other this frame, else 2.
int32_t Chars_ContactCallback(GameObject* a, GameObject* b);

// The hit a character that hurts on touch deals (Char_TakeHit; tests may
// record it instead).
extern int32_t (*Chars_ContactHit)(GameObject* attacker, GameObject* victim, float damage,
                                   uint32_t hitFlags, int32_t noDeath, int32_t spare);

void CharContactPassResetForTests();
