// The scene's render targets: up to four screen-size colour targets drawn at
// once (colour, normals, albedo, depth or velocity) and an optional depth
// texture, how they are bound and cleared, the start of each scene (every
// state cache forgotten), the device reset sequence and the renderer's
// shut-down. The targets themselves are made by
// QoD3DDeviceManager::CreateTargets (qodevice.h).
//
// Binding layout (QoRndrSetSceneTargets) by colour index, with and without
// a depth texture:
//   0: scene surface 0, or the back buffer without it;
//   1: scene surface 1 (normals) / scene surface 3;
//   2: scene surface 2 (albedo);
//   3: scene surface 3 / scene surface 1 (normals).
// Depth: the scene depth surface when the depth texture exists, else the
// main depth surface.
//
// Everything here runs under the device lock: on the render thread, or on
// the main thread during start-up and reset.
#pragma once

#include <cstdint>

#include "platform/gfx/types.h"

struct QoD3DDeviceManager;
struct QoTexture;

// Clear values of a full scene clear.
constexpr uint32_t kQoSceneClearStencil = 192;
constexpr uint32_t kQoSceneClearNormals = 0x008080FF;  // a flat normal
constexpr uint32_t kQoSceneClearAlbedo = 0xFF000000;
constexpr uint32_t kQoSceneClearTarget3 = 0xFFFFFFFF;

// Deferred drawing is in force when the render mode or the game state is 2.
extern int32_t QoRndrRenderMode;
extern int32_t QoRndrGameState;
// The two post-effect switches that, both on, bind scene target 3 outside
// deferred drawing.
extern uint8_t QoRndrTarget3Switches[2];
// The movie capture file's handle (of QoFileOpen), 0 while none is open
// (davade/qo3d/qomoviefile.h).
extern int32_t QoRndrCaptureFile;

// What QoRndrBeginScene forgets besides the state cache: two key words
// (kQoSceneCacheNoKey when none), a float (kQoSceneCacheNoValue) and a
// 48-byte block of cached values (all 0xFF when none).
constexpr uint32_t kQoSceneCacheNoKey = 0xABCDEF12;
constexpr float kQoSceneCacheNoValue = -1.123f;
struct QoRndrSceneCacheRecord {
    uint32_t keys[2];
    float value;
    uint8_t block[48];
};
extern QoRndrSceneCacheRecord QoRndrSceneCache;
// Set while a device scene begun here is open; the frame end clears it as
// it ends the scene.
extern uint8_t QoRndrSceneOpen;

// A record of the render-target pool made a texture of the size, levels and
// engine format id, marked as a scene target when asked; null (the record
// given back) without a free record or when the device refuses the texture.
QoTexture* QoRndrTargetCreate(int32_t width, int32_t height, int32_t levels, int32_t format,
                              int32_t sceneTarget);

// Binds the scene targets for drawing: colourOnly suppresses the normals and
// albedo targets, withTarget3 lets scene target 3 be bound. With the scene
// targets off, the back-buffer targets instead.
void QoRndrSetSceneTargets(int32_t colourOnly, int32_t withTarget3);
// QoRndrSetSceneTargets(1, 1).
void QoRndrSetSceneTargetsDefault();
// Clears the back buffer (colour, depth 1.0, stencil 192) and every scene
// target with its clear value, then binds the scene targets (0, 1).
void QoRndrClearSceneTargets(uint32_t colour);
// Forgets every state cache and begins the device scene (unless one begun
// here is still open); on an NVIDIA adapter with more than one GPU the
// pool's targets are cleared.
void QoRndrBeginScene();

// The device reset: managed resources evicted, the default pool released,
// the device reset with the manager's presentation parameters, the targets
// made again and every default-pool owner recreating its objects in order;
// the frame's draw counter back to 0. Returns the device's answer to the
// reset; a refused reset stops there (reported), the targets not made.
plat::Result QoRndrResetDevice();
// Finishes an open capture file (QoMovieFileFinish, davade/qo3d/qomoviefile.h),
// releases the controller manager's device objects and the default pool,
// then the device manager.
void QoRndrShutdown();
// QoRndrSetBackBufferTargets, for the engine's device manager.
void QoRndrSetBackBufferTargetsOf(QoD3DDeviceManager* manager);

// The switches, words and caches above back to their start.
void QoSceneTargetsResetForTests();
