// The resource description, names and lookups, pending resources and their progress.
#include <gtest/gtest.h>

#include <cstring>

#include <zip.h>

#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/EnginePools.h"
#include "engine/core/Packs.h"
#include "engine/core/XmlReader.h"
#include "engine/gfx/TextureHandles.h"
#include "engine/res/ResourceManager.h"
#include "platform/win/HeadlessBackend.h"
#include "platform/win/Message.h"
#include "platform/win/Window.h"
#include "tests/engine/gfx/ImageFiles.h"
#include "tests/engine/res/ResTestSupport.h"

using namespace core;
using namespace gfx;
using namespace res;

namespace {

using restest::FakeObjects;

// Descriptions are given to a ResourceManager as XML, and the tests check what can then be found,
// what was logged and which progress messages a window got. The first fixture uses fake loaders
// whose textures are small text files, so a width tells which file a name led to. Progress adds a
// headless window that records messages in g_progress, and PicturesInAdvance changes to the
// engine's loaders with real PNG files and worker threads. The fake counters, the texture pool and
// the attached packs are shared by the whole process, so tests compare against earlier counts or
// clean up after themselves.
class Description : public ::testing::Test {
protected:
    Description() : manager_(CreateXmlReader(), FakeObjects::Loaders()) {
        program_.Write("a.tex", "TEX 10 20");
        program_.Write("b.tex", "TEX 30 40");
        program_.Write("fx.wav", "SND");
        program_.Write("raw.txt", "raw bytes");
    }
    // A nonzero length marks the first argument as XML text; the tests that pass 0 give a file
    // name instead. With lazy true a texture can be found at once, with false it stays pending
    // until a load step reaches it.
    bool Load(const std::string& xml, bool lazy = true) {
        return manager_.LoadDescription(xml.c_str(), static_cast<int>(xml.size()), nullptr, lazy);
    }
    // False covers more than an unknown name: Find also gives null for an entry still pending and
    // for one whose object could not be loaded.
    bool Has(int type, const char* name) { return manager_.Find(type, name) != nullptr; }

    // Declared before manager_, so the directory and the log exist before the manager is built and
    // go only after it has released its objects.
    restest::ScratchProgram program_;
    ResourceManager manager_;
};

TEST(ResourceNames, QualifyAndValidate) {
    // Only a name without a dot gets the PUBLIC prefix; a dot anywhere, even in first place,
    // leaves it as it is.
    EXPECT_EQ(QualifyResourceName("cardface"), "PUBLIC.cardface");
    EXPECT_EQ(QualifyResourceName("game.cardface"), "game.cardface");
    EXPECT_EQ(QualifyResourceName(".x"), ".x");
    // The last three cases are double-byte text. A 0x5C that follows the lead byte 0x81 is half of
    // a character and is accepted, although alone it would be a backslash. In the last case the
    // pair is consumed first and the backslash after it is a real one, so the name is refused. The
    // split literal keeps the "b" from being read as part of the hex escape.
    struct Case {
        const char* part;
        bool valid;
    } cases[] = {
        {"buttonclose", true},
        {"", false},
        {"a.b", false},
        {"a/b", false},
        {"a\\b", false},
        {"\xB1\xED", true},
        {"a\x81\x5C"
         "b",
         true},
        {"\x81\x5C\\", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsValidResourceName(c.part), c.valid) << c.part;
    // 0 to 4 are the valid types, and 0 has a name of its own; a number on either side of the
    // range gives "invalid".
    EXPECT_STREQ(ResourceTypeName(0), "unknown");
    EXPECT_STREQ(ResourceTypeName(4), "stream");
    EXPECT_STREQ(ResourceTypeName(5), "invalid");
    EXPECT_STREQ(ResourceTypeName(-1), "invalid");
}

TEST_F(Description, NamespacesAndThePublicDefault) {
    // Both blocks use the same resname, so only the namespace tells them apart: the block without
    // a name goes to PUBLIC. The second block also shows that element and attribute names are
    // matched without regard to case.
    ASSERT_TRUE(Load(R"(<resources><texture resname="cardface" filename="a.tex"/></resources>
                        <RESOURCES name="game"><Texture ResName="cardface" FileName="b.tex"/>
                        </RESOURCES>)"));
    EXPECT_EQ(FakeObjects::Width(
                  static_cast<HTEXTURE>(manager_.Find(kResourceTexture, "cardface")->object)),
              10);
    // The short and the qualified form must lead to the same entry, not to two copies.
    EXPECT_EQ(manager_.Find(kResourceTexture, "PUBLIC.cardface"),
              manager_.Find(kResourceTexture, "cardface"));
    ResourceSource* game = manager_.Find(kResourceTexture, "game.cardface");
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(FakeObjects::Width(static_cast<HTEXTURE>(game->object)), 30);
    // Case matters in the maps; only the one-entry cache compares without it.
    EXPECT_EQ(manager_.Find(kResourceTexture, "GAME.cardface"), game);
    // This lookup replaces the cached entry. The next line therefore has to go to the maps, where
    // the upper-case namespace is not found.
    EXPECT_TRUE(Has(kResourceTexture, "cardface"));
    EXPECT_FALSE(Has(kResourceTexture, "GAME.cardface"));
    // Entries are kept by type, so a texture's name means nothing among the effects. Empty names,
    // null and types out of range give null.
    EXPECT_FALSE(Has(kResourceEffect, "game.cardface"));
    EXPECT_FALSE(Has(kResourceTexture, ""));
    EXPECT_FALSE(Has(kResourceTexture, nullptr));
    EXPECT_FALSE(Has(7, "cardface"));
}

TEST_F(Description, BadDuplicateAndIncompleteEntriesAreLoggedAndSkipped) {
    // A duplicate or an illegal name costs only its own entry, so "two" is still read after
    // "bad.name". An entry lacking its filename or resname ends the reading of its type: "three"
    // stops the textures before "four", and the nameless animation stops the animations before
    // "never".
    ASSERT_TRUE(Load(R"(<resources name="game">
        <texture resname="one" filename="a.tex"/>
        <texture resname="one" filename="b.tex"/>
        <texture resname="bad.name" filename="a.tex"/>
        <texture resname="two" filename="b.tex"/>
        <texture resname="three"/>
        <texture resname="four" filename="a.tex"/>
        <effect resname="click" filename="fx.wav"/>
        <animation filename="x.xml"/>
        <animation resname="never" filename="x.xml"/>
        <resource resname="notes" filename="raw.txt"/>
      </resources>)"));
    EXPECT_EQ(FakeObjects::Width(
                  static_cast<HTEXTURE>(manager_.Find(kResourceTexture, "game.one")->object)),
              10);  // the first stays
    EXPECT_TRUE(Has(kResourceTexture, "game.two"));
    EXPECT_FALSE(Has(kResourceTexture, "game.four"));  // after the incomplete one
    EXPECT_TRUE(Has(kResourceEffect, "game.click"));   // other types go on
    // Exists tells whether the name is registered without needing its object. Find would prove
    // nothing here, because x.xml was not written and could not load anyway.
    EXPECT_FALSE(manager_.Exists(kResourceAnimation, "game.never"));
    ResourceSource* raw = manager_.Find(kResourceRaw, "game.notes");
    ASSERT_NE(raw, nullptr);
    // For a raw resource, object holds the address of the file's bytes, and size gives their
    // length, here 9.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(raw->object), raw->size), "raw bytes");
    EXPECT_TRUE(program_.Logged(
        "资源管理器中存在相同名称的texture类型资源! Resname = \"game.one\", Filename = \"b.tex\""));
    // The bare resname is logged here, while the duplicate above is logged with its namespace: the
    // name is checked before it is qualified, as the dot of "game." would otherwise make every
    // name illegal.
    EXPECT_TRUE(program_.Logged(
        "Resources in the name contains illegal characters '\".\",\"/\",\"\\\"'! Resname = "
        "\"bad.name\", Filename = \"a.tex\""));
    EXPECT_TRUE(program_.Logged("加载资源信息时遇到无效文件名或无效资源名!"));
}

TEST_F(Description, IllegalNamespaceFailsButKeepsEarlierEntries) {
    // The slash in the second namespace fails the whole call, yet the first block was registered
    // by then and is not taken back.
    EXPECT_FALSE(Load(R"(<resources name="ok"><texture resname="t" filename="a.tex"/></resources>
                         <resources name="b/ad"><texture resname="u" filename="a.tex"/></resources>)"));
    EXPECT_TRUE(Has(kResourceTexture, "ok.t"));
    EXPECT_FALSE(manager_.Exists(kResourceTexture, "b/ad.u"));
    EXPECT_TRUE(program_.Logged("Resource Name Space = \"b/ad\""));
}

TEST_F(Description, UnreadableDescriptionsFail) {
    // The first text breaks off inside a tag, and the number in its log line is the length of the
    // text: 11 characters for <resources> and 8 for <texture. The second is well-formed XML, but
    // its root is not a resources element.
    struct Case {
        const char* text;
        const char* log;
    } cases[] = {
        {"<resources><texture", "XML Loading string parser failure![19]"},
        {"<animation/>", "XML Loading document parser failure![resources note error]"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(Load(c.text)) << c.text;
        EXPECT_TRUE(program_.Logged(c.log)) << c.log;
    }
    // With length 0 the text is taken as a file name, and the log shows the full path that was
    // tried.
    EXPECT_FALSE(manager_.LoadDescription("missing.xml", 0, nullptr, true));
    EXPECT_TRUE(program_.Logged(std::string("XML Loading document parser failure![") +
                                MakeAppPath("missing.xml") + "]"));
}

// A description of 50,000 nested elements (a few hundred kilobytes) is refused with a line
// that says why, from memory and from a file.
TEST_F(Description, DeeplyNestedDescriptionIsRefused) {
    // The text is well formed, with each opening tag closed, so its depth alone is the reason for
    // refusing it.
    std::string text = "<resources>";
    for (int i = 0; i < 50000; ++i) text += "<texture>";
    for (int i = 0; i < 50000; ++i) text += "</texture>";
    text += "</resources>";
    EXPECT_FALSE(Load(text));
    // As for other parse failures, text from memory is identified by its length and a file by its
    // path.
    EXPECT_TRUE(
        program_.Logged("XML Loading string parser failure![" + std::to_string(text.size()) + "]"));
    program_.Write("deep.xml", text);
    EXPECT_FALSE(manager_.LoadDescription("deep.xml", 0, nullptr, true));
    EXPECT_TRUE(program_.Logged(std::string("XML Loading document parser failure![") +
                                MakeAppPath("deep.xml") + "]"));
    EXPECT_TRUE(program_.Logged("XML document nests its elements deeper than 256 levels"));
}

TEST_F(Description, FileDescriptionResolvesNamesBesideIt) {
    // The description names only "inner.tex", and that file exists only below data, so finding the
    // texture shows that the directory was put in front.
    program_.Write("data/desc.xml",
                   R"(<resources><texture resname="t" filename="inner.tex"/></resources>)");
    program_.Write("data/inner.tex", "TEX 5 6");
    ASSERT_TRUE(manager_.LoadDescription("data/desc.xml", 0, nullptr, true));
    ResourceSource* t = manager_.Find(kResourceTexture, "t");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->fileName, "data/inner.tex");  // the directory of the path as given
}

TEST_F(Description, NotLazyTexturesWaitForThePendingLoad) {
    // "b" is listed before "a" on purpose, to show that pending textures load in name order and
    // not in the order of the description.
    ASSERT_TRUE(Load(R"(<resources><texture resname="b" filename="b.tex"/>
        <texture resname="a" filename="a.tex"/><effect resname="e" filename="fx.wav"/>
        </resources>)",
                     false));
    EXPECT_EQ(manager_.GetPendingCount(), 2);
    // A pending entry is registered, so Exists sees it, but Find does not return it until its step
    // has run.
    EXPECT_TRUE(manager_.Exists(kResourceTexture, "PUBLIC.a"));
    EXPECT_FALSE(Has(kResourceTexture, "a"));
    EXPECT_TRUE(Has(kResourceEffect, "e"));  // effects are never pending
    // A step loads one item and returns how many are left: 1 and then 0 for these two textures.
    EXPECT_EQ(manager_.LoadPendingStep(), 1);
    EXPECT_TRUE(Has(kResourceTexture, "a"));  // name order
    EXPECT_FALSE(Has(kResourceTexture, "b"));
    EXPECT_EQ(manager_.LoadPendingStep(), 0);
    EXPECT_TRUE(Has(kResourceTexture, "b"));
}

TEST_F(Description, FailedPendingStepEmptiesThatList) {
    // "a" comes first by name and has no file. "b" could be loaded, but it is dropped along with
    // the failed item.
    ASSERT_TRUE(Load(R"(<resources><texture resname="a" filename="nothing.tex"/>
        <texture resname="b" filename="b.tex"/></resources>)",
                     false));
    // -1 reports the failure, which keeps it apart from 0, the result when the last item has
    // loaded. Nothing stays pending, so a caller looping on the count does not meet the same
    // failure again.
    EXPECT_EQ(manager_.LoadPendingStep(), -1);
    EXPECT_EQ(manager_.GetPendingCount(), 0);
    EXPECT_FALSE(Has(kResourceTexture, "b"));
}

TEST_F(Description, AddResourceRefusesDuplicatesAndBadTypes) {
    // The source is handed over by unique_ptr, so the caller keeps no pointer to it, whether the
    // call accepts or refuses it.
    EXPECT_TRUE(manager_.AddResource(kResourceEffect, "x.e",
                                     std::make_unique<ResourceSource>("fx.wav"), true));
    EXPECT_FALSE(manager_.AddResource(kResourceEffect, "x.e",
                                      std::make_unique<ResourceSource>("fx.wav"), true));
    EXPECT_TRUE(program_.Logged("添加资源错误,资源管理器中已存在名为[x.e]的资源!"));
    EXPECT_FALSE(manager_.AddResource(9, "x.q", std::make_unique<ResourceSource>("q.bin"), true));
    EXPECT_TRUE(program_.Logged("Resource type error! -> {x.q}{q.bin}"));
    // A null source is refused even though the name is new and the type valid.
    EXPECT_FALSE(manager_.AddResource(kResourceEffect, "x.n", nullptr, true));
}

TEST_F(Description, MemorySourcesAreNeverReadFromFiles) {
    // The marker name says that there is no file to read. The entry can be registered, but a
    // lookup has nothing to load it from and gives null.
    ASSERT_TRUE(manager_.AddResource(kResourceTexture, "m.t",
                                     std::make_unique<ResourceSource>(kMemoryResourceName), true));
    EXPECT_FALSE(Has(kResourceTexture, "m.t"));
    ResourceSource s(kMemoryResourceName);
    // The bytes are passed directly, with 7 as the length of "TEX 3 4", so the marker is no
    // obstacle here.
    EXPECT_TRUE(manager_.LoadSource(kResourceTexture, "m.u", s, "TEX 3 4", 7));
    EXPECT_EQ(FakeObjects::Height(static_cast<HTEXTURE>(s.object)), 4);
    // s belongs to the test and was not added to the manager, so its texture has to be released by
    // hand.
    FakeObjects::FreeTexture(static_cast<HTEXTURE>(s.object));
}

TEST_F(Description, DestructionReleasesEveryObject) {
    // The counters belong to one object shared by all tests, so only the difference from here on
    // counts.
    const int freedBefore = FakeObjects::Get().texturesFreed;
    const int soundsBefore = FakeObjects::Get().soundsFreed;
    {
        // A manager of its own in an inner block, so that its destructor has run before the
        // counters are compared.
        ResourceManager m(CreateXmlReader(), FakeObjects::Loaders());
        const std::string xml = R"(<resources><texture resname="a" filename="a.tex"/>
            <texture resname="b" filename="b.tex"/><effect resname="e" filename="fx.wav"/>
            <stream resname="s" filename="fx.wav"/></resources>)";
        ASSERT_TRUE(m.LoadDescription(xml.c_str(), static_cast<int>(xml.size()), nullptr, false));
        ASSERT_EQ(m.LoadPendingStep(), 1);  // a loaded, b still pending
        // Both are looked up so that each certainly holds a sound when the manager is destroyed.
        ASSERT_NE(m.Find(kResourceEffect, "e"), nullptr);
        ASSERT_NE(m.Find(kResourceStream, "s"), nullptr);
    }
    // One texture, because "b" was still pending and had no object to release; two sounds, one
    // from the effect and one from the stream.
    EXPECT_EQ(FakeObjects::Get().texturesFreed - freedBefore, 1);
    EXPECT_EQ(FakeObjects::Get().soundsFreed - soundsBefore, 2);
}

// A pack holding one entry, enciphered with the password.
void WritePack(const std::string& path, const std::string& entry, const std::string& bytes,
               const char* password) {
    int error = 0;
    zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(z, nullptr);
    // The last argument 0 leaves the buffer with the caller. libzip reads it only when the archive
    // is closed, so bytes must stay alive until then.
    zip_source_t* src = zip_source_buffer(z, bytes.data(), bytes.size(), 0);
    const zip_int64_t index = zip_file_add(z, entry.c_str(), src, ZIP_FL_ENC_GUESS);
    ASSERT_GE(index, 0);
    // Encryption is set for each entry by its index, and before the close, which does the actual
    // writing.
    ASSERT_EQ(
        zip_file_set_encryption(z, static_cast<zip_uint64_t>(index), ZIP_EM_TRAD_PKWARE, password),
        0);
    ASSERT_EQ(zip_close(z), 0);
}

TEST_F(Description, PacketsAreAttachedWithTheDescriptionsPassword) {
    WritePack(program_.Dir() + "/extra.dat", "packed/c.tex", "TEX 7 8", "secret");
    // A pack that cannot be attached is logged and the next packet is tried; an empty filename
    // ends the packets, so never.dat is not even attempted. The texture asks for PACKED\C.TEX
    // while the pack holds packed/c.tex: lookups in a pack ignore case and the kind of slash.
    const std::string xml = R"(<resources><packet filename="extra.dat"/>
        <packet filename="none.dat"/><packet filename=""/><packet filename="never.dat"/>
        <texture resname="c" filename="PACKED\C.TEX"/></resources>)";
    ASSERT_TRUE(
        manager_.LoadDescription(xml.c_str(), static_cast<int>(xml.size()), "secret", true));
    ResourceSource* c = manager_.Find(kResourceTexture, "c");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(FakeObjects::Width(static_cast<HTEXTURE>(c->object)), 7);
    EXPECT_TRUE(program_.Logged("Can't attach pack from 'none.dat'!"));
    EXPECT_FALSE(program_.Logged("never.dat"));
    // The pack list does not belong to the manager, so without this call the pack would stay
    // attached for the tests that follow.
    DetachAllPacks();
}

// Records the progress messages a window receives.
std::vector<std::pair<WPARAM, LPARAM>> g_progress;
LRESULT ProgressProc(HWND hwnd, UINT message, WPARAM w, LPARAM l) {
    // 1124 is the number the tests give to LoadPending; other messages pass through unrecorded.
    if (message == 1124) g_progress.emplace_back(w, l);
    return DefWindowProcA(hwnd, message, w, l);
}

HWND MakeProgressWindow() {
    // The class is registered once for the process, at the first call, since registering the same
    // name again would fail.
    static const bool registered = [] {
        WNDCLASSEXA wc;
        wc.lpfnWndProc = ProgressProc;
        wc.lpszClassName = "ResProgress";
        return RegisterClassExA(&wc) != 0;
    }();
    EXPECT_TRUE(registered);
    return CreateWindowExA(0, "ResProgress", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                           nullptr);
}

void PumpAll(HWND hwnd) {
    // Only messages of the calling thread are fetched, so this has to run on the thread that made
    // the window. It returns as soon as the queue is empty.
    MSG msg;
    while (PeekMessageA(&msg, hwnd, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
}

class Progress : public Description {
protected:
    // The backend has to be in place before a window is made, and the list is global, so it still
    // holds the messages of the test before.
    void SetUp() override {
        platform::HeadlessBackend::Install();
        g_progress.clear();
        program_.Write("anim.xml",
                       R"(<animation><aniframe texture="a" bounds="0,0,1,1"/></animation>)");
    }
    // Three pending items in all; the animation takes its frame from texture "a".
    static constexpr char kTwoTexturesOneAnimation[] =
        R"(<resources><texture resname="a" filename="a.tex"/><texture resname="b" filename="b.tex"/>
           <animation resname="m" filename="anim.xml"/></resources>)";
};

// Loading from a thread other than the window's: nothing waits for the window in the loading
// thread's queue, so every item is reported.
TEST_F(Progress, EveryItemIsReportedWhenNothingWaits) {
    ASSERT_TRUE(Load(kTwoTexturesOneAnimation, false));
    HWND window = MakeProgressWindow();
    bool ok = false;
    // The thread has ended before anything is pumped, so ok can be read without a race and the
    // posted messages are all waiting in the window's queue.
    std::thread([&] { ok = manager_.LoadPending(window, 1124); }).join();
    PumpAll(window);
    EXPECT_TRUE(ok);
    // The first value is the stage: 0 for the start, 1 for an item, 2 for the end. For an item the
    // second value holds the total in its low 16 bits and the index above them, so 3 + 65536 is
    // item 1 of 3.
    const std::vector<std::pair<WPARAM, LPARAM>> expected = {
        {0, 0}, {1, 3}, {1, 3 + 65536}, {1, 3 + 131072}, {2, 0}};
    EXPECT_EQ(g_progress, expected);
    EXPECT_TRUE(Has(kResourceTexture, "a"));
    EXPECT_EQ(manager_.GetPendingCount(), 0);
    DestroyWindow(window);
}

// On the window's own thread a waiting message is dispatched instead of reporting an item.
TEST_F(Progress, WaitingMessageIsDispatchedInsteadOfAnItem) {
    ASSERT_TRUE(Load(kTwoTexturesOneAnimation, false));
    HWND window = MakeProgressWindow();
    ASSERT_TRUE(manager_.LoadPending(window, 1124));
    PumpAll(window);
    // The start message is waiting when item 0 is due, so it is dispatched and item 0 goes
    // unreported. The queue is then empty and item 1 is reported; that message is waiting at item
    // 2, which goes unreported in turn. All three items are still loaded.
    const std::vector<std::pair<WPARAM, LPARAM>> expected = {{0, 0}, {1, 3 + 65536}, {2, 0}};
    EXPECT_EQ(g_progress, expected);
    EXPECT_EQ(manager_.GetPendingCount(), 0);
    DestroyWindow(window);
}

TEST_F(Progress, FailureIsReportedAndNoMessagesWithoutAWindow) {
    ASSERT_TRUE(Load(R"(<resources><texture resname="a" filename="a.tex"/>
        <texture resname="z" filename="missing.tex"/></resources>)",
                     false));
    HWND window = MakeProgressWindow();
    bool ok = true;
    std::thread([&] { ok = manager_.LoadPending(window, 1124); }).join();
    PumpAll(window);
    EXPECT_FALSE(ok);
    // "a" is reported as item 0 of 2, then "z" fails and stage 3 closes the list in place of stage
    // 2. What was loaded before the failure stays.
    const std::vector<std::pair<WPARAM, LPARAM>> expected = {{0, 0}, {1, 2}, {3, 0}};
    EXPECT_EQ(g_progress, expected);
    EXPECT_TRUE(Has(kResourceTexture, "a"));
    EXPECT_EQ(manager_.GetPendingCount(), 0);

    g_progress.clear();
    // The same manager takes another description after a failed loading and loads it normally.
    ASSERT_TRUE(Load(R"(<resources><texture resname="b" filename="b.tex"/></resources>)", false));
    EXPECT_TRUE(manager_.LoadPending(window, 1000));  // numbers up to 1024 post nothing
    // Nothing is pending any more at this point, and loading an empty list counts as success.
    EXPECT_TRUE(manager_.LoadPending(nullptr, 1124));
    PumpAll(window);
    EXPECT_TRUE(g_progress.empty());
    DestroyWindow(window);
}

// With the engine's loaders the pictures loaded in advance are decoded on worker threads,
// started by the loading itself or ahead of it; each still lands under its own name and is
// reported in order. A picture that cannot be decoded or read fails the loading after the
// ones before it, and the rest are dropped.
class PicturesInAdvance : public Progress {
protected:
    void SetUp() override {
        Progress::SetUp();
        ASSERT_TRUE(InitEnginePools());
        // The pool is shared by the process, so the tests count their textures from this base. It
        // can only be read once the pools exist.
        baseTextures_ = TexturePool().Count();
    }
    // Six grey pictures, the one named i i+1 pixels wide; `broken` becomes bytes that are
    // not a picture, `missing` a file that is not there.
    std::string Description(int broken = -1, int missing = -1) {
        std::string xml = "<resources>";
        // The widths run from 1 for "a" to 6 for "f", so a picture that landed under another's
        // name would show at once.
        for (int i = 0; i < 6; ++i) {
            const std::string name = std::string(1, static_cast<char>('a' + i));
            const testimg::Bytes png = testimg::Png(
                {i + 1, 2, 0, 8}, {testimg::Bytes(i + 1, 0x40), testimg::Bytes(i + 1, 0x80)});
            const std::string file = name + ".png";
            // Both kinds of failure are still listed in the XML; a missing file is simply not
            // written.
            if (i == broken)
                program_.Write(file, "not a picture");
            else if (i != missing)
                program_.Write(file, std::string(png.begin(), png.end()));
            xml += "<texture resname=\"" + name + "\" filename=\"" + file + "\"/>";
        }
        return xml + "</resources>";
    }
    // ahead: the decoding is started before the loading (and `more`, when given, registered
    // in between).
    bool Run(const std::string& xml, bool ahead = false, const std::string& more = {}) {
        engine_ = std::make_unique<ResourceManager>(CreateXmlReader(), EngineResourceLoaders());
        EXPECT_TRUE(engine_->LoadDescription(xml.c_str(), xml.size(), nullptr, false));
        // The decoding starts from the pending list as it stands now, so registering `more`
        // afterwards changes the list under it.
        if (ahead) engine_->ReadPendingAhead();
        if (!more.empty()) {
            EXPECT_TRUE(engine_->LoadDescription(more.c_str(), more.size(), nullptr, false));
        }
        HWND window = MakeProgressWindow();
        bool ok = false;
        // Run on another thread so that no waiting window message takes the place of an item's
        // report.
        std::thread([&] { ok = engine_->LoadPending(window, 1124); }).join();
        PumpAll(window);
        DestroyWindow(window);
        return ok;
    }
    int Width(const char* name) {
        ResourceSource* s = engine_->Find(kResourceTexture, name);
        // 0 means that the name was not found; real pictures are at least 1 wide.
        return s ? GetTextureWidth(static_cast<HTEXTURE>(s->object), 1) : 0;
    }

    std::unique_ptr<ResourceManager> engine_;
    int baseTextures_ = 0;
};

TEST_F(PicturesInAdvance, EachLandsUnderItsNameInOrder) {
    // Starting early may change only the timing, so both rounds have the same messages, widths and
    // texture count to meet.
    for (const bool ahead : {false, true}) {
        SCOPED_TRACE(ahead ? "decoded ahead" : "decoded by the loading");
        g_progress.clear();
        engine_.reset();
        ASSERT_TRUE(Run(Description(), ahead));
        std::vector<std::pair<WPARAM, LPARAM>> expected = {{0, 0}};
        // The shift binds before the or, so the total 6 stays in the low half: item 2 gives 131072
        // + 6.
        for (int i = 0; i < 6; ++i) expected.emplace_back(1, 6 | i << 16);
        expected.emplace_back(2, 0);
        EXPECT_EQ(g_progress, expected);
        for (int i = 0; i < 6; ++i) EXPECT_EQ(Width(std::string(1, 'a' + i).c_str()), i + 1) << i;
        EXPECT_EQ(TexturePool().Count(), baseTextures_ + 6);
        EXPECT_EQ(engine_->GetPendingCount(), 0);
    }
}

// A texture registered after the decoding began ("a2" between "a" and "b" in name order):
// the loading starts over, and every texture, the new one among them, lands in order.
TEST_F(PicturesInAdvance, APendingListChangedAfterTheStartIsLoadedWhole) {
    // Nine pixels wide, a width that none of the six pictures has.
    const testimg::Bytes png = testimg::Png({9, 1, 0, 8}, {testimg::Bytes(9, 0x20)});
    program_.Write("a2.png", std::string(png.begin(), png.end()));
    ASSERT_TRUE(Run(Description(), true,
                    R"(<resources><texture resname="a2" filename="a2.png"/></resources>)"));
    std::vector<std::pair<WPARAM, LPARAM>> expected = {{0, 0}};
    // The total is 7 from the first item on, so the reports follow the changed list and not the
    // one the decoding began with.
    for (int i = 0; i < 7; ++i) expected.emplace_back(1, 7 | i << 16);
    expected.emplace_back(2, 0);
    EXPECT_EQ(g_progress, expected);
    // "b" moved from second to third place, and its width of 2 shows that results are not matched
    // to names by their old position.
    EXPECT_EQ(Width("a"), 1);
    EXPECT_EQ(Width("a2"), 9);
    EXPECT_EQ(Width("b"), 2);
    EXPECT_EQ(Width("f"), 6);
    EXPECT_EQ(TexturePool().Count(), baseTextures_ + 7);  // the first decoding's went
}

// Three animations after the six pictures ("p", "q", "r", the one named i i+3 wide),
// read ahead on the reading thread or by the loading: they land in order after the pictures,
// and one that cannot be parsed fails the loading at its place, logged once, with the ones
// after it never read.
TEST_F(PicturesInAdvance, AnimationsFollowThePicturesAndFailAtTheirPlace) {
    for (const bool ahead : {false, true}) {
        for (const int broken : {-1, 1}) {
            SCOPED_TRACE(testing::Message() << ahead << " " << broken);
            g_progress.clear();
            engine_.reset();
            std::string xml = Description();
            // The closing tag is cut off so that the animations can be appended to the same block;
            // it is put back after the loop.
            xml.erase(xml.size() - std::strlen("</resources>"));
            std::string names;
            for (int i = 0; i < 3; ++i) {
                const std::string name(1, static_cast<char>('p' + i));
                // Well-formed XML with the wrong root element, so the file can be read but not be
                // taken as an animation. With broken at 1 this is "q".
                const std::string script =
                    i == broken
                        ? "<notanimation/>"
                        : "<animation size=\"" + std::to_string(i + 3) +
                              ",1\"><aniframe texture=\"a\" bounds=\"0,0,1,1\"/></animation>";
                program_.Write(name + ".xml", script);
                xml += "<animation resname=\"" + name + "\" filename=\"" + name + ".xml\"/>";
            }
            xml += "</resources>";
            // The log runs through all four rounds, so only what this one adds is examined.
            const std::string before = program_.Log();
            EXPECT_EQ(Run(xml, ahead), broken < 0);
            // With "q" broken, 7 items land: the six pictures and "p".
            const int loaded = broken < 0 ? 9 : 6 + broken;
            std::vector<std::pair<WPARAM, LPARAM>> expected = {{0, 0}};
            for (int i = 0; i < loaded; ++i) expected.emplace_back(1, 9 | i << 16);
            expected.emplace_back(broken < 0 ? 2 : 3, 0);
            EXPECT_EQ(g_progress, expected);
            for (int i = 0; i < 3; ++i) {
                const std::string name = "PUBLIC." + std::string(1, static_cast<char>('p' + i));
                ResourceSource* found = engine_->Find(kResourceAnimation, name.c_str());
                const bool landed = broken < 0 || i < broken;
                ASSERT_EQ(found != nullptr, landed) << name;
                if (landed) {
                    // An animation's object is the address of its AnimationData; the width comes
                    // from the size attribute, 3 for "p" up to 5 for "r".
                    EXPECT_EQ(reinterpret_cast<AnimationData*>(found->object)->GetWidth(), i + 3);
                }
            }
            const std::string added = program_.Log().substr(before.size());
            // Counting the mentions of "q" makes sure that a failure met while reading ahead is
            // not logged again when the loading reaches it.
            std::size_t lines = 0;
            for (std::size_t at = added.find("PUBLIC.q"); at != std::string::npos;
                 at = added.find("PUBLIC.q", at + 1))
                ++lines;
            EXPECT_EQ(lines, broken == 1 ? 1u : 0u) << added;
            EXPECT_EQ(added.find("PUBLIC.r"), std::string::npos);  // never read after the failure
        }
    }
}

// Decoding ahead, then destroying the manager without loading: nothing is added or kept.
TEST_F(PicturesInAdvance, DecodingAheadWithoutLoadingLeavesNothing) {
    engine_ = std::make_unique<ResourceManager>(CreateXmlReader(), EngineResourceLoaders());
    const std::string xml = Description();
    ASSERT_TRUE(engine_->LoadDescription(xml.c_str(), xml.size(), nullptr, false));
    engine_->ReadPendingAhead();
    // Starting the decoding takes nothing off the pending list; only the loading does.
    EXPECT_EQ(engine_->GetPendingCount(), 6);
    EXPECT_EQ(Width("a"), 0);  // still pending: not found
    // Destroyed without LoadPending to collect the results, so whatever was decoded has to go with
    // the manager.
    engine_.reset();
    EXPECT_EQ(TexturePool().Count(), baseTextures_);
}

TEST_F(PicturesInAdvance, AFailureKeepsThoseBeforeAndDropsTheRest) {
    // failsAt is the index of the first bad picture in name order, and so also the number that
    // land. With "e" broken and "b" missing it is 1, whichever worker meets its failure first;
    // with "a" broken nothing lands.
    struct Case {
        int broken, missing, failsAt;
        bool ahead;
    } cases[] = {{2, -1, 2, false}, {-1, 3, 3, false}, {0, -1, 0, false}, {-1, 5, 5, false},
                 {4, 1, 1, false},  {2, -1, 2, true},  {-1, 3, 3, true},  {4, 1, 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.broken << " " << c.missing << " " << c.ahead);
        g_progress.clear();
        engine_.reset();
        ASSERT_EQ(TexturePool().Count(), baseTextures_);  // the last run's went with it
        // Files of the round before would otherwise still be there, and a picture meant to be
        // missing would be found.
        for (int i = 0; i < 6; ++i)
            std::filesystem::remove(program_.Dir() + "/" + std::string(1, 'a' + i) + ".png");
        EXPECT_FALSE(Run(Description(c.broken, c.missing), c.ahead));
        std::vector<std::pair<WPARAM, LPARAM>> expected = {{0, 0}};
        for (int i = 0; i < c.failsAt; ++i) expected.emplace_back(1, 6 | i << 16);
        expected.emplace_back(3, 0);
        EXPECT_EQ(g_progress, expected);
        // A picture after the failure may already have been decoded, but it must be neither
        // findable nor, as the count below shows, left in the pool.
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(Width(std::string(1, 'a' + i).c_str()), i < c.failsAt ? i + 1 : 0) << i;
        EXPECT_EQ(TexturePool().Count(), baseTextures_ + c.failsAt);
        EXPECT_EQ(engine_->GetPendingCount(), 0);
    }
}

}  // namespace
