// The element tree's shared records: class records, flags, mouse kinds, notify codes,
// creation info and the roles an element can hold in its root.
#pragma once

#include <cstdint>

namespace ui {

struct RuntimeClass {
    const char* name;
    std::int32_t objectSize;
    const RuntimeClass* base;  // null for a root class
};

// Bits of GuiAttributes::flags.
enum GuiFlags : std::uint8_t {
    kGuiCreated = 0x01,
    kGuiInitialized = 0x02,
    kGuiVisible = 0x04,
    kGuiActive = 0x08,
    kGuiInputEnabled = 0x10,
    kGuiOwnHitTest = 0x20,
    kGuiDirty = 0x40,
    kGuiStretch = 0x80,
};
// Bits of GuiAttributes::flags2.
enum GuiFlags2 : std::uint8_t {
    kGuiHoverTracked = 0x01,
    kGuiDraggable = 0x02,
    kGuiDragged = 0x04,
};

enum GuiMouseKind : int {
    kMouseUp = 0,
    kMouseDown = 1,
    kMouseClick = 2,
    kMouseDoubleClick = 3,
    kMouseCancel = 4,
};

enum GuiNotify : int {
    // A dialog's answer, and the pick of a panel that offers choices.
    NotifyDialogResult = 16,
    NotifyMouseEnter = 257,
    NotifyMouseLeave = 258,
    NotifyLButton = 259,
    NotifyRButton = 260,
    NotifyMButton = 261,
    NotifyAnimationDone = 273,
    NotifyMoveDone = 274,
    NotifyEditFocus = 513,
    NotifyEditEnter = 514,
    NotifyEditTab = 515,
    NotifyEditEscape = 516,
    NotifyButtonClick = 528,
    NotifyCheckChange = 529,
    NotifyHScroll = 544,
    NotifyVScroll = 545,
    NotifyListEvent = 576,
};

// Notification parameters are pointer-sized.
using NotifyParam = std::intptr_t;

struct GuiCreateInfo {
    void* userData = nullptr;
    std::int32_t imageKind = 0;  // 0 none, 1 from a texture rectangle, 2 from an animation
};

enum RootRole : int {
    kRoleFocus = 0,
    kRoleMessageHandler = 1,
    kRoleModal = 2,
    kRolePopup = 3,
    kRoleDropDown = 4,
    kRoleHoverListener = 5,
    kRoleMouseObserver = 6,
    kRoleKeyboardControl = 7,
};
inline constexpr int kRootRoleCount = 8;

}  // namespace ui
