// Animation scripts, the packed format, building instances and playing them.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/XmlReader.h"
#include "engine/media/Sound.h"
#include "engine/res/Animation.h"
#include "engine/res/ResourceManager.h"
#include "platform/module/Module.h"
#include "tests/engine/res/ResTestSupport.h"

using namespace core;
using namespace gfx;
using namespace res;
using namespace media;

namespace {

using restest::FakeObjects;

// The packed format, written here independently of the reader.
struct PackedFrame {
    // Both names are stored as given: the builder adds no prefix and checks no length, so a test
    // can hand the reader names it has to complete or refuse.
    std::string keyword, texture;
    // The order of these members matters twice: the tests fill them by position, and Packed writes
    // them in the same order.
    std::int32_t reserved, x, y, w, h;
    std::uint8_t alpha;
    std::int32_t offX, offY, method, wait;
    std::string effect;
};

// Builds the bytes of one animation from a header and its frames. Leaving count at ~0u writes the
// real number of frames; any other value is written as it stands, so a test can claim 2 frames and
// store 1.
std::string Packed(std::int32_t w, std::int32_t h, std::int32_t clip,
                   const std::vector<PackedFrame>& frames, std::uint32_t count = ~0u) {
    std::string out;
    auto u32 = [&](std::uint32_t v) {
        // Integers go out with the low byte first, whatever the host's byte order: 100 becomes 64
        // 00 00 00 in hex. The cast to char keeps just the low eight bits of the shifted value.
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
    };
    auto str = [&](const std::string& s) {
        // A string is its length in four bytes and then its characters, with no terminating zero,
        // so an empty string takes four bytes.
        u32(static_cast<std::uint32_t>(s.size()));
        out += s;
    };
    // The literal is split because a hex escape takes in every hex digit that follows it: written
    // in one piece, the A of ANI would become part of the number.
    out +=
        "\x89"
        "ANI";
    u32(1);
    u32(0);
    u32(0);
    u32(static_cast<std::uint32_t>(w));
    u32(static_cast<std::uint32_t>(h));
    u32(static_cast<std::uint32_t>(clip));
    // With the four magic bytes and six integers before it, the frame count sits at offset 28 and
    // the first frame starts at offset 32.
    u32(count == ~0u ? static_cast<std::uint32_t>(frames.size()) : count);
    for (const PackedFrame& f : frames) {
        // The record length leaves out its own four bytes. The fixed 49 are three string lengths
        // (12), five integers (20), one alpha byte and four more integers (16); the characters of
        // the three strings come on top.
        u32(static_cast<std::uint32_t>(49 + f.keyword.size() + f.texture.size() + f.effect.size()));
        str(f.keyword);
        str(f.texture);
        for (std::int32_t v : {f.reserved, f.x, f.y, f.w, f.h}) u32(static_cast<std::uint32_t>(v));
        // Alpha is a single byte, so the integers after it are not aligned and have to be read
        // bytewise or copied out.
        out.push_back(static_cast<char>(f.alpha));
        for (std::int32_t v : {f.offX, f.offY, f.method, f.wait})
            u32(static_cast<std::uint32_t>(v));
        str(f.effect);
    }
    return out;
}

// Holds a manager with fake loaders and a parser for each of the two formats. Both helpers use the
// resource name game.test, which is the name the expected log lines carry.
class Animations : public ::testing::Test {
protected:
    Animations() : manager_(CreateXmlReader(), FakeObjects::Loaders()) {}

    // The parser returns a raw pointer that the caller owns, so it is wrapped at once; a refused
    // script gives a null pointer. The length is passed explicitly.
    std::unique_ptr<AnimationData> Script(const std::string& xml) {
        return std::unique_ptr<AnimationData>(
            manager_.ParseAnimationScript("game.test", xml.data(), static_cast<DWORD>(xml.size())));
    }
    std::unique_ptr<AnimationData> Binary(const std::string& bytes) {
        return std::unique_ptr<AnimationData>(manager_.ParseAnimationBinary(
            "game.test", bytes.data(), static_cast<DWORD>(bytes.size())));
    }

    // Declared before the manager, so it exists before the manager is built and outlives it.
    // Members are built in this order whatever the constructor's initializer list says.
    restest::ScratchProgram program_;
    ResourceManager manager_;
};

// The first frame uses the main attributes, the second their alternatives, and the third mixes
// both with empty values. The third also spells its element and attributes with other capitals,
// and is still read.
TEST_F(Animations, ScriptFieldsAndTheirAlternatives) {
    auto data = Script(R"(<Animation size="64, 32" clip="5">
        <aniframe keyword="open" texture="game.box" bounds="1,2,3,4" alpha="255"
                  offset="-5,  6" method="1" sleep="2" waittime="9" effect="click"/>
        <aniframe keyword="bad.word" texresname="box" texrange="10,20" alpha="300"
                  waittime="7"/>
        <ANIFRAME Texture="box" Bounds="" TexRange="5,6,7,8" sleep=""
                  waittime="3" offset="12"/>
      </Animation>)");
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->GetWidth(), 64);
    EXPECT_EQ(data->GetHeight(), 32);
    // The script says clip="5", but the value comes back as 1: clip is kept as a flag, not as a
    // number.
    EXPECT_EQ(data->Clip(), 1);
    ASSERT_EQ(data->GetFrameCount(), 3u);
    const AnimationFrameRecord& a = *data->GetFrame(0);
    EXPECT_STREQ(a.keyword, "open");
    EXPECT_STREQ(a.texture, "game.box");
    EXPECT_EQ(std::vector<int>({a.x, a.y, a.width, a.height}), std::vector<int>({1, 2, 3, 4}));
    EXPECT_EQ(a.alpha, 255);
    EXPECT_EQ(a.offsetX, -5);
    EXPECT_EQ(a.offsetY, 6);
    EXPECT_EQ(a.method, 1);
    // Both sleep="2" and waittime="9" are present, and sleep wins.
    EXPECT_EQ(a.wait, 2);
    // A name without a dot gets the PUBLIC namespace, so click becomes PUBLIC.click, while
    // game.box above stays as written. Textures and effects follow the same rule.
    EXPECT_STREQ(a.effect, "PUBLIC.click");
    const AnimationFrameRecord& b = *data->GetFrame(1);
    EXPECT_STREQ(b.keyword, "");  // not a valid name
    EXPECT_STREQ(b.texture, "PUBLIC.box");
    // The frame has no bounds, so texrange is read. It gives two numbers only, and the missing
    // width and height become 0.
    EXPECT_EQ(std::vector<int>({b.x, b.y, b.width, b.height}), std::vector<int>({10, 20, 0, 0}));
    // Alpha is cut to one byte, not limited to 255: 300 becomes 44.
    EXPECT_EQ(b.alpha, 300 & 0xFF);
    EXPECT_EQ(b.wait, 7);  // no sleep attribute at all
    EXPECT_STREQ(b.effect, "");
    const AnimationFrameRecord& c = *data->GetFrame(2);
    EXPECT_EQ(c.x, 5);      // empty bounds: texrange
    EXPECT_EQ(c.wait, 0);   // sleep="" exists, so waittime is not read
    EXPECT_EQ(c.alpha, 0);  // a missing alpha is 0
    EXPECT_EQ(c.offsetX, 12);
    // An offset of one number sets x alone and leaves y at 0.
    EXPECT_EQ(c.offsetY, 0);
}

TEST_F(Animations, ScriptSizeFallsBackToTheFirstFrame) {
    auto data = Script(R"(<animation><aniframe texture="t" bounds="0,0,17,19"/></animation>)");
    ASSERT_NE(data, nullptr);
    // Width() gives the stored value, which stays 0 without a size attribute. GetWidth() and
    // GetHeight() replace a missing size with that of the first frame.
    EXPECT_EQ(data->Width(), 0);
    EXPECT_EQ(data->GetWidth(), 17);
    EXPECT_EQ(data->GetHeight(), 19);
}

TEST_F(Animations, BrokenScriptsAreRefusedWithTheirLogLines) {
    struct Case {
        const char* xml;
        // The text expected in the log. A frame number in the parser's message counts from zero,
        // so the second frame is reported as 1. The long texture name fails because it no longer
        // fits once PUBLIC. is put before it.
        const char* log;
    } cases[] = {
        {"<animation><aniframe", "动画解析器加载 resname=game.test 失败![memory err]"},
        {"<picture/>", "获取动画 game.test 的数据失败!"},
        {R"(<animation size="3,4"/>)", "获取动画 game.test 的帧数据失败!(size=3,4)"},
        {R"(<animation><aniframe texture="a"/><aniframe bounds="1,1,1,1"/></animation>)",
         "创建动画 game.test 的第 1 帧时获取纹理失败!"},
        {R"(<animation><aniframe texture="a0123456789012345678901234567890123456789012345678901234567"/></animation>)",
         "获取动画 game.test 的数据失败!"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Script(c.xml), nullptr) << c.xml;
        EXPECT_TRUE(program_.Logged(c.log)) << c.log;
    }
    // Without a script pointer there is nothing to parse, and this has a message of its own.
    EXPECT_EQ(manager_.ParseAnimationScript("game.test", nullptr, 0), nullptr);
    EXPECT_TRUE(program_.Logged("加载动画 game.test 时动画脚本异常!"));
    // A size of 0 with a non-null pointer makes the text a file name instead of a script, which is
    // why the log line carries script=missing.xml.
    EXPECT_EQ(manager_.ParseAnimationScript("game.test", "missing.xml", 0), nullptr);
    EXPECT_TRUE(program_.Logged("动画解析器加载 resname=game.test 失败![script=missing.xml]"));
    // A manager may be built without an XML reader; parsing a script then fails with a log line
    // instead of using the null reader.
    ResourceManager noReader(nullptr, FakeObjects::Loaders());
    EXPECT_EQ(noReader.ParseAnimationScript("game.test", "<animation/>", 12), nullptr);
    EXPECT_TRUE(program_.Logged("动画解析器错误! resname=game.test"));
}

// The numbers within a frame are mostly distinct, so that two fields read in the wrong order show
// up as a wrong value.
TEST_F(Animations, PackedFormatIsReadFieldByField) {
    auto data = Binary(Packed(100, 50, 1,
                              {{"k1", "box", 7, 1, 2, 3, 4, 200, -1, -2, 3, 4, "game.click"},
                               {"", "game.lid", 0, 5, 6, 7, 8, 9, 10, 11, 0, 0, ""}}));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->GetWidth(), 100);
    EXPECT_EQ(data->GetHeight(), 50);
    EXPECT_EQ(data->Clip(), 1);
    ASSERT_EQ(data->GetFrameCount(), 2u);
    const AnimationFrameRecord& a = *data->GetFrame(0);
    EXPECT_STREQ(a.keyword, "k1");
    EXPECT_STREQ(a.texture, "PUBLIC.box");
    EXPECT_EQ(a.reserved, 7);
    EXPECT_EQ(std::vector<int>({a.x, a.y, a.width, a.height}), std::vector<int>({1, 2, 3, 4}));
    EXPECT_EQ(a.alpha, 200);
    EXPECT_EQ(std::vector<int>({a.offsetX, a.offsetY, a.method, a.wait}),
              std::vector<int>({-1, -2, 3, 4}));
    EXPECT_STREQ(a.effect, "game.click");
    EXPECT_STREQ(data->GetFrame(1)->texture, "game.lid");
    EXPECT_STREQ(data->GetFrame(1)->effect, "");
    // The keyword k1 belongs to frame 0 alone, so a search that begins at frame 1 finds nothing
    // and gives -1; it does not wrap round to the start.
    EXPECT_EQ(data->FindFrame("k1", 0), 0);
    EXPECT_EQ(data->FindFrame("k1", 1), -1);
    // A null keyword counts frames whatever their keyword, from the given index on: 1 from index 1
    // and 0 from index 2. An empty string is a real filter and matches just the second frame,
    // whose keyword is empty.
    EXPECT_EQ(data->CountFrames(nullptr, 1), 1);
    EXPECT_EQ(data->CountFrames("", 0), 1);
    EXPECT_EQ(data->CountFrames(nullptr, 2), 0);
}

TEST_F(Animations, PackedFormatFailures) {
    // One frame with three one-letter strings, used below as the valid data that gets damaged or
    // cut.
    const std::string good = Packed(1, 1, 0, {{"k", "t", 0, 0, 0, 1, 1, 255, 0, 0, 0, 0, "e"}});
    std::string wrongMagic = good;
    wrongMagic[1] = 'B';
    EXPECT_EQ(Binary(wrongMagic), nullptr);
    // This has to come before the other failures, because their log lines contain game.test and
    // would make the check fail.
    EXPECT_FALSE(program_.Logged("game.test"));  // a wrong magic is not logged
    EXPECT_EQ(Binary(Packed(8, 9, 0, {}, 0)), nullptr);
    EXPECT_TRUE(program_.Logged("获取动画 game.test 的帧数据失败!(size=8,9)"));
    // A size of 0 is refused even though the pointer is valid. Unlike the script parser, this one
    // does not take the data for a file name.
    EXPECT_EQ(manager_.ParseAnimationBinary("game.test", good.data(), 0), nullptr);
    EXPECT_TRUE(program_.Logged("加载动画 game.test 时动画数据异常!"));
    // Every cut of the data, and more frames claimed than stored, are refused.
    for (size_t n = 1; n < good.size(); ++n) EXPECT_EQ(Binary(good.substr(0, n)), nullptr) << n;
    // The header claims two frames but the data ends after one, so the reader has to check the
    // remaining bytes before each record and cannot rely on the count.
    EXPECT_EQ(Binary(Packed(1, 1, 0, {{"", "t", 0, 0, 0, 1, 1, 1, 0, 0, 0, 0, ""}}, 2)), nullptr);
    EXPECT_EQ(
        Binary(Packed(1, 1, 0, {{"", std::string(57, 'x'), 0, 0, 0, 1, 1, 1, 0, 0, 0, 0, ""}})),
        nullptr);  // "PUBLIC." + 57 bytes does not fit a 64-byte name
    // The longest name that fits: 7 bytes for PUBLIC. and 56 more make 63, which leaves one byte
    // for the terminating zero.
    EXPECT_NE(
        Binary(Packed(1, 1, 0, {{"", std::string(56, 'x'), 0, 0, 0, 1, 1, 1, 0, 0, 0, 0, ""}})),
        nullptr);
    std::string bigName = Packed(1, 1, 0, {{"", "t", 0, 0, 0, 1, 1, 1, 0, 0, 0, 0, ""}});
    // The header takes 32 bytes and the record length four, so offset 36 is the low byte of the
    // keyword length. It becomes 127, more than the whole data holds.
    bigName[36] = '\x7F';  // keyword length far beyond the data
    EXPECT_EQ(Binary(bigName), nullptr);
}

TEST_F(Animations, FrameInfoByKind) {
    auto data = Binary(Packed(0, 0, 0, {{"", "t", 0, 1, 2, 3, 4, 5, 6, 7, 2, 9, ""}}));
    ASSERT_NE(data, nullptr);
    std::int32_t offset[2] = {};
    // The caller passes the size of its buffer, and it has to equal the size of the requested
    // item: two integers, 8 bytes, for an offset.
    EXPECT_TRUE(data->GetFrameInfo(0, kFrameInfoOffset, offset, sizeof offset));
    EXPECT_EQ(offset[0], 6);
    EXPECT_EQ(offset[1], 7);
    std::int32_t v = 0;
    EXPECT_TRUE(data->GetFrameInfo(0, kFrameInfoMethod, &v, 4));
    EXPECT_EQ(v, 2);
    EXPECT_TRUE(data->GetFrameInfo(0, kFrameInfoWait, &v, 4));
    EXPECT_EQ(v, 9);
    EXPECT_FALSE(data->GetFrameInfo(0, kFrameInfoWait, &v, 8));  // size must match
    EXPECT_FALSE(data->GetFrameInfo(1, kFrameInfoWait, &v, 4));  // no such frame
    EXPECT_FALSE(data->GetFrameInfo(0, kFrameInfoWait, nullptr, 4));
    // A kind the function does not know is refused, even with a valid frame and buffer.
    EXPECT_FALSE(data->GetFrameInfo(0, 9, &v, 4));
    TextureQuad quad;
    EXPECT_TRUE(data->GetFrameInfo(0, kFrameInfoQuad, &quad, sizeof quad));
    EXPECT_EQ(quad.width, 3);
    EXPECT_EQ(quad.alpha, 5);
}

// Adds a loaded namespace g to the manager, with one texture, one effect and four animations, so
// that instances can be built by resource name.
class Building : public Animations {
protected:
    void SetUp() override {
        // The fake texture is 40 by 30, the size that the single-frame test below expects for a
        // whole texture.
        program_.Write("box.tex", "TEX 40 30");
        program_.Write("click.wav", "SND");
        program_.Write("five.ani", Packed(0, 0, 1, Frames(5)));
        program_.Write("sized.xml", R"(<animation size="90,80"><aniframe texture="g.box"
                                       bounds="1,1,2,2" alpha="255"/></animation>)");
        // The script itself is valid. Its second frame names a texture that is not registered, so
        // the failure comes when an instance is built and not when the script is parsed.
        program_.Write("holes.xml", R"(<animation><aniframe texture="g.box" bounds="0,0,5,5"/>
                                       <aniframe texture="g.nothing"/></animation>)");
        const std::string xml = R"(<resources name="g"><texture resname="box" filename="box.tex"/>
            <effect resname="click" filename="click.wav"/>
            <animation resname="five" filename="five.ani"/>
            <animation resname="sized" filename="sized.xml"/>
            <animation resname="holes" filename="holes.xml"/>
            <animation resname="empty" filename="empty.xml"/></resources>)";
        program_.Write("empty.xml", "");
        // An assertion, because the tests that follow need the names registered. The broken
        // animations do not stop the description from loading; they fail when they are built.
        ASSERT_TRUE(
            manager_.LoadDescription(xml.c_str(), static_cast<int>(xml.size()), nullptr, true));
    }
    // Values follow from the index, so a test can tell which frame it got: frame 2 has x 2, width
    // 12, height 22 and offset 2,-2. Frame 3 names the registered effect and frame 4 one that does
    // not exist.
    static std::vector<PackedFrame> Frames(int n) {
        std::vector<PackedFrame> f;
        for (int i = 0; i < n; ++i)
            f.push_back({"", "g.box", 0, i, 0, 10 + i, 20 + i, 255, i, -i, 0, i % 2,
                         i == 3 ? "g.click" : (i == 4 ? "g.silence" : "")});
        return f;
    }
};

TEST_F(Building, RangesOfFrames) {
    struct Case {
        // A count of 0 from frame 0 means the whole animation, and so does a count that is too
        // large from frame 0. From a later frame the range must fit exactly: 2,3 is accepted, but
        // 1,5 would end at 6 of 5 frames and is refused, as is 2,0.
        int first, count;
        bool ok;
        int built, firstX;
    } cases[] = {
        {0, 0, true, 5, 0}, {0, 9, true, 5, 0},  {2, 3, true, 3, 2},  {2, 0, false, 0, 0},
        {4, 1, true, 1, 4}, {5, 1, false, 0, 0}, {1, 5, false, 0, 0}, {-1, 1, false, 0, 0},
    };
    for (const Case& c : cases) {
        Animation a;
        EXPECT_EQ(manager_.BuildAnimation(a, "g.five", c.first, c.count), c.ok)
            << c.first << "," << c.count;
        if (!c.ok) continue;
        ASSERT_EQ(a.GetFrameCount(), c.built);
        EXPECT_EQ(a.GetFrame(0)->quad.x, c.firstX);
        EXPECT_EQ(a.GetWidth(), 10 + c.firstX);  // no size in the data: the first frame's
        EXPECT_EQ(a.GetClip(), 1);
    }
}

TEST_F(Building, FramesTakeTexturesEffectsAndSizes) {
    Animation a;
    ASSERT_TRUE(manager_.BuildAnimation(a, "g.five", 0, 0));
    const HTEXTURE box = static_cast<HTEXTURE>(manager_.Find(kResourceTexture, "g.box")->object);
    EXPECT_EQ(a.GetFrame(1)->quad.texture, box);
    EXPECT_EQ(a.GetFrame(1)->offsetY, -1);
    EXPECT_EQ(a.GetFrame(1)->wait, 1);
    EXPECT_NE(a.GetFrame(3)->effect, 0u);
    EXPECT_EQ(a.GetFrame(4)->effect, 0u);  // a missing effect is no failure
    // The same instance is built again, and the single frame expected below shows that the new
    // animation replaces the five old frames instead of adding to them.
    ASSERT_TRUE(manager_.BuildAnimation(a, "g.sized", 0, 0));
    EXPECT_EQ(a.GetFrameCount(), 1);
    EXPECT_EQ(a.GetWidth(), 90);
    EXPECT_EQ(a.GetHeight(), 80);
    EXPECT_FALSE(manager_.BuildAnimation(a, "g.holes", 0, 0));
    // This message counts frames from one, so the second frame is 2 here, while the script parser
    // would call it 1.
    EXPECT_TRUE(program_.Logged("创建动画 g.holes 第 2 帧时失败,找不到纹理(resname=g.nothing)!"));
    EXPECT_EQ(a.GetFrameCount(), 1);  // what was built stays
    EXPECT_FALSE(manager_.BuildAnimation(a, "g.missing", 0, 0));
    EXPECT_FALSE(manager_.BuildAnimation(a, "g.empty", 0, 0));
    // An empty script file ends in the same message as a null script pointer.
    EXPECT_TRUE(program_.Logged("加载动画 g.empty 时动画脚本异常!"));
}

TEST_F(Building, TextureAnimation) {
    Animation a;
    // The arguments after the name are the source position, source size, offset and alpha. A size
    // of 0,0 takes the full texture size, 40 by 30, and is not reduced by the starting position
    // 3,4.
    ASSERT_TRUE(manager_.BuildTextureAnimation(a, "g.box", 3, 4, 0, 0, 5, 6, 128));
    ASSERT_EQ(a.GetFrameCount(), 1);
    EXPECT_EQ(a.GetWidth(), 40);
    EXPECT_EQ(a.GetHeight(), 30);
    EXPECT_EQ(a.GetFrame(0)->quad.x, 3);
    EXPECT_EQ(a.GetFrame(0)->quad.alpha, 128);
    EXPECT_EQ(a.GetFrame(0)->offsetX, 5);
    ASSERT_TRUE(manager_.BuildTextureAnimation(a, "g.box", 0, 0, 7, 8, 0, 0, 255));
    EXPECT_EQ(a.GetWidth(), 7);
    EXPECT_FALSE(manager_.BuildTextureAnimation(a, "g.none", 0, 0, 0, 0, 0, 0, 255));
    EXPECT_TRUE(program_.Logged("创建单帧纹理动画时失败,找不到纹理(resname=g.none)!"));
}

// An animation of n frames with the given waits, built by hand.
void Fill(Animation& a, const std::vector<int>& waits) {
    // Clears an instance that was filled before, so a test can use one Animation for several runs.
    a.Reset();
    for (int w : waits) {
        // Frames come from the pool, and Append hands them over to the animation; its Reset later
        // gives them back, so nothing is freed here.
        FrameInstance* f = FrameInstancePool::Take();
        f->wait = w;
        // A middle value, so that the alpha test can see changes in both directions.
        f->quad.alpha = 100;
        a.Append(f);
    }
}

TEST(AnimationPlay, StepCounts) {
    struct Case {
        // Steps are counted per loop and rounded down before multiplying: 5 frames at step -2 give
        // 2 steps, and 3 loops make 6, not 7. A step of 0 counts like a step of 1, and -1 loops
        // give -1, which means endless.
        int frames, loops, step, steps;
    } cases[] = {{6, 0, 1, 0}, {6, -1, 1, -1}, {6, 2, 2, 6},
                 {6, 1, 1, 6}, {5, 3, -2, 6},  {4, 1, 0, 4}};
    for (const Case& c : cases) {
        Animation a;
        Fill(a, std::vector<int>(static_cast<size_t>(c.frames), 0));
        EXPECT_EQ(a.Play(c.loops, c.step, false), c.steps) << c.loops << "," << c.step;
        EXPECT_EQ(a.IsStopped(), c.steps == 0);
    }
    Animation empty;
    // An animation without frames has no steps to take, so it stays stopped whatever number of
    // loops is asked for.
    EXPECT_EQ(empty.Play(3, 1, false), 0);
    EXPECT_TRUE(empty.IsStopped());
}

TEST(AnimationPlay, SetFrameWrapsBothWays) {
    Animation a;
    Fill(a, {0, 5, 0, 0});
    // Pairs of the requested and the resulting index. With four frames, 9 leaves remainder 1, and
    // -5 leaves -1, which is moved up by 4 to 3.
    const int cases[][2] = {{-1, 3}, {9, 1}, {-5, 3}, {4, 0}, {2, 2}};
    for (const auto& c : cases) EXPECT_EQ(a.SetFrame(c[0], true, false), c[1]) << c[0];
    EXPECT_EQ(a.SetFrame(1, true, false), 1);
    EXPECT_TRUE(a.FrameChanged());
    // Showing a frame loads its wait into the countdown, here the 5 given to frame 1.
    EXPECT_EQ(a.GetCountdown(), 5);
    a.ClearFrameChanged();
    // Setting the frame that is already shown does not mark a change. The third argument, used
    // next, marks it all the same.
    a.SetFrame(1, true, false);
    EXPECT_FALSE(a.FrameChanged());
    a.SetFrame(1, true, true);
    EXPECT_TRUE(a.FrameChanged());
}

// The frame shown after each update.
std::vector<int> Shown(Animation& a, int updates) {
    std::vector<int> shown;
    for (int i = 0; i < updates; ++i) {
        // The argument keeps the update silent, so these tests need no sound module.
        a.Tick(true);
        shown.push_back(a.GetCurrentIndex());
    }
    return shown;
}

TEST(AnimationPlay, TicksHonourWaitsAndStopOnTheLastFrame) {
    Animation a;
    Fill(a, {0, 2, 0});
    // Fixes the starting point at frame 0. The first entry from Shown is therefore already the
    // result of a step away from it.
    a.SetFrame(0, true, true);
    a.Play(1, 1, false);
    // Frame 1 waits 2 extra updates; three steps end on the last frame.
    EXPECT_EQ(Shown(a, 7), std::vector<int>({1, 1, 1, 2, 2, 2, 2}));
    EXPECT_EQ(a.GetStepsLeft(), 0);

    Fill(a, {0, 0, 0});
    a.SetFrame(0, true, true);
    // Endless play wraps from the last frame to the first. Play with 0 loops then stops it on the
    // frame it has reached, frame 1, without going back to the start.
    a.Play(-1, 1, false);
    EXPECT_EQ(Shown(a, 7), std::vector<int>({1, 2, 0, 1, 2, 0, 1}));
    a.Play(0, 1, false);
    EXPECT_EQ(Shown(a, 3), std::vector<int>({1, 1, 1}));

    Fill(a, {0, 0, 0, 0});
    a.SetFrame(0, true, true);
    // One loop over four frames counts four steps, but the last one ends the play without moving.
    // Going backwards from 0 the frames are 3, 2 and 1, and play stops there.
    a.Play(1, -1, false);
    EXPECT_EQ(Shown(a, 5), std::vector<int>({3, 2, 1, 1, 1}));
}

TEST(AnimationPlay, AlphaModes) {
    struct Case {
        // Mode 0 sets the alpha, 1 adds to it and 2 subtracts, with the result kept within 0 to
        // 255: 100 plus 200 gives 255. Frame -1 means both frames here; an unknown mode or a frame
        // past the end changes nothing.
        int value, mode, frame;
        int expect0, expect1;
    } cases[] = {{200, 1, -1, 255, 255}, {200, 2, -1, 0, 0},    {30, 0, 1, 100, 30},
                 {30, 1, 0, 130, 100},   {30, 7, -1, 100, 100}, {30, 0, 2, 100, 100}};
    for (const Case& c : cases) {
        Animation a;
        Fill(a, {0, 0});
        a.SetAlpha(c.value, c.mode, c.frame);
        EXPECT_EQ(a.GetFrame(0)->quad.alpha, c.expect0) << c.value << "," << c.mode;
        EXPECT_EQ(a.GetFrame(1)->quad.alpha, c.expect1) << c.value << "," << c.mode;
    }
}

TEST(AnimationPlay, ResetReturnsInstancesToTheFreeList) {
    Animation a;
    Fill(a, {0, 0, 0});
    // Played muted, so that the check on PlaysEffects below shows that Reset switches effects on
    // again.
    a.Play(-1, 1, true);
    // Read while the three frames are still in use, so the difference after Reset is exactly those
    // three.
    const size_t idle = FrameInstancePool::IdleCount();
    a.Reset();
    EXPECT_EQ(FrameInstancePool::IdleCount(), idle + 3);
    EXPECT_EQ(a.GetFrameCount(), 0);
    EXPECT_TRUE(a.IsStopped());
    EXPECT_TRUE(a.PlaysEffects());
    EXPECT_EQ(a.GetStep(), 1);
    EXPECT_EQ(a.GetCurrentFrame(), nullptr);
    FrameInstance* reused = FrameInstancePool::Take();
    EXPECT_EQ(reused->wait, 0);
    // This frame was never appended to an animation, so no Reset would return it and the test has
    // to do so.
    FrameInstancePool::Give(reused);
}

// Frame effects play when a frame is shown, unless silent or muted (through a recording
// stand-in for the sound module).
TEST(AnimationPlay, FrameEffectsPlayUnlessSilentOrMuted) {
    restest::ScratchProgram program;
    const std::string fake = std::filesystem::current_path().string() + "/fakebass.so";
    platform::Module recorder;
    // The test opens the module that InitSound is given as well, under the same full path, so that
    // it can read the calls the sound code makes into it.
    ASSERT_TRUE(recorder.Open(fake));
    ASSERT_TRUE(InitSound(fake.c_str(), 44100));
    // The text is copied into a string at once, so a later call to the module cannot change what
    // is compared.
    auto calls = [&] { return std::string(recorder.Entry<const char* (*)()>("FakeBass_Calls")()); };
    auto reset = recorder.Entry<void (*)()>("FakeBass_Reset");
    Animation a;
    Fill(a, {0, 0});
    // Only frame 1 has an effect; 77 is the sample handle expected in the recorded call.
    a.GetFrame(1)->effect = 77;
    reset();
    a.SetFrame(1, false, false);
    EXPECT_EQ(calls(), "SampleGetChannel(77,0);ChannelPlay(21,1);");
    // The record keeps growing until it is cleared, so each expectation has to start from an empty
    // one.
    reset();
    // This also moves away from frame 1, so the next call is a real change of frame and its
    // silence comes from the second argument.
    a.SetFrame(0, false, false);  // no effect on this frame
    a.SetFrame(1, true, false);   // silent
    EXPECT_EQ(calls(), "");
    // Playing starts on frame 1, so two updates go to 0 and back to 1. The updates are not silent
    // themselves, which leaves the mute as the reason that nothing plays.
    a.Play(-1, 1, true);  // muted
    a.Tick(false);
    a.Tick(false);
    EXPECT_EQ(calls(), "");
    a.Play(-1, 1, false);
    a.Tick(false);
    a.Tick(false);
    // Same path as in the muted run: frame 0 has no effect and frame 1 plays once. No reset is
    // needed before it because the record was still empty.
    EXPECT_EQ(calls(), "SampleGetChannel(77,0);ChannelPlay(21,1);");
    ShutdownSound();
}

}  // namespace
