// What game code uses of the HUD's floating messages and camera projection
// before the HUD exists: the message request record and its template, the
// call that shows a message, and the projection of a world point into a
// camera's screen. The stand-ins keep the last request and count the calls.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

struct QoCamera;

// A floating message: text, world position, colour bytes, a value byte, its
// kind, size, option word and time; then the size in 128ths, a float value
// its draw callback reads, the draw callback (null none), the icon it shows
// (-1 none), the player it belongs to (-1 none) and the point it follows
// (null: it stays at `position`); then its yaw (a 16-bit angle), a callback
// run every frame it shows and one run when it ends (null none).
struct GameMessageRequest;
using GameMessageFn = void (*)(GameMessageRequest* message);
struct GameMessageRequest {
    const char* text;
    QoVec position;
    uint8_t colour[4];
    uint8_t value;
    int32_t kind;
    float size;
    uint32_t options;
    float time;
    uint8_t sizeByte;
    float amount;
    void (*draw)(const GameMessageRequest* message);
    int32_t icon;
    int32_t player;
    const QoVec* follow;
    uint16_t yaw;
    GameMessageFn update;
    GameMessageFn onEnd;
};

// The template a request is copied from before it is filled.
extern const GameMessageRequest GameMessageDefaultRequest;

// Shows the message; returns its slot (the stand-in: the number of messages
// added before it), -1 for a null request.
int32_t GameMessages_Add(const GameMessageRequest* request);
// A floating text at a world point: the template filled with the text,
// position, colour, size (scale) and kind (display mode), then added as
// GameMessages_Add does; its slot, -1 for a null text.
int32_t GameMessages_AddText(const char* text, const QoVec* position, float scale, uint8_t r,
                             uint8_t g, uint8_t b, int32_t displayMode);
// Clears every message shown (the stand-in counts the calls).
void GameMessages_ClearAll();
// Whether a message of the kind that belongs to the player is showing. The
// stand-in keeps no messages: it answers GameMessages_KindAnswer (0 at
// start) and counts the calls.
bool GameMessages_PlayerHasKind(int32_t player, int32_t kind);
extern int32_t GameMessages_KindAnswer;

// Projects the world point through the camera into screen space: 1 with
// *screen (and *depth when asked) written, 0 when the point lies behind the
// camera. The stand-in answers Camera_ProjectAnswer with Camera_ProjectScreen
// and Camera_ProjectDepth, and notes its arguments.
int32_t Camera_ProjectPoint(const QoVec* point, float parameter, QoVec* screen, float* depth,
                            const QoCamera* camera);
extern int32_t Camera_ProjectAnswer;
extern QoVec Camera_ProjectScreen;
extern float Camera_ProjectDepth;

constexpr int32_t kGameMessagesLogged = 8;
struct GameMessagesRecord {
    int32_t adds;
    GameMessageRequest last;
    GameMessageRequest first[kGameMessagesLogged];  // the first requests since the reset
    int32_t projections;
    const QoCamera* lastCamera;
    QoVec lastPoint;
    float lastParameter;
    int32_t clears;
    int32_t kindQueries;
};
extern GameMessagesRecord g_gameMessages;

void GameMessagesResetForTests();
