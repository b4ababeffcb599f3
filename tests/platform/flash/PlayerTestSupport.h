// A host for the player under test: a clock the test moves and a record of what the movie
// told it; and a white 32-bit surface to draw into.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/flash/Player.h"
#include "platform/flash/SwfPlayer.h"

namespace flashtest {

class RecordingHost : public flash::PlayerHost {
public:
    std::int64_t NowMilliseconds() override { return now; }
    void OnFSCommand(std::string_view command, std::string_view args) override {
        commands.emplace_back(std::string(command), std::string(args));
    }
    void OnInvalidate() override { ++invalidations; }

    std::int64_t now = 1000;
    std::vector<std::pair<std::string, std::string>> commands;
    int invalidations = 0;
};

struct Surface {
    Surface(int w, int h, std::uint32_t fill = 0xFFFFFFFFu)
        : width(w), height(h), pixels(static_cast<std::size_t>(w) * h, fill) {}
    flash::PixelTarget Target() { return {pixels.data(), width, height, width}; }
    std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }

    int width, height;
    std::vector<std::uint32_t> pixels;
};

// A player with the host attached and the movie loaded (check HasMovie).
inline std::unique_ptr<flash::SwfPlayer> Load(RecordingHost& host,
                                              const std::vector<std::uint8_t>& file) {
    auto player = std::make_unique<flash::SwfPlayer>();
    player->SetHost(&host);
    player->LoadMovie(file.data(), file.size());
    return player;
}

// The movie's first frame drawn over white at w x h.
inline Surface DrawOnce(const std::vector<std::uint8_t>& file, int w, int h,
                        flash::Quality quality = flash::Quality::kMedium) {
    RecordingHost host;
    auto player = Load(host, file);
    player->SetQuality(quality);
    Surface surface(w, h);
    player->Draw(surface.Target(), 0, 0, w, h, 0, 0, w, h);
    return surface;
}

}  // namespace flashtest
