// A recording stand-in for the engine draw calls of the game's drawing code
// (GameDraw): every call is kept with its arguments, in order.
#pragma once

#include "davade/qo3d/qoprimshape.h"
#include "game/maths/gamedraw.h"

#include <vector>

// Installs static callbacks into GameDraw for as long as a recorder lives, so drawing code under
// test fills a list rather than reaching the engine. The callbacks have no object of their own, so
// they find the recorder through the pointer behind Current(), and each appends one Call through
// Add() and then fills in the fields its kind uses. Tests read calls directly or tally a kind with
// Count(). Construction must come before the drawing under test, and destruction puts the engine's
// table back, so recorders should not overlap.
struct DrawRecorder {
    enum Kind {
        kSpecial,
        kFaded,
        kBegin,
        kEnd,
        kTint,
        kRect,
        kRibbon,
        kStrip,
        kVerts,
        kTintColour
    };
    // One flat record serves every kind; fields a kind does not set keep the defaults here.
    // Pointers are kept as passed, while matrices, points and vertices are copied and outlive the
    // caller's arrays.
    struct Call {
        Kind kind = kSpecial;
        const QoHSpecial* special = nullptr;
        QoMtx matrix = {};
        bool hasPrevious = false;
        QoMtx previous = {};
        float alpha = 0.0f;
        int32_t on = 0;  // tint: on; tint colour: mode; reflection: argument
        int32_t rect[4] = {};
        uint32_t colour = 0;
        QoMaterial* material = nullptr;
        std::vector<QoVec4> points;
        std::vector<QoPrimVertex> verts;
        float params[6] = {};  // ribbon: start, end, texture length, max, taper, skew;
                               // tint colour: red, green, blue
        int32_t subdivisions = 0;
    };
    std::vector<Call> calls;

    // Returns a reference so that Install and the destructor can assign through it; null while no
    // recorder is installed.
    static DrawRecorder*& Current() {
        static DrawRecorder* current = nullptr;
        return current;
    }

    DrawRecorder() { Install(); }
    // Makes this recorder GameDraw's again (after a reset put the engine's
    // calls back).
    void Install() {
        // Earlier calls are kept, so counts carry on across a reinstall.
        Current() = this;
        // Filled by position: the order must match the member order of GameDraw's type.
        GameDraw = {Special, Faded, Begin, End, Tint, Rect, Ribbon, Strip, Verts, TintColour};
    }
    ~DrawRecorder() {
        GameDraw = kGameDrawEngine;
        Current() = nullptr;
    }
    // Current() holds this object's address, and a copy's destructor would uninstall the original.
    DrawRecorder(const DrawRecorder&) = delete;
    DrawRecorder& operator=(const DrawRecorder&) = delete;

    int32_t Count(Kind kind) const {
        int32_t n = 0;
        for (const Call& c : calls)
            n += c.kind == kind ? 1 : 0;
        return n;
    }

    // Needs an installed recorder. The reference points into the vector, so it holds only until
    // the next Add.
    static Call& Add(Kind kind) {
        Call call;
        call.kind = kind;
        Current()->calls.push_back(call);
        return Current()->calls.back();
    }
    static int32_t Special(const QoHSpecial* s, const QoMtx* m, const QoMtx* previous) {
        Call& c = Add(kSpecial);
        c.special = s;
        c.matrix = *m;
        c.hasPrevious = previous != nullptr;
        if (previous)
            c.previous = *previous;
        // Differs from the 9 of Faded and the 5 of Ribbon, so a test can tell whose result was
        // passed on.
        return 7;
    }
    static int32_t Faded(const QoHSpecial* s, const QoMtx* m, float alpha, const QoMtx* previous) {
        Call& c = Add(kFaded);
        c.special = s;
        c.matrix = *m;
        c.alpha = alpha;
        c.hasPrevious = previous != nullptr;
        if (previous)
            c.previous = *previous;
        return 9;
    }
    static int32_t Begin(int32_t argument) {
        Add(kBegin).on = argument;
        return 1;
    }
    static int32_t End() {
        Add(kEnd);
        return 1;
    }
    static void Tint(int32_t on, float factor) {
        Call& c = Add(kTint);
        c.on = on;
        // The factor shares the alpha field with Faded.
        c.alpha = factor;
    }
    static void TintColour(int32_t mode, const float* colour) {
        Call& c = Add(kTintColour);
        c.on = mode;
        // A null colour ends the loop at once and leaves params at zero.
        for (int32_t i = 0; colour && i < 3; ++i)
            c.params[i] = colour[i];
    }
    static void Rect(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour, QoMaterial* m) {
        Call& c = Add(kRect);
        c.rect[0] = x, c.rect[1] = y, c.rect[2] = w, c.rect[3] = h;
        c.colour = colour;
        c.material = m;
    }
    static int32_t Ribbon(const QoVec4* points, int32_t n, int32_t subdivisions, float startWidth,
                          float endWidth, float textureLength, QoMaterial* m, uint32_t colour,
                          float maxLength, float taperLength, float vSkew) {
        Call& c = Add(kRibbon);
        c.points.assign(points, points + n);
        c.subdivisions = subdivisions;
        c.material = m;
        c.colour = colour;
        const float p[6] = {startWidth, endWidth, textureLength, maxLength, taperLength, vSkew};
        for (int32_t i = 0; i < 6; ++i)
            c.params[i] = p[i];
        return 5;
    }
    static int32_t Strip(const QoPrimVertex* verts, int32_t count, const QoMtx* m,
                         QoMaterial* material) {
        return Record(kStrip, verts, count, m, material);
    }
    static int32_t Verts(const QoPrimVertex* verts, int32_t count, const QoMtx* m,
                         QoMaterial* material) {
        return Record(kVerts, verts, count, m, material);
    }
    // Shared by Strip and Verts, which differ only in kind; m is dereferenced and must not be
    // null.
    static int32_t Record(Kind kind, const QoPrimVertex* verts, int32_t count, const QoMtx* m,
                          QoMaterial* material) {
        Call& c = Add(kind);
        c.verts.assign(verts, verts + count);
        c.matrix = *m;
        c.material = material;
        return 1;
    }
};
