// The frame's quick-phrase panel: nine phrases a page from one of four phrase sets
// (dialect or standard speech, male or female voice), with page buttons. A press on a
// phrase reports it to the owner by NotifyDialogResult, p1 the set and p2 its number.
#pragma once

#include <cstdint>

#include "engine/ui/uiStyleCtrl.h"
#include "engine/ui/uiTextCtrl.h"

namespace ui {
class uiButton;
}  // namespace ui

struct PhraseRecord {
    char say[256];
    char ogg_res[256];
    char ani_res[256];
};

// The voice kinds and their elements in "Emote.xml".
enum VoiceKind : int {
    kVoiceDialectMale = 0,
    kVoiceDialectFemale = 1,
    kVoiceNormalMale = 2,
    kVoiceNormalFemale = 3,
};
inline constexpr int kVoiceKinds = 4;
inline constexpr int kMaxPhrases = 100;

// Reads one set from the phrase file; a missing or unreadable file or set gives 0 phrases.
int LoadEmoteSet(const char* path, PhraseRecord* phrases, int* count, int kind);

class EmoteItem : public ui::uiTextCtrl {
public:
    static constexpr int kShortenLimit = 26;

    bool OnCreate(int width, int height) override;
    void OnMouseLeave() override;

    void SetPhrase(const PhraseRecord* phrase);
    const PhraseRecord* GetPhrase() const { return phrase_; }
    void SetHighlight(bool on);
    bool IsHighlighted() const { return highlighted_ != 0; }
    int HasText() const;
    void SetTextColor(std::uint32_t argb);
    const char* ShownText() const;
    // Copies text into destination (room for limit + 3 bytes), whole double-byte characters
    // only; the first character that does not fit becomes "...".
    static void ShortenText(char* destination, const char* text, int limit);

private:
    GUI* highlightBack_ = nullptr;
    ui::uiTextCtrl* text_ = nullptr;
    ui::uiTextCtrl* note_ = nullptr;
    const PhraseRecord* phrase_ = nullptr;
    core::HXFONT font_ = 0;
    std::int32_t highlighted_ = 0;
};

class EmoteUI : public ui::uiStyleCtrl {
public:
    static constexpr int kRows = 9;

    ~EmoteUI() override;
    bool OnCreate(int width, int height) override;
    void OnSize(int width, int height) override;
    std::int32_t OnNotify(GUI* sender, int code, ui::NotifyParam p1, ui::NotifyParam p2) override;

    // Kinds 0 to 3 are taken, others ignored. The page goes back to the first; the rows show
    // it from the next RefreshPage, and until then a pick still reports the phrase a row
    // shows, so a pick never sends a phrase other than the one seen.
    void SetVoiceKind(int kind);
    int GetVoiceKind() const { return voiceKind_; }
    void RefreshPage();
    void ClearHighlight();
    PhraseRecord GetPhrase(int kind, std::uint8_t index) const;
    const char* GetAnimRes(int kind, std::uint8_t index) const;
    // The set of a kind, for the loader.
    PhraseRecord* Phrases(int kind) { return phrases_[kind]; }
    std::int32_t* Count(int kind) { return &counts_[kind]; }
    int GetCount(int kind) const { return counts_[kind]; }
    int GetPage() const { return page_; }
    ui::uiButton* UpButton() const { return up_; }
    ui::uiButton* DownButton() const { return down_; }
    EmoteItem* Row(int r) const { return rows_[r]; }

private:
    EmoteItem* highlighted_ = nullptr;
    PhraseRecord phrases_[kVoiceKinds][kMaxPhrases] = {};
    std::int32_t counts_[kVoiceKinds] = {};
    std::int32_t page_ = 0;
    ui::uiButton* up_ = nullptr;
    ui::uiButton* down_ = nullptr;
    std::int32_t voiceKind_ = 0;
    EmoteItem* rows_[kRows] = {};
};
