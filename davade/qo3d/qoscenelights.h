// A loaded scene's light list and its mirroring into the dynamic-light pool.
//
// The scene load turns the scene's light records (QoSceneLightA, layout in
// davade/qo3d/qoscene.h) into a list of engine lights and mirrors the lights
// marked for it (QoLight::UsesModeTwo) into pool records matched by name;
// the scene's release gives those records back before the list goes.
#pragma once

#include "davade/qo3d/qolightarray.h"

#include <cstdint>

struct QoScene;
struct QoAllocator;

// The scene's light list, null for a scene without one (a scene that was
// not loaded from a file, or one with no light records).
QoLightArray* QoSceneLightList(const QoScene* scene);

// The light list made from the scene's records over the allocator record
// (which must outlive the list): one light per record, in order. A record
// whose kind, mode or name offset is out of range gives a light without a
// name and without the mirroring mark (and, for a bad kind, disabled).
// Null when the scene has no records or the list cannot be allocated.
QoLightArray* QoSceneLightsMake(const QoScene* scene, const QoAllocator* allocator);
// Every light of the list destroyed and the list's blocks given back
// through its allocator record.
void QoSceneLightsFree(QoLightArray* list);

// For each marked light of the list, in order: the pool record in use that
// was mirrored from a scene and whose name equals the light's ignoring case
// (both null counts as equal), else a free record (enabled); the light's
// main parameters, its mode word and shadow method are copied into it, its
// name override points at the light's name and it is marked as mirrored
// from a scene. A light that finds no record (the pool is full) is skipped.
//
// The pool belongs to the thread that draws: once that thread has called
// QoDynamicLightSyncPending, a sync asked on any other thread (a scene loaded
// in the background) waits in a queue until its next call.
void QoDynamicLightSyncScene(QoLightArray* list);
// The frame step: the syncs queued by other threads, in order; makes the
// calling thread the pool's.
void QoDynamicLightSyncPending();
// Whether the calling thread is not the pool's (another thread has made the
// pool its own): such a thread leaves the pool alone.
bool QoDynamicLightPoolOffOwner();
// For each marked light of the list, its pool record released
// (QoDynamicLightRelease); a marked light without a record is skipped.
// A list still queued for its sync leaves the queue (nothing was mirrored).
void QoDynamicLightReleaseScene(QoLightArray* list);

// Pool records in use that were mirrored from a scene.
int32_t QoDynamicLightSceneCount();
