// How the painter draws a Flash show's current frame: the Flash host installs a drawer, the
// painter's replay hands it the show and the surface. Without a drawer shows draw nothing.
#pragma once

namespace media {
class FlashShow;
}  // namespace media

namespace gfx {

class Texture;

class ShowDrawer {
public:
    virtual ~ShowDrawer() = default;
    // Draws the show's current frame with its top-left corner at (x, y) of the target.
    virtual void DrawShow(media::FlashShow& show, Texture& target, int x, int y) = 0;
};

// Installs the drawer (none removes it); returns the previous one.
ShowDrawer* SetShowDrawer(ShowDrawer* drawer);
ShowDrawer* GetShowDrawer();

}  // namespace gfx
