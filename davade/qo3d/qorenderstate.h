// The render state of the main thread: the render-state record with its
// setters and the snapshot writers that copy it into the frame's render
// buffer; the blob-shadow records, the screen parameters, float-pair tables
// and the renderer's default hooks; and the render layer's start-up steps
// that the hardware start-up runs (the render state set-up, the default
// render-state materials, the brightness the gamma ramp is built from, the
// material set-up's switches). The gamma ramp is in qodevicelayer.h, the
// engine views in qoengineview.h, the device-reset helpers in qorndrreset.h.
//
// Main thread only.
#pragma once

#include <cstdint>

constexpr int32_t kQoMtlSetupSwitchCount = 16;

// The engine brightness (the settings' Brightness / 10) that the gamma ramp
// is built from.
extern float QoBrightness;
// The material set-up's table of byte switches.
extern uint8_t QoMtlSetupSwitches[kQoMtlSetupSwitchCount];
// Cleared once the render thread has been started.
extern uint8_t QoRndrStartUpPending;

// Sets up the render states with the two switches of the start-up options.
void QoRenderStateSetup(int32_t switch0, int32_t switch1);
// Creates one default render-state material.
void QoRndrCreateDefaultMaterial();
// Clears the material set-up's switches and sets switch 0.
void QoMtlSetupSwitchesInit();

// The global render-state record: what the main thread's render state is
// while a frame is built. The render thread never reads it: each part that
// changed is copied into the frame's half of the render buffer (a snapshot,
// QoRndrSnap...) and a draw-list command refers to the copy.
//
// Every setter counts its change (the change count and the part's own
// counters) and clears the part's snapshot, so that the next list that needs
// the part copies it again. Snapshots belong to the frame they were made in
// (snapshotFrame, the material system's frame serial): a list of a later
// frame makes its own.
struct QoLightSetRecord;
struct QoFogRecord;
struct QoFadeRecord;
struct QoConstArrayRecord;

struct QoRndrStateRecord {
    int32_t changeCount;
    uint16_t fadeChangeCount;
    uint16_t lightingChangeCount;
    uint16_t viewChangeCount;
    uint16_t fogChangeCount;
    // The counters of the three further groups a draw list is brought up to
    // date with (QoRndrListSyncLighting): the mirroring, the vertex groups
    // and the parameter record.
    uint16_t mirrorChangeCount;
    uint16_t groupsChangeCount;
    uint16_t paramsChangeCount;
    const QoLightSetRecord* lightsSnapshot;
    const void* cameraSnapshot;
    const QoFogRecord* fogSnapshot;
    const QoFadeRecord* fadeSnapshot;
    uint32_t snapshotFrame;  // the frame serial the snapshots were made in
    float ambient[3];
    float lightDirections[3][3];      // as given (world space)
    float lightViewDirections[3][3];  // the same in view space when they were set
    float lightColours[3][3];
    float specularMatrix[16];
    float specularVector1[3];
    float specularVector2[3];
    // The specular light's direction and colour as last given.
    float specularDirection[3];
    float specularColour[4];
    uint8_t fadeMode;  // 0: no fade (the alpha is then taken as 1)
    uint8_t tintMode;  // 0: no tint (the colour is then taken as white)
    float fadeAlpha;
    float tintColour[3];
    // The camera block: the current camera's view matrix; its fov, ortho
    // width, aspect, near and far distances, near and far overrides and a
    // spare 0; its screen transform (x scale, y scale, x offset, y offset).
    float viewMatrix[16];
    float projMatrix[16];
    uint8_t cameraCopied;  // a camera's block was copied
    float cameraParams[8];
    float screenParams[4];
    int32_t fogEnable;
    float fogStart;
    float fogEnd;
    uint32_t fogColour;  // engine colour word
    float fogExtra[3];
    // Mirrored drawing (0 off), the vertex-group table draws take (null:
    // none, and nothing is pushed for it) and the renderer's current
    // parameter record (32 bytes: two blend weights and two morph indices,
    // then words of its own), with their snapshots.
    uint8_t mirrored;
    const QoConstArrayRecord* vertexGroups;
    uint32_t paramRecord[8];
    const void* mirrorSnapshot;
    const void* groupsSnapshot;
    const void* paramsSnapshot;
};
extern QoRndrStateRecord QoRndrStateRec;

QoRndrStateRecord* QoRndrStateGet();

// Counts one change of the lights: the change count and the lighting count
// +1, the lights snapshot cleared.
void QoRndrStateLightsChanged();

// The setters. Each counts one change; the part's counters as given. A null
// argument changes nothing of its part (the change is still counted).
//
// Ambient colour; lighting count +1, lights snapshot cleared. Returns 1.
int32_t QoLightSetAmbient(const float* colour);
// Specular matrix = matrix, vector 1 = b, vector 2 = a; lighting count +1,
// lights snapshot cleared. Returns 1.
int32_t QoRndrSetSpecularFrame(const float* a, const float* matrix, const float* b);
// The current camera's block; view count +1, camera snapshot cleared.
// Returns 1.
int32_t QoRndrCopyCamera();
// Stores the fade mode, tint mode and alpha, and the tint colour when one is
// given (null keeps the last one); fade count +1, fade snapshot cleared.
// Returns 1.
int32_t QoRndrSetGlobalFade(uint8_t fadeMode, uint8_t tintMode, float alpha,
                            const float* tintColour);
// Start, end, colour and the three extra values; fog enable 1. The three
// middle values are not used. Fog count +2, view count +1, fog snapshot
// cleared.
void QoRndrSetFogParams(float start, float end, uint32_t colour, float, float, float, float extra1,
                        float extra2, float extra3);
// A light set (its ambient, light colours and directions, specular matrix
// and specular vector 1) or a fog record (enable, colour, start, end,
// extras) made current; null keeps that part. Each part given counts one
// change of its own (lighting or fog) and clears its snapshot.
void QoLightingSetCurrent(const QoLightSetRecord* lights, const QoFogRecord* fog);

// 336 bytes (a draw view record, davade/qo3d/qodrawcmd.h): the state's view
// and projection matrices, their product and its inverse, the current
// viewport and the eye position (the inverse view's translation over its
// w).
const void* QoRndrSnapCamera(const QoRndrStateRecord* state);
// The snapshot writers: each copies one part into the frame's half of the
// render buffer, in an accounting block of category 0, and returns the copy;
// null when the half has no room left (the buffer refuses the frame).
//
// 284 bytes: ambient; brightness 0.3 R + 0.59 G + 0.11 B of the largest red,
// green and blue of the three light colours; the colours as (r, g, b, 1) and
// the directions as (x, y, z, 1); 96 bytes of zeros; the specular matrix and
// specular vector 1.
const QoLightSetRecord* QoRndrSnapLights(const QoRndrStateRecord* state);
// Fade mode; the alpha when the mode is not 0, else 1; the tint colour when
// the tint mode is not 0, else white.
const QoFadeRecord* QoRndrSnapFade(const QoRndrStateRecord* state);
// The enable word, and only when it is not 0 the colour, start, end and the
// three extra values: 4 or 28 bytes. The reader tests the enable word before
// it reads further.
const QoFogRecord* QoRndrSnapFog(const QoRndrStateRecord* state);

// A table of bytes and the word that goes with it.
struct QoRndrByteTable {
    int32_t count;
    uint32_t word;
    const uint8_t* bytes;
};
// {count, word, the count bytes as floats (0 to 255), zero floats up to a
// multiple of four}. Null without a table, or for one whose count is below 0
// or whose bytes are missing.
const void* QoRndrSnapByteTable(const QoRndrByteTable* table);
// {count, count x 4 floats}. Null without a table or values, or when its
// count is 0 or less.
const void* QoRndrSnapVec4Table(const QoConstArrayRecord* table);

// ---------------------------------------------------------------------------
// Small render helpers

// Blob shadows: at most kQoShadowBlobs a time are recorded; the blob-shadow
// drawing takes them and empties the list (QoShadowBlobsClear).
constexpr int32_t kQoShadowBlobs = 400;
struct QoShadowBlobRecord {
    uint32_t words[3];
    float offset[3];
    uint32_t alpha;  // the stored colour's alpha byte
    float size1;
    float size2;
    uint8_t bytes[3];
    uint8_t serial;  // running, 8 bits
    float matrix[16];
};
struct QoShadowBlobState {
    float offset[3];
    uint32_t colour;  // r, g and b halved, alpha doubled (at most 255)
    float size1;
    float size2;
    uint8_t serial;
    int32_t count;
    QoShadowBlobRecord blobs[kQoShadowBlobs];
};
extern QoShadowBlobState QoShadowBlobs;
// Offset and sizes for the blobs recorded next, and their colour with r, g
// and b halved and alpha doubled; an alpha of 128 or more is stored as 255.
// Returns the colour's alpha bits (colour & 0xFF000000).
uint32_t QoShadowSetBlobParams(const float* offset, uint32_t colour, float size1, float size2);
// Appends a blob with the current parameters and counts it for the current
// screen (QoView::blobShadows). A blob beyond kQoShadowBlobs is ignored.
void QoShadowRecordBlob(const float* matrix, uint32_t word0, uint32_t word1, uint32_t word2,
                        uint8_t byte0, uint8_t byte1, uint8_t byte2);
// The list emptied and every screen's blob count cleared.
void QoShadowBlobsClear();

// Stores the two words and the value in the current screen's view record
// (QoView::screenWords, screenValue) and returns it; null when no screen is
// current.
struct QoView;
QoView* QoRndrSetScreenParams(uint32_t word0, uint32_t word1, float value);

// A table of float pairs held by a render object.
struct QoRndrPairTable {
    float (*pairs)[2];
    int32_t count;
};
// Stores the pair at entry `index`; 0 (nothing stored) for a missing table
// or an index outside it, else 1.
int32_t QoRndrSetPairAt(QoRndrPairTable* object, int32_t index, float a, float b);

// The renderer's default hooks: the scene renderer calls the optional hooks
// through this table. Two do nothing, one keeps a renderer word, one the
// current renderer object.
struct QoRndrHooks {
    void (*first)(void* argument);
    void (*second)(void* argument);
    void (*setWord)(int32_t word);
    void (*setObject)(void* object);
};
extern QoRndrHooks QoRndrDefaultHooks;
extern int32_t QoRndrHookWord;
extern void* QoRndrHookObject;

// The record, the blob shadows and the hooks' values as at start.
void QoRndrStateRecordResetForTests();
void QoRenderStateResetForTests();
