// The resource pack the build made: it opens with the build's password, its description
// loads, and every resource name the program uses resolves, with every animation's frames.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "config/BuildSettings.h"
#include "engine/core/EnginePools.h"
#include "engine/core/Files.h"
#include "engine/core/Packs.h"
#include "engine/core/XmlReader.h"
#include "engine/media/Sound.h"
#include "engine/res/Animation.h"
#include "engine/res/ReferencedResources.h"
#include "engine/res/ResourceManager.h"
#include "tests/engine/res/ResTestSupport.h"

using namespace core;
using namespace res;
using namespace media;

namespace {

// Each test runs against the real pack: the fixture starts the pools and the sound, attaches the
// pack, reads the description out of it and has a ResourceManager load everything pending. The
// tests then look names up in that manager and inspect the objects behind them. The log is checked
// as well, since a problem can be logged without failing a lookup.
class BuiltPack : public ::testing::Test {
protected:
    void SetUp() override {
        // Must name the directory holding bass.so and resource.dat; when it is unset the test
        // fails instead of being skipped.
        const char* dir = std::getenv("CLIENT_RUNTIME_DIR");
        ASSERT_NE(dir, nullptr);
        runtime_ = dir;
        ASSERT_TRUE(InitEnginePools());
        // Set before InitSound, so that sound can start on a machine without an audio device.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        ASSERT_TRUE(InitSound((runtime_ + "/bass.so").c_str(), 44100));
        ASSERT_TRUE(
            AttachPack((runtime_ + "/resource.dat").c_str(), build_settings::kPackPassword));
        DWORD size = 0;
        FileBufferPtr xml(LoadFile("resource.xml", &size));
        ASSERT_NE(xml, nullptr);
        description_.assign(reinterpret_cast<const char*>(xml.get()), size);
        manager_ = std::make_unique<ResourceManager>(CreateXmlReader());
        // The password goes along for packs the description itself attaches. With lazy false,
        // textures and animations are only registered here and wait for LoadPending.
        ASSERT_TRUE(manager_->LoadDescription(description_.c_str(),
                                              static_cast<int>(description_.size()),
                                              build_settings::kPackPassword, false));
        ASSERT_TRUE(manager_->LoadPending(nullptr, 0)) << program_.Log();
    }
    void TearDown() override {
        // The manager goes first: its destructor releases sounds, which needs the sound system
        // still running.
        manager_.reset();
        DetachAllPacks();
        ShutdownSound();
    }

    restest::ScratchProgram program_;  // a work directory without loose files
    std::string runtime_;
    std::string description_;
    std::unique_ptr<ResourceManager> manager_;
};

TEST_F(BuiltPack, EveryReferencedNameResolves) {
    for (const ReferencedResource& r : kReferencedResources) {
        SCOPED_TRACE(r.name);
        ResourceSource* s = manager_->Find(r.type, r.name);
        ASSERT_NE(s, nullptr);
        EXPECT_NE(s->object, 0u);
        // The other types are done once they have an object; an animation must also build, with at
        // least minFrames frames.
        if (r.type != kResourceAnimation) continue;
        Animation a;
        ASSERT_TRUE(manager_->BuildAnimation(a, r.name, 0, 0)) << program_.Log();
        EXPECT_GE(a.GetFrameCount(), r.minFrames);
        for (int i = 0; i < a.GetFrameCount(); ++i) {
            const FrameInstance* f = a.GetFrame(i);
            EXPECT_NE(f->quad.texture, 0);
            EXPECT_EQ(f->quad.alpha, 255);
            EXPECT_GT(f->quad.width, 0);
        }
    }
    EXPECT_FALSE(program_.Logged("Can't"));
}

TEST_F(BuiltPack, EverySeatVoiceIsALoadedEffect) {
    for (const char* prefix : kSeatVoicePrefixes)
        for (const char* suffix : kSeatVoiceSuffixes) {
            const std::string name = std::string(prefix) + suffix;
            SCOPED_TRACE(name);
            ResourceSource* s = manager_->Find(kResourceEffect, name.c_str());
            ASSERT_NE(s, nullptr);
            EXPECT_NE(s->object, 0u);
        }
    EXPECT_FALSE(program_.Logged("Can't"));
}

TEST_F(BuiltPack, CardFacesHaveOneFramePerCardAndTheBack) {
    Animation a;
    ASSERT_TRUE(manager_->BuildAnimation(a, res_names::kGameCardFace, 0, 0));
    // 54 faces and one back make 55.
    EXPECT_EQ(a.GetFrameCount(), 55);
    EXPECT_EQ(a.GetWidth(), 82);  // the table's card size
    EXPECT_EQ(a.GetHeight(), 106);
}

TEST_F(BuiltPack, SoundsAreEffectsThatPlay) {
    // An effect's object is its sound handle, which the play call takes directly.
    const DWORD select =
        static_cast<DWORD>(manager_->Find(kResourceEffect, res_names::kGameSoundSelect)->object);
    ASSERT_NE(select, 0u);
    EXPECT_NE(PlaySoundEffectEx(select, 100, 0, 1.0f, false), 0u);
}

}  // namespace
