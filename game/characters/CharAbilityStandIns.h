// The abilities and character hooks the type action handlers call that are
// not built yet: the special-move, glide and helper hooks. Each does nothing
// but note its call in the seam log (davade/qocore/qoseams.h) through
// CharStandIn_Note, which also keeps what
// the call saw, so that tests can check which ability ran, in which order,
// with which buttons, and script what an ability does.
#pragma once

#include <cstdint>

struct GameObject;
struct PadInput;

// Notes a stand-in call: the seam log, the buttons it was handed (press and
// hold masks) together with the buttons on the character's pad, then the
// test script. Used by the stand-ins of every subsystem the handlers call.
void CharStandIn_Note(const char* name, GameObject* character, uint32_t buttons = 0);

struct CharStandInRecord {
    // Runs after every stand-in call (null: none); a test scripts what an
    // ability does here, e.g. a gizmo that takes the character into a state.
    void (*script)(const char* name, GameObject* character);
    // OR of every button mask the stand-ins were handed and of the held and
    // pressed words of the character's pad at each call.
    uint32_t buttonsSeen;
    // The button masks the last stand-in call was handed.
    uint32_t lastButtons;
    // What the party-member query answers (bit n for member n).
    uint32_t partyMembers;
};
extern CharStandInRecord CharStandIn_Record;

// ---- Colour rows ----
// The spark type and hit-spark type of the character's colour row (-1 each
// while colour rows carry none).
void CharColour_SparkTypes(const GameObject* character, int32_t* spark, int32_t* hitSpark);

// ---- The character's own hooks ----
void SpecialMove_StartHook(GameObject* character);
void HighJump_Charge(GameObject* character);
void Glide_Hook(GameObject* character);
// The character's two per-frame helpers.
void Char_HelperStep(GameObject* character, float dt);
void Char_HelperStep2(GameObject* character, float dt);
// Refreshes the character's team state.
void Char_RefreshTeamState(GameObject* character);
// A ghost's particles at a rate per second at its centre.
void Ghost_EmitParticles(GameObject* character, float perSecond);

// ---- Party ----
// The roster members the handlers ask about.
enum : int32_t {
    kPartyMemberHorn = 0,
    kPartyMemberTractor = 1,
    kPartyMemberFuse = 2,
};
// Whether the party has the member (bit `member` of partyMembers).
bool Party_HasMember(int32_t member);

void CharAbilityStandInsResetForTests();
