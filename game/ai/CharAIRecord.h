// The AI creature record embedded in every character record (`ai`): what the
// AI system sees of the character. So far it holds the values the character
// placement and geometry code keeps each frame; the AI subsystem adds its
// own fields to it.
#pragma once

#include "davade/qomath/qotypes.h"

struct GameObject;

struct CharAIRecord {
    GameObject* character;  // the record it is embedded in (set when the character is created)
    QoVec point;            // where the AI system sees the character (Char_UpdateCentre)
    float radius;           // the character's collision radius + 0.05
    float dropDistance;     // how far below the feet the AI point may sit
};
