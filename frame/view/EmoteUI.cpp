/*
 * Loads phrase sets from XML into fixed records and shows them a page at a time, in rows that
 * light up under the mouse and report a press. The loader fills the panel's arrays through Phrases
 * and Count; RefreshPage then points each row at a record in them, so the rows hold no copy of a
 * record. Notifications drive the rest: a page button changes page_ and refreshes, and a press on
 * a row is traced back to its set and number by the record's address.
 */
#include "frame/view/EmoteUI.h"

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <new>

#include "engine/core/XmlReader.h"
#include "engine/gfx/GlyphFont.h"
#include "engine/res/ReferencedResources.h"
#include "engine/ui/uiButton.h"

using namespace core;
using namespace gfx;
using namespace res;
using namespace ui;

namespace {

// Indexed by VoiceKind, so the order here must follow the enum.
constexpr const char* kSetElements[kVoiceKinds] = {"fangyan_man", "fangyan_woman", "normal_man",
                                                   "normal_woman"};

// strncpy writes no terminator when the value fills the buffer, so the last byte is set by hand: a
// 300-byte value keeps its first 255 bytes.
void CopyAttribute(char* out, std::size_t size, XmlReader& doc, XmlHandle e, const char* name) {
    const char* value = doc.GetAttribute(e, name, "");
    std::strncpy(out, value ? value : "", size - 1);
    out[size - 1] = 0;
}

// The range of the first byte of a GBK double-byte character; ASCII lies below it.
bool IsLeadByte(unsigned char c) {
    return c >= 0x81 && c <= 0xFE;
}

}  // namespace

// A kind out of range reads the "normal_man" set. The count goes up only after a record is filled,
// and reading stops at kMaxPhrases, so the caller's array must hold that many records.
int LoadEmoteSet(const char* path, PhraseRecord* phrases, int* count, int kind) {
    *count = 0;
    std::unique_ptr<XmlReader, void (*)(XmlReader*)> doc(CreateXmlReader(),
                                                         [](XmlReader* r) { r->Release(); });
    if (!path || !doc || !doc->LoadFile(path, 0)) return 0;
    const char* setName = kind >= 0 && kind < kVoiceKinds ? kSetElements[kind] : "normal_man";
    const XmlHandle set = doc->FirstChild(nullptr, setName);
    if (!set) return 0;
    for (XmlHandle e = doc->FirstChild(set, "words"); e && *count < kMaxPhrases;
         e = doc->NextSibling(e, nullptr)) {
        PhraseRecord& p = phrases[*count];
        CopyAttribute(p.say, sizeof p.say, *doc, e, "say");
        CopyAttribute(p.ogg_res, sizeof p.ogg_res, *doc, e, "ogg_res");
        CopyAttribute(p.ani_res, sizeof p.ani_res, *doc, e, "ani_res");
        ++*count;
    }
    return *count;
}

bool EmoteItem::OnCreate(int width, int height) {
    highlightBack_ = new (std::nothrow) GUI;
    if (!highlightBack_ || !highlightBack_->CreateFromAnimation(
                               "文本背景", res_names::kFrameEmoteMoveBack, 0, 0, this, nullptr)) {
        delete highlightBack_;
        highlightBack_ = nullptr;
        return false;
    }
    highlightBack_->SetStretch(true);
    // The row's children take no input: EmoteUI::OnNotify compares the sender with the rows
    // themselves, and a child as sender would match none.
    highlightBack_->EnableInput(false);
    AddChild(highlightBack_, 0, 0);
    highlightBack_->Show(false);

    text_ = new (std::nothrow) uiTextCtrl;
    if (!text_ || !text_->Create("文本层", width, height, nullptr, nullptr)) {
        delete text_;
        text_ = nullptr;
        return false;
    }
    text_->SetAutoSize(false);
    text_->EnableInput(false);
    AddChild(text_, 0, 0);

    note_ = new (std::nothrow) uiTextCtrl;
    if (!note_ || !note_->Create("文本层", 0, 14, nullptr, nullptr)) {
        delete note_;
        note_ = nullptr;
        return false;
    }
    note_->SetTextColor(0xFFFF0000);
    note_->EnableInput(false);
    AddChild(note_, 50, 5);
    return true;
}

// Only the note goes away here. The highlight stays until another row is entered or the page is
// refreshed.
void EmoteItem::OnMouseLeave() {
    if (note_) {
        note_->SetText("");
        note_->Show(false);
    }
    uiTextCtrl::OnMouseLeave();
}

// With limit 26, thirteen double-byte characters fill 26 bytes and are kept whole, and a
// fourteenth becomes "...". Single bytes stop one earlier: 25 are kept and the next becomes "...".
// The longest result is 26 + 3 bytes and the terminator, the 30 bytes SetPhrase provides.
void EmoteItem::ShortenText(char* destination, const char* text, int limit) {
    int count = 0;
    const auto* s = reinterpret_cast<const unsigned char*>(text ? text : "");
    while (*s) {
        // A lead byte at the very end of the text has no second byte and is copied as a single
        // one, so the loop never steps over the terminator.
        if (IsLeadByte(*s) && s[1]) {
            if (count + 2 > limit) {
                std::memcpy(destination + count, "...", 3);
                count += 3;
                break;
            }
            destination[count++] = static_cast<char>(s[0]);
            destination[count++] = static_cast<char>(s[1]);
            s += 2;
        } else {
            if (count + 1 >= limit) {
                std::memcpy(destination + count, "...", 3);
                count += 3;
                break;
            }
            destination[count++] = static_cast<char>(*s++);
        }
    }
    destination[count] = 0;
}

// Keeps the pointer, not a copy: the record must outlive its use by the row. Null empties the
// text, and a press on the row is then not reported.
void EmoteItem::SetPhrase(const PhraseRecord* phrase) {
    phrase_ = phrase;
    char shown[kShortenLimit + 4];
    ShortenText(shown, phrase ? phrase->say : "", kShortenLimit);
    if (!text_) return;
    text_->SetText(shown);
    const SIZE size = MeasureXFontText(font_, shown);
    // The row becomes as wide as its text; a text that measures 0 leaves the old width.
    if (size.cx > 0) {
        SetSize(size.cx, GetHeight());
        text_->SetSize(size.cx, GetHeight());
    }
}

// The back is sized at each switch-on, since SetPhrase may have changed the row's width in
// between.
void EmoteItem::SetHighlight(bool on) {
    highlighted_ = on;
    if (!highlightBack_) return;
    if (on) {
        highlightBack_->SetSize(GetWidth() - 8, GetHeight());
        highlightBack_->Show(true);
    } else {
        highlightBack_->Show(false);
    }
}

int EmoteItem::HasText() const {
    return text_ ? static_cast<int>(std::strlen(text_->GetText())) : 0;
}

const char* EmoteItem::ShownText() const {
    return text_ ? text_->GetText() : "";
}

void EmoteItem::SetTextColor(std::uint32_t argb) {
    if (text_) text_->SetTextColor(argb);
}

EmoteUI::~EmoteUI() = default;

bool EmoteUI::OnCreate(int width, int height) {
    // Rows are 14 high and 20 apart: the first at y 4, the ninth at 4 + 20 * 8 = 164.
    for (int i = 0; i < kRows; ++i) {
        auto row = std::unique_ptr<EmoteItem>(new (std::nothrow) EmoteItem);
        char name[32];
        std::snprintf(name, sizeof name, "俏皮话%d", i);
        if (!row || !row->Create(name, width, 14, this, nullptr)) return false;
        if (!AddChild(row.get(), 4, 4 + 20 * i)) return false;
        // Given up by the unique_ptr only after AddChild has succeeded; before that, a failed step
        // frees the row.
        rows_[i] = row.release();
        rows_[i]->Show(false);
        rows_[i]->SetTextColor(0xFF000000);
    }
    const char* names[2] = {res_names::kFrameEmoteUpButton, res_names::kFrameEmoteDownButton};
    uiButton** buttons[2] = {&up_, &down_};
    for (int i = 0; i < 2; ++i) {
        auto button = std::unique_ptr<uiButton>(new (std::nothrow) uiButton);
        if (!button || !button->Create("普通话按钮", names[i], this)) return false;
        if (!AddChild(button.get(), 0, 0)) return false;
        *buttons[i] = button.release();
    }
    return true;
}

// Keeps the buttons in the bottom corners. In a panel 200 high, a button 20 high goes to y 178.
void EmoteUI::OnSize(int width, int height) {
    if (up_) up_->MoveTo(10, height - 2 - up_->GetHeight());
    if (down_) down_->MoveTo(width - 10 - down_->GetWidth(), height - 2 - down_->GetHeight());
}

void EmoteUI::SetVoiceKind(int kind) {
    if (kind < 0 || kind >= kVoiceKinds) return;
    voiceKind_ = kind;
    page_ = 0;
}

void EmoteUI::RefreshPage() {
    const int n = counts_[voiceKind_];
    // 18 phrases give last page 1, and 19 give 2. The clamp below lets OnNotify step page_ without
    // a check of its own.
    const int lastPage = n > 0 ? (n - 1) / kRows : 0;
    if (page_ < 0) page_ = 0;
    if (page_ > lastPage) page_ = lastPage;
    ClearHighlight();
    for (int r = 0; r < kRows; ++r) {
        if (!rows_[r]) continue;
        rows_[r]->Show(false);
        const int index = page_ * kRows + r;
        if (index < n) {
            rows_[r]->SetPhrase(&phrases_[voiceKind_][index]);
            rows_[r]->Show(true);
        } else {
            rows_[r]->SetPhrase(nullptr);
        }
    }
    if (up_) up_->Enable(page_ > 0);
    // With 18 phrases on page 1, 18 > 18 fails and the button goes off.
    if (down_) down_->Enable(n > (page_ + 1) * kRows);
}

void EmoteUI::ClearHighlight() {
    highlighted_ = nullptr;
    for (EmoteItem* row : rows_)
        if (row) row->SetHighlight(false);
}

// Checked against the array size, not the loaded count: a number past the count gives whatever the
// array holds there, zeroes if never loaded.
PhraseRecord EmoteUI::GetPhrase(int kind, std::uint8_t index) const {
    if (kind < 0 || kind >= kVoiceKinds || index >= kMaxPhrases) return PhraseRecord{};
    return phrases_[kind][index];
}

// An empty name is reported as null, so callers need one test only.
const char* EmoteUI::GetAnimRes(int kind, std::uint8_t index) const {
    if (kind < 0 || kind >= kVoiceKinds || index >= kMaxPhrases) return nullptr;
    const char* ani = phrases_[kind][index].ani_res;
    return *ani ? ani : nullptr;
}

std::int32_t EmoteUI::OnNotify(GUI* sender, int code, NotifyParam p1, NotifyParam) {
    if (code == NotifyButtonClick) {
        // The second test keeps a null sender from matching a button that was not created.
        if (sender == up_ && up_) {
            --page_;
            RefreshPage();
        } else if (sender == down_ && down_) {
            ++page_;
            RefreshPage();
        }
        return 0;
    }
    for (int r = 0; r < kRows; ++r) {
        if (sender != rows_[r] || !rows_[r]) continue;
        if (code == NotifyMouseEnter && rows_[r]->HasText()) {
            if (highlighted_ && highlighted_ != rows_[r]) highlighted_->SetHighlight(false);
            rows_[r]->SetHighlight(true);
            highlighted_ = rows_[r];
        } else if (code == NotifyLButton && p1 == kMouseDown) {
            // The pick names the phrase the row shows: after a change of voice the rows keep
            // the old set until the next refresh, and the sent phrase must be the one seen.
            const PhraseRecord* shown = rows_[r]->GetPhrase();
            for (int kind = 0; kind < kVoiceKinds && shown; ++kind) {
                const PhraseRecord* set = phrases_[kind];
                // std::less orders pointers into different arrays, which a plain < does not
                // promise. A row showing phrases_[2][10] fails for sets 0 and 1 and is reported as
                // kind 2, number 10.
                if (std::less<>{}(shown, set) || !std::less<>{}(shown, set + kMaxPhrases)) continue;
                Notify(NotifyDialogResult, kind, static_cast<std::uint8_t>(shown - set));
                break;
            }
        }
        break;
    }
    return 0;
}
