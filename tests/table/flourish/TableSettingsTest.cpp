// The table's settings in "Config.ini": defaults, missing keys, saving over a shared file.
#include "table/TableSettings.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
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
    // A disk that takes no more than 8 bytes of any file: the new file cannot be written whole.
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit tiny = saved;
    tiny.rlim_cur = 8;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tiny), 0);
    table::TableSettings s;
    const bool wrote = s.Save(config);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    EXPECT_FALSE(wrote);
    EXPECT_EQ(Read(), old);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
    EXPECT_FALSE(table::TableSettings{}.Save(dir + "/missing/Config.ini"));
    // A folder left where an earlier save once put its new file does not stop a save.
    fs::create_directory(config + ".new");
    EXPECT_TRUE(s.Save(config));
    EXPECT_NE(Read(), old);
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

namespace {

// What each file content reads as. A file that loads gives every missing key 0, whatever the
// value's form; only a file that cannot be loaded gives the defaults.
TEST_F(SettingsFixture, EachFileReadsAsItsKeysSay) {
    struct Case {
        const char* name;
        const char* text;  // nullptr: no file
        long sound, top, flash, maximised;
    } const cases[] = {
        {"no file", nullptr, 1, 0, 1, 1},
        {"empty file", "", 0, 0, 0, 0},
        {"only the frame's section", "[WEB]\nURL=x\n", 0, 0, 0, 0},
        {"all four on", "[GAME]\nSND=1\nWNDTOP=1\nWNDFLASH=1\nMAXWND=1\n", 1, 1, 1, 1},
        {"all four off", "[GAME]\nSND=0\nWNDTOP=0\nWNDFLASH=0\nMAXWND=0\n", 0, 0, 0, 0},
        {"written with CR LF", "[GAME]\r\nSND=1\r\nWNDTOP=1\r\nWNDFLASH=0\r\nMAXWND=1\r\n", 1, 1, 0,
         1},
        {"out of range", "[GAME]\nSND=2\nWNDTOP=-1\nWNDFLASH=9\nMAXWND=100\n", 2, -1, 9, 100},
        {"not numbers", "[GAME]\nSND=on\nWNDTOP=yes\nWNDFLASH=\nMAXWND=x1\n", 0, 0, 0, 0},
        {"digits first", "[GAME]\nSND=1abc\nWNDTOP=12 3\nWNDFLASH=+1\nMAXWND=-0\n", 1, 12, 1, 0},
        {"keys of another section", "[WEB]\nSND=1\nWNDTOP=1\n[GAME]\nWNDFLASH=1\n", 0, 0, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::error_code ec;
        fs::remove(config, ec);
        if (c.text) Write(c.text);
        table::TableSettings s;
        s.Load(config);
        EXPECT_EQ(s.sound, c.sound);
        EXPECT_EQ(s.windowTop, c.top);
        EXPECT_EQ(s.windowFlash, c.flash);
        EXPECT_EQ(s.startMaximized, c.maximised);
    }
}

// A file that cannot be loaded turns sound and start-maximised on and leaves window top and
// window flash as they were.
TEST_F(SettingsFixture, AnUnloadableFileKeepsTopAndFlash) {
    fs::create_directory(config);  // a folder of that name cannot be read as a file
    table::TableSettings s;
    s.sound = 0;
    s.windowTop = 1;
    s.windowFlash = 0;
    s.startMaximized = 0;
    s.Load(config);
    EXPECT_EQ(s.sound, 1);
    EXPECT_EQ(s.windowTop, 1);
    EXPECT_EQ(s.windowFlash, 0);
    EXPECT_EQ(s.startMaximized, 1);
}

// Without a file, leaving writes the defaults with the window's state at that moment, and
// reading the file back gives what was written.
TEST_F(SettingsFixture, LeavingWithoutAFileWritesTheDefaults) {
    struct Case {
        bool maximised;
        const char* maxwnd;
    } const cases[] = {{true, "1"}, {false, "0"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.maxwnd);
        std::error_code ec;
        fs::remove(config, ec);
        table::TableConfig cfg(config);
        EXPECT_TRUE(cfg.QueryExit(1, false, c.maximised));
        const auto ini = LoadIni(config);
        EXPECT_STREQ(ini->GetValue("GAME", "SND", ""), "1");
        EXPECT_STREQ(ini->GetValue("GAME", "WNDTOP", ""), "0");
        EXPECT_STREQ(ini->GetValue("GAME", "WNDFLASH", ""), "1");
        EXPECT_STREQ(ini->GetValue("GAME", "MAXWND", ""), c.maxwnd);
        EXPECT_EQ(ini->CountKeys("GAME"), 4);
        EXPECT_EQ(cfg.Settings().startMaximized, c.maximised ? 1 : 0);
    }
}

// Who is asked before the window closes: only a player (own mode 1 or 2) while the game
// runs. An answer other than OK neither saves nor lets the window close; OK saves with the
// window's state at the answer.
TEST_F(SettingsFixture, WhoIsAskedBeforeTheWindowCloses) {
    struct Case {
        const char* name;
        int ownMode;
        bool running;
        bool closes;
    } const cases[] = {
        {"no own record yet, game running", 0, true, true},
        {"player, game running", 1, true, false},
        {"mode 2, game running", 2, true, false},
        {"onlooker, game running", 3, true, true},
        {"player, no game", 1, false, true},
        {"mode 2, no game", 2, false, true},
        {"onlooker, no game", 3, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Write("[GAME]\nSND=0\nWNDTOP=0\nWNDFLASH=0\nMAXWND=0\n");
        table::TableConfig cfg(config);
        cfg.Settings().ApplyDialogBits(1);
        EXPECT_EQ(cfg.QueryExit(c.ownMode, c.running, true), c.closes);
        table::TableSettings back;
        back.Load(config);
        EXPECT_EQ(back.sound, c.closes ? 1 : 0);
        EXPECT_EQ(back.startMaximized, c.closes ? 1 : 0);
        if (c.closes) continue;
        for (int answer : {0, 2, -1}) {
            EXPECT_FALSE(cfg.OnExitPrompt(answer, true));
            back.Load(config);
            EXPECT_EQ(back.sound, 0);
        }
        EXPECT_TRUE(cfg.OnExitPrompt(1, true));
        back.Load(config);
        EXPECT_EQ(back.sound, 1);
        EXPECT_EQ(back.startMaximized, 1);
    }
}

// The dialog's bits: each switch by its own bit, higher bits ignored.
TEST(SettingsDialogBits, EachBitItsOwnSwitch) {
    struct Case {
        int bits;
        long sound, top, flash;
    } const cases[] = {
        {0, 0, 0, 0}, {1, 1, 0, 0}, {2, 0, 1, 0}, {3, 1, 1, 0},  {4, 0, 0, 1},
        {6, 0, 1, 1}, {7, 1, 1, 1}, {8, 0, 0, 0}, {15, 1, 1, 1}, {-1, 1, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bits);
        table::TableSettings s;
        s.ApplyDialogBits(c.bits);
        EXPECT_EQ(s.sound, c.sound);
        EXPECT_EQ(s.windowTop, c.top);
        EXPECT_EQ(s.windowFlash, c.flash);
        EXPECT_EQ(s.DialogBits(), c.bits & 7);
    }
    table::TableSettings fromFile;
    fromFile.sound = 2;  // a value of the file that is not 0 counts as on in the dialog
    fromFile.windowTop = -1;
    fromFile.windowFlash = 0;
    EXPECT_EQ(fromFile.DialogBits(), 3);
}

}  // namespace

namespace {

// The bytes of a file the table makes, and saving over the file as it stands: named in the
// program's Windows form, read-only, or a link to the real file. The new content is always
// sound 1, top 0, flash 1, maximised 0; a file that cannot be written keeps its old bytes.
TEST_F(SettingsFixture, SavingOverTheFileAsItStands) {
    const std::string old = "[WEB]\nURL=x\n[GAME]\nSND=0\n";
    const std::string fresh = "[GAME]\nSND = 1\nWNDTOP = 0\nWNDFLASH = 1\nMAXWND = 0\n";
    const std::string over =
        "[WEB]\nURL = x\n\n\n[GAME]\nSND = 1\nWNDTOP = 0\nWNDFLASH = 1\nMAXWND = 0\n";
    std::string windowsForm = "C:" + config;
    std::replace(windowsForm.begin(), windowsForm.end(), '/', '\\');
    const std::string real = dir + "/real.ini";
    enum Setup { kNone, kOld, kReadOnly, kLink };
    struct Case {
        const char* name;
        Setup setup;
        bool windows;  // saved through the Windows form of the path
    } const cases[] = {
        {"no file", kNone, false},
        {"no file, Windows form", kNone, true},
        {"over a file", kOld, false},
        {"over a file, Windows form", kOld, true},
        {"over a read-only file", kReadOnly, false},
        {"over a link", kLink, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::error_code ec;
        fs::remove(config, ec);
        fs::remove(real, ec);
        if (c.setup == kOld || c.setup == kReadOnly) Write(old);
        if (c.setup == kReadOnly) fs::permissions(config, fs::perms::owner_read);
        if (c.setup == kLink) {
            std::ofstream(real, std::ios::binary) << old;
            fs::create_symlink(real, config);
        }
        // Root may write a read-only file; anyone else may not.
        const bool writable = std::ofstream(config, std::ios::app).is_open();
        table::TableSettings s;
        EXPECT_EQ(s.Save(c.windows ? windowsForm : config), writable);
        EXPECT_EQ(Read(), !writable ? old : c.setup == kNone ? fresh : over);
        EXPECT_FALSE(fs::exists(config + ".new"));
        if (c.setup == kReadOnly) {
            EXPECT_EQ(fs::status(config).permissions() & fs::perms::all, fs::perms::owner_read);
        }
        if (c.setup == kLink) {
            EXPECT_TRUE(fs::is_symlink(config));
        }
        fs::permissions(config, fs::perms::owner_all, ec);
    }
}

}  // namespace

namespace {

// Another program of the same folder saving at the same moment: it has its new file beside
// Config.ini open and half written when this table saves. The table's save must neither
// write into that file nor move it; the file left in place is this table's, whole.
TEST_F(SettingsFixture, SavingWhileAnotherWriterIsHalfWay) {
    const std::string fresh = "[GAME]\nSND = 1\nWNDTOP = 0\nWNDFLASH = 1\nMAXWND = 0\n";
    const std::string half(100, 'x');
    for (const char* name : {".new", ".new.saving", ".saving"}) {
        SCOPED_TRACE(name);
        std::error_code ec;
        fs::remove(config, ec);
        const std::string theirs = config + name;
        std::FILE* other = std::fopen(theirs.c_str(), "wb");
        ASSERT_NE(other, nullptr);
        ASSERT_EQ(std::fwrite(half.data(), 1, half.size(), other), half.size());
        ASSERT_EQ(std::fflush(other), 0);
        table::TableSettings s;
        EXPECT_TRUE(s.Save(config));
        // The other writer goes on where it was, then closes.
        ASSERT_GE(std::fputs("tail\n", other), 0);
        ASSERT_EQ(std::fclose(other), 0);
        EXPECT_EQ(Read(), fresh);
        std::ifstream in(theirs, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), half + "tail\n");
        fs::remove(theirs, ec);
    }
    // Nothing of the table's own is left beside the file.
    int files = 0;
    for (const auto& entry : fs::directory_iterator(dir)) {
        (void)entry;
        ++files;
    }
    EXPECT_EQ(files, 1);
}

}  // namespace
