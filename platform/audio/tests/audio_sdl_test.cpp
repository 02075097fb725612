// The SDL sink under SDL's dummy audio driver, and the null sink in its place
// when SDL's audio will not start.
#include "audio_test_support.h"

#include <cstdlib>
#include <string>

namespace {

using namespace audio_test;

// Each test picks an SDL driver through SDL_AUDIODRIVER, builds an engine that asks for the SDL
// sink, and checks that a buffer plays to its end, on the dummy driver or on the realtime null
// sink that replaces a driver that cannot start. The fixture saves the variable beforehand and
// restores it afterwards, resetting the audio state both times.
class AudioSdl : public ::testing::Test {
protected:
    void SetUp() override {
        const char* d = std::getenv("SDL_AUDIODRIVER");
        // Tells an unset variable from one set to an empty string, which saved_ alone cannot.
        hadDriver_ = d != nullptr;
        saved_ = d ? d : "";
        audio::resetAudioForTests();
    }
    void TearDown() override {
        if (hadDriver_)
            setenv("SDL_AUDIODRIVER", saved_.c_str(), 1);
        else
            unsetenv("SDL_AUDIODRIVER");
        audio::resetAudioForTests();
    }

    bool hadDriver_ = false;
    std::string saved_;
};

TEST_F(AudioSdl, DeviceCallbackPullsTheMixer) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    audio::Engine* engine = engineOn(audio::SinkKind::Sdl);
    if (engine->sinkKind() != audio::SinkKind::Sdl) {
        engine->release();
        GTEST_SKIP() << "SDL's dummy audio driver does not start here";
    }
    EXPECT_TRUE(sinkPlaysABuffer(engine));
    engine->release();
}

TEST_F(AudioSdl, DeviceThatWillNotOpenGivesTheNullSink) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    audio::Engine* engine = engineOn(audio::SinkKind::Sdl);
    EXPECT_EQ(engine->sinkKind(), audio::SinkKind::RealtimeNull);
    EXPECT_TRUE(sinkPlaysABuffer(engine));
    engine->release();
}

}  // namespace
