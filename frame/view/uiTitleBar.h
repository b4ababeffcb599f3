// The invisible strip across the top of the frame that behaves as a caption: a press drags
// the window at its normal size, a double click switches between the normal size and the
// desktop's work area.
#pragma once

#include "engine/ui/GUI.h"

class uiTitleBar : public ui::GUI {
public:
    // What the title bar needs of the frame around it.
    class Owner {
    public:
        virtual int GetDefaultWidth() = 0;
        virtual int GetDefaultHeight() = 0;
        virtual void ToggleMaximize() = 0;

    protected:
        ~Owner() = default;
    };

    explicit uiTitleBar(Owner& owner) : owner_(owner) {}
    ~uiTitleBar() override;
    void OnLButton(int x, int y, ui::GuiMouseKind kind) override;

    bool IsNormalSize() const { return normalSize_; }
    void SetNormalFlag(bool normal) { normalSize_ = normal; }
    // Normal: the owner's default size centred on the screen; otherwise the work area at the
    // screen's top-left corner. A failed move keeps the flag as it was.
    BOOL SetNormalSize(bool normal);
    void EnableDoubleClick(bool on) { doubleClick_ = on; }
    bool IsDoubleClickEnabled() const { return doubleClick_; }

private:
    Owner& owner_;
    bool normalSize_ = false;
    bool doubleClick_ = true;
};
