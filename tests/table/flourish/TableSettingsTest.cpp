// The table's settings in "Config.ini": defaults, missing keys, saving over a shared file.
#include "table/TableSettings.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "engine/core/IniFile.h"

using namespace core;

namespace {

namespace fs = std::filesystem;

struct SettingsFixture : ::testing::Test {
    std::string dir;
    std::string config;

    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "tablecfg-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        config = dir + "/Config.ini";
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    void Write(const std::string& text) const { std::ofstream(config, std::ios::binary) << text; }
    std::string Read() const {
        std::ifstream in(config, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

struct IniCloser {
    void operator()(IniFile* ini) const { ini->Release(); }
};

std::unique_ptr<IniFile, IniCloser> LoadIni(const std::string& path) {
    std::unique_ptr<IniFile, IniCloser> ini(CreateIniFile());
    EXPECT_TRUE(ini->LoadFile(path.c_str(), 0));
    return ini;
}

TEST_F(SettingsFixture, NoFileGivesSoundTopFlashMaximised) {
    table::TableSettings s;
    s.Load(config);
    EXPECT_EQ(s.sound, 1);
    EXPECT_EQ(s.windowTop, 0);
    EXPECT_EQ(s.windowFlash, 1);
    EXPECT_EQ(s.startMaximized, 1);
}

TEST_F(SettingsFixture, MissingKeysReadZero) {
    Write("[WEB]\nSND=1\n[GAME]\nWNDTOP=1\nMAXWND=7\n");
    table::TableSettings s;
    s.Load(config);
    EXPECT_EQ(s.sound, 0);
    EXPECT_EQ(s.windowTop, 1);
    EXPECT_EQ(s.windowFlash, 0);
    EXPECT_EQ(s.startMaximized, 7);
}

TEST_F(SettingsFixture, SaveKeepsOtherSectionsAndWritesEachKeyOnce) {
    Write("[WEB]\nURL=http://example.invalid/a\n[GAME]\nSND=0\nSND=0\nOTHER=abc\n");
    table::TableSettings s;
    s.sound = 1;
    s.windowTop = 1;
    s.windowFlash = 0;
    s.startMaximized = -3;
    ASSERT_TRUE(s.Save(config));
    const auto ini = LoadIni(config);
    EXPECT_STREQ(ini->GetValue("WEB", "URL", ""), "http://example.invalid/a");
    EXPECT_STREQ(ini->GetValue("GAME", "OTHER", ""), "abc");
    for (const char* key : {"SND", "WNDTOP", "WNDFLASH", "MAXWND"}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(ini->CountValues("GAME", key), 1);
    }
    EXPECT_STREQ(ini->GetValue("GAME", "SND", ""), "1");
    EXPECT_STREQ(ini->GetValue("GAME", "WNDTOP", ""), "1");
    EXPECT_STREQ(ini->GetValue("GAME", "WNDFLASH", ""), "0");
    EXPECT_STREQ(ini->GetValue("GAME", "MAXWND", ""), "-3");
    EXPECT_FALSE(fs::exists(config + ".new"));

    table::TableSettings back;
    back.Load(config);
    EXPECT_EQ(back.sound, 1);
    EXPECT_EQ(back.windowTop, 1);
    EXPECT_EQ(back.windowFlash, 0);
    EXPECT_EQ(back.startMaximized, -3);
}

TEST_F(SettingsFixture, SaveWithoutAFileMakesOne) {
    table::TableSettings s;
    ASSERT_TRUE(s.Save(config));
    const auto ini = LoadIni(config);
    EXPECT_EQ(ini->CountSections(), 1);
    EXPECT_EQ(ini->CountKeys("GAME"), 4);
}

TEST_F(SettingsFixture, FailedWriteLeavesTheOldFile) {
    const std::string old = "[WEB]\nURL=x\n[GAME]\nSND=0\n";
    Write(old);
    fs::create_directory(config + ".new");  // the file cannot be written beside the old one
    table::TableSettings s;
    EXPECT_FALSE(s.Save(config));
    EXPECT_EQ(Read(), old);
    EXPECT_FALSE(table::TableSettings{}.Save(dir + "/missing/Config.ini"));
}

TEST(SettingsDialogBits, SwitchesBothWays) {
    table::TableSettings s;
    s.ApplyDialogBits(5);
    EXPECT_EQ(s.sound, 1);
    EXPECT_EQ(s.windowTop, 0);
    EXPECT_EQ(s.windowFlash, 1);
    EXPECT_EQ(s.DialogBits(), 5);
    s.ApplyDialogBits(2);
    EXPECT_EQ(s.sound, 0);
    EXPECT_EQ(s.windowTop, 1);
    EXPECT_EQ(s.windowFlash, 0);
    EXPECT_EQ(s.DialogBits(), 2);
    s.startMaximized = 1;
    s.ApplyDialogBits(0);
    EXPECT_EQ(s.startMaximized, 1);
}

}  // namespace

namespace {

// Each way of leaving, from a file with sound on and a [WEB] section; the dialog turns sound
// off and the window top on before the user leaves.
struct ExitCase {
    const char* name;
    int ownMode;
    bool gameRunning;
    int promptAnswer;  // 0: no prompt shown
    bool closes;       // QueryExit or the prompt lets the table leave
    bool saved;
};

TEST_F(SettingsFixture, SettingsReachTheFileOnlyOnTheTwoExitPaths) {
    const ExitCase cases[] = {
        {"player closes with no game running", 1, false, 0, true, true},
        {"onlooker closes during a game", 0, true, 0, true, true},
        {"player closes during a game, confirms", 2, true, 1, true, true},
        {"player closes during a game, cancels", 1, true, 2, false, false},
        {"frame leaves on its own", -1, false, 0, false, false},
    };
    for (const ExitCase& c : cases) {
        SCOPED_TRACE(c.name);
        Write(
            "[WEB]\nADURL=http://example.invalid/ad\n[GAME]\nSND=1\nWNDTOP=0\nWNDFLASH=1\n"
            "MAXWND=1\n");
        table::TableConfig config(this->config);
        EXPECT_EQ(config.Settings().sound, 1);
        config.Settings().ApplyDialogBits(2 | 4);
        bool closes = false;
        if (c.ownMode >= 0) {
            closes = config.QueryExit(c.ownMode, c.gameRunning, false);
            EXPECT_EQ(closes, c.promptAnswer == 0);
            if (c.promptAnswer) closes = config.OnExitPrompt(c.promptAnswer, false);
        }
        EXPECT_EQ(closes, c.closes);
        table::TableSettings back;
        back.Load(this->config);
        EXPECT_EQ(back.sound, c.saved ? 0 : 1);
        EXPECT_EQ(back.windowTop, c.saved ? 1 : 0);
        EXPECT_EQ(back.windowFlash, 1);
        EXPECT_EQ(back.startMaximized, c.saved ? 0 : 1);  // the window's state when saved
        const auto ini = LoadIni(this->config);
        EXPECT_STREQ(ini->GetValue("WEB", "ADURL", ""), "http://example.invalid/ad");
    }
}

}  // namespace
