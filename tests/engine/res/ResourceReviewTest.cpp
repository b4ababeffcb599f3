// Resource names, the description's registration rules and log lines, lookups with their
// cache, loading of sources, pending resources and their progress messages.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/core/Packs.h"
#include "engine/core/XmlReader.h"
#include "engine/res/ResourceManager.h"
#include "platform/win/HeadlessBackend.h"
#include "platform/win/Message.h"
#include "platform/win/Window.h"
#include "tests/engine/res/ResTestSupport.h"
#include "tools/packer/PackWriter.h"

using namespace core;
using namespace res;

namespace {

using Objects = restest::FakeObjects;

// A name that already holds a dot comes back unchanged, even when nothing follows the dot, as in
// "x."; a name without one gets "PUBLIC." in front. The empty name thus turns into the bare prefix
// "PUBLIC.", so emptiness has to be caught by a separate check.
TEST(ReviewNames, QualifyValidateAndTypeNames) {
    const std::pair<const char*, const char*> qualified[] = {
        {"cardface", "PUBLIC.cardface"},
        {"game.cardface", "game.cardface"},
        {"a.b.c", "a.b.c"},
        {"x.", "x."},
        {"", "PUBLIC."},
        {"\xC5\xC6", "PUBLIC.\xC5\xC6"},
    };
    for (const auto& [in, out] : qualified) EXPECT_EQ(QualifyResourceName(in), out) << in;

    // 0x81 0x5C is one double-byte character whose second byte is the backslash.
    const std::pair<const char*, bool> valid[] = {
        {"snd_start", true},     {"", false},     {".", false},
        {"a/", false},           {"\\a", false},  {"\x81\x5C", true},
        {"\x81\x5C\x5C", false}, {"a\x81", true}, {"\xC5\xC6.x", false},
        {"UPPER", true},
    };
    // The check has to walk characters, not bytes. In 81 5C 5C the first two bytes form one
    // character and the third is a real backslash, so the name is refused, while 81 5C alone
    // passes. A lead byte with nothing after it, as in "a\x81", is accepted, and a dot after a
    // double-byte character is still found.
    for (const auto& [part, ok] : valid) EXPECT_EQ(IsValidResourceName(part), ok) << part;

    // The table runs one step past both ends of the range 0 to 4, so -1 and 5 must give a name
    // instead of reading outside the list. Type 0 is a usable type, the one that resource elements
    // register under, although its name here reads "unknown".
    const std::pair<int, const char*> names[] = {{-1, "invalid"},  {0, "unknown"}, {1, "texture"},
                                                 {2, "animation"}, {3, "effect"},  {4, "stream"},
                                                 {5, "invalid"}};
    // EXPECT_STREQ compares the characters; EXPECT_EQ on two C strings would compare the pointers.
    for (const auto& [type, name] : names) EXPECT_STREQ(ResourceTypeName(type), name) << type;
}

// Each test gets its own instance, hence a fresh set of scratch files and an empty manager. Names
// registered by one test cannot turn up as duplicates in the next.
class ReviewManager : public ::testing::Test {
protected:
    // The fake textures take width and height from their text, so "TEX 10 20" is 10 wide and 20
    // high. Tests use this to tell which file was read: width 10 means a.tex and width 3 means
    // b.tex. No file is read while the manager is built, so writing them in the constructor body
    // is early enough.
    ReviewManager() : manager_(CreateXmlReader(), Objects::Loaders()) {
        program_.Write("a.tex", "TEX 10 20");
        program_.Write("b.tex", "TEX 3 4");
        program_.Write("fx.wav", "SND");
        program_.Write("raw.bin", "raw");
        program_.Write("one.xml",
                       R"(<animation><aniframe texture="t.a" bounds="0,0,1,1"/></animation>)");
    }
    // Passing the text's length marks the first argument as the description itself; a size of 0
    // would make it a file name. With lazy false, textures and animations are put on the pending
    // lists instead of being loaded at their first lookup.
    bool Load(const std::string& xml, bool lazy = true) {
        return manager_.LoadDescription(xml.c_str(), static_cast<int>(xml.size()), nullptr, lazy);
    }
    // Find reads the file of an entry that has not been loaded yet, so true means registered and
    // loadable, not just registered. A successful call also replaces the cached entry of that
    // type, which matters in tests that depend on the cache.
    bool Has(int type, const char* name) { return manager_.Find(type, name) != nullptr; }

    // Declared before the manager so that it is constructed first and destroyed last: the scratch
    // files and the log are there for the manager's whole life.
    restest::ScratchProgram program_;
    ResourceManager manager_;
};

// What one description registers, and the log lines it writes (CP936).
struct DescriptionCase {
    const char* what;
    const char* xml;
    bool result;
    // Pairs of type number and name. Each must be found, and so its file must load too.
    std::vector<std::pair<int, const char*>> found;
    std::vector<std::pair<int, const char*>> missing;
    // Lines that must be among those logged while the description is read. An empty list is
    // stricter: then nothing at all may be logged.
    std::vector<const char*> lines;
};

TEST_F(ReviewManager, DescriptionsRegisterAndLogByTheRules) {
    // Each type is read in a pass of its own, which explains the cases where one type stops and
    // others go on. With textures a, b and c where b has no filename, a stays registered, b logs
    // the line and ends the texture pass, c is never reached, and fx and r are registered as
    // usual. An illegal or duplicate name costs only its own entry, and the result stays true. An
    // illegal namespace or a wrong root element makes the result false.
    const DescriptionCase cases[] = {
        {"no name attribute means PUBLIC",
         R"(<resources><texture resname="a" filename="a.tex"/></resources>)",
         true,
         {{1, "a"}, {1, "PUBLIC.a"}},
         {{1, "game.a"}},
         {}},
        {"empty name attribute means PUBLIC",
         R"(<resources name=""><effect resname="fx" filename="fx.wav"/></resources>)",
         true,
         {{3, "PUBLIC.fx"}},
         {},
         {}},
        {"element and attribute names ignore case",
         R"(<RESOURCES NAME="game"><TEXTURE RESNAME="a" FILENAME="a.tex"/>
            <Effect ResName="fx" FileName="fx.wav"/></RESOURCES>)",
         true,
         {{1, "game.a"}, {3, "game.fx"}},
         {},
         {}},
        {"every top-level resources element, other siblings skipped",
         R"(<resources name="one"><texture resname="a" filename="a.tex"/></resources>
            <other name="x"><texture resname="a" filename="a.tex"/></other>
            <Resources name="two"><texture resname="a" filename="b.tex"/></Resources>)",
         true,
         {{1, "one.a"}, {1, "two.a"}},
         {{1, "x.a"}},
         {}},
        {"a missing filename stops the textures, not the other types",
         R"(<resources name="g"><texture resname="a" filename="a.tex"/>
            <texture resname="b"/><texture resname="c" filename="b.tex"/>
            <effect resname="fx" filename="fx.wav"/><resource resname="r" filename="raw.bin"/>
            </resources>)",
         true,
         {{1, "g.a"}, {3, "g.fx"}, {0, "g.r"}},
         {{1, "g.b"}, {1, "g.c"}},
         {"加载资源信息时遇到无效文件名或无效资源名!"}},
        {"an empty resname stops that type too",
         R"(<resources name="g"><effect resname="" filename="fx.wav"/>
            <effect resname="fx" filename="fx.wav"/></resources>)",
         true,
         {},
         {{3, "g.fx"}},
         {"加载资源信息时遇到无效文件名或无效资源名!"}},
        {"an illegal resname is skipped alone",
         R"(<resources name="g"><texture resname="x.y" filename="a.tex"/>
            <texture resname="b" filename="b.tex"/></resources>)",
         true,
         {{1, "g.b"}},
         {{1, "g.x.y"}},
         {"Resources in the name contains illegal characters '\".\",\"/\",\"\\\"'! Resname = "
          "\"x.y\", Filename = \"a.tex\""}},
        {"a duplicate of one type is skipped, other types may share the name",
         R"(<resources name="g"><texture resname="a" filename="a.tex"/>
            <texture resname="a" filename="b.tex"/><effect resname="a" filename="fx.wav"/>
            </resources>)",
         true,
         {{1, "g.a"}, {3, "g.a"}},
         {},
         {"资源管理器中存在相同名称的texture类型资源! Resname = \"g.a\", Filename = \"b.tex\""}},
        {"a duplicate stream names its type",
         R"(<resources name="g"><stream resname="s" filename="fx.wav"/>
            <stream resname="s" filename="raw.bin"/></resources>)",
         true,
         {{4, "g.s"}},
         {},
         {"资源管理器中存在相同名称的stream类型资源! Resname = \"g.s\", Filename = \"raw.bin\""}},
        {"an illegal namespace fails, earlier elements stay",
         R"(<resources name="ok"><texture resname="a" filename="a.tex"/></resources>
            <resources name="b/d"><texture resname="b" filename="b.tex"/></resources>)",
         false,
         {{1, "ok.a"}},
         {{1, "b/d.b"}},
         {"Resources in the name contains illegal characters '\".\",\"/\",\"\\\"'! Resource "
          "Name Space = \"b/d\""}},
        {"double-byte namespaces, one with a backslash as its second byte",
         "<resources name=\"\x81\x5C\"><texture resname=\"a\" filename=\"a.tex\"/></resources>"
         "<resources name=\"游戏\"><texture resname=\"牌\" filename=\"b.tex\"/></resources>",
         true,
         {{1, "\x81\x5C.a"}, {1, "游戏.牌"}},
         {},
         {}},
        {"a declaration and comments are no entries and end no list",
         "<?xml version=\"1.0\" encoding=\"gb2312\"?>\n<!-- head -->\n"
         "<resources name=\"g\"><!-- <texture resname=\"c\" filename=\"a.tex\"/> -->"
         "<texture resname=\"a\" filename=\"a.tex\"/><!-- between -->"
         "<texture resname=\"牌\" filename=\"b.tex\"/></resources><!-- tail -->",
         true,
         {{1, "g.a"}, {1, "g.牌"}},
         {{1, "g.c"}},
         {}},
        {"unknown elements and attributes, nested elements and nested resources are ignored",
         R"(<resources name="g"><sound resname="s" filename="fx.wav"/>
            <texture resname="a" filename="a.tex" extra="1"><texture resname="in" filename="b.tex"/>
            </texture><resources name="h"><texture resname="b" filename="b.tex"/></resources>
            </resources>)",
         true,
         {{1, "g.a"}},
         {{0, "g.s"}, {3, "g.s"}, {1, "g.in"}, {1, "h.b"}, {1, "g.b"}},
         {}},
        {"a missing resname attribute stops that type only",
         R"(<resources name="g"><animation filename="one.xml"/>
            <animation resname="n" filename="one.xml"/><texture resname="a" filename="a.tex"/>
            </resources>)",
         true,
         {{1, "g.a"}},
         {{2, "g.n"}},
         {"加载资源信息时遇到无效文件名或无效资源名!"}},
        {"one namespace in two elements: the second name is a duplicate, file name as written",
         R"(<resources name="g"><texture resname="a" filename="a.tex"/></resources>
            <resources name="g"><texture resname="a" filename=" sub\B.TEX "/></resources>)",
         true,
         {{1, "g.a"}},
         {},
         {"资源管理器中存在相同名称的texture类型资源! Resname = \"g.a\", Filename = \" sub\\B.TEX "
          "\""}},
        {"a root of another name",
         R"(<resource name="g"><texture resname="a" filename="a.tex"/></resource>)",
         false,
         {},
         {{1, "g.a"}},
         {"XML Loading document parser failure![resources note error]"}},
    };
    for (const DescriptionCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A new manager for each case, since many cases use the same names, such as g.a, and would
        // otherwise log each other's entries as duplicates.
        ResourceManager manager(CreateXmlReader(), Objects::Loaders());
        const std::string xml = c.xml;
        // The log belongs to the fixture and is shared by all the cases, so its length is noted
        // here and only the text added after it is examined.
        const std::string before = program_.Log();
        EXPECT_EQ(manager.LoadDescription(xml.c_str(), static_cast<int>(xml.size()), nullptr, true),
                  c.result);
        // Taken before the lookups below, because a lookup can write log lines of its own, for
        // example when a file is not there. Those must not count as lines of the description.
        const std::string added = program_.Log().substr(before.size());
        for (const auto& [type, name] : c.found)
            EXPECT_NE(manager.Find(type, name), nullptr) << name;
        for (const auto& [type, name] : c.missing)
            EXPECT_EQ(manager.Find(type, name), nullptr) << name;
        for (const char* line : c.lines)
            EXPECT_TRUE(restest::ScratchProgram::HasLine(added, line)) << line << "\nlog:\n"
                                                                       << added;
        if (c.lines.empty()) {
            EXPECT_EQ(added, "");
        }
    }
}

// The types are registered resource, texture, animation, effect, stream, whatever the
// document order.
TEST_F(ReviewManager, TypesAreReadInTheirFixedOrder) {
    // A dot makes each resname illegal, so each element logs one line when its pass reaches it,
    // and the order of the lines shows the order of the passes. The elements stand in reverse
    // order in the text, so reading in document order would fail the check. No file named "f" is
    // needed because nothing is registered.
    ASSERT_TRUE(Load(R"(<resources><stream resname="s.1" filename="f"/>
        <effect resname="e.1" filename="f"/><animation resname="n.1" filename="f"/>
        <texture resname="t.1" filename="f"/><resource resname="r.1" filename="f"/></resources>)"));
    const std::string log = program_.Log();
    size_t last = 0;
    for (const char* name : {"r.1", "t.1", "n.1", "e.1", "s.1"}) {
        const size_t at = log.find(std::string("Resname = \"") + name + "\"");
        ASSERT_NE(at, std::string::npos) << name;
        // Strictly rising positions prove the order. Starting from 0 works for the first name as
        // well, since each log line has text before its Resname part.
        EXPECT_GT(at, last) << name;
        last = at;
    }
}

TEST_F(ReviewManager, UnreadableDescriptionsLogWhatFailed) {
    // The text is exactly 10 characters long, and the number in the logged line is that length,
    // not a position or an error code.
    EXPECT_FALSE(manager_.LoadDescription("<resources", 10, nullptr, true));
    EXPECT_TRUE(program_.LoggedLine("XML Loading string parser failure![10]"));
    // With size 0 the first argument is a path. A file that does not exist is reported with the
    // same kind of line as one that cannot be parsed, but with the completed path in the brackets.
    EXPECT_FALSE(manager_.LoadDescription("nothere.xml", 0, nullptr, true));
    EXPECT_TRUE(program_.LoggedLine(std::string("XML Loading document parser failure![") +
                                    MakeAppPath("nothere.xml") + "]"));
}

// A description read from a relative path: its file names are relative to the path's own
// directory, so they are still looked up in the packs.
TEST_F(ReviewManager, FileNamesOfADescriptionFileFollowItsDirectory) {
    // The description names inpack.bin and t.tex without a directory; both are stored under sub/.
    // The first exists only in the pack, as sub/inpack.bin, and the second only on disk, so each
    // lookup succeeds only if the directory was put in front of the name.
    program_.Write("sub/desc.xml",
                   R"(<resources><resource resname="r" filename="inpack.bin"/>
                      <texture resname="t" filename="t.tex"/></resources>)");
    program_.Write("sub/t.tex", "TEX 5 6");
    packer::PackWriter writer;
    ASSERT_TRUE(writer.Open(program_.Dir() + "/extra.dat", ""));
    ASSERT_TRUE(writer.Add("sub/inpack.bin", std::string_view("from the pack")));
    ASSERT_TRUE(writer.Close());
    ASSERT_TRUE(AttachPack(MakeAppPath("extra.dat"), nullptr));
    ASSERT_TRUE(manager_.LoadDescription("sub/desc.xml", 0, nullptr, true));
    ResourceSource* t = manager_.Find(kResourceTexture, "t");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(Objects::Width(static_cast<HTEXTURE>(t->object)), 5);
    ResourceSource* r = manager_.Find(kResourceRaw, "r");
    ASSERT_NE(r, nullptr);
    // For a raw file the object value is the address of its bytes. The length is passed along
    // because nothing marks the end of the data.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(r->object), r->size), "from the pack");
    // Attached packs are not tied to a manager, so without this call they would still serve files
    // to later tests.
    DetachAllPacks();
}

// A file named by a description read from memory is looked for on disk first, then in the
// packs; one read from a full path names full paths, which never reach the packs.
TEST_F(ReviewManager, ResourceFilesComeFromDiskThenPacks) {
    // The same name with different contents on disk and in the pack, so the text that comes back
    // tells which of the two was used.
    program_.Write("both.bin", "disk");
    packer::PackWriter writer;
    ASSERT_TRUE(writer.Open(program_.Dir() + "/files.dat", ""));
    ASSERT_TRUE(writer.Add("both.bin", std::string_view("pack")));
    ASSERT_TRUE(writer.Add("only.bin", std::string_view("pack only")));
    ASSERT_TRUE(writer.Close());
    ASSERT_TRUE(AttachPack(MakeAppPath("files.dat"), nullptr));
    // The description under this full path names only.bin, which becomes a path below abs/. No
    // such file is on disk, and although the pack holds an only.bin, f.only must not be found. The
    // other description, read from memory, reaches the same pack entry through its plain name.
    const std::string full = program_.Dir() + "/abs/desc.xml";
    program_.Write(
        "abs/desc.xml",
        R"(<resources name="f"><resource resname="only" filename="only.bin"/></resources>)");
    ASSERT_TRUE(Load(R"(<resources><resource resname="both" filename="both.bin"/>
        <resource resname="only" filename="only.bin"/>
        <resource resname="none" filename="none.bin"/></resources>)"));
    ASSERT_TRUE(manager_.LoadDescription(full.c_str(), 0, nullptr, true));
    // A null content stands for a lookup that has to fail. The names are registered all the same;
    // it is reading their files that fails.
    const std::pair<const char*, const char*> lookups[] = {
        {"both", "disk"}, {"only", "pack only"}, {"none", nullptr}, {"f.only", nullptr}};
    for (const auto& [name, content] : lookups) {
        ResourceSource* r = manager_.Find(kResourceRaw, name);
        if (!content) {
            EXPECT_EQ(r, nullptr) << name;
            continue;
        }
        ASSERT_NE(r, nullptr) << name;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(r->object), r->size), content);
    }
    EXPECT_TRUE(program_.LoggedLine("Can't find 'NONE.BIN' from all packs."));  // the key
    // A full path gets a message about the local disk instead of one about the packs, which
    // confirms that the packs were not tried.
    EXPECT_TRUE(
        program_.LoggedLine("Can't load '" + program_.Dir() + "/abs/only.bin' from local disk."));
    DetachAllPacks();
}

TEST_F(ReviewManager, PacketsAttachFromTheWorkDirectory) {
    packer::PackWriter writer;
    ASSERT_TRUE(writer.Open(program_.Dir() + "/more.dat", "pw"));
    ASSERT_TRUE(writer.Add("p.tex", std::string_view("TEX 8 9")));
    ASSERT_TRUE(writer.Close());
    // Load passes no password. The packet list follows the same rule as the other types: gone.dat
    // cannot be attached, which is logged and passed over, while the empty filename ends the list,
    // so never.dat is not even tried. Neither makes the description fail, and the texture after
    // them is still registered.
    ASSERT_TRUE(Load(R"(<resources><packet filename="more.dat"/><packet filename="gone.dat"/>
        <packet filename=""/><packet filename="never.dat"/>
        <texture resname="p" filename="p.tex"/></resources>)"));
    EXPECT_TRUE(program_.LoggedLine("Can't attach pack from 'gone.dat'!"));
    EXPECT_TRUE(program_.LoggedLine("加载资源信息时遇到无效文件名或无效资源名!"));
    EXPECT_FALSE(program_.Logged("never.dat"));
    // Attached without the description's password: the enciphered entry cannot be read.
    EXPECT_FALSE(Has(kResourceTexture, "p"));
    // The pack has to go before the second half, so that more.dat is attached anew with the
    // password and not found already attached without it.
    DetachAllPacks();

    ResourceManager withPassword(CreateXmlReader(), Objects::Loaders());
    const std::string xml =
        R"(<resources><packet filename="more.dat"/><texture resname="p" filename="p.tex"/></resources>)";
    ASSERT_TRUE(
        withPassword.LoadDescription(xml.c_str(), static_cast<int>(xml.size()), "pw", true));
    ResourceSource* p = withPassword.Find(kResourceTexture, "p");
    ASSERT_NE(p, nullptr);
    // The entry's text is "TEX 8 9", so a height of 9 shows that it was deciphered correctly and
    // not merely found.
    EXPECT_EQ(Objects::Height(static_cast<HTEXTURE>(p->object)), 9);
    DetachAllPacks();
}

// The one-entry cache per type compares without regard to case; the maps compare exactly.
TEST_F(ReviewManager, LookupsAndTheirCache) {
    ASSERT_TRUE(Load(R"(<resources name="game"><texture resname="card" filename="a.tex"/>
        <texture resname="back" filename="b.tex"/><effect resname="card" filename="fx.wav"/>
        </resources><resources><texture resname="pub" filename="a.tex"/></resources>)"));
    struct Lookup {
        int type;
        const char* name;
        bool found;
    };
    // Each row is one run of lookups on a fresh manager, so the order within a row matters.
    // GAME.card fails when nothing is cached, because the map compares exactly, but GAME.CARD
    // succeeds right after game.card. Looking up game.back replaces the cached entry, so GAME.card
    // fails again. The failed lookup of game.none leaves the cache alone, so Game.Card still
    // succeeds.
    const std::vector<std::vector<Lookup>> sequences = {
        {{1, "GAME.card", false}},
        {{1, "game.card", true}, {1, "GAME.CARD", true}},
        {{1, "game.card", true}, {1, "game.back", true}, {1, "GAME.card", false}},
        {{1, "game.card", true}, {1, "game.none", false}, {1, "Game.Card", true}},
        {{1, "game.card", true}, {3, "GAME.card", false}, {3, "game.card", true}},
        {{1, "pub", true}, {1, "public.pub", true}, {1, "PUBLIC.pub", true}},
        {{1, "game.back", true}, {1, "public.pub", false}},
        {{1, "", false}, {1, nullptr, false}, {-1, "game.card", false}, {5, "game.card", false}},
    };
    for (const auto& sequence : sequences) {
        // A manager used for an earlier row would start with an entry cached. The later rows show
        // two more rules: a cached texture does not answer a lookup for an effect, and the cache
        // holds the qualified name, so after "pub" the name public.pub matches. Null names, empty
        // names and types outside 0 to 4 simply find nothing.
        ResourceManager manager(CreateXmlReader(), Objects::Loaders());
        const std::string xml = R"(<resources name="game"><texture resname="card" filename="a.tex"/>
            <texture resname="back" filename="b.tex"/><effect resname="card" filename="fx.wav"/>
            </resources><resources><texture resname="pub" filename="a.tex"/></resources>)";
        ASSERT_TRUE(
            manager.LoadDescription(xml.c_str(), static_cast<int>(xml.size()), nullptr, true));
        int step = 0;
        for (const Lookup& l : sequence)
            EXPECT_EQ(manager.Find(l.type, l.name) != nullptr, l.found)
                << "step " << step++ << " " << (l.name ? l.name : "(none)");
    }
}

// Names that differ only in case are different entries (namespaces and names alike); a
// lookup right after one of them is answered by the cache with that one.
TEST_F(ReviewManager, NamesDifferingInCaseAreDifferentEntries) {
    // Four separate entries whose widths tell them apart where it matters: Game.a is 10, game.a is
    // 3, game.A is 10 and game.x is 3.
    ASSERT_TRUE(Load(R"(<resources name="Game"><texture resname="a" filename="a.tex"/></resources>
        <resources name="game"><texture resname="a" filename="b.tex"/>
        <texture resname="A" filename="a.tex"/><texture resname="x" filename="b.tex"/>
        </resources>)"));
    EXPECT_EQ(program_.Log().find("Resname"), std::string::npos);  // no duplicates
    struct Step {
        const char* name;
        int width;  // 0: not found
    };
    // The lookups of game.x push the previous entry out of the cache, so that the next name is
    // searched in the map. After game.A, game.a gives 10 instead of its own 3 because the cache
    // matches first. GAME.A shows both sides: after game.x it is in neither place and fails, and
    // after game.a the cache answers it with width 3.
    const Step steps[] = {
        {"Game.a", 10}, {"game.x", 3},  {"game.a", 3}, {"game.x", 3},
        {"game.A", 10}, {"game.a", 10},  // the cache answers with game.A
        {"game.x", 3},  {"GAME.A", 0},  {"game.a", 3}, {"GAME.A", 3},
    };
    int step = 0;
    for (const Step& s : steps) {
        ResourceSource* found = manager_.Find(kResourceTexture, s.name);
        EXPECT_EQ(found ? Objects::Width(static_cast<HTEXTURE>(found->object)) : 0, s.width)
            << "step " << step << " " << s.name;
        ++step;
    }
}

TEST_F(ReviewManager, NotLazyTexturesAndAnimationsWaitUntilLoaded) {
    ASSERT_TRUE(Load(R"(<resources name="t"><texture resname="a" filename="a.tex"/>
        <animation resname="n" filename="one.xml"/><effect resname="fx" filename="fx.wav"/>
        </resources>)",
                     false));
    // One texture and one animation; the effect went straight to its map.
    EXPECT_EQ(manager_.GetPendingCount(), 2);
    // Exists also looks through the pending lists and loads nothing, whereas Find passes over an
    // entry until it has been loaded. That difference lets callers tell a waiting name from an
    // unknown one.
    EXPECT_TRUE(manager_.Exists(kResourceTexture, "t.a"));
    EXPECT_TRUE(manager_.Exists(kResourceAnimation, "t.n"));
    EXPECT_FALSE(Has(kResourceTexture, "t.a"));
    EXPECT_EQ(manager_.Find(kResourceAnimation, "t.n"), nullptr);
    EXPECT_TRUE(Has(kResourceEffect, "t.fx"));  // effects are never pending
    // A second description naming a pending one logs the duplicate.
    ASSERT_TRUE(
        Load(R"(<resources name="t"><texture resname="a" filename="b.tex"/></resources>)", false));
    EXPECT_TRUE(program_.LoggedLine(
        "资源管理器中存在相同名称的texture类型资源! Resname = \"t.a\", Filename = \"b.tex\""));
    // Loading moves the entries from the pending lists to the maps that Find searches, which is
    // why the count drops to 0. The width of 10 below shows that the entry from a.tex survived and
    // the refused duplicate, naming b.tex with width 3, did not replace it.
    ASSERT_TRUE(manager_.LoadPending(nullptr, 0));
    EXPECT_EQ(manager_.GetPendingCount(), 0);
    ResourceSource* a = manager_.Find(kResourceTexture, "t.a");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(Objects::Width(static_cast<HTEXTURE>(a->object)), 10);
    EXPECT_NE(manager_.Find(kResourceAnimation, "t.n"), nullptr);
}

TEST_F(ReviewManager, AddResourceRules) {
    ASSERT_TRUE(Load(R"(<resources name="g"><texture resname="a" filename="a.tex"/></resources>)"));
    // A name that is taken is refused, and the entry already there stays. The log line differs
    // from the one for duplicates within a description.
    EXPECT_FALSE(manager_.AddResource(kResourceTexture, "g.a",
                                      std::make_unique<ResourceSource>("b.tex"), true));
    EXPECT_TRUE(program_.LoggedLine("添加资源错误,资源管理器中已存在名为[g.a]的资源!"));
    // A type outside the range is refused whether the entry is lazy or not, as 7 and -1 show. The
    // logged line gives the resource name in the first braces and the source's file name in the
    // second.
    EXPECT_FALSE(manager_.AddResource(7, "g.z", std::make_unique<ResourceSource>("z.bin"), true));
    EXPECT_TRUE(program_.LoggedLine("Resource type error! -> {g.z}{z.bin}"));
    EXPECT_FALSE(manager_.AddResource(-1, "g.z", std::make_unique<ResourceSource>("y.bin"), false));
    EXPECT_TRUE(program_.LoggedLine("Resource type error! -> {g.z}{y.bin}"));
    // A null source is refused as well, so no entry without a source can get into the maps.
    EXPECT_FALSE(manager_.AddResource(kResourceTexture, "g.n", nullptr, true));
    // Not lazy: textures and animations go to the pending lists, other types to their maps.
    EXPECT_TRUE(manager_.AddResource(kResourceTexture, "g.b",
                                     std::make_unique<ResourceSource>("b.tex"), false));
    EXPECT_TRUE(manager_.AddResource(kResourceEffect, "g.fx",
                                     std::make_unique<ResourceSource>("fx.wav"), false));
    EXPECT_EQ(manager_.GetPendingCount(), 1);
    EXPECT_FALSE(Has(kResourceTexture, "g.b"));
    EXPECT_TRUE(Has(kResourceEffect, "g.fx"));
}

TEST_F(ReviewManager, LoadingSourcesFromFilesNamesAndMemory) {
    // Data with size 0 is a file name, which becomes the source's.
    ResourceSource named("none.tex");
    // The file none.tex does not exist, so this succeeds only because the passed name replaces the
    // source's own before reading.
    ASSERT_TRUE(manager_.LoadSource(kResourceTexture, "x.t", named, "b.tex", 0));
    EXPECT_EQ(named.fileName, "b.tex");
    EXPECT_EQ(Objects::Width(static_cast<HTEXTURE>(named.object)), 3);
    // Loaded already: success, nothing read.
    const int loads = Objects::Get().textureLoads;
    // A source that already holds an object is left as it is, even though another file is named.
    // Reading again would replace the object and lose the only handle to the first one. The
    // unchanged load counter proves that nothing was read.
    EXPECT_TRUE(manager_.LoadSource(kResourceTexture, "x.t", named, "a.tex", 0));
    EXPECT_EQ(Objects::Get().textureLoads, loads);

    // A memory source is never read from a file, but takes data in memory.
    ResourceSource memory(kMemoryResourceName);
    // With neither a file to fall back on nor data given, the load fails before a texture is made.
    EXPECT_FALSE(manager_.LoadSource(kResourceTexture, "x.m", memory, nullptr, 0));
    EXPECT_EQ(Objects::Get().textureLoads, loads);
    // The size is the length of "TEX 7 8", 7 characters. A nonzero size is what makes the argument
    // data and not a file name.
    ASSERT_TRUE(manager_.LoadSource(kResourceTexture, "x.m", memory, "TEX 7 8", 7));
    EXPECT_EQ(Objects::Height(static_cast<HTEXTURE>(memory.object)), 8);

    // Raw files take no data from memory: their file is read all the same.
    ResourceSource raw("raw.bin");
    ASSERT_TRUE(manager_.LoadSource(kResourceRaw, "x.r", raw, "abc", 3));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(raw.object), raw.size), "raw");
    // This source was never handed to a manager, so the test has to release the bytes itself.
    FreeFileBuffer(reinterpret_cast<void*>(raw.object));
    ResourceSource rawMemory(kMemoryResourceName);
    // Both ways are closed here: the type takes no data from memory, and the reserved name keeps
    // it from being looked for as a file.
    EXPECT_FALSE(manager_.LoadSource(kResourceRaw, "x.n", rawMemory, "abc", 3));

    // Animations from memory: the packed magic picks the packed reader, anything else a script.
    ResourceSource script(kMemoryResourceName);
    const std::string xml = R"(<animation><aniframe texture="q" alpha="9"/></animation>)";
    ASSERT_TRUE(manager_.LoadSource(kResourceAnimation, "x.s", script, xml.data(),
                                    static_cast<DWORD>(xml.size())));
    const auto* data = reinterpret_cast<AnimationData*>(script.object);
    // Texture names inside an animation are qualified as it is read, so "q" is stored as PUBLIC.q.
    EXPECT_STREQ(data->GetFrame(0)->texture, "PUBLIC.q");
    delete data;  // sources outside the manager are released by their owner
    ResourceSource notPacked(kMemoryResourceName);
    // The literal is split because a hex escape takes in all the hex digits that follow, and the A
    // of ANX is one. Joined together, the escape would swallow it. The fourth byte differs from
    // the packed magic, so these 8 bytes go to the script reader, which cannot parse them and logs
    // the line below.
    EXPECT_FALSE(manager_.LoadSource(kResourceAnimation, "x.p", notPacked,
                                     "\x89"
                                     "ANX....",
                                     8));
    EXPECT_TRUE(program_.LoggedLine("动画解析器加载 resname=x.p 失败![memory err]"));
    ResourceSource packed(kMemoryResourceName);
    // The magic alone, 4 bytes with nothing behind it, is sent to the packed reader and fails
    // there.
    EXPECT_FALSE(manager_.LoadSource(kResourceAnimation, "x.q", packed,
                                     "\x89"
                                     "ANI",
                                     4));
    ResourceSource effect("fx.wav");
    EXPECT_TRUE(manager_.LoadSource(kResourceEffect, "x.e", effect, nullptr, 0));
    ResourceSource badType("raw.bin");
    // 5 is the first number past the last type.
    EXPECT_FALSE(manager_.LoadSource(5, "x.b", badType, nullptr, 0));
}

// Every texture the manager loaded is freed with it, also along the failure paths and when
// a name waiting to be loaded in advance is offered again for loading on first use (or the
// other way round): the manager keeps one entry per name, so none is dropped unreleased.
TEST_F(ReviewManager, EveryLoadedTextureIsFreedWithTheManager) {
    // In name order g.z comes last and its file does not exist, so two textures are alive by the
    // time the failure occurs.
    static const char kWithMissing[] =
        R"(<resources name="g"><texture resname="a" filename="a.tex"/>
        <texture resname="b" filename="b.tex"/><texture resname="z" filename="gone.tex"/>
        </resources>)";
    static const char kAllThere[] = R"(<resources name="g"><texture resname="a" filename="a.tex"/>
        <texture resname="b" filename="b.tex"/></resources>)";
    struct Flow {
        const char* what;
        const char* xml;
        bool lazy;
        // A plain function pointer is enough because the lambdas capture nothing; all they need is
        // the manager passed in.
        void (*run)(ResourceManager&);
        int liveBeforeEnd;  // textures alive just before the manager goes
    };
    const Flow flows[] = {
        {"loaded in advance, failing at the third", kWithMissing, false,
         [](ResourceManager& m) { EXPECT_FALSE(m.LoadPending(nullptr, 0)); }, 2},
        {"loaded step by step, failing at the third", kWithMissing, false,
         [](ResourceManager& m) {
             // The step returns how many entries are still pending: of three, 2 remain after g.a
             // and 1 after g.b. Then g.z fails and gives -1, which keeps a failure distinct from
             // 0, when nothing is left.
             EXPECT_EQ(m.LoadPendingStep(), 2);
             EXPECT_EQ(m.LoadPendingStep(), 1);
             EXPECT_EQ(m.LoadPendingStep(), -1);
         },
         2},
        {"loaded on first use", kWithMissing, true,
         [](ResourceManager& m) {
             // g.a is asked for twice and must be loaded once, or more than two textures would be
             // alive at the end. The third character of each name is the letter after "g.", so
             // only g.z is expected to fail.
             for (const char* name : {"g.a", "g.b", "g.a", "g.z"})
                 EXPECT_EQ(m.Find(kResourceTexture, name) != nullptr, name[2] != 'z') << name;
         },
         2},
        {"a pending name offered for first use, then all loaded", kAllThere, false,
         [](ResourceManager& m) {
             // The offer is refused because pending names count as taken. The width of 10 further
             // down proves that the waiting entry from a.tex was kept and the offered b.tex was
             // not used.
             EXPECT_FALSE(m.AddResource(kResourceTexture, "g.a",
                                        std::make_unique<ResourceSource>("b.tex"), true));
             EXPECT_EQ(m.Find(kResourceTexture, "g.a"), nullptr);  // still pending
             EXPECT_TRUE(m.LoadPending(nullptr, 0));
             ResourceSource* a = m.Find(kResourceTexture, "g.a");
             ASSERT_NE(a, nullptr);
             EXPECT_EQ(Objects::Width(static_cast<HTEXTURE>(a->object)), 10);
         },
         2},
        {"a pending name offered for first use, then loaded step by step", kAllThere, false,
         [](ResourceManager& m) {
             EXPECT_FALSE(m.AddResource(kResourceTexture, "g.b",
                                        std::make_unique<ResourceSource>("a.tex"), true));
             EXPECT_EQ(m.LoadPendingStep(), 1);
             EXPECT_EQ(m.LoadPendingStep(), 0);
         },
         2},
        {"a registered name whose file is missing offered for loading in advance", kWithMissing,
         true,
         [](ResourceManager& m) {
             // The reverse case: g.z is registered for first use, so it cannot be put on the
             // pending list too. Nothing is then pending, LoadPending succeeds with no work to do,
             // and as no lookup takes place, no texture is alive.
             EXPECT_FALSE(m.AddResource(kResourceTexture, "g.z",
                                        std::make_unique<ResourceSource>("a.tex"), false));
             EXPECT_EQ(m.GetPendingCount(), 0);
             EXPECT_TRUE(m.LoadPending(nullptr, 0));
         },
         0},
    };
    for (const Flow& f : flows) {
        SCOPED_TRACE(f.what);
        // The set of live textures is shared by all the tests in the process, so each flow
        // compares against the number it started from and not against zero.
        const std::size_t live = Objects::Get().textures.size();
        {
            // The inner block ends the manager's life before the last check, which expects the
            // number of live textures to be back at its starting value.
            ResourceManager manager(CreateXmlReader(), Objects::Loaders());
            const std::string xml = f.xml;
            ASSERT_TRUE(manager.LoadDescription(xml.c_str(), xml.size(), nullptr, f.lazy));
            f.run(manager);
            EXPECT_EQ(Objects::Get().textures.size(), live + f.liveBeforeEnd);
        }
        EXPECT_EQ(Objects::Get().textures.size(), live);
    }
    // Each of the three names was refused once in the flows above: g.a and g.b while pending, g.z
    // while registered.
    for (const char* name : {"g.a", "g.b", "g.z"}) {
        EXPECT_TRUE(program_.LoggedLine(std::string("添加资源错误,资源管理器中已存在名为[") + name +
                                        "]的资源!"))
            << name;
    }
}

// An animation resource read through a lookup is read under its qualified name.
TEST_F(ReviewManager, AnimationResourcesAreReadUnderTheirQualifiedName) {
    // The file exists and is well-formed, but its root element is not an animation, so the failure
    // comes from reading its content. The log line must name PUBLIC.bad although the lookups ask
    // for "bad".
    program_.Write("bad.xml", "<notanimation/>");
    ASSERT_TRUE(Load(R"(<resources><animation resname="bad" filename="bad.xml"/></resources>)"));
    EXPECT_EQ(GetAnimationData("bad"), nullptr);
    EXPECT_EQ(manager_.Find(kResourceAnimation, "bad"), nullptr);
    EXPECT_TRUE(program_.LoggedLine("获取动画 PUBLIC.bad 的数据失败!"));
}

// Records the messages a window receives.
std::vector<std::pair<UINT, std::pair<WPARAM, LPARAM>>> g_received;
// Numbers below 1000 are left out so that the window's own system messages, such as those sent at
// its creation, do not mix with the ones under test. The results go into a global because a window
// procedure has no access to the fixture. Each message is still passed on, since a window needs
// the default handling even to be created.
LRESULT RecordingProc(HWND hwnd, UINT message, WPARAM w, LPARAM l) {
    if (message >= 1000) g_received.push_back({message, {w, l}});
    return DefWindowProcA(hwnd, message, w, l);
}

class ReviewPending : public ReviewManager {
protected:
    void SetUp() override {
        // Has to come first, as registering the class and creating the window below both go
        // through the installed backend.
        platform::HeadlessBackend::Install();
        // The class is registered once for the whole process, by the initializer of a static,
        // because this setup runs before each test and a class name that is already taken cannot
        // be registered again.
        static const bool registered = [] {
            WNDCLASSEXA wc;
            wc.lpfnWndProc = RecordingProc;
            wc.lpszClassName = "ReviewProgress";
            return RegisterClassExA(&wc) != 0;
        }();
        ASSERT_TRUE(registered);
        window_ = CreateWindowExA(0, "ReviewProgress", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                  nullptr, nullptr);
        ASSERT_NE(window_, nullptr);
        // Cleared after the window exists, so that a test starts with no messages from window
        // creation or from earlier tests.
        g_received.clear();
    }
    void TearDown() override { DestroyWindow(window_); }
    // Loads on another thread, so that no message waits for the window there, then delivers
    // what was posted.
    bool LoadElsewhere(UINT message) {
        bool ok = false;
        // The join makes it valid to read ok, and guarantees that everything has been posted
        // before the loop below starts delivering.
        std::thread([&] { ok = manager_.LoadPending(window_, message); }).join();
        MSG msg;
        while (PeekMessageA(&msg, window_, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
        return ok;
    }
    // Keeps the order of arrival and drops messages with other numbers, so whole sequences can be
    // compared.
    std::vector<std::pair<WPARAM, LPARAM>> Progress(UINT message) const {
        std::vector<std::pair<WPARAM, LPARAM>> out;
        for (const auto& [m, p] : g_received)
            if (m == message) out.push_back(p);
        return out;
    }
    HWND window_ = nullptr;
};

struct ProgressCase {
    const char* what;
    const char* xml;
    UINT message;
    bool result;
    // The first value tells the stage: 0 for the start, 1 for a loaded item, 2 for the end and 3
    // for a failure. For an item, the second value holds the total in its low 16 bits and the
    // item's index, counted from 0, above them. The last of three items is thus 3 + 2 * 65536 = 3
    // + 131072.
    std::vector<std::pair<WPARAM, LPARAM>> progress;
    // Entries still waiting after the call. A failure empties the list it happened in but not the
    // one that was never started.
    int pendingAfter;
};

TEST_F(ReviewPending, ProgressMessagesAndTheirParameters) {
    // An item is reported only after it has loaded, and the total covers both lists. With textures
    // a and z and one animation, a is reported as 0 of 3, then z fails: stage 3 follows, no end is
    // sent, and the animation stays pending. When the animation m fails instead, n goes with it
    // and nothing is left pending. An empty list still sends a start and an end.
    const ProgressCase cases[] = {
        {"two textures and one animation",
         R"(<resources><texture resname="b" filename="b.tex"/><texture resname="a" filename="a.tex"/>
            <animation resname="n" filename="one.xml"/></resources>)",
         1124,
         true,
         {{0, 0}, {1, 3}, {1, 3 + 65536}, {1, 3 + 131072}, {2, 0}},
         0},
        {"the lowest message number that reports",
         R"(<resources><texture resname="a" filename="a.tex"/></resources>)",
         1025,
         true,
         {{0, 0}, {1, 1}, {2, 0}},
         0},
        {"nothing pending", R"(<resources/>)", 1124, true, {{0, 0}, {2, 0}}, 0},
        {"an animation fails after the textures",
         R"(<resources><texture resname="a" filename="a.tex"/><texture resname="b" filename="b.tex"/>
            <animation resname="m" filename="missing.xml"/><animation resname="n" filename="one.xml"/>
            </resources>)",
         1124,
         false,
         {{0, 0}, {1, 4}, {1, 4 + 65536}, {3, 0}},
         0},
        {"a texture fails: the animations stay pending",
         R"(<resources><texture resname="a" filename="a.tex"/><texture resname="z" filename="gone.tex"/>
            <animation resname="n" filename="one.xml"/></resources>)",
         1124,
         false,
         {{0, 0}, {1, 3}, {3, 0}},
         1},
    };
    for (const ProgressCase& c : cases) {
        SCOPED_TRACE(c.what);
        g_received.clear();
        ResourceManager manager(CreateXmlReader(), Objects::Loaders());
        const std::string xml = c.xml;
        ASSERT_TRUE(
            manager.LoadDescription(xml.c_str(), static_cast<int>(xml.size()), nullptr, false));
        bool ok = false;
        // Loading on the window's own thread would dispatch waiting messages in between and change
        // the sequence. From another thread they all stay queued until the loop below.
        std::thread([&] { ok = manager.LoadPending(window_, c.message); }).join();
        MSG msg;
        while (PeekMessageA(&msg, window_, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
        EXPECT_EQ(ok, c.result);
        EXPECT_EQ(Progress(c.message), c.progress);
        EXPECT_EQ(manager.GetPendingCount(), c.pendingAfter);
    }
}

TEST_F(ReviewPending, LoadedItemsAreFoundAndFailuresAreNot) {
    ASSERT_TRUE(Load(R"(<resources><texture resname="a" filename="a.tex"/>
        <texture resname="z" filename="gone.tex"/></resources>)",
                     false));
    EXPECT_FALSE(LoadElsewhere(1124));
    // The call as a whole failed, yet what was loaded before the failure stays available.
    EXPECT_TRUE(Has(kResourceTexture, "a"));
    EXPECT_FALSE(Has(kResourceTexture, "z"));
    // The entry that failed is dropped entirely: it is neither loaded nor pending, so its name is
    // no longer known.
    EXPECT_FALSE(manager_.Exists(kResourceTexture, "PUBLIC.z"));
}

TEST_F(ReviewPending, NoMessagesBelowTheFirstUserNumberOrWithoutAWindow) {
    ASSERT_TRUE(Load(R"(<resources><texture resname="a" filename="a.tex"/></resources>)", false));
    // 1024 itself sends nothing; 1025 in the cases above is the first number that does. The
    // loading is not affected and still succeeds.
    EXPECT_TRUE(LoadElsewhere(1024));
    ASSERT_TRUE(Load(R"(<resources><texture resname="b" filename="b.tex"/></resources>)", false));
    // The number would report, but there is no window to send to. A second name is used because
    // "a" was loaded by the call before.
    EXPECT_TRUE(manager_.LoadPending(nullptr, 1124));
    MSG msg;
    while (PeekMessageA(&msg, window_, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    EXPECT_TRUE(g_received.empty());
    EXPECT_TRUE(Has(kResourceTexture, "b"));
}

// On the window's own thread a message that waits for the window is dispatched while the
// resources load, also when the message number posts no progress.
TEST_F(ReviewPending, WaitingMessagesAreDispatchedWhileLoading) {
    ASSERT_TRUE(Load(R"(<resources><texture resname="a" filename="a.tex"/></resources>)", false));
    ASSERT_TRUE(PostMessageA(window_, 2000, 7, 8));
    // No message loop runs between this call and the comparison, so message 2000 can only have
    // been delivered from inside LoadPending.
    ASSERT_TRUE(manager_.LoadPending(window_, 1000));
    const std::vector<std::pair<UINT, std::pair<WPARAM, LPARAM>>> expected = {{2000, {7, 8}}};
    EXPECT_EQ(g_received, expected);

    g_received.clear();
    ASSERT_TRUE(Load(R"(<resources><texture resname="b" filename="b.tex"/>
        <texture resname="c" filename="a.tex"/><texture resname="d" filename="a.tex"/>
        </resources>)",
                     false));
    ASSERT_TRUE(PostMessageA(window_, 2000, 1, 2));
    ASSERT_TRUE(manager_.LoadPending(window_, 1124));
    MSG msg;
    while (PeekMessageA(&msg, window_, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    // The first item dispatches the waiting message, the second the start message; the
    // report of the third item and the end follow.
    const std::vector<std::pair<UINT, std::pair<WPARAM, LPARAM>>> sequence = {
        {2000, {1, 2}}, {1124, {0, 0}}, {1124, {1, 3 + 131072}}, {1124, {2, 0}}};
    // With a message waiting, an item dispatches that one message instead of posting its own
    // report. The first two items find 2000 and the start message in the queue, so their reports
    // never appear. The third finds the queue empty and posts index 2 of 3. A receiver on the
    // loading thread must therefore not count on a report for each item.
    EXPECT_EQ(g_received, sequence);
}

// A pending source loaded already is moved as it is; a memory source without data fails the
// loading at its place, the ones before it staying loaded.
TEST_F(ReviewManager, PendingSourcesLoadedBeforehandOrFromMemory) {
    auto loaded = std::make_unique<ResourceSource>(kMemoryResourceName);
    ASSERT_TRUE(manager_.LoadSource(kResourceTexture, "g.m", *loaded, "TEX 7 8", 7));
    // Noted after the first source was loaded, so that only the reads made by LoadPending count
    // from here on.
    const int loads = Objects::Get().textureLoads;
    // Ownership goes to the manager together with the loaded texture, so loaded must not be used
    // after this line.
    ASSERT_TRUE(manager_.AddResource(kResourceTexture, "g.m", std::move(loaded), false));
    ASSERT_TRUE(manager_.AddResource(kResourceTexture, "g.a",
                                     std::make_unique<ResourceSource>("a.tex"), false));
    ASSERT_TRUE(manager_.AddResource(kResourceTexture, "g.z",
                                     std::make_unique<ResourceSource>(kMemoryResourceName), false));
    EXPECT_EQ(manager_.GetPendingCount(), 3);
    EXPECT_FALSE(manager_.LoadPending(nullptr, 0));
    // The names are taken in the order g.a, g.m, g.z. Only g.a needs a read: g.m is moved over
    // with the texture it already has, and g.z has no data to read.
    EXPECT_EQ(Objects::Get().textureLoads, loads + 1);  // only a.tex was read
    ResourceSource* m = manager_.Find(kResourceTexture, "g.m");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(Objects::Width(static_cast<HTEXTURE>(m->object)), 7);
    EXPECT_NE(manager_.Find(kResourceTexture, "g.a"), nullptr);
    EXPECT_EQ(manager_.Find(kResourceTexture, "g.z"), nullptr);
    // The entry that failed does not stay behind for another try.
    EXPECT_EQ(manager_.GetPendingCount(), 0);
}

TEST_F(ReviewManager, PendingStepsTakeTexturesFirstInNameOrder) {
    ASSERT_TRUE(Load(R"(<resources><animation resname="m" filename="one.xml"/>
        <texture resname="b" filename="b.tex"/><texture resname="a" filename="a.tex"/></resources>)",
                     false));
    // The returned count covers both lists. The text has the animation first and b before a, yet a
    // is loaded first: textures precede animations, and within a list the name decides. That
    // leaves b and m, so 2.
    EXPECT_EQ(manager_.LoadPendingStep(), 2);
    EXPECT_TRUE(Has(kResourceTexture, "a"));
    EXPECT_FALSE(Has(kResourceTexture, "b"));
    EXPECT_EQ(manager_.LoadPendingStep(), 1);
    EXPECT_TRUE(Has(kResourceTexture, "b"));
    EXPECT_EQ(manager_.GetPendingCount(), 1);
    EXPECT_EQ(manager_.LoadPendingStep(), 0);
    EXPECT_NE(manager_.Find(kResourceAnimation, "m"), nullptr);

    // Names sort by their bytes as unsigned values.
    ASSERT_TRUE(
        Load("<resources><texture resname=\"\xC5\xC6\" filename=\"a.tex\"/>"
             "<texture resname=\"z\" filename=\"a.tex\"/></resources>",
             false));
    // The first byte C5 is 197 unsigned, above the 122 of "z", so z comes first. Compared as
    // signed values it would be -59 and the order would be reversed.
    EXPECT_EQ(manager_.LoadPendingStep(), 1);
    EXPECT_TRUE(Has(kResourceTexture, "z"));
    EXPECT_EQ(manager_.LoadPendingStep(), 0);

    // A failure empties only the list it came from.
    ASSERT_TRUE(Load(R"(<resources><texture resname="x" filename="gone.tex"/>
        <texture resname="y" filename="a.tex"/><animation resname="n" filename="one.xml"/>
        </resources>)",
                     false));
    // x comes first by name and its file is missing. y is dropped with it although its own file
    // exists, while the animation on the other list keeps waiting and is loaded by the next step.
    EXPECT_EQ(manager_.LoadPendingStep(), -1);
    EXPECT_EQ(manager_.GetPendingCount(), 1);
    EXPECT_EQ(manager_.LoadPendingStep(), 0);
    EXPECT_NE(manager_.Find(kResourceAnimation, "n"), nullptr);
    EXPECT_FALSE(Has(kResourceTexture, "y"));
}

// The process-wide manager: made on first use, once; after its destruction the lookups and
// the loading functions find none.
TEST(ReviewGlobalManager, MadeOnceAndGoneAfterDestruction) {
    restest::ScratchProgram program;
    program.Write("raw.bin", "raw");
    ResourceManager* manager = GetResourceManager();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(GetResourceManager(), manager);
    const std::string xml = R"(<resources><resource resname="r" filename="raw.bin"/></resources>)";
    const int length = static_cast<int>(xml.size());
    ASSERT_TRUE(LoadResourceDescription(xml.c_str(), length, nullptr, true));
    // The free function returns the object's value itself instead of the source, so 0 means that
    // nothing was found.
    EXPECT_NE(GetResource(kResourceRaw, "r"), 0u);
    // Nothing is pending here, as the description was lazy and raw files do not wait in any case.
    // An empty load counts as success, which sets it apart from the false returned once the
    // manager is gone.
    EXPECT_TRUE(LoadPendingResources(nullptr, 1124));
    DestroyResourceManager();
    // Destruction is final: asking again gives null and does not make a new manager. Anything in
    // this process that needs the shared manager has to run before this point, and callers must be
    // ready for null.
    EXPECT_EQ(GetResourceManager(), nullptr);
    EXPECT_EQ(GetResource(kResourceRaw, "r"), 0u);
    EXPECT_FALSE(LoadResourceDescription(xml.c_str(), length, nullptr, true));
    EXPECT_FALSE(LoadPendingResources(nullptr, 1124));
    EXPECT_EQ(GetAnimationData("r"), nullptr);
}

}  // namespace
