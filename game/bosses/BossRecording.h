// The writer of the bookend boss's vehicle arrive and depart recordings and
// the frame look-up of a recording's frame list. The file's layout is
// game/bosses/BossRecordingLayout.h.
#pragma once

#include "davade/qocore/qolist.h"
#include "davade/qomath/qotypes.h"

#include <cstdint>

// One track's sample in a frame: three matrices, a vector and four values.
struct BossRecordingSample : CSListLink<BossRecordingSample> {
    QoMtx matrices[3];
    float vector[4];
    float values[4];
};

// A frame: its matrix and its samples, one per track in track order.
struct BossRecordingFrame : CSListLink<BossRecordingFrame> {
    QoMtx matrix;
    CSListHeader<BossRecordingSample> samples;
};

// A track: the names of its three specials (null: empty) and its value.
struct BossRecordingTrack {
    const char* names[3];
    float value;
};

struct BossRecorder {
    CSListHeader<BossRecordingFrame> frames;
    int32_t kindWord = 0;
    int32_t trackCount = 0;  // 0 to 8
    BossRecordingTrack tracks[8] = {};
};

// Writes the recording to the file. A frame with fewer samples than tracks
// gets zero samples for the rest; names longer than 255 bytes are cut. False
// when the file cannot be opened, the track count is outside 0..8, or any
// write comes up short.
bool BossRecording_Write(const BossRecorder* recorder, const char* fileName);

// The matrix of frame n (n held to the frames there are), or the identity
// for an empty or missing list.
QoMtx BossRecording_GetFrameMatrix(const CSListHeader<BossRecordingFrame>* frames, int32_t n);
