/*
 * Writes a boss vehicle recording to a file and looks up single frame matrices in a recording's
 * frame list. The writer puts the header and all tracks into one block, then reuses that block for
 * one frame at a time, so each frame costs one write. Offsets come from the layout constants and
 * numbers go through the big-endian helpers, which keeps the file the same on any machine.
 */
#include "game/bosses/BossRecording.h"

#include "davade/pc/qoreport.h"
#include "davade/qofile/qofile.h"
#include "game/bosses/BossRecordingLayout.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Row by row, 4 bytes each: row 3, column 1 lands at byte 4 x 13 = 52.
void BossRecording_putMatrix(uint8_t* out, const QoMtx& m) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            RecFile_PutFloat(out + 4 * (4 * r + c), m.m[r][c]);
}

void BossRecording_putName(uint8_t* out, const char* name) {
    // The whole field is cleared first, so a short name leaves no stray bytes and the last byte is
    // always zero: a name of 300 characters keeps 255.
    std::memset(out, 0, kRecFileNameBytes);
    if (!name)
        return;
    size_t n = std::strlen(name);
    if (n > size_t(kRecFileNameBytes - 1))
        n = kRecFileNameBytes - 1;
    std::memcpy(out, name, n);
}

bool BossRecording_write(int32_t handle, const std::vector<uint8_t>& bytes) {
    return QoFileWrite(handle, bytes.data(), int32_t(bytes.size())) == int32_t(bytes.size());
}

}  // namespace

bool BossRecording_Write(const BossRecorder* recorder, const char* fileName) {
    if (!recorder || !fileName)
        return false;
    const int32_t tracks = recorder->trackCount;
    // Checked before the file is opened, so a bad count leaves an existing file alone; the limit
    // is also the size of the tracks array read below.
    if (tracks < 0 || tracks > kRecFileMaxTracks) {
        QO_WARNING("recording %s: %d tracks, at most %d", fileName, tracks, kRecFileMaxTracks);
        return false;
    }
    const int32_t handle = QoFileOpen(fileName, kQoFileModeWrite);
    if (!handle) {
        QO_WARNING("recording %s: cannot be opened for writing", fileName);
        return false;
    }
    // For two tracks this is 16 + 2 x 772 = 1560 bytes.
    std::vector<uint8_t> block(size_t(kRecFileHeaderBytes + tracks * kRecFileTrackBytes));
    RecFile_PutWord(&block[0], uint32_t(kRecFileVersion));
    // Has to match the frames written below; both come from the same list.
    RecFile_PutWord(&block[4], uint32_t(recorder->frames.GetCount()));
    RecFile_PutWord(&block[8], uint32_t(recorder->kindWord));
    RecFile_PutWord(&block[12], uint32_t(tracks));
    for (int32_t t = 0; t < tracks; ++t) {
        uint8_t* out = &block[size_t(kRecFileHeaderBytes + t * kRecFileTrackBytes)];
        for (int32_t k = 0; k < 3; ++k)
            BossRecording_putName(out + k * kRecFileNameBytes, recorder->tracks[t].names[k]);
        RecFile_PutFloat(out + 3 * kRecFileNameBytes, recorder->tracks[t].value);
    }
    bool ok = BossRecording_write(handle, block);
    block.assign(size_t(RecFile_FrameBytes(tracks)), 0);
    // The first short write ends the loop through ok, and the remaining frames are skipped.
    for (const BossRecordingFrame* f = recorder->frames.Head(); ok && f; f = f->Next()) {
        // Without this, a frame with fewer samples than tracks would repeat the previous frame's
        // data in the gap.
        std::fill(block.begin(), block.end(), uint8_t(0));
        BossRecording_putMatrix(&block[0], f->matrix);
        const BossRecordingSample* s = f->samples.Head();
        // Samples are matched to tracks by position alone; any beyond the track count are left
        // out.
        for (int32_t t = 0; t < tracks && s; ++t, s = s->Next()) {
            uint8_t* out = &block[size_t(kRecFileMatrixBytes + t * kRecFileSampleBytes)];
            for (int32_t k = 0; k < 3; ++k)
                BossRecording_putMatrix(out + k * kRecFileMatrixBytes, s->matrices[k]);
            for (int32_t k = 0; k < 4; ++k) {
                // Within a sample the vector starts at byte 192, after the three matrices, and the
                // values at 208, ending at 224.
                RecFile_PutFloat(out + 3 * kRecFileMatrixBytes + 4 * k, s->vector[k]);
                RecFile_PutFloat(out + 3 * kRecFileMatrixBytes + 16 + 4 * k, s->values[k]);
            }
        }
        ok = BossRecording_write(handle, block);
    }
    // Reached after a failed write as well, so the handle is always released.
    QoFileClose(handle);
    if (!ok)
        QO_WARNING("recording %s: a write came up short", fileName);
    return ok;
}

QoMtx BossRecording_GetFrameMatrix(const CSListHeader<BossRecordingFrame>* frames, int32_t n) {
    QoMtx m = {};
    for (int i = 0; i < 4; ++i)
        m.m[i][i] = 1.0f;
    const int32_t count = frames ? frames->GetCount() : 0;
    if (count <= 0)
        return m;
    // With 5 frames, n = 9 gives frame 4 and n = -2 gives frame 0.
    n = n < 0 ? 0 : n >= count ? count - 1 : n;
    const BossRecordingFrame* f = frames->Head();
    // The list has no index, so the cost grows with n.
    for (int32_t i = 0; i < n && f; ++i)
        f = f->Next();
    return f ? f->matrix : m;
}
