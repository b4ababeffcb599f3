// The player on movies made by our writer: frames advance at the movie's rate and end, frame
// actions reach the host in order, and drawn pixels match values worked out by hand.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/flash/SwfPlayer.h"
#include "tests/platform/flash/PlayerTestSupport.h"
#include "tools/swfwriter/Movies.h"
#include "tools/swfwriter/SwfWriter.h"

namespace {

using flashtest::DrawOnce;
using flashtest::Load;
using flashtest::RecordingHost;
using flashtest::Surface;

// frames empty frames at the rate; frame i holds a rectangle of width i + 1 at depth 1.
std::vector<std::uint8_t> CountingMovie(int frames, double rate, bool compress) {
    swf::MovieWriter movie(40, 30, rate);
    for (int i = 0; i < frames; ++i) {
        swf::ShapeBuilder s;
        s.Rect(0, 0, i + 1, 1, s.SolidFill(0xFF000000));
        const std::uint16_t id = movie.Shape(s);
        if (i > 0) movie.Remove(1);
        movie.Place(1, id);
        movie.ShowFrame();
    }
    return movie.Finish(compress);
}

TEST(SwfPlayer, FramesAdvanceAtTheRateAndTheMovieEnds) {
    for (bool compress : {false, true}) {
        RecordingHost host;
        auto player = Load(host, CountingMovie(4, 10, compress));
        ASSERT_TRUE(player->HasMovie()) << compress;
        player->SetLoop(false);
        EXPECT_EQ(player->TotalFrames(), 4);
        EXPECT_DOUBLE_EQ(player->FrameRate(), 10.0);
        EXPECT_EQ(player->StageWidth(), 40);
        EXPECT_EQ(player->StageHeight(), 30);
        // (time after the start in ms, frame shown, still playing)
        const struct {
            int ms, frame;
            bool playing;
        } steps[] = {{0, 0, true},   {99, 0, true},   {100, 1, true},  {250, 2, true},
                     {399, 3, true}, {400, 3, false}, {5000, 3, false}};
        const std::int64_t start = host.now;
        for (const auto& s : steps) {
            host.now = start + s.ms;
            EXPECT_EQ(player->IsPlaying(), s.playing) << s.ms;
            EXPECT_EQ(player->CurrentFrame(), s.frame) << s.ms;
        }
    }
}

TEST(SwfPlayer, HeaderFrameCountIsNotTrusted) {
    // The ShowFrame tags make the frames, whatever the header claims. A 10 x 10 stage needs
    // 9-bit fields: 5 + 4 * 9 bits, 6 bytes of rectangle, so the count sits at bytes 16-17.
    const struct { int frames, claimed; } cases[] = {{2, 0}, {2, 65535}, {0, 5}};
    for (const auto& c : cases) {
        swf::MovieWriter movie(10, 10, 10);
        swf::ShapeBuilder s;
        s.Rect(0, 0, 10, 10, s.SolidFill(0xFF000000));
        movie.Place(1, movie.Shape(s));
        for (int i = 0; i < c.frames; ++i) movie.ShowFrame();
        std::vector<std::uint8_t> file = movie.Finish(false);
        ASSERT_EQ(file[16] | file[17] << 8, c.frames);
        file[16] = static_cast<std::uint8_t>(c.claimed);
        file[17] = static_cast<std::uint8_t>(c.claimed >> 8);
        RecordingHost host;
        auto player = Load(host, file);
        ASSERT_TRUE(player->HasMovie()) << c.claimed;
        player->SetLoop(false);
        // The place without a ShowFrame still forms the one frame of the frameless movie.
        EXPECT_EQ(player->TotalFrames(), std::max(c.frames, 1)) << c.claimed;
        EXPECT_TRUE(player->IsPlaying()) << c.claimed;
        Surface surface(10, 10);
        player->Draw(surface.Target(), 0, 0, 10, 10, 0, 0, 10, 10);
        EXPECT_EQ(surface.At(5, 5), 0xFF000000u) << c.claimed;
        host.now += 100 * std::max(c.frames, 1);
        EXPECT_FALSE(player->IsPlaying()) << c.claimed;
    }
}

TEST(SwfPlayer, LoopingMovieStartsOverAndStopResumes) {
    RecordingHost host;
    auto player = Load(host, CountingMovie(3, 20, false));  // 50 ms a frame
    ASSERT_TRUE(player->HasMovie());
    const std::int64_t start = host.now;
    EXPECT_EQ(player->CurrentFrame(), 0);
    host.now = start + 150;
    EXPECT_EQ(player->CurrentFrame(), 0);  // 3 frames later: back at the start
    EXPECT_TRUE(player->IsPlaying());
    host.now = start + 175;
    EXPECT_EQ(player->CurrentFrame(), 0);
    host.now = start + 200;
    EXPECT_EQ(player->CurrentFrame(), 1);
    player->StopPlay();
    host.now = start + 1000;
    EXPECT_EQ(player->CurrentFrame(), 1);  // stopped time does not count
    player->Play();
    host.now = start + 1049;
    EXPECT_EQ(player->CurrentFrame(), 1);
    host.now = start + 1050;
    EXPECT_EQ(player->CurrentFrame(), 2);
    player->GotoFrame(0);
    EXPECT_EQ(player->CurrentFrame(), 0);
    player->GotoFrame(7);  // past the end: ignored
    EXPECT_EQ(player->CurrentFrame(), 0);
}

TEST(SwfPlayer, FrameActionsReachTheHostInOrder) {
    swf::MovieWriter movie(10, 10, 10);
    movie.ShowFrame();              // 0
    movie.FSCommand("first", "a");  // 1: two commands in one frame
    movie.FSCommand("second", "b c");
    movie.ShowFrame();
    movie.Label("tail");  // 2
    movie.ShowFrame();
    movie.FSCommand("end", "");  // 3: stops the movie
    movie.Stop();
    movie.ShowFrame();
    movie.FSCommand("never", "");  // 4: not reached
    movie.ShowFrame();
    RecordingHost host;
    auto player = Load(host, movie.Finish(true));
    ASSERT_TRUE(player->HasMovie());
    EXPECT_TRUE(player->IsPlaying());
    EXPECT_TRUE(host.commands.empty());
    host.now += 100;
    EXPECT_TRUE(player->IsPlaying());
    ASSERT_EQ(host.commands.size(), 2u);
    EXPECT_EQ(host.commands[0], std::make_pair(std::string("first"), std::string("a")));
    EXPECT_EQ(host.commands[1], std::make_pair(std::string("second"), std::string("b c")));
    host.now += 100;
    EXPECT_EQ(player->CurrentLabel(""), "tail");
    // Several frames in one drive: every frame's actions, then the stop holds.
    host.now += 10000;
    EXPECT_FALSE(player->IsPlaying());
    EXPECT_EQ(player->CurrentFrame(), 3);
    ASSERT_EQ(host.commands.size(), 3u);
    EXPECT_EQ(host.commands[2].first, "end");
    EXPECT_EQ(player->CurrentLabel("/"), "tail");  // the last label at or before the frame
}

// One action record: the code, and for codes from 0x80 on the length and the arguments.
void Action(std::vector<std::uint8_t>& code, std::uint8_t op, const std::string& args = "") {
    code.push_back(op);
    if (op < 0x80) return;
    code.push_back(static_cast<std::uint8_t>(args.size()));
    code.push_back(static_cast<std::uint8_t>(args.size() >> 8));
    code.insert(code.end(), args.begin(), args.end());
}

TEST(SwfPlayer, StackActionsOfTheScriptedForm) {
    using namespace std::string_literals;
    std::vector<std::uint8_t> code;
    Action(code, 0x88,
           "\x02\x00"
           "FSCommand:go\0arg\0"s);                            // constant pool of two strings
    Action(code, 0x96, "\x08\x00\x08\x01"s);                   // push constants 0 and 1
    Action(code, 0x9A, "\x00"s);                               // getURL2: fscommand("go", "arg")
    Action(code, 0x83, "http://example.invalid/\0_blank\0"s);  // any other address: ignored
    Action(code, 0x96, "\x00v\0\x00seven\0"s);                 // v = "seven"
    Action(code, 0x1D);
    Action(code, 0x96, "\x07\x03\x00\x00\x00"s);  // gotoAndStop(3): frames count from 1
    Action(code, 0x9F, "\x00"s);
    code.push_back(0);
    swf::MovieWriter movie(10, 10, 10);
    movie.Tag(12, code);
    for (int i = 0; i < 4; ++i) movie.ShowFrame();
    RecordingHost host;
    auto player = Load(host, movie.Finish(false));
    EXPECT_EQ(player->CurrentFrame(), 2);
    EXPECT_FALSE(player->IsPlaying());
    ASSERT_EQ(host.commands.size(), 1u);
    EXPECT_EQ(host.commands[0], std::make_pair(std::string("go"), std::string("arg")));
    EXPECT_EQ(player->GetVariable("v"), "seven");
}

TEST(SwfPlayer, ActionStackAndVariablesStayBounded) {
    using namespace std::string_literals;
    // Each push of constant 2 copies a text of 60000 bytes; 20 of them (1.2 MB) pass the
    // stack's bound and end the list before its fscommand, 10 do not. Then 20 variables get
    // the text as their value: those beyond the variables' bound are not kept.
    const std::string big(60000, 'a');
    for (const int copies : {10, 20}) {
        std::vector<std::uint8_t> code;
        Action(code, 0x88, "\x03\x00"s + "FSCommand:after\0\0"s + big + "\0"s);
        for (int i = 0; i < 20; ++i) {
            std::string push = "\x07"s;
            for (int k = 0; k < 4; ++k) push += static_cast<char>(k == 0 ? i : 0);
            Action(code, 0x96, push + "\x08\x02"s);  // name i, value the text
            Action(code, 0x1D);
        }
        std::string pushes;
        for (int i = 0; i < copies; ++i) pushes += "\x08\x02"s;
        Action(code, 0x96, pushes);
        Action(code, 0x96, "\x08\x00\x08\x01"s);
        Action(code, 0x9A, "\x00"s);
        code.push_back(0);
        swf::MovieWriter movie(10, 10, 10);
        movie.Tag(12, code);
        movie.ShowFrame();
        RecordingHost host;
        auto player = Load(host, movie.Finish(false));
        player->Rewind();
        EXPECT_EQ(host.commands.size(), copies == 10 ? 1u : 0u) << copies;
        EXPECT_EQ(player->GetVariable("0").size(), big.size());
        EXPECT_EQ(player->GetVariable("19").size(), 0u);
        // A new movie starts without the old one's variables.
        const std::vector<std::uint8_t> next = CountingMovie(1, 10, false);
        ASSERT_TRUE(player->LoadMovie(next.data(), next.size()));
        EXPECT_EQ(player->GetVariable("0").size(), 0u);
    }
}

TEST(SwfPlayer, FirstFrameActionsRunWhenThePlayerIsFirstDriven) {
    swf::MovieWriter movie(10, 10, 10);
    movie.FSCommand("hello", "");
    movie.ShowFrame();
    RecordingHost host;
    auto player = Load(host, movie.Finish(false));
    EXPECT_TRUE(host.commands.empty());  // loading alone runs nothing
    player->Rewind();
    ASSERT_EQ(host.commands.size(), 1u);
    player->IsPlaying();
    EXPECT_EQ(host.commands.size(), 1u);  // frame 0 is entered once
}

TEST(SwfPlayer, SpritesPlayTheirOwnTimelineAndCanBeStopped) {
    swf::MovieWriter movie(20, 20, 10);
    swf::ShapeBuilder s;
    s.Rect(0, 0, 1, 1, s.SolidFill(0xFF0000FF));
    const std::uint16_t dot = movie.Shape(s);
    movie.BeginSprite();
    movie.Place(1, dot, swf::Transform::Translate(0, 0));
    movie.ShowFrame();
    movie.Move(1, swf::Transform::Translate(1, 0));
    movie.ShowFrame();
    movie.Move(1, swf::Transform::Translate(2, 0));
    movie.FSCommand("sprite", "2");
    movie.Stop();
    movie.ShowFrame();
    const std::uint16_t sprite = movie.EndSprite();
    movie.Place(1, sprite, swf::Transform::Translate(5, 5), std::nullopt, "walker");
    movie.ShowFrame();
    RecordingHost host;
    auto player = Load(host, movie.Finish(false));
    ASSERT_TRUE(player->HasMovie());
    EXPECT_EQ(player->TotalFrames(), 1);
    auto dotAt = [&] {
        Surface surface(20, 20);
        player->Draw(surface.Target(), 0, 0, 20, 20, 0, 0, 20, 20);
        for (int x = 0; x < 20; ++x)
            if (surface.At(x, 5) == 0xFF0000FFu) return x;
        return -1;
    };
    EXPECT_EQ(dotAt(), 5);
    host.now += 100;
    EXPECT_EQ(dotAt(), 6);
    host.now += 100;
    EXPECT_EQ(dotAt(), 7);
    EXPECT_EQ(host.commands.size(), 1u);
    host.now += 500;  // the sprite stopped itself; the one-frame main timeline loops on
    EXPECT_EQ(dotAt(), 7);
    EXPECT_TRUE(player->IsPlaying());
    EXPECT_EQ(host.commands.size(), 1u);
}

TEST(SwfPlayer, BitmapFramesShowInTurnAndEndWithACommand) {
    const std::vector<std::vector<std::uint32_t>> frames = {
        {0xFF110000, 0xFF110000}, {0xFF002200, 0xFF002200}, {0xFF000033, 0xFF000033}};
    RecordingHost host;
    auto player = Load(host, swf::FrameSequence(2, 1, 10, frames));
    ASSERT_TRUE(player->HasMovie());
    EXPECT_EQ(player->TotalFrames(), 3);
    for (int i = 0; i < 3; ++i) {
        Surface surface(2, 1);
        player->Draw(surface.Target(), 0, 0, 2, 1, 0, 0, 2, 1);
        EXPECT_EQ(surface.At(1, 0), frames[static_cast<std::size_t>(i)][1]) << i;
        EXPECT_EQ(host.commands.size(), i == 2 ? 1u : 0u) << i;
        host.now += 100;
    }
    EXPECT_FALSE(player->IsPlaying());
    EXPECT_EQ(host.commands[0].first, "end");
}

// --- pixels ---

std::vector<std::uint8_t> OneShape(const swf::ShapeBuilder& s, int w, int h,
                                   const std::optional<swf::ColorMix>& mix = std::nullopt) {
    swf::MovieWriter movie(w, h, 10);
    const std::uint16_t id = movie.Shape(s);
    movie.Place(1, id, {}, mix);
    movie.ShowFrame();
    return movie.Finish(false);
}

TEST(SwfPlayer, SolidRectangleCoversWholePixelsExactly) {
    swf::ShapeBuilder s;
    s.Rect(2, 2, 6, 4, s.SolidFill(0xFFFF0000));
    const Surface surface = DrawOnce(OneShape(s, 20, 10), 20, 10);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x) {
            const bool inside = x >= 2 && x < 8 && y >= 2 && y < 6;
            EXPECT_EQ(surface.At(x, y), inside ? 0xFFFF0000u : 0xFFFFFFFFu) << x << "," << y;
        }
}

TEST(SwfPlayer, HalfCoveredEdgePixelsBlendByCoverage) {
    // x from 2.5 to 8: column 2 is half covered. k = round(0.5 * 255) = 128,
    // e = round(255 * 128 / 255) = 128; over white: R = (255*128 + 255*127) >> 8 = 254,
    // G = B = (255 * 127) >> 8 = 126, A = 128 + round(255 * 127 / 255) = 255.
    swf::ShapeBuilder s;
    s.Rect(2.5, 2, 5.5, 4, s.SolidFill(0xFFFF0000));
    for (flash::Quality q : {flash::Quality::kMedium, flash::Quality::kHigh}) {
        const Surface surface = DrawOnce(OneShape(s, 20, 10), 20, 10, q);
        EXPECT_EQ(surface.At(2, 3), 0xFFFE7E7Eu);
        EXPECT_EQ(surface.At(3, 3), 0xFFFF0000u);
        EXPECT_EQ(surface.At(1, 3), 0xFFFFFFFFu);
    }
    // Without anti-aliasing half coverage counts as full.
    const Surface low = DrawOnce(OneShape(s, 20, 10), 20, 10, flash::Quality::kLow);
    EXPECT_EQ(low.At(2, 3), 0xFFFF0000u);
}

// One Draw walks at most about kMaxDrawWork rows and cells of coverage: a small movie that
// places one shape of a hundred full-height bars many times would take seconds a frame.
// Past the bound the rest of the frame is left out (the mark placed last is missing);
// within it everything shows.
TEST(SwfPlayer, ADrawStopsAtItsWorkBound) {
    auto movie = [](int copies) {
        swf::MovieWriter movie(200, 512, 10);
        swf::ShapeBuilder bars;
        const int grey = bars.SolidFill(0xFF808080);
        for (int x = 0; x < 200; x += 2) bars.Rect(x, 0, 1, 512, grey);
        swf::ShapeBuilder mark;
        mark.Rect(0, 0, 4, 4, mark.SolidFill(0xFFFF0000));
        const std::uint16_t barsId = movie.Shape(bars), markId = movie.Shape(mark);
        for (int i = 0; i < copies; ++i) movie.Place(static_cast<std::uint16_t>(i + 1), barsId);
        movie.Place(static_cast<std::uint16_t>(copies + 1), markId);
        movie.ShowFrame();
        return movie.Finish(false);
    };
    // About 205,000 rows and cells a copy: 20 copies stay below 2^23, 80 pass it.
    static_assert(flash::SwfPlayer::kMaxDrawWork == 1u << 23);
    for (const auto& [copies, marked] : {std::pair{20, true}, std::pair{80, false}}) {
        const Surface surface = DrawOnce(movie(copies), 200, 512);
        EXPECT_EQ(surface.At(0, 300), 0xFF808080u) << copies;
        EXPECT_EQ(surface.At(1, 1) == 0xFFFF0000u, marked) << copies;
        EXPECT_EQ(surface.At(1, 300), 0xFFFFFFFFu) << copies;
    }
}

TEST(SwfPlayer, StageIsFittedIntoTheDrawRectangle) {
    // A 20 x 10 stage drawn into 40 x 40: scale 2, centred vertically (offset 10).
    swf::ShapeBuilder s;
    s.Rect(2, 2, 6, 4, s.SolidFill(0xFF00FF00));
    const Surface surface = DrawOnce(OneShape(s, 20, 10), 40, 40);
    EXPECT_EQ(surface.At(4, 14), 0xFF00FF00u);
    EXPECT_EQ(surface.At(15, 21), 0xFF00FF00u);
    EXPECT_EQ(surface.At(16, 21), 0xFFFFFFFFu);
    EXPECT_EQ(surface.At(4, 13), 0xFFFFFFFFu);
    EXPECT_EQ(surface.At(4, 22), 0xFFFFFFFFu);
}

TEST(SwfPlayer, ColourTransformScalesAlpha) {
    // Alpha times 128/256: A = 127, e = round(127 * 255 / 255) = 127; over white
    // R = (255*127 + 255*128) >> 8 = 254, G = B = (255 * 128) >> 8 = 127.
    swf::ShapeBuilder s;
    s.Rect(0, 0, 4, 4, s.SolidFill(0xFFFF0000));
    swf::ColorMix half;
    half.mul[3] = 128;
    const Surface surface = DrawOnce(OneShape(s, 4, 4, half), 4, 4);
    EXPECT_EQ(surface.At(1, 1), 0xFFFE7F7Fu);
}

TEST(SwfPlayer, CircleCoverageSumsToItsArea) {
    swf::ShapeBuilder s;
    s.Ellipse(20, 20, 12, 12, s.SolidFill(0xFF000000));
    const Surface surface = DrawOnce(OneShape(s, 40, 40), 40, 40);
    double covered = 0;
    for (std::uint32_t p : surface.pixels) covered += (255 - (p & 0xFF)) / 255.0;
    const double area = 3.14159265358979 * 144;
    EXPECT_NEAR(covered, area, area * 0.01);
    EXPECT_EQ(surface.At(20, 20), 0xFF000000u);
    EXPECT_EQ(surface.At(20, 7), 0xFFFFFFFFu);            // above the top (y = 8)
    EXPECT_EQ(surface.At(30, 20), 0xFF000000u);           // inside the right edge (x = 32)
    const std::uint32_t rim = surface.At(28, 11) & 0xFF;  // on the rim at 45 degrees
    EXPECT_GT(rim, 0u);
    EXPECT_LT(rim, 255u);
}

TEST(SwfPlayer, BitmapsDrawTheirPixels) {
    swf::MovieWriter movie(8, 4, 10);
    const std::vector<std::uint32_t> texels = {0xFF102030, 0xFF405060, 0xFF708090, 0xFFA0B0C0};
    const std::uint16_t bitmap = movie.Bitmap(2, 2, texels);
    movie.Place(1, movie.BitmapShape(bitmap, 2, 2), swf::Transform::Translate(3, 1));
    swf::ShapeBuilder repeat;  // the same bitmap repeated over 4 x 2 pixels, not smoothed
    repeat.Rect(0, 0, 4, 2, repeat.BitmapFill(bitmap, 0, 0, 1, false, false));
    movie.Place(2, movie.Shape(repeat), swf::Transform::Translate(0, 2));
    movie.ShowFrame();
    const Surface surface = DrawOnce(movie.Finish(true), 8, 4);
    EXPECT_EQ(surface.At(3, 1), 0xFF102030u);
    EXPECT_EQ(surface.At(4, 1), 0xFF405060u);
    EXPECT_EQ(surface.At(2, 1), 0xFFFFFFFFu);
    for (int x = 0; x < 4; ++x) {
        EXPECT_EQ(surface.At(x, 2), texels[x % 2]) << x;
        EXPECT_EQ(surface.At(x, 3), texels[2 + x % 2]) << x;
    }
}

TEST(SwfPlayer, TranslucentBitmapPixelsSurviveTheRoundTrip) {
    // Stored premultiplied: 0x80FF0000 becomes A 128, R 128; read back R = 128*255/128 = 255.
    swf::MovieWriter movie(1, 1, 10);
    const std::uint16_t bitmap = movie.Bitmap(1, 1, {0x80FF0000});
    movie.Place(1, movie.BitmapShape(bitmap, 1, 1));
    movie.ShowFrame();
    // e = 128 over black: R = (255 * 128) >> 8 = 127.
    RecordingHost host;
    auto player = Load(host, movie.Finish(false));
    Surface surface(1, 1, 0xFF000000);
    player->Draw(surface.Target(), 0, 0, 1, 1, 0, 0, 1, 1);
    EXPECT_EQ(surface.At(0, 0), 0xFF7F0000u);
}

TEST(SwfPlayer, DrawingStaysInsideTheClip) {
    swf::ShapeBuilder s;
    s.Rect(0, 0, 10, 10, s.SolidFill(0xFF000000));
    RecordingHost host;
    auto player = Load(host, OneShape(s, 10, 10));
    Surface surface(10, 10);
    player->Draw(surface.Target(), -5, -5, 10, 10, 2, 2, 4, 4);  // partly off the surface too
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            EXPECT_EQ(surface.At(x, y),
                      (x >= 2 && x < 4 && y >= 2 && y < 4) ? 0xFF000000u : 0xFFFFFFFFu)
                << x << "," << y;
}

}  // namespace
