// Where each character stands when a level starts: the start-place table
// and Level_SetStartPlaces, which fills it from, in order, the level's start
// door (or its start spline, with a random pick in bonus areas), the
// arrival door chosen by the door system, two explicit points, the
// builder's start points, the cutscene-exit points and the builder
// terrain's centre. It also chooses the hub door the party arrives at after
// a level change that went through no door. The per-slot start records the
// characters respawn at (PlayerStarts, game/characters/PlayerSlots.h) take
// the rows once they are filled.
//
// Game thread only.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

struct WorldInfo;

constexpr int32_t kStartPlaceRows = 32;

struct StartPlace {
    const QoVec* position;    // never owned; the origin point by default
    uint32_t lightRegion[2];  // the lighting-region search's first two words
    int16_t heading;          // a 16-bit angle
};
extern StartPlace StartPlaces[kStartPlaceRows];
// The shared origin point every row starts at.
extern const QoVec StartPlaces_Origin;

// The return words of level changes that went through no door (-1 none),
// and the cutscene words: the level change came from a cutscene's end, the
// party leaves a cutscene at its two exit points.
struct StartPlaceWords {
    int32_t episodeReturn;
    int32_t missionReturn;
    int32_t arcadeReturn;
    int32_t cutsceneLevelChange;
    int32_t cutsceneExit;
    QoVec cutsceneExitPoints[2];
    int32_t previousArea;  // the area before the last level change, -1 none
};
extern StartPlaceWords StartPlaces_Words;
// The alternative play mode word (0: none).
extern int32_t StartPlaces_AlternativePlayMode;

// The random source of the bonus areas' pick (Rand16 by default).
extern int (*StartPlaces_Random)();

void Level_SetStartPlaces(WorldInfo* world, const QoVec* position1, const QoVec* position2,
                          const int16_t* heading1, const int16_t* heading2,
                          int32_t keepBuilderStart);
// The mean position of the player-controlled characters in the slots below
// the player count (2 while the second player is active, else 1): 1, or 0
// (the region's second byte 255, the centre untouched) when there is none
// or no centre is asked for.
int32_t Players_GetCentre(QoVec* outCentre, uint32_t* outLightRegion = nullptr);
// The 16-bit heading from a point towards a target (atan2(dx, dz), truncated).
int16_t StartPlaces_HeadingTowards(const QoVec* from, const QoVec* to);

void StartPlacesResetForTests();
