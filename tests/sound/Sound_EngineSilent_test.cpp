// The silent game: no audio device opens (as on a machine without sound).
// Init fails, every later call is a safe no-op, and the engine ends cleanly.
// This process never opens a device: its OpenAL output is set before the
// first OpenAL call.
#include <cmath>

#include "SoundTestSupport.h"
#include "Sound_Engine.h"

using Sound::SoundEngine;
using Sound::SoundFile;
using Sound::SoundSource;

namespace {

class SilentEngineTest : public SoundTest::SoundFolder {
protected:
    void SetUp() override {
        SoundTest::UseNoDevice();
        SoundFolder::SetUp();
    }
};

TEST_F(SilentEngineTest, EveryCallIsASafeNoOp) {
    TestSupport::WavSpec spec;
    spec.data.assign(4000, 1);
    const std::string wav = WriteWav("a.wav", spec);

    auto engine = std::make_unique<SoundEngine>();
    ASSERT_FALSE(engine->Init(-1, 30));
    EXPECT_FALSE(engine->IsInitialized());
    EXPECT_FALSE(engine->Init(-1, 30)) << "a second try fails the same way";
    EXPECT_EQ(engine->GetSourceCount(), 0u);

    EXPECT_EQ(engine->LoadStaticSound(wav, 0.0f), nullptr);
    EXPECT_EQ(engine->LoadStaticSound(wav, 0.5f), nullptr);
    EXPECT_EQ(engine->LoadStreamedSound(wav, 0.5f, 2), nullptr);
    EXPECT_EQ(engine->LoadSound(wav, SoundEngine::kStreamThreshold), nullptr);
    EXPECT_EQ(engine->GetSoundFileCount(), 0u);

    // A file loaded by hand still cannot be played.
    SoundFile file;
    ASSERT_EQ(file.LoadAll(wav), 0);
    EXPECT_FALSE(file.CreateBuffers(1));
    EXPECT_EQ(engine->Play(&file, false, false), nullptr);

    SoundSource stray(*engine);
    EXPECT_FALSE(engine->PlaySource(&stray));
    EXPECT_FALSE(engine->StopSource(&stray));
    EXPECT_FALSE(engine->RewindSource(&stray));
    EXPECT_FALSE(engine->PauseSource(&stray));
    EXPECT_FALSE(engine->IsSourcePlaying(&stray));
    EXPECT_FALSE(engine->GetSourcePlayFlag(&stray));
    EXPECT_FALSE(engine->DestroySource(&stray));
    EXPECT_FALSE(stray.SetGain(0.5f));
    EXPECT_FALSE(stray.SetLooping(true));
    EXPECT_FALSE(stray.SetPosition({1, 2, 3}));
    EXPECT_EQ(stray.GetGain(), 1.0f);
    EXPECT_FALSE(engine->SetListenerGain(2.0f));
    EXPECT_EQ(engine->GetListenerGain(), 1.0f);
    EXPECT_FALSE(engine->SetListenerPosition({1, 2, 3}));
    EXPECT_FALSE(engine->SetDistanceModel(1));
    EXPECT_TRUE(engine->SetDistanceModel(9)) << "only stored";
    engine->StopAllSounds();
    EXPECT_EQ(engine->GetSpeedOfSound(), 0.0f);

    // Ogg support lasts while the engine does, initialised or not.
    EXPECT_TRUE(SoundFile::HasOggSupport());
    engine.reset();  // no worker runs, nothing leaks (LeakSanitizer)
    EXPECT_FALSE(SoundFile::HasOggSupport());
}

TEST_F(SilentEngineTest, OneEnginesEndLeavesAnothersOggSupport) {
    auto first = std::make_unique<SoundEngine>();
    {
        SoundEngine second;
        EXPECT_TRUE(SoundFile::HasOggSupport());
    }
    EXPECT_TRUE(SoundFile::HasOggSupport());
    first.reset();
    EXPECT_FALSE(SoundFile::HasOggSupport());
}

}  // namespace
