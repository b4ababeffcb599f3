// The client's frame for a whole-game test, kept apart from the table's headers (both name
// the dialog-result notify code).
#pragma once

#include <string>

namespace ui {
class GUI;
}  // namespace ui
class GameViewBase;

namespace gametest {

// Makes the frame that reads the launch record stored under `key`, connects with the
// network library linked into the test and builds the registered table view; attaches it
// to `parent`. Null when its creation failed.
ui::GUI* AttachClientFrame(ui::GUI& parent, const std::string& key, GameViewBase*& view);

}  // namespace gametest
