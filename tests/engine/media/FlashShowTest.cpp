// Shows through the real Flash module: the show pool makes them, FlashShow keeps its states,
// pause count, dirty flag and command queue, the painter's replay draws them, and uiFlashCtrl
// plays a movie for its time or until the movie sends a command.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "engine/core/EnginePools.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/ShowHandles.h"
#include "engine/gfx/MemorySink.h"
#include "engine/gfx/Painter.h"
#include "engine/gfx/Texture.h"
#include "engine/media/FlashModule.h"
#include "engine/media/FlashShow.h"
#include "engine/media/FlashShowHost.h"
#include "engine/ui/uiFlashCtrl.h"
#include "platform/win/Clock.h"
#include "tests/engine/ui/UiFixture.h"
#include "tools/swfwriter/SwfWriter.h"

using namespace core;
using namespace gfx;
using namespace media;
using namespace ui;

namespace {

namespace fs = std::filesystem;

// One frame at 10 a second: a rectangle from x = left to the right edge of a 10 x 10 stage.
std::vector<std::uint8_t> RectMovie(double left, std::uint32_t argb) {
    swf::MovieWriter movie(10, 10, 10);
    swf::ShapeBuilder s;
    s.Rect(left, 0, 10 - left, 10, s.SolidFill(argb));
    movie.Place(1, movie.Shape(s));
    movie.ShowFrame();
    return movie.Finish(false);
}

// A movie of `frames` frames at 10 a second, a red square over its whole 10 x 10 stage;
// `command` (when given) is sent from the frame it names.
std::vector<std::uint8_t> SquareMovie(int frames, int commandFrame = -1,
                                      const std::string& command = "end") {
    swf::MovieWriter movie(10, 10, 10);
    swf::ShapeBuilder s;
    s.Rect(0, 0, 10, 10, s.SolidFill(0xFFFF0000));
    movie.Place(1, movie.Shape(s));
    for (int i = 0; i < frames; ++i) {
        std::string args = "x";
        args += std::to_string(i);
        if (i == commandFrame) movie.FSCommand(command, args);
        movie.ShowFrame();
    }
    return movie.Finish(true);
}

// The engine's part of a show's life: pools, log, clock, the Flash module and the host.
class FlashEnv {
public:
    void SetUp() {
        ASSERT_TRUE(InitEnginePools());
        dir_ = fs::temp_directory_path() / ("flash_show_test." + std::to_string(getpid()));
        fs::create_directories(dir_);
        SetProgramFilePath((dir_ / "Game.exe").string());
        ASSERT_TRUE(CreateLogger(nullptr, false, false));
        const char* runtime = std::getenv("CLIENT_RUNTIME_DIR");
        ASSERT_NE(runtime, nullptr);
        LoadFlashModule((std::string(runtime) + "/flash.ocx").c_str());
        ASSERT_NE(GetFlashModule(), nullptr);
    }
    void TearDown() {
        FreeFlashModule();
        DestroyLogger();
        SetProgramFilePath("");
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }

    std::string Write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        const std::string path = (dir_ / name).string();
        EXPECT_TRUE(swf::WriteFile(path, bytes));
        return path;
    }
    std::string Log() const {
        std::ifstream in(dir_ / "Game~0.log", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    void Advance(int ms) { clock_.AdvanceMilliseconds(ms); }
    const fs::path& Dir() const { return dir_; }

private:
    fs::path dir_;
    platform::ManualClock clock_;
    platform::ScopedTimeSource time_{&clock_};
    FlashShowHost host_;
};

class ShowTest : public ::testing::Test {
protected:
    void SetUp() override { env_.SetUp(); }
    void TearDown() override { env_.TearDown(); }
    std::string Write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        return env_.Write(name, bytes);
    }
    void Advance(int ms) { env_.Advance(ms); }

    FlashEnv env_;
};

TEST_F(ShowTest, PoolMakesShowsFromTheModuleAndFailsCleanlyWithout) {
    const HSHOW handle = CreateShow();
    ASSERT_GT(handle, 0);
    FlashShow* show = GetShow(handle);
    ASSERT_NE(show, nullptr);
    EXPECT_NE(show->GetPlayer(), nullptr);
    EXPECT_EQ(show->GetState(), kShowStopped);
    EXPECT_EQ(show->TotalFrames(), 0);  // a player, no movie yet
    FreeShow(handle);
    EXPECT_EQ(GetShow(handle), nullptr);
    EXPECT_EQ(env_.Log().find("show!"), std::string::npos);

    // Flash on but no module: the show cannot be made.
    FreeFlashModule();
    LoadFlashModule((env_.Dir() / "missing.ocx").string().c_str());
    EXPECT_EQ(CreateShow(), 0);
    EXPECT_NE(env_.Log().find("Can't create or init show!"), std::string::npos);
    FlashShow bare;
    EXPECT_FALSE(bare.Create(nullptr));
    EXPECT_EQ(bare.CurrentFrame(), -1);
    EXPECT_EQ(bare.TotalFrames(), -1);
    EXPECT_EQ(bare.CurrentLabel("/"), "");
    EXPECT_FALSE(bare.GetLoop());
    EXPECT_FALSE(bare.Load(Write("a.swf", SquareMovie(2)).c_str(), 10, 10, nullptr, 0, 0));
}

TEST_F(ShowTest, UpdateReportsTheEndOnceAndAFinishedShowDrawsNothing) {
    FlashShow show;
    ASSERT_TRUE(show.Create(GetFlashModule()));
    ASSERT_TRUE(show.Load(Write("m.swf", SquareMovie(3)).c_str(), 10, 10, nullptr, 0, 0));
    show.SetLoop(false);
    EXPECT_EQ(show.GetState(), kShowPlaying);
    EXPECT_TRUE(show.Update());
    EXPECT_EQ(show.CurrentFrame(), 0);
    Advance(299);
    EXPECT_TRUE(show.Update());
    EXPECT_EQ(show.CurrentFrame(), 2);
    Advance(1);
    EXPECT_FALSE(show.Update());  // the movie stopped by itself
    EXPECT_EQ(show.GetState(), kShowFinished);
    EXPECT_TRUE(show.Update());
    Texture target(10, 10, 0xFFFFFFFFu);
    EXPECT_TRUE(show.Draw(&target, 0, 0, 0, 0, false));
    EXPECT_EQ(target.Pixel(5, 5), 0xFFFFFFFFu);
}

TEST_F(ShowTest, PausesNestAndAFinishedShowStaysFinished) {
    FlashShow show;
    ASSERT_TRUE(show.Create(GetFlashModule()));
    ASSERT_TRUE(show.Load(Write("m.swf", SquareMovie(5)).c_str(), 10, 10, nullptr, 0, 0));
    show.SetLoop(false);
    show.Update();
    show.Pause();
    show.Pause();
    EXPECT_EQ(show.GetPauseCount(), 2);
    EXPECT_EQ(show.GetState(), kShowStopped);
    Advance(1000);
    EXPECT_TRUE(show.Update());
    EXPECT_EQ(show.CurrentFrame(), 0);  // paused time does not count
    show.Resume();
    EXPECT_EQ(show.GetState(), kShowStopped);
    show.Resume();
    EXPECT_EQ(show.GetState(), kShowPlaying);
    Advance(100);
    EXPECT_EQ(show.CurrentFrame(), 1);
    Advance(400);  // frames 2, 3 and 4 have had their time
    EXPECT_FALSE(show.Update());
    EXPECT_EQ(show.GetState(), kShowFinished);
    show.Pause();
    EXPECT_EQ(show.GetState(), kShowFinished);
    show.Resume();
    EXPECT_EQ(show.GetState(), kShowFinished);  // not restarted
    EXPECT_TRUE(show.Update());
}

TEST_F(ShowTest, CommandsQueueInOrderAndDirtyFollowsTheFrames) {
    swf::MovieWriter movie(10, 10, 10);
    movie.ShowFrame();
    movie.FSCommand("one", "1");
    movie.FSCommand("two", "2");
    movie.ShowFrame();
    FlashShow show;
    ASSERT_TRUE(show.Create(GetFlashModule()));
    ASSERT_TRUE(show.Load(Write("c.swf", movie.Finish(false)).c_str(), 30, 20, nullptr, 0, 0));
    RECT r{};
    show.Update();
    EXPECT_TRUE(show.GetDirtyRect(&r));  // the first frame appeared
    EXPECT_EQ(r.right, 30);
    EXPECT_EQ(r.bottom, 20);
    EXPECT_FALSE(show.GetDirtyRect(&r));
    std::string command, args;
    EXPECT_FALSE(show.PopCommand(command, args));
    Advance(100);
    show.Update();
    EXPECT_TRUE(show.GetDirtyRect(&r));
    ASSERT_TRUE(show.PopCommand(command, args));
    EXPECT_EQ(command, "one");
    EXPECT_EQ(args, "1");
    ASSERT_TRUE(show.PopCommand(command, args));
    EXPECT_EQ(command, "two");
    EXPECT_EQ(args, "2");
    EXPECT_FALSE(show.PopCommand(command, args));
}

TEST_F(ShowTest, CommandQueueIsBounded) {
    FlashShow show;
    for (std::size_t i = 0; i < FlashShow::kMaxQueuedCommands + 5; ++i)
        show.PushCommand(std::to_string(i).c_str(), nullptr);
    EXPECT_EQ(show.QueuedCommands(), FlashShow::kMaxQueuedCommands);
    std::string command, args = "unchanged";
    ASSERT_TRUE(show.PopCommand(command, args));
    EXPECT_EQ(command, "0");  // the oldest are kept
    EXPECT_EQ(args, "");
}

TEST_F(ShowTest, OwnSurfaceIsDrawnAndSavedWithAWindow) {
    FlashShow show;
    ASSERT_TRUE(show.Create(GetFlashModule()));
    const std::string movie = Write("s.swf", SquareMovie(2));
    // Without a window there is no own surface to draw into or save.
    ASSERT_TRUE(show.Load(movie.c_str(), 10, 10, nullptr, 0, 0));
    EXPECT_FALSE(show.SaveFrame((env_.Dir() / "none.bmp").string().c_str()));
    // The window is only asked for; the surface is the show's own.
    HWND window = reinterpret_cast<HWND>(&show);
    ASSERT_TRUE(show.Load(movie.c_str(), 10, 10, window, 0, 0));
    show.Draw(nullptr, 0, 0, 0, 0, false);
    const std::string bmp = (env_.Dir() / "frame.bmp").string();
    ASSERT_TRUE(show.SaveFrame(bmp.c_str()));
    std::ifstream in(bmp, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    // A 54-byte header, then 10 x 10 pixels of 4 bytes (B, G, R, A), top row first.
    ASSERT_EQ(bytes.size(), 54u + 10 * 10 * 4);
    EXPECT_EQ(bytes.substr(0, 2), "BM");
    const std::size_t at = 54 + (5 * 10 + 5) * 4;
    EXPECT_EQ(bytes.substr(at, 3), std::string("\x00\x00\xFF", 3));
}

TEST_F(ShowTest, UnreadableMovieDoesNotPlay) {
    FlashShow show;
    ASSERT_TRUE(show.Create(GetFlashModule()));
    std::vector<std::uint8_t> truncated = SquareMovie(2);
    truncated.resize(12);
    EXPECT_FALSE(show.Load(Write("t.swf", truncated).c_str(), 10, 10, nullptr, 0, 0));
    EXPECT_FALSE(show.Load((env_.Dir() / "none.swf").string().c_str(), 10, 10, nullptr, 0, 0));
    EXPECT_FALSE(show.Load(nullptr, 10, 10, nullptr, 0, 0));
    EXPECT_EQ(show.GetState(), kShowStopped);
    EXPECT_TRUE(show.Update());
    // A good movie whose first frame queued a command nobody read, then one that cannot be
    // played: nothing of the first is left, neither its frames nor its command, and the show
    // ends at the next update instead of playing on.
    std::vector<std::uint8_t> badSignature = SquareMovie(2);
    badSignature[0] = 'X';
    std::vector<std::uint8_t> badZlib = {'C', 'W', 'S', 6, 100, 0, 0, 0, 1, 2, 3, 4};
    const std::string good = Write("g.swf", SquareMovie(2, 0));
    const struct {
        const char* name;
        std::string path;
    } cases[] = {
        {"truncated", (env_.Dir() / "t.swf").string()},
        {"missing", (env_.Dir() / "none.swf").string()},
        {"bad signature", Write("b.swf", badSignature)},
        {"bad zlib", Write("z.swf", badZlib)},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(show.Load(good.c_str(), 10, 10, nullptr, 0, 0)) << c.name;
        EXPECT_TRUE(show.Update()) << c.name;
        EXPECT_EQ(show.QueuedCommands(), 1u) << c.name;
        EXPECT_FALSE(show.Load(c.path.c_str(), 10, 10, nullptr, 0, 0)) << c.name;
        EXPECT_EQ(show.QueuedCommands(), 0u) << c.name;
        EXPECT_EQ(show.TotalFrames(), 0) << c.name;
        EXPECT_FALSE(show.Update()) << c.name;
        EXPECT_EQ(show.GetState(), kShowFinished) << c.name;
    }
}

TEST_F(ShowTest, PainterReplayDrawsTheFrameAtTheElementPosition) {
    MemorySink sink(40, 30);
    Painter* painter = NewPainter(nullptr, 40, 30, &sink);
    ASSERT_NE(painter, nullptr);
    const HSHOW handle = CreateShow();
    ASSERT_GT(handle, 0);
    FlashShow* show = GetShow(handle);
    ASSERT_TRUE(show->Load(Write("p.swf", SquareMovie(2)).c_str(), 10, 10, nullptr, 0, 0));
    show->Update();
    ASSERT_TRUE(painter->BeginScene(0));
    painter->Clear(0xFF000000u);
    painter->InvalidateAll();
    EXPECT_TRUE(painter->DrawShow(nullptr, 12, 7, 0, 0, 0, handle));
    painter->EndScene(false);
    const Texture* back = painter->GetBackBuffer()->Surface();
    EXPECT_EQ(back->Pixel(12, 7), 0xFFFF0000u);
    EXPECT_EQ(back->Pixel(21, 16), 0xFFFF0000u);
    EXPECT_EQ(back->Pixel(11, 7), 0xFF000000u);
    EXPECT_EQ(back->Pixel(22, 16), 0xFF000000u);
    EXPECT_EQ(back->Pixel(12, 17), 0xFF000000u);
    // Stopped by its owner and then updated: Finished, nothing drawn.
    show->Stop();
    show->Update();
    ASSERT_TRUE(painter->BeginScene(0));
    painter->Clear(0xFF000000u);
    painter->InvalidateAll();
    painter->DrawShow(nullptr, 12, 7, 0, 0, 0, handle);
    painter->EndScene(false);
    EXPECT_EQ(painter->GetBackBuffer()->Surface()->Pixel(12, 7), 0xFF000000u);
    FreeShow(handle);
    DeletePainter(&painter);
}

TEST_F(ShowTest, DrawFillsWhiteFirstAndTakesTheMovieSize) {
    // A red rectangle over the right half of the stage.
    FlashShow show;
    ASSERT_TRUE(show.Create(GetFlashModule()));
    ASSERT_TRUE(show.Load(Write("h.swf", RectMovie(5, 0xFFFF0000)).c_str(), 20, 20, nullptr, 0, 0));
    Texture target(30, 30, 0xFF000000u);
    show.Draw(&target, 5, 5, 0, 0, true);  // 20 x 20: scale 2
    EXPECT_EQ(target.Pixel(15, 5), 0xFFFF0000u);
    EXPECT_EQ(target.Pixel(24, 24), 0xFFFF0000u);
    EXPECT_EQ(target.Pixel(5, 5), 0xFFFFFFFFu);  // filled white, not drawn
    EXPECT_EQ(target.Pixel(14, 24), 0xFFFFFFFFu);
    EXPECT_EQ(target.Pixel(25, 25), 0xFF000000u);
    EXPECT_EQ(target.Pixel(4, 4), 0xFF000000u);
}

TEST_F(ShowTest, ControlShowsTheFirstFrameAtItsPlaceAndSize) {
    // A 10 x 10 stage with a 5 x 4 rectangle at (2, 3), in a 20 x 20 control at (20, 30) of a
    // root drawn by the window's own painter: scale 2, so the rectangle covers x 24..33 and
    // y 36..43 of the back buffer exactly.
    swf::MovieWriter movie(10, 10, 10);
    swf::ShapeBuilder s;
    s.Rect(2, 3, 5, 4, s.SolidFill(0xFF3366CC));
    movie.Place(1, movie.Shape(s));
    movie.ShowFrame();
    const std::string file = Write("r.swf", movie.Finish(false));
    platform::HeadlessBackend* backend = nullptr;
    HWND hwnd = nullptr;
    uiRoot* root = uitest::MakeHeadlessRoot(backend, hwnd, nullptr, [](uiRoot*) {});
    ASSERT_NE(hwnd, nullptr);
    auto* ctrl = new uiFlashCtrl;
    ASSERT_TRUE(ctrl->Create("flash", 20, 20, nullptr, nullptr));
    ASSERT_TRUE(root->AddChild(ctrl, 20, 30));
    Painter* painter = root->GetRootPainter();
    ASSERT_NE(painter, nullptr);
    uitest::RunFrame(root, painter);
    const Texture* back = painter->GetBackBuffer()->Surface();
    const std::uint32_t ground = back->Pixel(24, 36);
    ASSERT_NE(ground, 0xFF3366CCu);
    ASSERT_TRUE(ctrl->Play(file.c_str(), 1, true, false));
    uitest::RunFrame(root, painter);
    back = painter->GetBackBuffer()->Surface();
    for (const POINT p : {POINT{24, 36}, POINT{33, 36}, POINT{24, 43}, POINT{33, 43}}) {
        EXPECT_EQ(back->Pixel(p.x, p.y), 0xFF3366CCu) << p.x << "," << p.y;
    }
    for (const POINT p : {POINT{23, 36}, POINT{34, 36}, POINT{24, 35}, POINT{24, 44}, POINT{20, 30},
                          POINT{39, 49}}) {
        EXPECT_EQ(back->Pixel(p.x, p.y), ground) << p.x << "," << p.y;
    }
    root->Destroy();
    uitest::PumpMessages();
}

// --- uiFlashCtrl ---

class FlashCtrlTest : public uitest::RootTest {
protected:
    void SetUp() override {
        shows_.SetUp();
        RootTest::SetUp();
        ctrl = new uiFlashCtrl;
        ASSERT_TRUE(ctrl->Create("flash", 10, 10, nullptr, nullptr));
        ASSERT_TRUE(root->AddChild(ctrl, 20, 30));
    }
    void TearDown() override {
        RootTest::TearDown();  // the elements free their shows before the module goes
        shows_.TearDown();
    }
    bool Playing() const { return ctrl->IsVisible() && ctrl->IsActive(); }

    FlashEnv shows_;
    uiFlashCtrl* ctrl = nullptr;
};

TEST_F(FlashCtrlTest, PlaysForTenSecondsAndASecondPlayRestartsTheTime) {
    EXPECT_FALSE(ctrl->IsVisible());
    EXPECT_FALSE(ctrl->IsActive());
    const std::string movie = shows_.Write("long.swf", SquareMovie(500));
    ASSERT_TRUE(ctrl->Play(movie.c_str(), 1, true, false));
    EXPECT_TRUE(Playing());
    EXPECT_EQ(GetShow(ctrl->GetShowHandle())->GetState(), kShowPlaying);
    Frame();
    shows_.Advance(6000);
    Frame();
    EXPECT_TRUE(Playing());
    ASSERT_TRUE(ctrl->Play(movie.c_str(), 1, true, false));  // the same show, new duration
    const HSHOW first = ctrl->GetShowHandle();
    shows_.Advance(9999);
    Frame();
    EXPECT_TRUE(Playing());
    EXPECT_EQ(ctrl->GetShowHandle(), first);
    shows_.Advance(1);
    Frame();
    EXPECT_FALSE(ctrl->IsVisible());
    EXPECT_FALSE(ctrl->IsActive());
    EXPECT_EQ(ctrl->GetEndTick(), 0u);
    // Hidden and inactive: nothing updates it until the next play.
    shows_.Advance(1000);
    Frame();
    EXPECT_FALSE(ctrl->IsVisible());
}

TEST_F(FlashCtrlTest, CommandInTheFirstFrameEndsThePlayAtTheNextDraw) {
    const std::string movie = shows_.Write("cmd.swf", SquareMovie(50, 0));
    ASSERT_TRUE(ctrl->Play(movie.c_str(), 1, true, false));
    EXPECT_TRUE(Playing());
    Frame();
    EXPECT_FALSE(Playing());
    // The dirty rectangle of the element was invalidated while it played.
    bool covered = false;
    for (const RECT& r : uitest::CurrentPainter()->TakeDirty())
        covered |= r.left <= 20 && r.top <= 30 && r.right >= 30 && r.bottom >= 40;
    EXPECT_TRUE(covered);
}

TEST_F(FlashCtrlTest, OverriddenCommandHandlerKeepsPlaying) {
    struct Listening : uiFlashCtrl {
        void OnFlashCommand(const char* command, const char* args) override {
            heard.append(command).append("(").append(args).append(")");
        }
        std::string heard;
    };
    auto* listening = new Listening;
    ASSERT_TRUE(listening->Create("listening", 10, 10, nullptr, nullptr));
    ASSERT_TRUE(root->AddChild(listening, 0, 0));
    ASSERT_TRUE(
        listening->Play(shows_.Write("two.swf", SquareMovie(5, 1, "hi")).c_str(), 1, true, false));
    Frame();
    shows_.Advance(100);
    Frame();
    EXPECT_EQ(listening->heard, "hi(x1)");
    EXPECT_TRUE(listening->IsVisible());
}

TEST_F(FlashCtrlTest, QualityAboveMediumPlaysInHighQuality) {
    // A square from x = 0.5: the first column is half covered except in Low quality.
    const std::string file = shows_.Write("q.swf", RectMovie(0.5, 0xFF000000));
    auto edge = [&](int quality) {
        EXPECT_TRUE(ctrl->Play(file.c_str(), static_cast<std::uint8_t>(quality), true, false));
        Texture target(10, 10, 0xFFFFFFFFu);
        GetShow(ctrl->GetShowHandle())->Draw(&target, 0, 0, 0, 0, false);
        return target.Pixel(0, 5);
    };
    EXPECT_EQ(edge(0), 0xFF000000u);  // Low: no anti-aliasing
    EXPECT_EQ(edge(7), 0xFF7E7E7Eu);  // High: half coverage, (255 * 127) >> 8
    EXPECT_EQ(edge(1), 0xFF7E7E7Eu);
}

TEST_F(FlashCtrlTest, PlayFailsWithoutShowsAndStaysHidden) {
    FreeFlashModule();
    LoadFlashModule("missing.ocx");
    EXPECT_FALSE(ctrl->Play(shows_.Write("x.swf", SquareMovie(2)).c_str(), 1, true, false));
    EXPECT_FALSE(ctrl->IsVisible());
    EXPECT_EQ(ctrl->GetShowHandle(), 0);
}

TEST_F(FlashCtrlTest, UnplayableMovieStillTakesItsTime) {
    // Two commands in the first frame: the first ends the play, the second is left unread.
    swf::MovieWriter movie(10, 10, 10);
    movie.FSCommand("one", "");
    movie.FSCommand("two", "");
    movie.ShowFrame();
    ASSERT_TRUE(ctrl->Play(shows_.Write("two.swf", movie.Finish(false)).c_str(), 1, true, false));
    Frame();
    EXPECT_FALSE(Playing());
    for (const std::string& file :
         {std::string(CLIENT_SOURCE_DIR) + "/README.md", (shows_.Dir() / "none.swf").string()}) {
        ASSERT_TRUE(ctrl->Play(file.c_str(), 1, true, false)) << file;
        Frame();
        shows_.Advance(5000);
        Frame();
        EXPECT_TRUE(Playing()) << file;
        shows_.Advance(5000);
        Frame();
        EXPECT_FALSE(Playing()) << file;
    }
}

}  // namespace
