/*
 * Stands in for ability hooks by recording calls instead of acting. Each hook passes its own name
 * to CharStandIn_Note, which logs it, gathers buttons into the shared CharStandIn_Record and then
 * runs the record's script. The party query answers from the same record, so a reset also empties
 * the party.
 */
#include "game/characters/CharAbilityStandIns.h"

#include "davade/qocore/qoseams.h"
#include "game/characters/gameobject.h"
#include "game/characters/padinput.h"

constinit CharStandInRecord CharStandIn_Record = {};

void CharStandIn_Note(const char* name, GameObject* character, uint32_t buttons) {
    QoSeamCall(name);
    CharStandInRecord& r = CharStandIn_Record;
    // This mask gathers until the reset, while lastButtons is replaced by each call; a hook that
    // hands over no mask sets lastButtons to 0.
    r.buttonsSeen |= buttons;
    r.lastButtons = buttons;
    if (character && character->input)
        r.buttonsSeen |= character->input->held | character->input->pressed;
    // The script runs last, so it sees the record with this call already noted.
    if (r.script)
        r.script(name, character);
}

// The name is turned into the logged string, so log and function names can't drift apart.
#define CHARSTANDIN_STEP(name) \
    void name(GameObject* character) { CharStandIn_Note(#name, character); }
CHARSTANDIN_STEP(SpecialMove_StartHook)
CHARSTANDIN_STEP(HighJump_Charge)
CHARSTANDIN_STEP(Glide_Hook)
CHARSTANDIN_STEP(Char_RefreshTeamState)
#undef CHARSTANDIN_STEP

#define CHARSTANDIN_TIMED(name) \
    void name(GameObject* character, float) { CharStandIn_Note(#name, character); }
CHARSTANDIN_TIMED(Char_HelperStep)
CHARSTANDIN_TIMED(Char_HelperStep2)
#undef CHARSTANDIN_TIMED

#define CHARSTANDIN_PASS(name) \
    void name(GameObject* character, int32_t) { CharStandIn_Note(#name, character); }
#undef CHARSTANDIN_PASS

#define CHARSTANDIN_PRESS(name)                          \
    void name(GameObject* character, uint32_t pressed) { \
        CharStandIn_Note(#name, character, pressed);     \
    }
#undef CHARSTANDIN_PRESS

#define CHARSTANDIN_TWO(name)                                  \
    void name(GameObject* character, uint32_t a, uint32_t b) { \
        CharStandIn_Note(#name, character, a | b);             \
    }
#undef CHARSTANDIN_TWO

#define CHARSTANDIN_THREE(name)                                            \
    void name(GameObject* character, uint32_t a, uint32_t b, uint32_t c) { \
        CharStandIn_Note(#name, character, a | b | c);                     \
    }
#undef CHARSTANDIN_THREE

void CharColour_SparkTypes(const GameObject*, int32_t* spark, int32_t* hitSpark) {
    if (spark)
        *spark = -1;
    if (hitSpark)
        *hitSpark = -1;
}

void Ghost_EmitParticles(GameObject* character, float) {
    CharStandIn_Note("Ghost_EmitParticles", character);
}

bool Party_HasMember(int32_t member) {
    // The range test comes before the shift, which is undefined for a negative count or one of 32
    // and up. With partyMembers 0x5, members 0 and 2 answer true.
    return member >= 0 && member < 32 && (CharStandIn_Record.partyMembers >> member) & 1u;
}

void CharAbilityStandInsResetForTests() { CharStandIn_Record = CharStandInRecord{}; }
