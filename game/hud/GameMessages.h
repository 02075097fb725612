// Game messages: short-lived floating texts, numbers and model icons shown
// at a world point or a screen point. One fixed table of 128 records, carved
// once from the permanent buffer; each game frame animates them (delay,
// lifetime, eased motion and size, fades) and two draw passes show them, one
// through the current camera and one per player view. Owners hear of a
// message's end through its callbacks and may find it again by kind, owner
// key and match object. Main thread only; a callback may add messages.
#pragma once

#include "davade/qo3d/qonamedinst.h"
#include "davade/qomath/qotypes.h"

#include <cstdint>

struct QoCamera;

constexpr int32_t kGameMessageSlots = 128;
constexpr int32_t kGameMessageTextSize = 120;  // 119 characters and the zero

// Flags the system reads; other bits are carried for the owners.
enum : uint32_t {
    kGameMessageWorld = 0x1,           // projected through the camera
    kGameMessageReproject = 0x2,       // projected at every draw, not only the first
    kGameMessageSizeByDistance = 0x4,  // screen size of the scale taken as a world radius
    kGameMessageScreenMotion = 0x8,    // the drawn point heads for the end position
    kGameMessageWorldMotion = 0x10,    // the position moves from start to end
    kGameMessageScreenGrowth = 0x20,   // the drawn size heads for the end scale
    kGameMessageScaleMotion = 0x40,    // the scale moves from start to end scale
    kGameMessageOneFrame = 0x80,       // finished at its first update
    kGameMessageEaseIn = 0x100,        // 1 - cos(t quarter turns)
    kGameMessageEaseOut = 0x200,       // sin(t quarter turns)
    kGameMessageThereAndBack = 0x400,  // sin(t half turns)
    kGameMessageBackAndThere = 0x800,  // 1 - sin(t half turns)
    kGameMessagePinned = 0x1000,       // never evicted to make room
    kGameMessageTextByReference = 0x2000,
    kGameMessageLinearFade = 0x4000,
    kGameMessageCosineFade = 0x8000,     // before the linear fade
    kGameMessageFadedModel = 0x10000,    // model alpha = current alpha / 128
    kGameMessageSolidModel = 0x20000,    // model unfaded, before the faded one
    kGameMessageBehindCamera = 0x40000,  // drawn (mirrored) behind the camera
    kGameMessageOwnView = 0x100000,      // in a split screen only its player's view
    kGameMessageBothViews = 0x200000,    // the per-view pass skips the split-line test
    kGameMessagePerView = 0x400000,      // drawn by the per-view pass only
};

struct GameMessage;
using GameMessageFn = void (*)(GameMessage* message);
// Draws the message instead of its text or model: the pass's camera, the
// message, the point on the screen (z the depth) and the size.
using GameMessageDrawFn = void (*)(const QoCamera* camera, GameMessage* message, const QoVec* point,
                                   float size);

struct GameMessage {
    const char* textReference;  // the caller's text under 0x2000, else null
    char text[kGameMessageTextSize];
    QoVec startPosition;
    QoVec endPosition;
    QoVec currentPosition;
    QoVec screenPosition;  // the last projection (z 1), or the screen point itself
    float startScale, endScale, currentScale, screenSize;
    float elapsed, lifetime;
    float xOffset, depthOffset;
    float ownerValue;  // 1 at creation; the owner's
    float delay;
    float screenClamp;  // not 0: drawn x and y kept within +-clamp
    uint32_t flags;
    uint32_t userWord1, userWord2;
    uint16_t rotation[3];  // the model icon's Euler angles
    int16_t modelIndex;    // the level model-table entry, -1 none
    QoHSpecial model;
    void* content;
    uint8_t red, green, blue;
    uint8_t currentAlpha, baseAlpha;
    uint8_t visibility;  // bit 0 clear: kept and updated, not drawn
    uint16_t ownerWord;
    uint8_t active;
    uint8_t screenFixed;  // the screen position needs no (more) projection
    uint8_t finished;
    uint8_t behindCamera;
    uint8_t justification;
    int8_t ownerKey;
    int8_t kind;
    uint8_t notifyAtEnd;
    GameMessageFn onDelay;
    GameMessageFn onFrame;
    GameMessageFn onMove;
    GameMessageDrawFn onDraw;
    GameMessageFn onEnd;
    const void* matchObject;
    uint8_t player;
    int8_t promptDevice;
};

struct GameMessageRequest {
    const char* text;
    const QoVec* position;     // required
    const QoVec* endPosition;  // null: the position
    float scale;
    float endScale;
    uint8_t red, green, blue, alpha;
    uint32_t flags;
    float lifetime;  // 0 under 0x80
    float delay;
    uint8_t player;
    uint8_t visibility;
    int16_t modelIndex;
    uint32_t spare0;
    const QoHSpecial* model;  // null: none
    void* content;
    uint32_t spare1;
    uint32_t userWord1, userWord2;
    float xOffset, depthOffset;
    GameMessageFn onDelay;
    GameMessageFn onFrame;
    GameMessageFn onMove;
    GameMessageDrawFn onDraw;
    GameMessageFn onEnd;
    int8_t ownerKey;
    uint8_t notifyAtEnd;
    int8_t kind;
    uint8_t justification;
};

// The template a request is copied from: no content, both positions at the
// origin, scales 1, white at alpha 128, lifetime 1 s, visibility 255, model
// index, owner key and kind -1.
extern const GameMessageRequest GameMessageDefaultRequest;

// The table (null before GameMessages_InitPerm) and the slot cursor.
extern GameMessage* GameMessages_Table;
extern int32_t GameMessages_Cursor;
// Set while the level end runs the owners' end callbacks.
extern int32_t GameMessages_RunningCallbacks;
// Given a message, an extra model drawn over its own, or null.
extern const QoHSpecial* (*GameMessages_ExtraModelHook)(const GameMessage* message);
// The two marker glyphs of GameMessage_DrawPointer (above and below).
extern const char* GameMessages_MarkerGlyphs[2];

// Rounds the cursor up to 16 bytes, takes the table there (nothing when it
// would pass end), advances the cursor past it and zeroes the table.
void GameMessages_InitPerm(uintptr_t* cursor, uintptr_t* end);
// Start-up: the extra-model hook (entry 207 over messages of model 202)
// and the marker glyphs.
void GameMessages_SetDefaults();
// Every slot free; no callbacks.
void GameMessages_ClearAll();
// An owned message (owner key 0 or 1 with a user word set) hears through its
// end callback that it goes: when evicted, or at the level's end.
void GameMessages_NotifyOwner(GameMessage* message);
// The new message, or null when the request has no usable content (no
// content object, no existing model, no text of a character, no draw
// callback) or no table exists. A rejected request changes nothing.
GameMessage* GameMessages_Add(const GameMessageRequest* request);
GameMessage* GameMessages_AddText(const char* text, const QoVec* position, float scale,
                                  const QoVec* endPosition, float endScale, uint8_t red,
                                  uint8_t green, uint8_t blue, uint32_t flags, float lifetime);
// "%i/%i" growing from 0.6 to 0.8 and fading over 1 s after 0.1 s; world
// space at the position, or at the screen point (0, 0, 1) without one.
GameMessage* GameMessages_AddCount(const QoVec* position, int32_t count, int32_t total, uint8_t red,
                                   uint8_t green, uint8_t blue, float clamp);
// The text twice at the screen point (x, y), from 2 x scale to 3 x scale and
// to 1 x scale; with effects also sounds, rumble and a camera shake. Returns
// the second message.
GameMessage* GameMessages_AddBurst(const char* text, float x, float y, float scale, float lifetime,
                                   int32_t effects, uint8_t red, uint8_t green, uint8_t blue);
// White with highlight, else gold.
GameMessage* GameMessages_AddBurstText(const char* text, float x, float y, float scale,
                                       float lifetime, int32_t effects, int32_t highlight);
// How many active messages have the kind, are not the excluded one, have the
// owner key (any for -1) and the match object (any for null); each is stored
// in out (room for 128) and, with kill, freed without callbacks.
int32_t GameMessages_Find(int32_t kind, int32_t ignored, int32_t kill, int32_t ownerKey,
                          const GameMessage* excluded, GameMessage** out, const void* match);
void GameMessages_Update();
// The main pass (messages without 0x400000) and the per-view pass.
void GameMessages_Draw();
void GameMessages_DrawViews();
void GameMessage_Project(const QoCamera* camera, GameMessage* message);
// 1 with the projected point (and the screen size of radius when asked); 0
// when the point lies behind the camera.
int32_t Camera_ProjectPoint(const QoVec* point, float radius, QoVec* screen, float* size,
                            const QoCamera* camera);
// A draw callback: the marker glyphs above and below the point and "><"
// beside it, pulsing.
void GameMessage_DrawPointer(const QoCamera* camera, GameMessage* message, const QoVec* point,
                             float size);

// A fresh table (from a buffer of its own) and the start-up defaults.
void GameMessagesResetForTests();
// The active slots.
int32_t GameMessagesActiveForTests();
