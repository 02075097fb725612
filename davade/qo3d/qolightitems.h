// The post-processing services the dynamic-light pass uses: the light items
// of a view and their draw, the two post-processing stage resets, the blur of
// a texture, and the switch that blurs the light buffer.
//
// The light-item draw is not here yet (it comes with the render-light
// records); it, the stage reset and the blur record each call (the first
// kQoLightItemCallsMax are kept, the count goes on), so that the pass's
// order and arguments can be checked. The stage reset and the blur draw
// (qopostblur.h).
#pragma once

#include <cstdint>

struct QoTexture;

// A view's light list (QoEngineView::lights points at one, or is null): at
// most kQoViewLightItems light items, drawn in order.
constexpr int32_t kQoViewLightItems = 32;
struct QoLightItem;
struct QoViewLightList {
    QoLightItem* items[kQoViewLightItems];
    int32_t count;
};

// Set: the dynamic-light pass blurs its light buffer before compositing it.
extern uint8_t QoLightBufferBlurOn;

enum QoLightItemCallKind : uint8_t {
    kQoLightCallItemDraw,    // a: the item's index
    kQoLightCallStageReset,  // a: the stage
    kQoLightCallBlur,        // a: the kind, b: the passes
};
struct QoLightItemCall {
    QoLightItemCallKind kind;
    const void* object;  // the light item, or the blur's source texture
    const void* target;  // the blur's target
    const void* work;    // the blur's working target
    int32_t a;
    int32_t b;
    float weight;
};
constexpr int32_t kQoLightItemCallsMax = 96;
struct QoLightItemCallRecord {
    QoLightItemCall calls[kQoLightItemCallsMax];
    int32_t count;
};
extern QoLightItemCallRecord QoLightItemCalls;

// Draws one dynamic light into the current target.
void QoLightItemDraw(QoLightItem* item, int32_t index);
// Resets one of the two post-processing stage blocks (0 or 1): pass preset
// 0 and the textures of its four stages unbound.
void QoPostStageReset(int32_t stage);
// Blurs the source level into the target through the working target
// (QoPostBlurMips with the seven-tap pair): `passes` iterations over `count`
// levels of the target from `targetLevel` on, the weight the taps' scale.
// `kind`, `same` and `work` are recorded only.
void QoPostBlur(QoTexture* source, int32_t sourceLevel, QoTexture* target, int32_t targetLevel,
                int32_t kind, int32_t passes, int32_t same, int32_t count, float weight,
                QoTexture* work);

void QoLightItemsResetForTests();
