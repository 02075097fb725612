// A 60 s stereo 44.1 kHz Ogg Vorbis track decoded to its end into 176,400-byte
// buffers (one second each): through a music stream's loader (OGGLoader::Open
// from a file, then Fill until a short buffer) and through vorbisfile alone
// (ov_open_callbacks over the same bytes in memory, ov_read into a buffer of
// the same size). The counter pcm_MB_per_s is decoded megabytes per second;
// the program ends with the ratio of the two.
#include <benchmark/benchmark.h>
#include <vorbis/vorbisfile.h>

#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "bench/support/counter_reporter.h"
#include "davade/qofile/qofile.h"
#include "davade/qofile/qofiledevice.h"
#include "davade/qosound/qosound.h"
#include "davade/qosound/qosoundfile.h"
#include "platform/audio/tests/ogg_sine.h"

namespace {

// Both benchmarks decode the same in-memory track, encoded once, and differ in the path the bytes
// take: one writes it to a scratch file for the loader, the other serves it to vorbisfile through
// read, seek and tell callbacks. Each pass opens the track, reads until a buffer comes back short,
// counts that last part too, and closes. The byte totals become rates under one counter name, from
// which main takes the ratio.
constexpr const char* kOggBenchCounter = "pcm_MB_per_s";

// The static is filled on the first call. Both benchmarks call this ahead of their timed loop, so
// encoding is not measured.
const std::vector<uint8_t>& OggBenchTrack() {
    static const std::vector<uint8_t> track =
        audio_test::encodeSineOgg(2, 44100, 440.0, 60.0, 0.5f);
    return track;
}

void OggBenchRate(benchmark::State& state, int64_t bytes) {
    // bytes is the total over all passes; kIsRate divides it by the elapsed time, so runs with
    // different iteration counts compare directly.
    state.counters[kOggBenchCounter] =
        benchmark::Counter(double(bytes) / 1e6, benchmark::Counter::kIsRate);
}

void BM_OggLoaderStream(benchmark::State& state) {
    // mkdtemp writes the unique folder name over the X's, so this must be a writable array and not
    // a pointer to a literal.
    char root[] = "/tmp/qooggbenchXXXXXX";
    if (!mkdtemp(root)) {
        state.SkipWithError("no scratch folder");
        return;
    }
    QoFileInitEx(nullptr, nullptr, 0, 0, 0);
    std::snprintf(g_qoHostDevice.root, sizeof g_qoHostDevice.root, "%s/", root);
    const std::vector<uint8_t>& track = OggBenchTrack();
    // The stream is a temporary that is destroyed at the end of this statement, which flushes and
    // closes the file before the loader opens it.
    std::ofstream(std::string(root) + "/track.ogg", std::ios::binary)
        .write(reinterpret_cast<const char*>(track.data()), std::streamsize(track.size()));
    std::vector<uint8_t> buffer(kQoMusicBufferBytes);
    QoSoundSample sample{};
    std::strcpy(sample.name, "track.ogg");
    sample.kind = 2;
    OGGLoader loader;
    int64_t bytes = 0;
    for (auto _ : state) {
        // Opening is inside the timed loop, as it is for vorbisfile below, so both rates carry the
        // cost of reading the headers.
        if (!loader.Open(&sample, 0)) {
            state.SkipWithError("the loader did not open the track");
            break;
        }
        int32_t got;
        // got outlives the loop because the short count that ends it still has to be added to
        // bytes.
        while ((got = loader.Fill(buffer.data(), kQoMusicBufferBytes, false)) ==
               kQoMusicBufferBytes)
            bytes += got;
        bytes += got;
        loader.Close(nullptr);
        benchmark::DoNotOptimize(buffer.data());
    }
    OggBenchRate(state, bytes);
    // A failed open breaks out of the loop and also ends up here, so the scratch folder goes in
    // that case too.
    std::system((std::string("rm -rf '") + root + "'").c_str());
}
BENCHMARK(BM_OggLoaderStream)->Unit(benchmark::kMillisecond);

// A read position over bytes it does not own. at never passes the size: reads are cut to what is
// left and seeks outside the data are refused. The unsigned subtraction in OggBenchRead relies on
// this.
struct OggBenchMemory {
    const std::vector<uint8_t>* bytes;
    size_t at;
};

// Follows fread: the result counts items, not bytes. With 100 bytes left, a request for 4096 items
// of size 1 copies 100 and returns 100; at the end it returns 0, which vorbisfile takes as end of
// data. The last test avoids dividing by a size of 0.
size_t OggBenchRead(void* out, size_t size, size_t count, void* source) {
    auto* m = static_cast<OggBenchMemory*>(source);
    size_t n = size * count;
    if (n > m->bytes->size() - m->at)
        n = m->bytes->size() - m->at;
    std::memcpy(out, m->bytes->data() + m->at, n);
    m->at += n;
    return size ? n / size : 0;
}

// Follows fseek: a target outside the data returns -1 and leaves the position alone. The end
// itself is allowed, since vorbisfile seeks there and asks for the position to learn the length.
int OggBenchSeek(void* source, ogg_int64_t offset, int whence) {
    auto* m = static_cast<OggBenchMemory*>(source);
    const int64_t base = whence == SEEK_SET   ? 0
                         : whence == SEEK_CUR ? int64_t(m->at)
                                              : int64_t(m->bytes->size());
    const int64_t to = base + offset;
    if (to < 0 || to > int64_t(m->bytes->size()))
        return -1;
    m->at = size_t(to);
    return 0;
}

long OggBenchTell(void* source) { return long(static_cast<OggBenchMemory*>(source)->at); }

void BM_VorbisfileRead(benchmark::State& state) {
    const std::vector<uint8_t>& track = OggBenchTrack();
    std::vector<char> buffer(kQoMusicBufferBytes);
    // The order is read, seek, close, tell. Close is null because the track belongs to
    // OggBenchTrack and must survive ov_clear.
    const ov_callbacks callbacks = {OggBenchRead, OggBenchSeek, nullptr, OggBenchTell};
    int64_t bytes = 0;
    for (auto _ : state) {
        OggBenchMemory memory{&track, 0};
        OggVorbis_File file;
        if (ov_open_callbacks(&memory, &file, nullptr, 0, callbacks) < 0) {
            state.SkipWithError("vorbisfile did not open the track");
            break;
        }
        for (;;) {
            int32_t filled = 0;
            // ov_read may return far less than was asked for, so it is called until the buffer is
            // full. Each request is limited to the room left.
            while (filled < kQoMusicBufferBytes) {
                int section = 0;
                const long got = ov_read(&file, buffer.data() + filled,
                                         kQoMusicBufferBytes - filled, 0, 2, 1, &section);
                // 0 is the end of the track and a negative value an error. This leaves the inner
                // loop alone; the buffer, now short, then ends the outer one.
                if (got <= 0)
                    break;
                filled += int32_t(got);
            }
            bytes += filled;
            // If the track ends exactly on a buffer boundary, one more round starts, ov_read gives
            // 0 at once, and filled = 0 stops here.
            if (filled < kQoMusicBufferBytes)
                break;
        }
        ov_clear(&file);
        benchmark::DoNotOptimize(buffer.data());
    }
    OggBenchRate(state, bytes);
}
BENCHMARK(BM_VorbisfileRead)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    QoBenchCounterReporter reporter(kOggBenchCounter);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // A printed 0.95 would mean that the loader delivers 95 bytes in the time vorbisfile alone
    // delivers 100.
    if (const double ratio = reporter.Ratio("BM_OggLoaderStream", "BM_VorbisfileRead"); ratio > 0)
        std::printf("a stream's loader decodes %.2f x the bytes per second of vorbisfile alone\n",
                    ratio);
    benchmark::Shutdown();
    return 0;
}
