// Animation scripts and the packed format field by field, the shared animation data, the
// builders, and the play, frame, step and alpha logic of an animation instance.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/XmlReader.h"
#include "engine/res/Animation.h"
#include "engine/res/ResourceManager.h"
#include "tests/engine/res/ResTestSupport.h"

using namespace core;
using namespace gfx;
using namespace res;

namespace {

using Objects = restest::FakeObjects;

// The fields of one frame record that the tables compare.
struct Frame {
    std::string keyword, texture;
    int x, y, w, h, alpha, offsetX, offsetY, method, wait;
    std::string effect;
    // Stands last and has a default so that the script rows can leave it out; the packed rows give
    // 7 and -1 here.
    int reserved = 0;
};

// The values are matched to the members of Frame by position, so their order here must follow the
// struct. The record's character arrays become strings, which makes the later comparisons look at
// contents and not at addresses.
Frame Fields(const AnimationFrameRecord& r) {
    return {r.keyword, r.texture, r.x,      r.y,    r.width,  r.height,  r.alpha,
            r.offsetX, r.offsetY, r.method, r.wait, r.effect, r.reserved};
}

// Compares field by field so that a failure names the field that differs. The ASSERT on a null
// record leaves just this function, and the calling test goes on.
void ExpectFrame(const AnimationFrameRecord* r, const Frame& f) {
    ASSERT_NE(r, nullptr);
    const Frame got = Fields(*r);
    EXPECT_EQ(got.keyword, f.keyword);
    EXPECT_EQ(got.texture, f.texture);
    EXPECT_EQ(got.reserved, f.reserved);
    EXPECT_EQ(got.x, f.x);
    EXPECT_EQ(got.y, f.y);
    EXPECT_EQ(got.w, f.w);
    EXPECT_EQ(got.h, f.h);
    EXPECT_EQ(got.alpha, f.alpha);
    EXPECT_EQ(got.offsetX, f.offsetX);
    EXPECT_EQ(got.offsetY, f.offsetY);
    EXPECT_EQ(got.method, f.method);
    EXPECT_EQ(got.wait, f.wait);
    EXPECT_EQ(got.effect, f.effect);
}

// Runs both parsers on a real XML reader but with fake resource loaders, so the tests need no
// actual textures or sounds.
class ReviewAnimations : public ::testing::Test {
protected:
    ReviewAnimations() : manager_(CreateXmlReader(), Objects::Loaders()) {}
    // The parser returns a raw pointer that the caller owns, and a refusal stays visible as a null
    // unique_ptr. The name "game.ani" turns up in the expected log lines; it does not qualify bare
    // names, which get "PUBLIC." and not "game.".
    std::unique_ptr<AnimationData> Script(const std::string& xml) {
        return std::unique_ptr<AnimationData>(
            manager_.ParseAnimationScript("game.ani", xml.data(), static_cast<DWORD>(xml.size())));
    }
    // The size is passed along because packed data contains zero bytes. The name differs from the
    // one in Script, so the log lines of the two parsers can be told apart.
    std::unique_ptr<AnimationData> Packed(const std::string& bytes) {
        return std::unique_ptr<AnimationData>(manager_.ParseAnimationBinary(
            "game.pak", bytes.data(), static_cast<DWORD>(bytes.size())));
    }
    // Declared before manager_, so the scratch program is set up before the manager is constructed
    // and taken down after it is gone.
    restest::ScratchProgram program_;
    ResourceManager manager_;
};

// One row of the script table: the element is placed alone inside an animation root, and expect
// holds the names after qualification.
struct ScriptCase {
    const char* what;
    const char* frame;  // the aniframe element
    Frame expect;
};

// Texture and bounds give way to texresname and texrange when they are missing or empty, but a
// sleep attribute that is present hides waittime even if it is empty or no number. A bare texture
// or effect name gets "PUBLIC." in front, while one with a dot is kept.
TEST_F(ReviewAnimations, ScriptFrameFields) {
    // Numbers are clamped to the int range first, and alpha then keeps the low byte: 300 gives 44
    // and -1 gives 255, but 4294967296 becomes INT32_MAX and so gives 255, not 0. Parsing stops at
    // the first character that does not fit, so "0x6" is 0, and a sign followed by a blank, as in
    // "- 1", is 0 too.
    const ScriptCase cases[] = {
        {"every field",
         R"(<aniframe keyword="open" texture="game.tex" bounds="1,2,3,4" alpha="200"
                      offset="-5, 6" method="1" sleep="3" effect="boom"/>)",
         {"open", "game.tex", 1, 2, 3, 4, 200, -5, 6, 1, 3, "PUBLIC.boom"}},
        {"the second names",
         R"(<aniframe texresname="tex" texrange="5,6,7,8" waittime="9"/>)",
         {"", "PUBLIC.tex", 5, 6, 7, 8, 0, 0, 0, 0, 9, ""}},
        {"the first names win",
         R"(<aniframe texture="a.x" texresname="b.y" bounds="1,1,1,1" texrange="2,2,2,2"/>)",
         {"", "a.x", 1, 1, 1, 1, 0, 0, 0, 0, 0, ""}},
        {"empty first names give way",
         R"(<aniframe texture="" texresname="b.y" bounds="" texrange="2,2,2,2"/>)",
         {"", "b.y", 2, 2, 2, 2, 0, 0, 0, 0, 0, ""}},
        {"an empty sleep hides waittime",
         R"(<aniframe texture="t" sleep="" waittime="5"/>)",
         {"", "PUBLIC.t", 0, 0, 0, 0, 0, 0, 0, 0, 0, ""}},
        {"a sleep that is no number",
         R"(<aniframe texture="t" sleep="x" waittime="5"/>)",
         {"", "PUBLIC.t", 0, 0, 0, 0, 0, 0, 0, 0, 0, ""}},
        {"sleep in capitals",
         R"(<aniframe texture="t" SLEEP="4" waittime="5"/>)",
         {"", "PUBLIC.t", 0, 0, 0, 0, 0, 0, 0, 0, 4, ""}},
        {"alpha keeps its low 8 bits",
         R"(<aniframe texture="t" alpha="300"/>)",
         {"", "PUBLIC.t", 0, 0, 0, 0, 44, 0, 0, 0, 0, ""}},
        {"alpha -1",
         R"(<aniframe texture="t" alpha="-1"/>)",
         {"", "PUBLIC.t", 0, 0, 0, 0, 255, 0, 0, 0, 0, ""}},
        {"numbers stop at the first other character",
         R"(<aniframe texture="t" alpha="12ab" method="2x" bounds="1x,2y,3z,4"/>)",
         {"", "PUBLIC.t", 1, 2, 3, 4, 12, 0, 0, 2, 0, ""}},
        {"white space after commas",
         "<aniframe texture=\"t\" bounds=\"10, 20,\t30,  40\" offset=\"7,   -8\"/>",
         {"", "PUBLIC.t", 10, 20, 30, 40, 0, 7, -8, 0, 0, ""}},
        {"missing and empty fields are 0",
         R"(<aniframe texture="t" bounds="7" offset=",3"/>)",
         {"", "PUBLIC.t", 7, 0, 0, 0, 0, 0, 3, 0, 0, ""}},
        {"an empty field in the middle",
         R"(<aniframe texture="t" bounds="1,,3,4"/>)",
         {"", "PUBLIC.t", 1, 0, 3, 4, 0, 0, 0, 0, 0, ""}},
        {"extra fields are ignored",
         R"(<aniframe texture="t" bounds="1,2,3,4,5" offset="+5,-6,9"/>)",
         {"", "PUBLIC.t", 1, 2, 3, 4, 0, 5, -6, 0, 0, ""}},
        {"a keyword that is no valid name",
         R"(<aniframe keyword="a.b" texture="t"/>)",
         {"", "PUBLIC.t", 0, 0, 0, 0, 0, 0, 0, 0, 0, ""}},
        {"a keyword with a slash",
         R"(<aniframe keyword="k/1" texture="t"/>)",
         {"", "PUBLIC.t", 0, 0, 0, 0, 0, 0, 0, 0, 0, ""}},
        {"a double-byte keyword",
         "<aniframe keyword=\"\x81\x5C\" texture=\"t\"/>",
         {"\x81\x5C", "PUBLIC.t", 0, 0, 0, 0, 0, 0, 0, 0, 0, ""}},
        {"a qualified effect",
         R"(<aniframe texture="t" effect="game.snd"/>)",
         {"", "PUBLIC.t", 0, 0, 0, 0, 0, 0, 0, 0, 0, "game.snd"}},
        {"blanks and signs inside lists",
         R"(<aniframe texture="t" bounds=" 3 , -4 ,+5,0x6" offset="- 1,2"/>)",
         {"", "PUBLIC.t", 3, -4, 5, 0, 0, 0, 2, 0, 0, ""}},
        {"single numbers wrap and keep their signs",
         R"(<aniframe texture="t" alpha="256" method="-3" sleep="  12"/>)",
         {"", "PUBLIC.t", 0, 0, 0, 0, 0, 0, 0, -3, 12, ""}},
        {"a field of 31 characters",
         R"(<aniframe texture="t" bounds="0000000000000000000000000000012,4"/>)",
         {"", "PUBLIC.t", 12, 4, 0, 0, 0, 0, 0, 0, 0, ""}},
        {"a sleep that is present wins over waittime",
         R"(<aniframe waittime="5" texture="t" sleep="7"/>)",
         {"", "PUBLIC.t", 0, 0, 0, 0, 0, 0, 0, 0, 7, ""}},
        {"numbers beyond 32 bits end at the ends of the range",
         R"(<aniframe texture="t" bounds="99999999999,-99999999999,4294967297,2147483647"
                      offset="2147483648,-2147483649" method="-4294967296" sleep="99999999999"
                      alpha="4294967296"/>)",
         {"", "PUBLIC.t", INT32_MAX, INT32_MIN, INT32_MAX, INT32_MAX, 255, INT32_MAX, INT32_MIN,
          INT32_MIN, INT32_MAX, ""}},
        {"names without regard to case",
         R"(<AniFrame TEXTURE="t" Bounds="1,2,3,4" ALPHA="5" Offset="6,7" METHOD="3" WaitTime="8"/>)",
         {"", "PUBLIC.t", 1, 2, 3, 4, 5, 6, 7, 3, 8, ""}},
    };
    for (const ScriptCase& c : cases) {
        SCOPED_TRACE(c.what);
        const auto data = Script(std::string("<animation>") + c.frame + "</animation>");
        // An ASSERT, because the lines below dereference the data; one refused row therefore ends
        // the whole table.
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(data->GetFrameCount(), 1u);
        ExpectFrame(data->GetFrame(0), c.expect);
    }
}

// Each dimension falls back on its own to the first frame's 7 or 8 when it is missing or 0: "12"
// reports 12 by 8, and "0,5" reports 7 by 5. A clip other than 0 is stored as 1, so 2 and -1 both
// give 1, while "x" parses as 0.
TEST_F(ReviewAnimations, ScriptSizeClipAndFrameCount) {
    struct Case {
        const char* root;
        int width, height, clip;  // as GetWidth and GetHeight report them
        // The root's name is matched without regard to case, but XML wants the closing tag spelled
        // like the opening one, so the row in capitals brings its own.
        const char* close = "</animation>";
    } cases[] = {
        {R"(<animation size="30, 40" clip="1">)", 30, 40, 1},
        {R"(<animation>)", 7, 8, 0},
        {R"(<animation size="12">)", 12, 8, 0},
        {R"(<animation size="0,5" clip="2">)", 7, 5, 1},
        {R"(<animation clip="-1">)", 7, 8, 1},
        {R"(<animation clip="x">)", 7, 8, 0},
        {R"(<ANIMATION SIZE="3,4" CLIP="0">)", 3, 4, 0, "</ANIMATION>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.root);
        // The element named "other" between the two frames must be passed over without being
        // counted and without ending the search, so that "u" becomes frame 1.
        const auto data = Script(std::string(c.root) +
                                 R"(<aniframe texture="t" bounds="0,0,7,8"/><other/>
                                    <aniframe texture="u" bounds="0,0,1,1"/>)" +
                                 c.close);
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(data->GetWidth(), c.width);
        EXPECT_EQ(data->GetHeight(), c.height);
        EXPECT_EQ(data->Clip(), c.clip);
        EXPECT_EQ(data->GetFrameCount(), 2u);
        // The count field that the reader stores has to agree with the frames it added, since
        // GetFrameCount goes by that field when it is not 0.
        EXPECT_EQ(data->FrameCountField(), 2u);
        EXPECT_STREQ(data->GetFrame(1)->texture, "PUBLIC.u");
    }
}

// A single bad frame refuses the whole animation, even after good ones. The frame number in these
// lines counts from 0, so a second frame without a texture is reported as 1. A root without frames
// still reports the size it read.
TEST_F(ReviewAnimations, ScriptFailuresAndTheirLogLines) {
    struct Case {
        const char* xml;
        const char* line;
    } cases[] = {
        {R"(<anim><aniframe texture="t"/></anim>)", "获取动画 game.ani 的数据失败!"},
        {R"(<animation size="3,4"><frame texture="t"/></animation>)",
         "获取动画 game.ani 的帧数据失败!(size=3,4)"},
        {R"(<animation><aniframe texture="t"/><aniframe texture="" texresname=""/></animation>)",
         "创建动画 game.ani 的第 1 帧时获取纹理失败!"},
        {R"(<animation><aniframe bounds="1,2,3,4"/></animation>)",
         "创建动画 game.ani 的第 0 帧时获取纹理失败!"},
        {R"(<animation><aniframe)", "动画解析器加载 resname=game.ani 失败![memory err]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        EXPECT_EQ(Script(c.xml), nullptr);
        EXPECT_TRUE(program_.LoggedLine(c.line)) << program_.Log();
    }
    // Null data with a size is turned down with a log line of its own, apart from the one for XML
    // that cannot be parsed.
    EXPECT_EQ(manager_.ParseAnimationScript("game.ani", nullptr, 9), nullptr);
    EXPECT_TRUE(program_.LoggedLine("加载动画 game.ani 时动画脚本异常!"));
    // With size 0 the data argument is a path. The log line then shows that path, where a failed
    // parse from memory shows "memory err".
    EXPECT_EQ(manager_.ParseAnimationScript("game.ani", "nofile.xml", 0), nullptr);
    EXPECT_TRUE(program_.LoggedLine("动画解析器加载 resname=game.ani 失败![script=nofile.xml]"));
    // A manager can be made without an XML reader; script parsing then fails with its own log line
    // even for well-formed input. The 12 is the length of "<animation/>".
    ResourceManager readerless(nullptr, Objects::Loaders());
    EXPECT_EQ(readerless.ParseAnimationScript("game.ani", "<animation/>", 12), nullptr);
    EXPECT_TRUE(program_.LoggedLine("动画解析器错误! resname=game.ani"));
}

// Size 0 makes the parser read its second argument as a path, so here it is a null-terminated file
// name and not the script text.
TEST_F(ReviewAnimations, ScriptFromAPath) {
    program_.Write("s.xml", R"(<animation><aniframe texture="t" alpha="1"/></animation>)");
    const std::string path = MakeAppPath("s.xml");
    std::unique_ptr<AnimationData> data(manager_.ParseAnimationScript("game.ani", path.c_str(), 0));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->GetFrame(0)->alpha, 1);
}

// Two frames written out by hand, offsets as in the format's tables.
std::string TwoPackedFrames() {
    // Numbers are little-endian. A name is a 4-byte length and its bytes without a closing null,
    // so the names shift whatever follows them. A frame takes 53 bytes plus its names: frame 0 has
    // 53 + 2 + 3 + 4 = 62 and ends at 94, frame 1 has 53 + 3 = 56 and ends at 150. Tests patch
    // these bytes by offset, so a change in the layout must be carried over to them.
    const unsigned char bytes[] = {
        // header
        0x89, 'A', 'N', 'I',     // 0 magic
        0x01, 0x00, 0x00, 0x00,  // 4 version (not used)
        0xFF, 0xFF, 0xFF, 0xFF,  // 8 (not used)
        0x00, 0x10, 0x00, 0x00,  // 12 size field (not used)
        0x20, 0x00, 0x00, 0x00,  // 16 width 32
        0x10, 0x00, 0x00, 0x00,  // 20 height 16
        0x01, 0x00, 0x00, 0x00,  // 24 clip 1
        0x02, 0x00, 0x00, 0x00,  // 28 frame count 2
        // frame 0 at 32
        0xEE, 0xEE, 0xEE, 0xEE,                      // 32 record length (not used)
        0x02, 0x00, 0x00, 0x00, 'k', '.',            // 36 keyword "k." as stored
        0x03, 0x00, 0x00, 0x00, 't', 'e', 'x',       // 42 texture "tex"
        0x07, 0x00, 0x00, 0x00,                      // 49 reserved 7
        0x01, 0x00, 0x00, 0x00,                      // 53 x 1
        0x02, 0x00, 0x00, 0x00,                      // 57 y 2
        0x03, 0x00, 0x00, 0x00,                      // 61 width 3
        0x04, 0x00, 0x00, 0x00,                      // 65 height 4
        0xC8,                                        // 69 alpha 200
        0xFB, 0xFF, 0xFF, 0xFF,                      // 70 offsetX -5
        0x06, 0x00, 0x00, 0x00,                      // 74 offsetY 6
        0x01, 0x00, 0x00, 0x00,                      // 78 method 1
        0x03, 0x00, 0x00, 0x00,                      // 82 wait 3
        0x04, 0x00, 0x00, 0x00, 'g', '.', 's', 'n',  // 86 effect "g.sn"
        // frame 1 at 32 + 4 + 49 + 2 + 3 + 4 = 94
        0x00, 0x00, 0x00, 0x00,                 // 94 record length
        0x00, 0x00, 0x00, 0x00,                 // 98 no keyword
        0x03, 0x00, 0x00, 0x00, 'a', '.', 'b',  // 102 texture "a.b"
        0xFF, 0xFF, 0xFF, 0xFF,                 // 109 reserved -1
        0x0A, 0x00, 0x00, 0x00,                 // 113 x 10
        0x00, 0x00, 0x00, 0x00,                 // 117 y 0
        0x00, 0x01, 0x00, 0x00,                 // 121 width 256
        0x00, 0x00, 0x01, 0x00,                 // 125 height 65536
        0xFF,                                   // 129 alpha 255
        0x00, 0x00, 0x00, 0x00,                 // 130 offsetX 0
        0x00, 0x00, 0x00, 0x80,                 // 134 offsetY INT_MIN
        0x03, 0x00, 0x00, 0x00,                 // 138 method 3
        0x00, 0x00, 0x00, 0x00,                 // 142 wait 0
        0x00, 0x00, 0x00, 0x00,                 // 146 no effect
    };                                          // 150 bytes
    // The length is given explicitly; without it the string would end at the first zero byte, at
    // offset 5.
    return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

// The keyword "k." comes through unchanged, although a script drops a keyword with a dot: the
// packed reader takes keywords as stored. Textures and effects without a dot are qualified as in a
// script.
TEST_F(ReviewAnimations, PackedFormatAtItsOffsets) {
    const std::string bytes = TwoPackedFrames();
    // Guards the hand-written table: if its length is off, the offsets used below and in the other
    // packed tests no longer point at the fields they name.
    ASSERT_EQ(bytes.size(), 150u);
    const auto data = Packed(bytes);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->GetWidth(), 32);
    EXPECT_EQ(data->GetHeight(), 16);
    EXPECT_EQ(data->Clip(), 1);
    EXPECT_EQ(data->GetFrameCount(), 2u);
    {
        SCOPED_TRACE("frame 0");
        ExpectFrame(data->GetFrame(0),
                    {"k.", "PUBLIC.tex", 1, 2, 3, 4, 200, -5, 6, 1, 3, "g.sn", 7});
    }
    {
        SCOPED_TRACE("frame 1");
        ExpectFrame(data->GetFrame(1),
                    {"", "a.b", 10, 0, 256, 65536, 255, 0, INT32_MIN, 3, 0, "", -1});
    }
    // The header's width and height are kept as they are, also 0.
    std::string zeroSize = bytes;
    // Clears the width at 16 and the height at 20 together. Width() then shows the stored 0, while
    // GetWidth() and GetHeight() fall back to frame 0's 3 and 4.
    std::memset(zeroSize.data() + 16, 0, 8);
    const auto unsized = Packed(zeroSize);
    ASSERT_NE(unsized, nullptr);
    EXPECT_EQ(unsized->Width(), 0);
    EXPECT_EQ(unsized->GetWidth(), 3);
    EXPECT_EQ(unsized->GetHeight(), 4);
    // An effect name without a dot is qualified.
    std::string plainEffect = bytes;
    // The effect's length is at 86 and its text starts at 90, so 91 is the dot in "g.sn".
    // Replacing it leaves the length right and turns the name into a bare "gxsn".
    plainEffect[91] = 'x';
    const auto qualified = Packed(plainEffect);
    ASSERT_NE(qualified, nullptr);
    EXPECT_STREQ(qualified->GetFrame(0)->effect, "PUBLIC.gxsn");
}

TEST_F(ReviewAnimations, PackedFormatFailures) {
    const std::string bytes = TwoPackedFrames();
    // Unlike in the script parser, size 0 does not mean a path here: it is refused as bad data.
    EXPECT_EQ(manager_.ParseAnimationBinary("game.pak", bytes.data(), 0), nullptr);
    EXPECT_TRUE(program_.LoggedLine("加载动画 game.pak 时动画数据异常!"));
    // The other name keeps this log line distinct. With "game.pak" the line logged just above
    // would satisfy the check by itself.
    EXPECT_EQ(manager_.ParseAnimationBinary("game.nil", nullptr, 150), nullptr);
    EXPECT_TRUE(program_.LoggedLine("加载动画 game.nil 时动画数据异常!"));

    // The whole log is kept and compared afterwards, since the point is that a wrong magic adds no
    // line of any wording.
    const std::string before = program_.Log();
    std::string wrongMagic = bytes;
    wrongMagic[3] = 'J';
    EXPECT_EQ(Packed(wrongMagic), nullptr);
    EXPECT_EQ(program_.Log(), before);  // no line for a foreign format

    std::string noFrames = bytes;
    // The count is little-endian, so clearing its low byte turns 2 into 0. The log line shows the
    // header's 32 and 16, which means that the size was read before the frames were found missing.
    noFrames[28] = 0;
    EXPECT_EQ(Packed(noFrames), nullptr);
    EXPECT_TRUE(program_.LoggedLine("获取动画 game.pak 的帧数据失败!(size=32,16)"));

    // Frames that run past the data are refused, whatever byte they end at.
    for (size_t cut : {31u, 33u, 60u, 93u, 100u, 149u}) {
        SCOPED_TRACE(cut);
        // The cuts fall inside the header (31), frame 0's record length (33), its y (60) and the
        // last byte of its effect (93), then inside frame 1's keyword length (100) and the length
        // of its effect (149). A cut in frame 1 refuses the animation although frame 0 is
        // complete.
        EXPECT_EQ(Packed(bytes.substr(0, cut)), nullptr);
    }
    std::string hugeName = bytes;
    // Setting the lowest and highest byte of the keyword length makes it 0x7F00007F, more than two
    // billion but still positive as an int. It has to be refused by comparison with the bytes
    // left, as a check for negative lengths would let it pass.
    hugeName[36] = 0x7F;
    hugeName[39] = 0x7F;
    EXPECT_EQ(Packed(hugeName), nullptr);
}

// One packed frame with these names; the rest of the frame is zero.
std::string OnePackedFrame(const std::string& keyword, const std::string& texture,
                           const std::string& effect) {
    // Takes over the 32-byte header with its size of 32 by 16 and its clip; the frame count is the
    // one field that needs changing.
    std::string bytes = TwoPackedFrames().substr(0, 32);
    bytes[28] = 1;
    // Appends a number low byte first, as the format stores it: 56 becomes 38 00 00 00 in hex.
    auto u32 = [&](std::size_t v) {
        for (int i = 0; i < 4; ++i) bytes += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    u32(0);
    u32(keyword.size());
    bytes += keyword;
    u32(texture.size());
    bytes += texture;
    // The fixed part between texture and effect: 4 bytes reserved, 16 for the bounds, 1 for alpha,
    // and 16 for the two offsets, method and wait.
    bytes += std::string(4 + 16 + 1 + 16, '\0');
    u32(effect.size());
    bytes += effect;
    return bytes;
}

// Names fill a record's 64-byte fields up to 63 bytes, after the namespace was added to a
// name without a dot; a longer one spoils the animation, only a keyword that is too long in
// a script is dropped instead.
TEST_F(ReviewAnimations, NamesUpToTheirFieldSize) {
    const std::string k63(63, 'k'), k64(64, 'k');
    // These names have a dot and so get no namespace: 2 + 61 = 63 bytes just fit with the closing
    // null, and 2 + 62 = 64 do not.
    const std::string t63 = "a." + std::string(61, 't'), t64 = "a." + std::string(62, 't');
    const std::string bare56(56, 'b'), bare57(57, 'b');  // "PUBLIC." makes 63 and 64
    struct Case {
        std::string keyword, texture, effect;
        bool script;              // read in a script, else in the packed format
        // Null and the empty string mean different things here: null expects no animation, ""
        // expects an animation whose frame has no keyword. The second row uses "" for the script
        // keyword that was dropped for its length.
        const char* keywordKept;  // none: refused
        std::string textureKept, effectKept;
    };
    // The rows store c_str() pointers into k63, so that string must stay alive and unchanged for
    // as long as the table is used.
    const Case cases[] = {
        {k63, t63, t63, true, k63.c_str(), t63, t63},
        {k64, t63, "", true, "", t63, ""},
        {"k", t64, "", true, nullptr, "", ""},
        {"k", bare56, bare56, true, "k", "PUBLIC." + bare56, "PUBLIC." + bare56},
        {"k", bare57, "", true, nullptr, "", ""},
        {"k", "t", bare57, true, nullptr, "", ""},
        {k63, t63, t63, false, k63.c_str(), t63, t63},
        {k64, t63, "", false, nullptr, "", ""},
        {"k", t64, "", false, nullptr, "", ""},
        {"", bare56, bare56, false, "", "PUBLIC." + bare56, "PUBLIC." + bare56},
        {"", bare57, "", false, nullptr, "", ""},
        {"", "t", t64, false, nullptr, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.script << " " << c.keyword.size() << " "
                                        << c.texture.size() << " " << c.effect.size());
        std::unique_ptr<AnimationData> data;
        if (c.script) {
            std::string frame =
                "<aniframe keyword=\"" + c.keyword + "\" texture=\"" + c.texture + "\"";
            // Without an effect the attribute is left out of the element altogether, so such a row
            // does not depend on how an empty one is read.
            if (!c.effect.empty()) frame += " effect=\"" + c.effect + "\"";
            data = Script("<animation>" + frame + "/></animation>");
        } else {
            data = Packed(OnePackedFrame(c.keyword, c.texture, c.effect));
        }
        if (!c.keywordKept) {
            EXPECT_EQ(data, nullptr);
            // The two readers report a name that is too long with different lines, and neither
            // line says which of the names it was.
            EXPECT_TRUE(program_.LoggedLine(c.script ? "获取动画 game.ani 的数据失败!"
                                                     : "加载动画 game.pak 时动画数据异常!"));
            continue;
        }
        ASSERT_NE(data, nullptr);
        EXPECT_STREQ(data->GetFrame(0)->keyword, c.keywordKept);
        EXPECT_EQ(data->GetFrame(0)->texture, c.textureKept);
        EXPECT_EQ(data->GetFrame(0)->effect, c.effectKept);
    }
}

// The header's frame count decides how many frames are read; bytes after them are ignored.
TEST_F(ReviewAnimations, PackedFrameCountDecidesTheFramesRead) {
    std::string oneFrame = TwoPackedFrames();
    // Lowers the low byte of the count from 2 to 1. The 56 bytes of the second frame stay behind
    // the first one and must cause no failure.
    oneFrame[28] = 1;
    const auto data = Packed(oneFrame);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->GetFrameCount(), 1u);
    EXPECT_EQ(data->Frames().size(), 1u);
    EXPECT_EQ(data->GetFrame(1), nullptr);
    ExpectFrame(data->GetFrame(0), {"k.", "PUBLIC.tex", 1, 2, 3, 4, 200, -5, 6, 1, 3, "g.sn", 7});

    std::string threeFrames = TwoPackedFrames();
    // The third frame would start at 150, right at the end of the data. The two good frames before
    // it do not save the animation.
    threeFrames[28] = 3;  // the third frame is not there
    EXPECT_EQ(Packed(threeFrames), nullptr);
    std::string endless = TwoPackedFrames();
    // A count with all bits set must be turned down when the data runs out, whether it is read as
    // -1 or as 4294967295.
    std::memset(endless.data() + 28, 0xFF, 4);
    EXPECT_EQ(Packed(endless), nullptr);
}

// The description names a packed file just as it would name a script. It declares no texture, and
// the animation loads all the same, because a frame keeps its texture by name and the name is
// looked up when an animation is built.
TEST_F(ReviewAnimations, PackedResourcesAreReadThroughTheManager) {
    program_.Write("anim.bin", TwoPackedFrames());
    const std::string xml =
        R"(<resources><animation resname="p" filename="anim.bin"/></resources>)";
    ASSERT_TRUE(manager_.LoadDescription(xml.c_str(), static_cast<int>(xml.size()), nullptr, true));
    ResourceSource* p = manager_.Find(kResourceAnimation, "p");
    ASSERT_NE(p, nullptr);
    // For an animation the object field holds the address of its AnimationData as a number; for
    // textures and effects the same field holds a handle. The data is read in place here and not
    // deleted.
    const auto* data = reinterpret_cast<const AnimationData*>(p->object);
    EXPECT_EQ(data->GetFrameCount(), 2u);
    EXPECT_STREQ(data->GetFrame(0)->texture, "PUBLIC.tex");
}

// Frames with keywords a, b, a, (none), a.
std::unique_ptr<AnimationData> Keyworded() {
    // With width, height and clip 0, the sizes reported later can come from nowhere but the first
    // frame's 9 and 11.
    auto data = std::make_unique<AnimationData>(0, 0, 0);
    for (const char* k : {"a", "b", "a", "", "a"}) {
        AnimationFrameRecord r;
        std::strcpy(r.keyword, k);
        r.width = 9;
        r.height = 11;
        data->AddFrame(r);
    }
    return data;
}

// Both calls look from the start index, itself included, to the end without wrapping around, and
// they compare with regard to case. For "a" from 1 the frames 2 and 4 match, so the first found is
// 2 and the count is 2. An empty keyword matches just the frame without one.
TEST(ReviewAnimationData, FindAndCountFrames) {
    const auto data = Keyworded();
    struct Case {
        const char* keyword;
        int start, found, count;
    } cases[] = {
        {"a", 0, 0, 3},  {"a", 1, 2, 2}, {"a", 3, 4, 1}, {"a", 5, -1, 0}, {"a", 9, -1, 0},
        {"b", 2, -1, 0}, {"b", 0, 1, 1}, {"", 0, 3, 1},  {"c", 0, -1, 0}, {"A", 0, -1, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(data->FindFrame(c.keyword, c.start), c.found) << c.keyword << " " << c.start;
        EXPECT_EQ(data->CountFrames(c.keyword, c.start), c.count) << c.keyword << " " << c.start;
    }
    // A null keyword counts frames whatever their keyword: 5 less the start index, and 0 once the
    // start lies at or past the end.
    const std::pair<int, int> all[] = {{0, 5}, {3, 2}, {4, 1}, {5, 0}, {6, 0}};
    for (const auto& [start, count] : all) EXPECT_EQ(data->CountFrames(nullptr, start), count);
    EXPECT_EQ(data->GetFrame(-1), nullptr);
    EXPECT_EQ(data->GetFrame(5), nullptr);
    EXPECT_NE(data->GetFrame(4), nullptr);
    EXPECT_EQ(data->GetFrameCount(), 5u);  // the field is 0: the stored frames count
    // A count field other than 0 takes precedence over the number of stored frames, so 3 is
    // reported although 5 frames are held.
    data->SetFrameCount(3);
    EXPECT_EQ(data->GetFrameCount(), 3u);
    EXPECT_EQ(data->GetWidth(), 9);
    EXPECT_EQ(data->GetHeight(), 11);
}

TEST(ReviewAnimationData, FrameInfoByKindAndSize) {
    auto data = std::make_unique<AnimationData>(0, 0, 0);
    AnimationFrameRecord r;
    std::strcpy(r.texture, "none.tex");
    r.x = 1, r.y = 2, r.width = 3, r.height = 4, r.alpha = 5;
    r.offsetX = -6, r.offsetY = 7, r.method = 2, r.wait = 8;
    data->AddFrame(r);

    // Starts with texture 77 so that the 0 found afterwards shows that the call wrote the field,
    // and not just that nothing touched it.
    TextureQuad quad{77, 0, 0, 0, 0, 0};
    ASSERT_TRUE(data->GetFrameInfo(0, kFrameInfoQuad, &quad, sizeof quad));
    EXPECT_EQ(quad.texture, 0u);  // no such texture resource
    EXPECT_EQ(quad.x, 1);
    EXPECT_EQ(quad.y, 2);
    EXPECT_EQ(quad.width, 3);
    EXPECT_EQ(quad.height, 4);
    EXPECT_EQ(quad.alpha, 5);
    std::int32_t pair[2] = {};
    // The size has to fit the kind exactly: two 32-bit numbers for an offset, one for method, wait
    // or effect, and a whole TextureQuad for the quad.
    ASSERT_TRUE(data->GetFrameInfo(0, kFrameInfoOffset, pair, 8));
    EXPECT_EQ(pair[0], -6);
    EXPECT_EQ(pair[1], 7);
    std::int32_t one = 0;
    ASSERT_TRUE(data->GetFrameInfo(0, kFrameInfoMethod, &one, 4));
    EXPECT_EQ(one, 2);
    ASSERT_TRUE(data->GetFrameInfo(0, kFrameInfoWait, &one, 4));
    EXPECT_EQ(one, 8);
    // Preset to 9 so that the 0 for a frame without an effect is seen to be written. A missing
    // effect is a successful answer and not a refusal.
    DWORD sample = 9;
    ASSERT_TRUE(data->GetFrameInfo(0, kFrameInfoEffect, &sample, 4));
    EXPECT_EQ(sample, 0u);

    struct Refused {
        int index, kind, size;
        bool out;
    } refused[] = {
        {1, kFrameInfoWait, 4, true},
        {-1, kFrameInfoWait, 4, true},
        {0, kFrameInfoWait, 0, true},
        {0, kFrameInfoWait, 4, false},
        {0, kFrameInfoOffset, 4, true},
        {0, kFrameInfoMethod, 8, true},
        {0, kFrameInfoQuad, 4, true},
        {0, kFrameInfoEffect, 8, true},
        {0, 5, 4, true},
        {0, -1, 4, true},
    };
    for (const Refused& c : refused) {
        // With 64 bytes the buffer has more room than a row's size asks for, so a row with a wrong
        // size is refused for the size it states. The other rows fail for an index out of range, a
        // missing buffer, or a kind that does not exist.
        std::int32_t buffer[16] = {};
        EXPECT_FALSE(data->GetFrameInfo(c.index, c.kind, c.out ? buffer : nullptr, c.size))
            << c.index << " " << c.kind << " " << c.size;
    }
}

// Adds a loaded set of resources in namespace "g" to the parser fixture, for the tests that turn
// shared AnimationData into playable animations.
class ReviewBuilders : public ReviewAnimations {
protected:
    void SetUp() override {
        // The files have to exist before LoadDescription is called. The fake loader takes the
        // texture's size from this text, which is where the 10 and 20 in the texture tests come
        // from.
        program_.Write("a.tex", "TEX 10 20");
        program_.Write("fx.wav", "SND");
        // Frame k is made so that its fields follow from k: bounds k,k,k+1,k+2, alpha 10+k, offset
        // k+1 and -(k+1), method (k+1)%4, sleep k. Keep to the pattern when editing, since
        // FrameRangesOfBuildAnimation computes its expected values from it. "g.nofx" on frame 2 is
        // left undeclared on purpose.
        program_.Write("five.xml", R"(<animation>
            <aniframe texture="g.t" bounds="0,0,1,2" alpha="10" offset="1,-1" method="1" sleep="0"/>
            <aniframe texture="g.t" bounds="1,1,2,3" alpha="11" offset="2,-2" method="2" sleep="1" effect="g.fx"/>
            <aniframe texture="g.t" bounds="2,2,3,4" alpha="12" offset="3,-3" method="3" sleep="2" effect="g.nofx"/>
            <aniframe texture="g.t" bounds="3,3,4,5" alpha="13" offset="4,-4" method="0" sleep="3"/>
            <aniframe texture="g.t" bounds="4,4,5,6" alpha="14" offset="5,-5" method="1" sleep="4"/>
            </animation>)");
        program_.Write("sized.xml", R"(<animation size="50,60" clip="1">
            <aniframe texture="g.t" bounds="0,0,1,2"/><aniframe texture="g.t" bounds="0,0,3,4"/>
            </animation>)");
        program_.Write("half.xml", R"(<animation size="50,0">
            <aniframe texture="g.t" bounds="0,0,7,8"/></animation>)");
        // "g.gone" is not declared below. The animation loads nonetheless, and the gap shows when
        // frame 1 is built.
        program_.Write("holes.xml", R"(<animation>
            <aniframe texture="g.t" bounds="0,0,1,1"/><aniframe texture="g.gone" bounds="0,0,1,1"/>
            <aniframe texture="g.t" bounds="0,0,1,1"/></animation>)");
        const std::string xml = R"(<resources name="g"><texture resname="t" filename="a.tex"/>
            <effect resname="fx" filename="fx.wav"/>
            <animation resname="five" filename="five.xml"/><animation resname="sized" filename="sized.xml"/>
            <animation resname="half" filename="half.xml"/><animation resname="holes" filename="holes.xml"/>
            </resources>)";
        ASSERT_TRUE(
            manager_.LoadDescription(xml.c_str(), static_cast<int>(xml.size()), nullptr, true));
        // The handles are read after loading so that the tests can compare built frames with the
        // real values, whatever numbers the fake loaders gave out.
        texture_ = static_cast<HTEXTURE>(manager_.Find(kResourceTexture, "g.t")->object);
        effect_ = static_cast<DWORD>(manager_.Find(kResourceEffect, "g.fx")->object);
    }
    HTEXTURE texture_ = 0;
    DWORD effect_ = 0;
};

// From frame 0, a count of 0 or one beyond the end means the whole animation: 0,0 and 0,9 both
// build 5 frames. From a later frame the range must be given exactly and fit: 1,4 is accepted,
// while 2,0 and 1,5 are refused.
TEST_F(ReviewBuilders, FrameRangesOfBuildAnimation) {
    struct Case {
        int first, count;
        bool ok;
        int built, firstBuilt;  // frames built, and the data frame the first one comes from
    } cases[] = {
        {0, 0, true, 5, 0},  {0, 9, true, 5, 0}, {0, 5, true, 5, 0},  {2, 0, false, 0, 0},
        {2, 3, true, 3, 2},  {3, 2, true, 2, 3}, {4, 1, true, 1, 4},  {5, 1, false, 0, 0},
        {1, 5, false, 0, 0}, {1, 4, true, 4, 1}, {9, 0, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << "," << c.count);
        Animation animation;
        // Gives the animation one frame beforehand, so that a refused range can be told from one
        // that emptied the animation before it failed.
        ASSERT_TRUE(manager_.BuildAnimation(animation, "g.five", 0, 1));
        EXPECT_EQ(manager_.BuildAnimation(animation, "g.five", c.first, c.count), c.ok);
        if (!c.ok) {
            EXPECT_EQ(animation.GetFrameCount(), 1);  // untouched
            continue;
        }
        ASSERT_EQ(animation.GetFrameCount(), c.built);
        for (int i = 0; i < c.built; ++i) {
            const int k = c.firstBuilt + i;  // frame k has bounds k,k,k+1,k+2, alpha 10+k ...
            const FrameInstance* f = animation.GetFrame(i);
            EXPECT_EQ(f->quad.texture, texture_);
            EXPECT_EQ(f->quad.x, k);
            EXPECT_EQ(f->quad.y, k);
            EXPECT_EQ(f->quad.width, k + 1);
            EXPECT_EQ(f->quad.height, k + 2);
            EXPECT_EQ(f->quad.alpha, 10 + k);
            EXPECT_EQ(f->offsetX, k + 1);
            EXPECT_EQ(f->offsetY, -(k + 1));
            EXPECT_EQ(f->method, (k + 1) % 4);
            EXPECT_EQ(f->wait, k);
            EXPECT_EQ(f->effect, k == 1 ? effect_ : 0u);  // a missing effect is no failure
        }
        // The data has no size: the first built frame's.
        EXPECT_EQ(animation.GetWidth(), c.firstBuilt + 1);
        EXPECT_EQ(animation.GetHeight(), c.firstBuilt + 2);
        EXPECT_EQ(animation.GetClip(), 0);
        // Building does not start playback: the result stands stopped at its first frame until
        // Play is called, whichever data frame that was taken from.
        EXPECT_TRUE(animation.IsStopped());
        EXPECT_EQ(animation.GetCurrentIndex(), 0);
    }
}

TEST_F(ReviewBuilders, SizesClipAndMissingTextures) {
    Animation animation;
    // A size set in the data holds for a partial build as well: frame 1 measures 3 by 4, yet the
    // animation is 50 by 60.
    ASSERT_TRUE(manager_.BuildAnimation(animation, "g.sized", 1, 1));
    EXPECT_EQ(animation.GetWidth(), 50);
    EXPECT_EQ(animation.GetHeight(), 60);
    EXPECT_EQ(animation.GetClip(), 1);
    // The size here is "50,0". The build replaces both values as soon as one is 0, whereas
    // AnimationData replaces them one by one and would report a width of 50.
    ASSERT_TRUE(manager_.BuildAnimation(animation, "g.half", 0, 0));
    EXPECT_EQ(animation.GetWidth(), 7);  // one of the two is 0: the first frame's size
    EXPECT_EQ(animation.GetHeight(), 8);

    // Fills the animation with five frames first. The single frame found after the failed build
    // shows that the old frames were dropped and one new frame was taken before the gap.
    ASSERT_TRUE(manager_.BuildAnimation(animation, "g.five", 0, 0));
    EXPECT_FALSE(manager_.BuildAnimation(animation, "g.holes", 0, 0));
    EXPECT_TRUE(program_.LoggedLine("创建动画 g.holes 第 2 帧时失败,找不到纹理(resname=g.gone)!"));
    EXPECT_EQ(animation.GetFrameCount(), 1);  // what was taken before the failure stays
    // The frame number in this log line counts from 1 within the requested range. Data frame 1 is
    // therefore reported as 2 when building from 0, and as 1 when building from 1.
    EXPECT_FALSE(manager_.BuildAnimation(animation, "g.holes", 1, 2));
    EXPECT_TRUE(program_.LoggedLine("创建动画 g.holes 第 1 帧时失败,找不到纹理(resname=g.gone)!"));
    EXPECT_EQ(animation.GetFrameCount(), 0);
    EXPECT_FALSE(manager_.BuildAnimation(animation, "g.none", 0, 0));
}

// A width or height of 0 is replaced by the texture's own, each by itself: 5,0 becomes 5 by 20.
// The position is not taken off, so x 1 with width 0 still gives the full 10.
TEST_F(ReviewBuilders, TextureAnimations) {
    struct Case {
        int x, y, w, h, offsetX, offsetY, alpha;
        int width, height;  // of the built frame and the animation
    } cases[] = {
        {1, 2, 0, 0, 3, 4, 128, 10, 20},
        {0, 0, 5, 0, 0, 0, 255, 5, 20},
        {0, 0, 0, 6, -1, -2, 0, 10, 6},
        {2, 3, 4, 5, 0, 0, 7, 4, 5},
    };
    for (const Case& c : cases) {
        Animation animation;
        ASSERT_TRUE(manager_.BuildAnimation(animation, "g.five", 0, 0));
        // Leaves the animation playing without end and with its effects off, so that the checks
        // below show that building clears the play state along with the frames.
        animation.Play(-1, 1, true);
        ASSERT_TRUE(manager_.BuildTextureAnimation(animation, "g.t", c.x, c.y, c.w, c.h, c.offsetX,
                                                   c.offsetY, c.alpha));
        ASSERT_EQ(animation.GetFrameCount(), 1);
        const FrameInstance* f = animation.GetFrame(0);
        EXPECT_EQ(f->quad.texture, texture_);
        EXPECT_EQ(f->quad.x, c.x);
        EXPECT_EQ(f->quad.y, c.y);
        EXPECT_EQ(f->quad.width, c.width);
        EXPECT_EQ(f->quad.height, c.height);
        EXPECT_EQ(f->quad.alpha, c.alpha);
        EXPECT_EQ(f->offsetX, c.offsetX);
        EXPECT_EQ(f->offsetY, c.offsetY);
        EXPECT_EQ(f->method, 0);
        EXPECT_EQ(f->wait, 0);
        EXPECT_EQ(f->effect, 0u);
        EXPECT_EQ(animation.GetWidth(), c.width);
        EXPECT_EQ(animation.GetHeight(), c.height);
        EXPECT_EQ(animation.GetClip(), 0);
        EXPECT_TRUE(animation.IsStopped());
        EXPECT_TRUE(animation.PlaysEffects());
        EXPECT_EQ(animation.GetStepsLeft(), 0);
    }
    Animation animation;
    EXPECT_FALSE(manager_.BuildTextureAnimation(animation, "g.none", 0, 0, 0, 0, 0, 0, 255));
    EXPECT_TRUE(program_.LoggedLine("创建单帧纹理动画时失败,找不到纹理(resname=g.none)!"));
}

// An animation of frames with these waits and alphas.
void Fill(Animation& animation, const std::vector<int>& waits,
          const std::vector<int>& alphas = {}) {
    // Starts from nothing: the reset gives frames held before back to the pool, and it stops
    // playback and clears the countdown.
    animation.Reset();
    for (size_t i = 0; i < waits.size(); ++i) {
        FrameInstance* f = FrameInstancePool::Take();
        f->wait = waits[i];
        // Frames beyond the end of the alpha list get 0, so tests that do not look at alpha can
        // leave the list out.
        f->quad.alpha = static_cast<std::uint8_t>(i < alphas.size() ? alphas[i] : 0);
        // From here on the animation holds the frame, and a reset returns it to the pool; a test
        // must not keep or release the pointer itself.
        animation.Append(f);
    }
}

// The frame shown after each of `count` updates.
std::vector<int> FramesAfterTicks(Animation& animation, std::size_t count) {
    // The first entry is the frame after one update, so the frame shown before the first tick is
    // not in the list.
    std::vector<int> shown;
    for (std::size_t i = 0; i < count; ++i) {
        animation.Tick(true);
        shown.push_back(animation.GetCurrentIndex());
    }
    return shown;
}

// The steps are frames / |step|, rounded down, times the loops. The division comes first: 5
// frames, 2 loops and step -2 give 2 * 2 = 4, not 10 / 2 = 5. Negative loops give -1, which stands
// for endless. A step longer than the animation gives 0 and leaves it stopped.
TEST(ReviewAnimationPlay, PlayCountsSteps) {
    struct Case {
        int frames, loops, step;
        int steps;
        bool stopped;
    } cases[] = {
        {6, 0, 1, 0, true},  {6, -1, 1, -1, false}, {6, -3, 2, -1, false}, {6, 2, 2, 6, false},
        {4, 1, 1, 4, false}, {4, 3, -1, 12, false}, {3, 1, 4, 0, true},    {5, 2, -2, 4, false},
        {5, 1, 3, 1, false}, {1, 7, 1, 7, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frames << " " << c.loops << " " << c.step);
        Animation animation;
        Fill(animation, std::vector<int>(static_cast<size_t>(c.frames), 0));
        // The third argument turns effects off when it is true, which is why the row with a single
        // loop expects PlaysEffects to be false.
        EXPECT_EQ(animation.Play(c.loops, c.step, c.loops == 1), c.steps);
        EXPECT_EQ(animation.GetStepsLeft(), c.steps);
        EXPECT_EQ(animation.GetStep(), c.step);
        EXPECT_EQ(animation.IsStopped(), c.stopped);
        EXPECT_EQ(animation.PlaysEffects(), c.loops != 1);
    }
    Animation empty;
    // Without frames Play takes over none of its arguments: the step stays 1 and effects stay on,
    // although 2 and true were passed.
    empty.Play(3, 2, true);
    EXPECT_EQ(empty.GetStepsLeft(), 0);
    EXPECT_EQ(empty.GetStep(), 1);
    EXPECT_TRUE(empty.IsStopped());
    EXPECT_TRUE(empty.PlaysEffects());
}

// An index outside the range wraps from either end: with 4 frames, 9 shows 1 and -5 shows 3. The
// remainder of a negative number is not positive in C++, so -9 % 4 is -1 and needs the 4 added to
// reach 3.
TEST(ReviewAnimationPlay, SetFrameWrapsAndMarksChanges) {
    Animation animation;
    Fill(animation, {5, 6, 7, 8});
    const std::pair<int, int> wraps[] = {{0, 0},  {3, 3},  {4, 0},  {9, 1},  {-1, 3},
                                         {-4, 0}, {-5, 3}, {-9, 3}, {-6, 2}, {13, 1}};
    for (const auto& [index, shown] : wraps) {
        EXPECT_EQ(animation.SetFrame(index, true, false), shown) << index;
        EXPECT_EQ(animation.GetCurrentIndex(), shown);
        // Frame i waits 5 + i, so the countdown shows that the wait was loaded from the frame
        // actually shown and not from the index passed in.
        EXPECT_EQ(animation.GetCountdown(), 5 + shown);
        EXPECT_EQ(animation.GetCurrentFrame(), animation.GetFrame(shown));
    }
    animation.SetFrame(2, true, false);
    // SetFrame can raise the flag but does not lower it, so the flag is cleared before each check
    // that depends on it.
    animation.ClearFrameChanged();
    animation.SetFrame(6, true, false);  // frame 2 again
    EXPECT_FALSE(animation.FrameChanged());
    // The third argument raises the flag even though frame 2 is already the current one.
    animation.SetFrame(2, true, true);
    EXPECT_TRUE(animation.FrameChanged());
    animation.ClearFrameChanged();
    animation.SetFrame(3, true, false);
    EXPECT_TRUE(animation.FrameChanged());

    Animation empty;
    // With no frames the index becomes 0, and even the forced change leaves the flag down, since
    // there is nothing to show.
    EXPECT_EQ(empty.SetFrame(3, true, true), 0);
    EXPECT_FALSE(empty.FrameChanged());
    EXPECT_EQ(empty.GetCurrentFrame(), nullptr);
}

// A wait of n holds a frame for n + 1 updates. The last step ends playback without moving on:
// three frames played once have 3 steps but move twice, to 1 and 2, and the third tick stays on 2.
// Likewise two loops from the middle make five moves for their 6 steps.
TEST(ReviewAnimationPlay, TicksFollowWaitsAndSteps) {
    struct Case {
        const char* what;
        std::vector<int> waits;
        int loops, step, start;
        std::vector<int> shown;  // the current frame after each tick
    } cases[] = {
        {"once through", {0, 0, 0}, 1, 1, 0, {1, 2, 2, 2}},
        {"a wait of 2 holds for 3 updates", {0, 2, 0}, 1, 1, 0, {1, 1, 1, 2, 2, 2}},
        {"the first frame's wait counts too", {1, 0}, -1, 1, 0, {0, 1, 0, 0, 1}},
        {"backwards forever", {0, 0, 0, 0}, -1, -1, 0, {3, 2, 1, 0, 3}},
        {"two loops in steps of two", {0, 0, 0, 0, 0, 0}, 2, 2, 0, {2, 4, 0, 2, 4, 4, 4}},
        {"stopped at once", {0, 0, 0}, 0, 1, 1, {1, 1}},
        {"twice through from the middle", {0, 0, 0}, 2, 1, 1, {2, 0, 1, 2, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Animation animation;
        Fill(animation, c.waits);
        animation.Play(c.loops, c.step, true);
        // Comes after Play because Play does not touch the countdown. SetFrame loads the starting
        // frame's wait; without it the first tick would move on at once even where frame 0 has a
        // wait.
        animation.SetFrame(c.start, true, false);
        EXPECT_EQ(FramesAfterTicks(animation, c.shown.size()), c.shown);
    }
    // Never played: nothing moves.
    Animation idle;
    // A filled animation is stopped until Play is called, so a tick must leave it on frame 0.
    Fill(idle, {0, 0});
    idle.Tick(true);
    EXPECT_EQ(idle.GetCurrentIndex(), 0);
}

// Frame, steps left and countdown after every update.
TEST(ReviewAnimationPlay, StepsLeftAndCountdownPerTick) {
    // The three lists run in parallel and must be equally long: entry i holds the state after tick
    // i + 1, and the length of shown sets the number of ticks.
    struct Case {
        const char* what;
        std::vector<int> waits;
        int loops, step;
        std::vector<int> shown, stepsLeft, countdown;
    } cases[] = {
        {"a negative wait holds one update",
         {-5, 0, 0},
         -1,
         1,
         {1, 2, 0, 1},
         {-1, -1, -1, -1},
         {0, 0, -5, 0}},
        {"steps of three wrap around four frames",
         {0, 0, 0, 0},
         -1,
         3,
         {3, 2, 1, 0, 3},
         {-1, -1, -1, -1, -1},
         {0, 0, 0, 0, 0}},
        {"the last frame's wait delays the end",
         {0, 0, 3},
         1,
         1,
         {1, 2, 2, 2, 2, 2, 2},
         {2, 1, 1, 1, 1, 0, 0},
         {0, 3, 2, 1, 0, 0, 0}},
        {"the lowest wait holds one update like any negative one",
         {INT_MIN, 0},
         -1,
         1,
         {1, 0, 1},
         {-1, -1, -1},
         {0, INT_MIN, 0}},
        {"two loops backwards in steps of two on five frames",
         {0, 0, 0, 0, 0},
         2,
         -2,
         {3, 1, 4, 4, 4},
         {3, 2, 1, 0, 0},
         {0, 0, 0, 0, 0}},
    };
    // A step is used up when the frame's wait is over and not when the frame appears. With waits
    // 0, 0, 3 the last frame appears with 1 step left, counts 3, 2, 1, 0, and the next tick takes
    // the step to 0. A negative wait is not counted down, which also matters for INT_MIN, where
    // taking 1 off would overflow.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Animation animation;
        Fill(animation, c.waits);
        animation.Play(c.loops, c.step, true);
        animation.SetFrame(0, true, false);
        std::vector<int> shown, stepsLeft, countdown;
        for (size_t i = 0; i < c.shown.size(); ++i) {
            animation.Tick(true);
            shown.push_back(animation.GetCurrentIndex());
            stepsLeft.push_back(animation.GetStepsLeft());
            countdown.push_back(animation.GetCountdown());
        }
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(stepsLeft, c.stepsLeft);
        EXPECT_EQ(countdown, c.countdown);
    }
}

// Steps and loop counts at the ends of the int range.
TEST(ReviewAnimationPlay, ExtremeStepsAndLoops) {
    // A plain sum such as 2 + INT_MAX overflows an int, and |INT_MIN| does not fit into one. The
    // rows therefore need the step reduced, or the sums done in a wider type, before the index is
    // wrapped.
    struct Case {
        int loops, step, start;
        int steps;               // what Play returns
        std::vector<int> shown;  // the current frame after each tick
    } cases[] = {
        // (2 + INT_MAX) mod 3 = 0, (0 + INT_MAX) mod 3 = 1, (1 + INT_MAX) mod 3 = 2.
        {-1, INT_MAX, 2, -1, {0, 1, 2, 0}},
        // (0 + INT_MIN) mod 3 = 1 counted from the end, then 2, then 0.
        {-1, INT_MIN, 0, -1, {1, 2, 0, 1}},
        // 3 / |INT_MIN| and 3 / INT_MAX are 0: no steps at all.
        {1, INT_MIN, 0, 0, {0, 0}},
        {2, INT_MAX, 1, 0, {1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.loops << " " << c.step);
        Animation animation;
        Fill(animation, {0, 0, 0});
        EXPECT_EQ(animation.Play(c.loops, c.step, true), c.steps);
        animation.SetFrame(c.start, true, false);
        EXPECT_EQ(FramesAfterTicks(animation, c.shown.size()), c.shown);
    }
    // INT_MAX loops over two frames are more steps than an int holds: still a finite,
    // positive count that plays and counts down, not a negative one that never ends.
    Animation many;
    Fill(many, {0, 0});
    // 2 * INT_MAX is 4294967294, which cut to 32 bits would be -2. The exact count is left open,
    // and the checks ask just that it is positive and goes down by one with a tick.
    const int steps = many.Play(INT_MAX, 1, true);
    EXPECT_GT(steps, 0);
    EXPECT_FALSE(many.IsStopped());
    many.Tick(true);
    EXPECT_EQ(many.GetCurrentIndex(), 1);
    EXPECT_EQ(many.GetStepsLeft(), steps - 1);
}

// Playing again keeps the wait under way; showing a frame starts its wait afresh.
TEST(ReviewAnimationPlay, PlayKeepsAndSetFrameRestartsTheWait) {
    Animation animation;
    Fill(animation, {2, 0, 1});
    animation.Play(-1, 1, true);
    animation.SetFrame(0, true, false);
    animation.Tick(true);
    EXPECT_EQ(animation.GetCountdown(), 1);
    EXPECT_EQ(animation.Play(-1, 1, true), -1);
    EXPECT_EQ(animation.GetCountdown(), 1);
    animation.Tick(true);
    EXPECT_EQ(animation.GetCurrentIndex(), 0);
    animation.Tick(true);
    EXPECT_EQ(animation.GetCurrentIndex(), 1);
    // Loads frame 2's own wait of 1, so the next tick still shows 2, and the one after it wraps to
    // frame 0 and loads that frame's 2.
    animation.SetFrame(2, true, false);
    EXPECT_EQ(animation.GetCountdown(), 1);
    animation.Tick(true);
    EXPECT_EQ(animation.GetCurrentIndex(), 2);
    animation.Tick(true);
    EXPECT_EQ(animation.GetCurrentIndex(), 0);  // wrapped
    EXPECT_EQ(animation.GetCountdown(), 2);
}

// Mode 0 sets, 1 adds and 2 subtracts; another mode changes nothing. A negative frame index means
// all frames, and one past the end means none. Adding and subtracting stop at 0 and 255, so 100,
// 50 and 250 plus 200 give 255, 250 and 255, while setting 300 keeps the low byte, 44.
TEST(ReviewAnimationPlay, AlphaModes) {
    struct Case {
        int value, mode, frame;
        std::vector<int> alphas;
    } cases[] = {
        {200, 1, -1, {255, 250, 255}},
        {200, 2, -1, {0, 0, 50}},
        {30, 0, 1, {100, 30, 250}},
        {10, 1, 2, {100, 50, 255}},
        {60, 2, 1, {100, 0, 250}},
        {10, 3, -1, {100, 50, 250}},
        {10, 0, 3, {100, 50, 250}},
        {5, 1, 0, {105, 50, 250}},
        {0, 0, -2, {0, 0, 0}},
        // Negative and extreme values still end within 0..255.
        {-200, 1, -1, {0, 0, 50}},
        {-200, 2, -1, {255, 250, 255}},
        {INT_MAX, 1, -1, {255, 255, 255}},
        {INT_MIN, 1, -1, {0, 0, 0}},
        {INT_MIN, 2, -1, {255, 255, 255}},
        {INT_MAX, 2, -1, {0, 0, 0}},
        // Setting keeps the value's low 8 bits, as a script's alpha does.
        {300, 0, 0, {44, 50, 250}},
    };
    for (const Case& c : cases) {
        Animation animation;
        // The rows with INT_MAX and INT_MIN need arithmetic wider than an int: 100 + INT_MAX and
        // 100 - INT_MIN both lie outside its range, and the limit to 0..255 has to be applied to
        // the true result.
        Fill(animation, {0, 0, 0}, {100, 50, 250});
        animation.SetAlpha(c.value, c.mode, c.frame);
        std::vector<int> alphas;
        for (int i = 0; i < 3; ++i) alphas.push_back(animation.GetFrame(i)->quad.alpha);
        EXPECT_EQ(alphas, c.alphas) << c.value << " " << c.mode << " " << c.frame;
    }
}

TEST(ReviewAnimationPlay, ResetRestoresTheInitialState) {
    Animation animation;
    Fill(animation, {1, 2, 3});
    // This line and the next two move size, clip, play state, step, effects, index and change flag
    // away from their initial values, so that the checks after the reset cannot pass by chance.
    animation.SetSize(4, 5, 1);
    animation.Play(-1, -1, true);
    animation.SetFrame(2, true, true);
    // The pool is shared by the animations in the process, so its idle count depends on what ran
    // before. Just the difference of 3, one for each frame given back, can be relied on.
    const size_t idle = FrameInstancePool::IdleCount();
    animation.Reset();
    EXPECT_EQ(FrameInstancePool::IdleCount(), idle + 3);
    EXPECT_EQ(animation.GetFrameCount(), 0);
    EXPECT_EQ(animation.GetWidth(), 0);
    EXPECT_EQ(animation.GetHeight(), 0);
    EXPECT_EQ(animation.GetClip(), 0);
    EXPECT_FALSE(animation.FrameChanged());
    EXPECT_EQ(animation.GetCurrentIndex(), 0);
    EXPECT_EQ(animation.GetCountdown(), 0);
    EXPECT_EQ(animation.GetStepsLeft(), 0);
    EXPECT_TRUE(animation.PlaysEffects());
    EXPECT_TRUE(animation.IsStopped());
    // The initial step is 1 and not 0, the same value that a Play call on an empty animation
    // leaves in place.
    EXPECT_EQ(animation.GetStep(), 1);
}

}  // namespace
