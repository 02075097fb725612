// What the level-script actions ask of gizmo kinds that do not exist yet
// (obstacles, magic objects, blow-ups, turrets, build-its, remote controls,
// pickups, the level's grabber): each call is noted in the seam log and in a
// small call list with its target and arguments, which tests read. The
// obstacles' play state and the pickups are records tests fill; no kind
// finds anything by name here.
#pragma once

#include <cstdint>

class GizmoBase;
struct GameObject;
struct TechnoGizmo;

// One noted call: its name (a literal), the gizmo or record, two words, a
// value and a name.
struct LASeamCall {
    const char* call;
    const void* target;
    int32_t a, b;
    float value;
    char text[64];
};
constexpr int32_t kLASeamCallsKept = 64;
// Notes a call (the list keeps the first kLASeamCallsKept of them).
void LASeam_Note(const char* call, const void* target, int32_t a = 0, int32_t b = 0,
                 float value = 0.0f, const char* text = nullptr);
int32_t LASeam_Count();
// Call i (0 first), null outside the list.
const LASeamCall* LASeam_At(int32_t i);
// The last call of that name, null none.
const LASeamCall* LASeam_Last(const char* call);

// ---- Obstacles ----
// The stay-open and stay-shut words of an obstacle's play (no obstacle
// field keeps them yet).
void ObstacleGizmo_SetStayBits(GizmoBase* gizmo, int32_t stayOpen, int32_t stayShut);

// ---- Blow-ups, turrets (the magic objects' play and snap: GizmoMagic.h) ----

// ---- Remote controls (a station's record: TechnoGizmo_Of, GizTechno.h) ----
void TechnoGizmo_SetMoveStyle(TechnoGizmo* techno, int32_t style);
// Releases the techno's current target; the controlled character is written
// (the answer tests set, null at start).
void TechnoTarget_Release(TechnoGizmo* techno, int32_t word, GameObject** controlled);
extern GameObject* LATechno_ReleaseAnswer;

// ---- The level's grabber ----
struct LevelGrabber {
    uint8_t active;
    uint8_t visible;
};
// Null while the level has no grabber (tests set one).
extern LevelGrabber* Level_Grabber;

void LAGizmoKindSeamsResetForTests();
