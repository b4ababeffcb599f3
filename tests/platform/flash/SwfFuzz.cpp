// The player over arbitrary bytes: parse, play a few frames, navigate and draw each one.
#include <cstddef>
#include <cstdint>

#include "platform/flash/SwfPlayer.h"
#include "tests/platform/flash/PlayerTestSupport.h"

// Loads the input as a movie and stops if it is refused; otherwise draws it six times on a clock
// moved by hand, then navigates and draws once more. The outcome depends on the input alone.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    flashtest::RecordingHost host;
    flash::SwfPlayer player;
    player.SetHost(&host);
    if (!player.LoadMovie(data, size)) return 0;
    flashtest::Surface surface(48, 36);
    for (int i = 0; i < 6; ++i) {
        player.SetQuality(static_cast<flash::Quality>(i % 3));
        // The stage rectangle overhangs the 48 x 36 surface on all sides, so drawing has to clip.
        player.Draw(surface.Target(), -4, -3, 56, 42, 0, 0, 48, 36);
        host.now += 70;
    }
    player.GotoFrame(static_cast<int>(size % 5));
    player.Back();
    player.CallFrame("/", 0);
    player.CallLabel("_root.a", "b");
    player.CurrentLabel("/a/b");
    player.Draw(surface.Target(), 0, 0, 48, 36, 0, 0, 48, 36);
    return 0;
}
