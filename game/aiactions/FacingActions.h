// The script actions that turn a character to something and hold it turned,
// fire at a point, or show a bobbing hint icon over it.
//
// Each call points the creature's face target at the point to face (the
// runtime clears it before a line's first call). The timed actions count
// their time down: a line without a time (0) never finishes by itself;
// otherwise the call on which the time runs out finishes (1).
//
//   "FaceCamera"       "look_at_camera", "mintime", "maxtime", else a number
//                      (the time; a word that is no number reads 0); without
//                      a time and with min below max, a random time between.
//   "FaceCharacter"    "character=", else the time; without an own character
//                      it only runs its timer.
//   "SpinOnSpot"       "mintime=", "maxtime=", "time=", "rot_rate=" (degrees
//                      a second) from the character's yaw.
//   "FaceLocator"      "locator" (else the creature's own), "time"; it also
//                      looks at it.
//   "FaceLocatorDir"   the same words: faces the way the locator points.
//   "MagicLightning", "ForceLightning" "locator=", "randxz=": a bolt from the
//                      character's cast point to the locator each call, with
//                      its sound; never finishes.
//   "EngageLocator"    "name", "fireinterval", "predictive": aims at the
//                      locator and presses the action button each interval.
//   "TagHint"          "tagto=", "area=", "use_in_two_player",
//                      "dont_use_two_player_cam": the tag icon over the
//                      character; never finishes.
#pragma once

#include "dovidaz/ai/AIScript.h"
#include "game/aiactions/AIActionArgs.h"

#include <cstdint>

#define FACING_ACTION(name)                                                           \
    int32_t AIAction_##name(AISys* sys, AIScriptInst* instance, AICreature* creature, \
                            char** words, int32_t count, int32_t firstCall, float dt)
FACING_ACTION(FaceCamera);
FACING_ACTION(FaceCharacter);
FACING_ACTION(SpinOnSpot);
FACING_ACTION(FaceLocator);
FACING_ACTION(FaceLocatorDir);
FACING_ACTION(MagicLightning);
FACING_ACTION(EngageLocator);
FACING_ACTION(TagHint);
#undef FACING_ACTION

// The tag icon's glyph: the font's one character 0xA3 ("£" in the 8-bit
// texts the font draws).
inline constexpr char kTagHintGlyph[] = "\xA3";
// The game message kind word and last template byte of the tag icon.
constexpr uint32_t kTagHintMessageKind = 4227;
constexpr uint8_t kTagHintMessageLast = 4;

// Behaviour word A bits the engaging sets.
enum : uint32_t {
    kFacingAimAt = 1u << 11,
    kFacingAiming = 1u << 21,
    kFacingEngaging = 1u << 22,
    kFacingPredictive = 1u << 23,
};
constexpr uint32_t kFacingActionButton = 0x80;

struct FacingActionRow {
    const char* name;
    AIActionFn fn;
};
inline constexpr FacingActionRow kFacingActionRows[] = {
    {"FaceCamera", AIAction_FaceCamera},         {"FaceCharacter", AIAction_FaceCharacter},
    {"SpinOnSpot", AIAction_SpinOnSpot},         {"FaceLocator", AIAction_FaceLocator},
    {"FaceLocatorDir", AIAction_FaceLocatorDir}, {"MagicLightning", AIAction_MagicLightning},
    {"EngageLocator", AIAction_EngageLocator},   {"TagHint", AIAction_TagHint},
};

constexpr int32_t FacingActions_Index(const char* name) {
    for (int32_t i = 0; i < int32_t(sizeof kFacingActionRows / sizeof kFacingActionRows[0]); ++i)
        if (AIActionArgs_SameName(kFacingActionRows[i].name, name))
            return i;
    return -1;
}
