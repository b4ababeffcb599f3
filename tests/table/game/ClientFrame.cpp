/*
 * Builds a game frame as large as its parent and attaches it at 0, 0, handing back both the frame
 * and its view.
 */
#include "tests/table/game/ClientFrame.h"

#include "frame/view/GameFrame.h"
#include "platform/net/NetSocket.h"

using namespace ui;

extern "C" NetSocket* QVZInterface(int version, int flags);

namespace gametest {

GUI* AttachClientFrame(GUI& parent, const std::string& key, GameViewBase*& view) {
    auto* frame = new GameFrame({"client", key}, &QVZInterface);
    if (!frame->Create(parent.GetWidth(), parent.GetHeight()) || !parent.AddChild(frame, 0, 0)) {
        // Either failure frees the frame and leaves view untouched.
        delete frame;
        return nullptr;
    }
    view = frame->GameView();
    return frame;
}

}  // namespace gametest
