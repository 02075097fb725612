// The interactive display classes: pictures and small views drawn on the
// face of a placed scene object, on a free quad or over the whole view.
//
//   InteractiveDisplay                 "InteractiveDisplay" / "IDBase"
//     MovingPainting                   "MovingPainting" / "MP"
//     PointerDisplay                   "PointerDisplay" / "PD"
//       DoorNetworkMap                 "DoorNetworkMap" / "DNM"
//       WorldMapBase                   "WorldMapBase" / "WMB"
//
// The display manager knows the kinds by their type and short names and
// makes them in an arena through their creators; only the moving painting,
// the door network map and the world map are registered, so neither the base
// nor the pointer display can be made by name. Displays live in arenas and
// are never destroyed one by one; the pointer displays' destructors give back
// their list nodes.
//
// Construction and the fixed answers are here. The set-up from the
// configuration, the per-level binding, the update, the drawing, the camera
// and the pointer's input are the displays' own steps that build on these
// classes; until then their virtual operations do nothing.
#pragma once

#include "davade/qo3d/qonamedinst.h"
#include "davade/qocore/qolisttemplate.h"
#include "davade/qomath/qotypes.h"

#include <cstdint>

struct MapLocation;
struct QoMaterial;
struct WorldInfo;

class InteractiveDisplay {
public:
    static constexpr int32_t kNameSize = 64;
    static constexpr int32_t kStaticRows = 50;

    InteractiveDisplay() = default;
    InteractiveDisplay(const InteractiveDisplay&) = delete;
    InteractiveDisplay& operator=(const InteractiveDisplay&) = delete;

    virtual const char* GetTypeName() const { return "InteractiveDisplay"; }
    virtual const char* GetShortName() const { return "IDBase"; }
    // Set-up at boot from the configuration name, carving from the arena.
    virtual void InitializePerm(const char* configName, uintptr_t* cursor, uintptr_t* end);
    // A level was loaded or entered, and is left.
    virtual void InitializeLevel(WorldInfo* world);
    virtual void LevelStart(WorldInfo*) {}
    virtual void LevelEnd(WorldInfo* world);
    virtual uint32_t GetFlags() const { return 0; }
    // Which layers and effects the display has.
    virtual bool HasScreenImage() const { return true; }
    virtual bool HasRollingBars() const { return false; }
    virtual bool HasStatic() const { return false; }
    virtual bool HasInterlace() const { return false; }
    virtual bool HasOverlayImage() const { return false; }
    virtual void Update(float frameTime);
    virtual void Draw();
    virtual void DrawOverlay() {}
    // Bound (placed), no level exit requested, no next level pending, and the
    // current world's folder (levelDir) is the display's level name, case
    // ignored.
    virtual bool IsActive() const;
    virtual bool IsVisible() const;
    virtual bool DrawsWhenPaused() const { return false; }
    virtual bool WantsCamera() const { return IsEngaged() || IsSwitching(); }
    virtual void SetEngaged(bool) {}
    virtual bool IsEngaged() const { return false; }
    // The surface's width over its height (local edge lengths); 1 while the
    // height is zero.
    virtual float GetAspect() const;
    virtual void LoadConfig(const char*) {}
    // The height factor of text drawn on the display.
    virtual float GetTextScale() const { return 4.5f; }
    virtual void AdjustCamera(QoVec4* eye, QoVec4* target);
    // Within a second of the engaged state changing.
    virtual bool IsSwitching() const { return switchTimer < 1.0f; }

    int32_t placed = 0;              // bound to a special of the current level
    char levelName[kNameSize] = {};  // empty for global displays
    char name[kNameSize] = {};       // the display's special name
    QoHSpecial special = {};
    // The free quad: size, rotation (16-bit angles), centre, and whether the
    // surface is that quad.
    float quadWidth = 0.0f;
    float quadHeight = 0.0f;
    int32_t quadAngleX = 0;
    int32_t quadAngleY = 0;
    int32_t quadAngleZ = 0;
    QoVec4 quadPosition = {};
    int32_t freeQuad = 0;
    // The surface in the world: edge lengths, top-left corner, top edge, left
    // edge (downwards), unit normal, centre and the eye relative to corner0.
    float width = 0.0f;
    float height = 0.0f;
    QoVec4 corner0 = {};
    QoVec4 axisU = {};
    QoVec4 axisV = {};
    QoVec4 normal = {};
    QoVec4 centre = {};
    QoVec4 cameraTarget = {};
    QoVec4 eyeOffset = {};
    QoMtx textOrientation = {};
    QoMtx transform = {};  // local to world
    // The same in the surface's local frame.
    float localVLength = 0.0f;
    QoVec4 localCorner0 = {};
    QoVec4 localU = {};
    QoVec4 localV = {};
    QoVec4 localNormal = {};
    QoVec4 localEye = {};
    QoVec4 projectedCorner0 = {};
    QoVec4 projectedCorner2 = {};
    // The surface point in the middle of a full-screen display, and the
    // distance factor of full-screen placement and of the engaged camera.
    QoVec4 viewCentre = {0.5f, 0.5f, 0.0f, 0.0f};
    float depthFactor = 1.0f;
    int32_t facing = 0;  // the camera is on the front side
    float drawDepth = 0.0f;
    float brightness = 0.0f;
    float rollingOffset = 0.0f;
    char screenImageName[kNameSize] = {};
    char overlayImageName[kNameSize] = {};
    QoMaterial* screenMaterial = nullptr;
    QoMaterial* overlayMaterial = nullptr;
    QoMaterial* interlaceMaterial = nullptr;
    QoMaterial* rollingMaterial = nullptr;
    QoMaterial* staticMaterial = nullptr;
    uint16_t staticRows[kStaticRows] = {};  // grey level of each row, 0 unlit
    float staticDensity = 1.0f;
    // Seconds since the engaged state last changed: far past at first, so a
    // new display is not switching.
    float switchTimer = 1000.0f;
    int32_t lastEngaged = 0;
};

class MovingPainting : public InteractiveDisplay {
public:
    MovingPainting() = default;

    const char* GetTypeName() const override { return "MovingPainting"; }
    const char* GetShortName() const override { return "MP"; }
    // A painting has no materials of its own to set up.
    void InitializePerm(const char*, uintptr_t*, uintptr_t*) override {}
    bool HasScreenImage() const override { return false; }
    bool IsVisible() const override { return IsActive(); }

    uint32_t current = 0;          // the frame shown
    uint32_t previous = 0;         // the frame fading out
    float blend = 0.0f;            // opacity of the current frame
    float fadeOut = 0.0f;          // opacity of the previous frame
    QoHSpecial* frames = nullptr;  // frame k at index k - 1, in the level arena
    uint32_t frameCount = 0;
    int32_t hidden = 0;  // the frame specials are hidden
};

class PointerDisplay : public InteractiveDisplay {
public:
    enum : uint8_t {
        kPointerEngaged = 0x01,
        kPointerSnap = 0x02,
        kPointerDirect = 0x04,
    };

    PointerDisplay() = default;
    // Gives back the location list's nodes.
    virtual ~PointerDisplay() = default;

    const char* GetTypeName() const override { return "PointerDisplay"; }
    const char* GetShortName() const override { return "PD"; }
    bool HasStatic() const override { return true; }
    // No level exit requested and no next level pending.
    bool IsActive() const override;
    bool IsVisible() const override { return IsEngaged(); }
    bool IsEngaged() const override { return (flags & kPointerEngaged) != 0; }

    CMList<MapLocation*> locations;  // the hot spots, in drawing and search order
    uint8_t flags = 0;
    int16_t spriteMode = 0;  // 1: the pointer is a sprite, 0: a disc
    QoVec4 position = {0.5f, 0.5f, 0.0f, 0.0f};
    QoVec4 velocity = {0.0f, 0.0f, 0.0f, 1.0f};
    MapLocation* hot = nullptr;
    float hotRadius = 0.1f;
    float speed = 10.0f;
    float discRadius = 0.1f;
    float spriteHeight = 0.1f;
    float spriteWidth = 0.1f;
    QoMaterial* pointerMaterial = nullptr;
};

class DoorNetworkMap : public PointerDisplay {
public:
    DoorNetworkMap() = default;

    const char* GetTypeName() const override { return "DoorNetworkMap"; }
    const char* GetShortName() const override { return "DNM"; }
    bool IsActive() const override { return true; }
    // Opens the map at the network door (or closes it); answers that door.
    virtual void* Engage(bool engaged);

    void* networkDoor = nullptr;  // the door the map was opened at; null while closed
};

// A footprint of the world map's wandering marker.
struct MapTrailPoint {
    int32_t kind = -1;  // 0 or 1 for the two feet, -1 for a free slot
    QoVec4 position = {};
    QoVec4 direction = {};
    float age = 0.0f;
};

class WorldMapBase : public PointerDisplay {
public:
    static constexpr int32_t kFootprints = 8;
    enum : uint32_t {
        kMapArrived = 0x01,
        kMapPictureLoaded = 0x02,
    };

    WorldMapBase() = default;
    // Gives back the route's nodes, then the location list's.
    ~WorldMapBase() override = default;

    const char* GetTypeName() const override { return "WorldMapBase"; }
    const char* GetShortName() const override { return "WMB"; }
    // The map draws only over the whole view.
    void Draw() override {}
    bool IsActive() const override { return true; }
    bool IsVisible() const override;

    CMList<MapLocation*> route;  // the route being travelled
    float progress = 0.0f;
    float routeLength = 0.0f;
    QoVec4 travelPoint = {};
    MapTrailPoint footprints[kFootprints];
    uint8_t footprintHead = 0;
    QoVec4 walker = {};
    float heading = 0.0f;  // fractions of a turn
    float targetHeading = 0.0f;
    uint32_t mapFlags = 0;
};

// The creators of the registered kinds: each rounds the arena cursor up to
// 16 bytes, makes its display there and moves the cursor past it. Null when
// either word is missing or the display would reach the end; the cursor then
// stays rounded up, unless rounding would take it past the end, when it is
// left untouched.
InteractiveDisplay* MovingPainting_Create(uintptr_t* cursor, uintptr_t* end);
InteractiveDisplay* DoorNetworkMap_Create(uintptr_t* cursor, uintptr_t* end);
InteractiveDisplay* WorldMapBase_Create(uintptr_t* cursor, uintptr_t* end);

// Registers the moving painting, the door network map and the world map, in
// this order, with the display manager.
void InteractiveDisplays_RegisterKinds();
