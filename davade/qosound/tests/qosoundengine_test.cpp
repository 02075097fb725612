/*
 * Checks the engine's voices from start to release: output against the bare platform voice,
 * keep-alive loops, voice limits, the game-level calls, refused voices and placed sounds. Each
 * test loads a short mono sample, starts voices and steps the engine with Update and Render.
 * Stopping or ending a voice only marks it; the slot and its hold on the sample are given back by
 * a later Update, so many checks come in pairs around that call. Voice indices returned by a play
 * call are passed back in to renew the same voice.
 */
#include "davade/qosound/qosoundengine.h"

#include "davade/qosound/tests/qosound_test_support.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct SoundEngine : soundtest::EngineFixture {
    void SetUp() override {
        soundtest::EngineFixture::SetUp();
        // A fixed, jagged signal between -10000 and 9999: the first two values are -10000 and
        // -9023. A shift of even one frame would show in the comparison of outputs.
        for (int i = 0; i < 480; ++i)
            pcm.push_back(int16_t((i * 977) % 20000 - 10000));
    }
};

}  // namespace

TEST_F(SoundEngine, PlaysAVoiceAsThePlatformDoes) {
    const int32_t s = Load("a.wav");
    EXPECT_EQ(QoSoundRegisterSample("A.WAV", 0), s);  // without case: the same sample
    ASSERT_EQ(m->PlaySample(s, -1, 0, nullptr, 48000, 0.5f, nullptr, 0, 0), 0);
    EXPECT_EQ(m->Sample(s)->useCount, 1);
    EXPECT_EQ(QoSoundLastPlay.sample, m->Sample(s));
    m->Update(1);
    const float* out = Render(480);
    // Keeps a copy of 480 stereo frames, 960 values, because more rendering follows before they
    // are compared.
    const std::vector<float> engine(out, out + 960);

    // The one-shot has ended: the next update frees the voice and its hold.
    Render(16);
    // The sample is exactly 480 frames long, so the first render uses it up. The 16 frames after
    // it let the end be noticed before this update frees the voice.
    m->Update(1);
    EXPECT_FALSE(m->VoiceInUse(0));
    EXPECT_EQ(m->Sample(s)->useCount, 0);

    // The same buffer straight on the platform voice at 0.5.
    plat::audio::SourceVoice* raw = nullptr;
    ASSERT_EQ(
        m->xaudio2->createSourceVoice(&raw, m->Sample(s)->format->GetFormat(), 0, 2.0f, nullptr),
        0);
    plat::audio::Buffer b;
    // The size is in bytes, two for each 16-bit sample.
    b.audioBytes = uint32_t(pcm.size() * 2);
    b.audioData = static_cast<const uint8_t*>(m->Sample(s)->data);
    b.flags = plat::audio::kEndOfStream;
    raw->submitBuffer(&b);
    raw->setVolume(0.5f);
    raw->start();
    out = Render(480);
    const std::vector<float> platform(out, out + 960);
    raw->destroy();
    // Compared exactly, with no tolerance: the engine must add nothing of its own to an unplaced
    // voice. The check after it rules out two silent outputs.
    EXPECT_EQ(engine, platform);
    EXPECT_NE(engine[100], 0.0f);
}

TEST_F(SoundEngine, KeepAliveVoicesLoopWhileRenewed) {
    const int32_t s = Load("a.wav");
    QoSoundSetKeepAliveTime(0.25f);
    EXPECT_EQ(QoSoundKeepAliveFrames(), 7);
    const int32_t renewed = m->PlaySample(s, -1, 1, nullptr, 48000, 1.0f, nullptr, 0, 0);
    const int32_t left = m->PlaySample(s, -1, 1, nullptr, 48000, 1.0f, nullptr, 0, 0);
    const int32_t oneShot = m->PlaySample(s, -1, 0, nullptr, 48000, 1.0f, nullptr, 0, 0);
    ASSERT_EQ(left, 1);
    // With 0 as the second argument the two keep-alive voices are left running; only the one-shot
    // is gone after the first update.
    m->StopVoices(nullptr, 0);  // one-shots only
    for (int update = 1; update <= 7; ++update) {
        // Passing the voice's index back renews it and also applies the new values: 24000 on a
        // 48000 Hz sample gives a base pitch of 0.5.
        EXPECT_EQ(m->PlaySample(s, renewed, 1, nullptr, 24000, 0.7f, nullptr, 0, 0), renewed);
        m->Update(1);
        EXPECT_FALSE(m->VoiceInUse(oneShot));
        // This voice is never renewed, so it lasts through updates 1 to 6 and is freed on the 7th,
        // matching the 7 frames read back above.
        EXPECT_EQ(m->VoiceInUse(left), update < 7) << update;
        Render(480);  // looping: never ends by itself
    }
    EXPECT_TRUE(m->VoiceInUse(renewed));
    EXPECT_FLOAT_EQ(m->Voice(renewed)->basePitch, 0.5f);
    EXPECT_EQ(m->RetriggerVoice(left, 48000, 1.0f), -1);  // no source voice any more
    EXPECT_EQ(m->RetriggerVoice(64, 48000, 1.0f), -1);
}

TEST_F(SoundEngine, LimitsVoicesPerSampleAndInAll) {
    const int32_t a = Load("a.wav");
    const int32_t b = Load("b.wav");
    EXPECT_EQ(m->PlaySample(a + 5, -1, 0, nullptr, 48000, 1.0f, nullptr, 0, 0), -1);  // not loaded
    EXPECT_EQ(m->PlaySample(-1, -1, 0, nullptr, 48000, 1.0f, nullptr, 0, 0), -1);
    EXPECT_EQ(m->PlaySample(1600, -1, 0, nullptr, 48000, 1.0f, nullptr, 0, 0), -1);
    for (int i = 0; i < 33; ++i)
        EXPECT_EQ(m->PlaySample(a, -1, 0, nullptr, 48000, 1.0f, nullptr, 0, 0), i < 33 ? i : -1);
    // One sample gets voices 0 to 32 and its next request fails, though 31 slots are still free.
    // The second sample then fills 33 to 63, so the refusal after that comes from the full table.
    EXPECT_EQ(m->PlaySample(a, -1, 0, nullptr, 48000, 1.0f, nullptr, 0, 0), -1);  // 34th
    for (int i = 33; i < 64; ++i)
        EXPECT_EQ(m->PlaySample(b, -1, 0, nullptr, 48000, 1.0f, nullptr, 0, 0), i);
    EXPECT_EQ(m->PlaySample(b, -1, 0, nullptr, 48000, 1.0f, nullptr, 0, 0), -1);  // all 64 busy
    EXPECT_EQ(m->active.GetCount(), 64);
    m->StopVoices(nullptr, 1);
    // Stopping only marks the voices; this update empties the active list and drops the use
    // counts, after which the loader agrees to close the sample.
    m->Update(1);
    EXPECT_EQ(m->active.GetCount(), 0);
    EXPECT_EQ(m->Sample(a)->useCount, 0);
    EXPECT_EQ(m->loader->Close(m->Sample(a)), true);
}

TEST_F(SoundEngine, GameLevelCallsReachTheEngine) {
    const int32_t s = Load("a.wav");
    // The far distance comes first and the near one second, as the values read back below show.
    // The voice started next picks up these settings.
    QoSoundSetCurrentAttenuation(30.0f, 3.0f, 1);
    const float pos[3] = {1, 2, 3};
    const float rumble[4] = {0.5f, 200.0f, 0.25f, 0.1f};
    // A volume of 16383 is full scale and becomes 1.0. In the rumble array the second value
    // becomes the whole-number strength and the fourth the fade.
    const int32_t v = QoSoundPlayLooping(s, -1, pos, 48000, 16383, rumble);
    ASSERT_GE(v, 0);
    EXPECT_TRUE(QoSoundVoiceActive(v));
    EXPECT_FALSE(QoSoundVoiceActive(-1));
    const PlayingSFX* voice = m->Voice(v);
    EXPECT_FLOAT_EQ(voice->baseVolume, 1.0f);
    EXPECT_FLOAT_EQ(voice->attenuation.farDist, 30.0f);
    EXPECT_FLOAT_EQ(voice->attenuation.nearDist, 3.0f);
    EXPECT_FLOAT_EQ(voice->transform[13], 2.0f);
    EXPECT_EQ(voice->rumble.strength, 200);
    EXPECT_FLOAT_EQ(voice->rumble.fade, 0.1f);
    EXPECT_EQ(QoSoundPlayLooping(s, v, nullptr, 48000, 8192, nullptr), v);  // renewal
    EXPECT_EQ(QoSoundPlayOneShot(-1, nullptr, 48000, 16383, nullptr), -1);
    QoSoundStopVoice(v);
    // A stopped voice still counts as active here, because no update has run since to free it.
    EXPECT_TRUE(QoSoundVoiceActive(v));
    EXPECT_EQ(QoSoundRegisterSample(nullptr, 0), -1);

    // The requested-sample source is copied on every synced update.
    uint32_t wanted[QoSoundEventManager::kSetWords] = {0x05};
    m->useThread = 0;
    m->SetSampleSet(wanted, QoSoundEventManager::kSetWords);
    m->Update(1);
    EXPECT_EQ(m->requested[0].load(), 0x05u);
    wanted[0] = 0x02;
    // An unsynced update leaves the engine's copy alone, so the change made in wanted arrives only
    // with the synced one after it.
    m->Update(0);
    EXPECT_EQ(m->requested[0].load(), 0x05u);
    m->Update(1);
    EXPECT_EQ(m->requested[0].load(), 0x02u);
}

TEST_F(SoundEngine, RefusedVoicesStopAtTheNextUpdate) {
    // An xWMA sample loads, but the platform refuses its voice: the voice is
    // marked stopped, freed by the next update and never held its sample.
    std::vector<uint8_t> wma(40, 0);
    // The record claims 22 extra bytes after its 18, which fills the 40-byte buffer exactly.
    soundtest::PutWave(wma.data(), 0x161, 1, 44100, 4000, 2230, 16, 22);
    const auto file = soundtest::Riff(
        "XWMA",
        {soundtest::Chunk("fmt ", wma), soundtest::Chunk("data", std::vector<uint8_t>(64, 1))});
    const int32_t s = QoSoundRegisterSample("m.wma", 0);
    ASSERT_EQ(m->loader->Load(m->Sample(s), file.data(), int32_t(file.size())), 0);
    const int32_t v = m->PlaySample(s, -1, 0, nullptr, 44100, 1.0f, nullptr, 0, 0);
    ASSERT_GE(v, 0);
    // The call still returns a valid index although no sound can play, so a caller can't tell the
    // refusal from the index. The use count stays at 0 before and after the update, so freeing the
    // voice must not take away a hold it never had.
    EXPECT_EQ(m->Voice(v)->stop.load(), 1);
    EXPECT_EQ(m->Sample(s)->useCount, 0);
    m->Update(1);
    EXPECT_FALSE(m->VoiceInUse(v));
    EXPECT_EQ(m->Sample(s)->useCount, 0);
}

TEST_F(SoundEngine, PlayAtStartsPlacesAndRenews) {
    const int32_t s = Load("a.wav");
    const int32_t unloaded = QoSoundRegisterSample("b.wav", 0);
    const float pos[3] = {4, 5, 6};

    // Refusals: not loaded, outside the table, sound switched off.
    EXPECT_EQ(QoSoundPlayAt(pos, unloaded, 16383, 0, -1, 0), -1);
    EXPECT_EQ(QoSoundPlayAt(pos, -1, 16383, 0, -1, 0), -1);
    EXPECT_EQ(QoSoundPlayAt(pos, QoSoundEventManager::kSamples, 16383, 0, -1, 0), -1);
    QoSoundSetOff(1);
    EXPECT_EQ(QoSoundPlayAt(pos, s, 16383, 0, -1, 0), -1);
    EXPECT_EQ(QoSoundPlaySimple(pos, s, 16383, 0, 0), -1);
    QoSoundSetOff(0);
    // The refused calls must not leave a slot taken behind them.
    EXPECT_FALSE(m->VoiceInUse(0));

    // A new voice at the sample's own rate, placed at (x, y, z, 1).
    const int32_t v = QoSoundPlayAt(pos, s, 8192, 0, -1, 1);
    ASSERT_GE(v, 0);
    PlayingSFX* voice = m->Voice(v);
    // 8192 of 16383 is just over one half. The frequency was passed as 0, which selects the
    // sample's own 48000 and so a base pitch of 1.
    EXPECT_FLOAT_EQ(voice->baseVolume, 8192.0f / 16383.0f);
    EXPECT_EQ(voice->frequency, 48000);
    EXPECT_FLOAT_EQ(voice->basePitch, 1.0f);
    EXPECT_GT(voice->keepAlive, 0);
    EXPECT_EQ(voice->transform[12], 4.0f);
    EXPECT_EQ(voice->transform[14], 6.0f);
    EXPECT_EQ(voice->transform[15], 1.0f);

    // With its index the same voice moves and is renewed, not doubled.
    const float moved[3] = {-1, -2, -3};
    // The checks below read through the pointer fetched before this call, so they prove that the
    // voice was changed in place: 24000 / 48000 gives the pitch of 0.5.
    EXPECT_EQ(QoSoundPlayAt(moved, s, 16383, 24000, v, 0), v);
    EXPECT_EQ(voice->transform[12], -1.0f);
    EXPECT_EQ(voice->transform[13], -2.0f);
    EXPECT_FLOAT_EQ(voice->baseVolume, 1.0f);
    EXPECT_FLOAT_EQ(voice->basePitch, 0.5f);
    int32_t playing = 0;
    for (int32_t i = 0; i < QoSoundEventManager::kVoices; ++i)
        playing += m->VoiceInUse(i) ? 1 : 0;
    EXPECT_EQ(playing, 1);

    // The simple form: a one-shot, not placed without a position.
    const int32_t one = QoSoundPlaySimple(nullptr, s, 16383, 99, 48000);
    ASSERT_GE(one, 0);
    EXPECT_NE(one, v);
    // A zero keep-alive marks a one-shot, and without a position no positional effect is attached
    // to the voice.
    EXPECT_EQ(m->Voice(one)->keepAlive, 0);
    EXPECT_EQ(m->Voice(one)->positional, nullptr);
}
