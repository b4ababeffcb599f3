/*
 * Drives the file lookup of the engine core against real files and archives in a scratch
 * directory. A test writes packs and loose files there, attaches the packs, then asks for names
 * through LoadFile and compares both the content and the lines the call added to the log. The
 * attached packs, their remembered entries and the log are program-wide state, so the order of
 * attaching and loading within a test matters: the pack attached last is asked first. Later groups
 * alter archive bytes before attaching to see which damage is noticed at attach time and which at
 * load time. EnumFiles and ReadFileToMemory are checked on the disk alone.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Files.h"
#include "engine/core/Packs.h"
#include "engine/core/Paths.h"
#include "tests/engine/core/TestSupport.h"
#include "tools/packer/PackWriter.h"

using namespace core;
using namespace app;

namespace {

using packer::Compression;
using review::WindowsForm;

struct Entry {
    std::string name;
    std::string data;
    // With this default, a braced entry of just a name and data is written deflated; tests name
    // kStore where the stored form matters.
    Compression compression = Compression::kDeflate;
};

// Starts the engine before each test, so the log exists and relative names resolve below dir. The
// helpers turn a load into a plain string and the log into the part written since start.
class FileLookup : public review::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // A fatal failure here makes the test framework skip the test body, so no test runs on an
        // engine that did not start.
        ASSERT_TRUE(Start());
    }
    // Writes a pack below the scratch directory.
    void Pack(const std::string& file, const char* password, const std::vector<Entry>& entries) {
        packer::PackWriter writer;
        // Null stands for a pack without encryption and is passed to the writer as an empty
        // string.
        ASSERT_TRUE(writer.Open(dir / file, password ? password : ""));
        // A failed ASSERT leaves only this helper: it marks the test as failed, but the caller
        // goes on with its next statement.
        for (const Entry& e : entries) ASSERT_TRUE(writer.Add(e.name, e.data, e.compression));
        ASSERT_TRUE(writer.Close()) << writer.Error();
    }
    // The file's content through LoadFile, or "<none>".
    static std::string Load(const char* name) {
        // The start value is far larger than the content of any test, so a buffer delivered
        // without its size being set cannot pass for the right text.
        DWORD size = 0xDEADBEEF;
        // The smart pointer owns the buffer and frees it on return; the caller gets a copy of the
        // bytes.
        FileBufferPtr buffer(LoadFile(name, &size));
        if (!buffer) return "<none>";
        return std::string(reinterpret_cast<const char*>(buffer.get()), size);
    }
    // Lines logged since the version line.
    std::string LoggedSinceStart() const {
        const std::string log = Log();
        // A log record ends with the three characters \r\n\r. The first such end belongs to the
        // version line, and adding 3 steps just behind it.
        const std::size_t start = log.find("\r\n\r") + 3;
        return log.substr(start);
    }
    // Failure lines name a pack by its full path in this form, so expected lines are built with
    // it.
    std::string PackPath(const std::string& file) const { return WindowsForm(dir / file); }
};

TEST_F(FileLookup, DiskFirstThenTheNewestPackThatHoldsTheName) {
    // a.txt is only in the older pack, b.txt is in both, and the newer pack has a c.txt only under
    // sub. Each content names its source, so a wrong choice shows in the result.
    Pack("old.dat", nullptr, {{"a.txt", "old a"}, {"b.txt", "old b"}, {"c.txt", "old c"}});
    Pack("new.dat", nullptr, {{"b.txt", "new b"}, {"sub/c.txt", "new sub c"}});
    ASSERT_TRUE(AttachPack("old.dat", nullptr));
    ASSERT_TRUE(AttachPack("new.dat", nullptr));
    // Written after both packs are attached and still expected to win: the disk is asked at load
    // time, before the packs.
    review::WriteFile(dir / "c.txt", "disk c");

    struct Case {
        const char* name;
        const char* content;
    };
    // The directory is part of the name: c.txt comes from the disk, while sub\C.txt is a different
    // name that only the newer pack holds.
    const Case cases[] = {
        {"a.txt", "old a"},  {"b.txt", "new b"},          {"B.TXT", "new b"},
        {"c.txt", "disk c"}, {"sub\\C.txt", "new sub c"}, {"SUB/c.TXT", "new sub c"},
        {"a.txt", "old a"},  // again, now through the remembered position
    };
    for (const Case& c : cases) EXPECT_EQ(Load(c.name), c.content) << c.name;
    // Successful attaches and loads log nothing.
    EXPECT_EQ(LoggedSinceStart(), "");
}

TEST_F(FileLookup, KeysIgnoreCaseAndSeparatorKind) {
    Pack("res.dat", "pw", {{"data/MINGANCI.TXT", "words"}});
    ASSERT_TRUE(AttachPack("res.dat", "pw"));
    // Both sides are folded before they are compared: the archive's data/MINGANCI.TXT and the
    // requested Data\minganci.txt meet as DATA\MINGANCI.TXT.
    EXPECT_EQ(Load("Data\\minganci.txt"), "words");
    EXPECT_EQ(Load("data/minganci.txt"), "words");
}

TEST_F(FileLookup, FailuresReturnNoneAndLogTheirLine) {
    Pack("res.dat", "pw", {{"data/a.txt", "a"}});
    ASSERT_TRUE(AttachPack("res.dat", "pw"));
    const std::string absMissing = dir / "missing.txt";
    struct Case {
        std::string name;
        std::string line;  // empty: nothing logged
    };
    // The form of the name decides the message. A relative name ends as a miss in the packs and is
    // logged as its folded key; a name with a root or drive ends at the disk and is logged as
    // given. \data\a.txt differs from the pack's data/a.txt only by its leading separator and is
    // still not served.
    const std::vector<Case> cases = {
        {"", ""},
        {"data/missing.txt", "Can't find 'DATA\\MISSING.TXT' from all packs."},
        {absMissing, "Can't load '" + absMissing + "' from local disk."},
        {"\\data\\a.txt", "Can't load '\\data\\a.txt' from local disk."},
        {"C:/data/a.txt", "Can't load 'C:/data/a.txt' from local disk."},
    };
    for (const Case& c : cases) {
        const std::string before = LoggedSinceStart();
        // Not a size of any file here: the check below proves that a failed load leaves the
        // caller's variable untouched.
        DWORD size = 77;
        EXPECT_EQ(LoadFile(c.name.c_str(), &size), nullptr) << c.name;
        EXPECT_EQ(size, 77u);
        // The log only grows, so cutting off its earlier length leaves what this case added, and
        // lines of previous cases cannot satisfy the check.
        const std::string added = LoggedSinceStart().substr(before.size());
        if (c.line.empty())
            EXPECT_EQ(added, "") << c.name;
        else
            EXPECT_EQ(review::LineTexts(added), std::vector<std::string>{c.line}) << added;
    }
    // A null name is refused, and the size pointer may be null too.
    EXPECT_EQ(LoadFile(nullptr, nullptr), nullptr);
}

TEST_F(FileLookup, AnEntryThatCannotBeReadEndsTheLookupEvenWithAnOlderCopy) {
    // Both packs hold both names and the older one stays readable, so falling through would
    // deliver "good copy" or "good text". One entry is stored and one deflated, so the wrong
    // password must be noticed with and without an inflate step.
    Pack("good.dat", "right",
         {{"pic.png", "good copy", Compression::kStore}, {"text.txt", "good text"}});
    Pack("newer.dat", "right",
         {{"pic.png", "newer copy", Compression::kStore}, {"text.txt", "newer text"}});
    ASSERT_TRUE(AttachPack("good.dat", "right"));
    // Attaching succeeds with the wrong password; the mismatch shows only when an entry is read.
    ASSERT_TRUE(AttachPack("newer.dat", "wrong"));
    for (const char* name : {"pic.png", "text.txt"}) {
        EXPECT_EQ(Load(name), "<none>") << name;
        // The leading "] " and the trailing \r\n\r pin the whole message, so nothing may stand
        // before or after it in the record.
        EXPECT_TRUE(LoggedSinceStart().find("] Can't load '" + MakeEntryKey(name) +
                                            "' from packs '" + PackPath("newer.dat") +
                                            "'.\r\n\r") != std::string::npos)
            << LoggedSinceStart();
    }
    // The failure must not also be reported as a miss: the lookup ended at the pack that holds the
    // name.
    EXPECT_EQ(LoggedSinceStart().find("from all packs"), std::string::npos);
}

TEST_F(FileLookup, EncryptedEntriesNeedThePasswordPlainOnesDoNot) {
    Pack("secret.dat", "pw", {{"s.txt", "secret"}});
    Pack("plain.dat", nullptr, {{"p.txt", "plain", Compression::kStore}, {"q.txt", "plain q"}});
    // The password is missing here and superfluous on the next line. Neither stops the attach;
    // only s.txt, which needs one, fails to load.
    ASSERT_TRUE(AttachPack("secret.dat", nullptr));
    ASSERT_TRUE(AttachPack("plain.dat", "pw"));
    EXPECT_EQ(Load("p.txt"), "plain");
    EXPECT_EQ(Load("q.txt"), "plain q");
    EXPECT_EQ(Load("s.txt"), "<none>");
    EXPECT_NE(
        LoggedSinceStart().find("Can't load 'S.TXT' from packs '" + PackPath("secret.dat") + "'."),
        std::string::npos);
}

TEST_F(FileLookup, DamagedEntriesFail) {
    const std::string content(4000, 'z');
    // Stored, so the archive is the 4000 bytes of content plus a few short headers. A third of its
    // size is a little over 1333, well behind the local header and well before the directory at
    // the end.
    Pack("bad.dat", "pw", {{"big.txt", content, Compression::kStore}});
    // Flip a byte in the middle of the stored data.
    std::string bytes = review::ReadFile(dir / "bad.dat");
    const std::size_t at = bytes.size() / 3;
    // XOR with a nonzero value changes the byte whatever it was.
    bytes[at] = static_cast<char>(bytes[at] ^ 0x5A);
    review::WriteFile(dir / "bad.dat", bytes);
    // The directory is intact, so the pack attaches; the damage comes to light when the entry is
    // read.
    ASSERT_TRUE(AttachPack("bad.dat", "pw"));
    EXPECT_EQ(Load("big.txt"), "<none>");
    EXPECT_NE(LoggedSinceStart().find("Can't load 'BIG.TXT' from packs"), std::string::npos);
}

TEST_F(FileLookup, EmptyFilesAreValidBuffers) {
    review::WriteFile(dir / "empty.txt", "");
    Pack("res.dat", "pw", {{"empty.bin", ""}});
    ASSERT_TRUE(AttachPack("res.dat", "pw"));
    // One empty file comes from the disk and one from a pack. A null buffer means failure, so an
    // empty file needs a non-null buffer together with size 0.
    for (const char* name : {"empty.txt", "empty.bin"}) {
        // Starts at a nonzero value so that the 0 must have been written by the call.
        DWORD size = 5;
        FileBufferPtr buffer(LoadFile(name, &size));
        EXPECT_NE(buffer, nullptr) << name;
        EXPECT_EQ(size, 0u) << name;
    }
}

TEST_F(FileLookup, ADirectoryOfTheNameFallsThroughToThePacks) {
    // A directory with the requested name does not count as a disk file, so it neither ends the
    // lookup nor hides the pack's entry.
    std::filesystem::create_directories(dir / "thing.txt");
    Pack("res.dat", nullptr, {{"thing.txt", "from pack"}});
    ASSERT_TRUE(AttachPack("res.dat", nullptr));
    EXPECT_EQ(Load("thing.txt"), "from pack");
}

TEST_F(FileLookup, AttachRefusesDuplicatesAndNonArchivesSilently) {
    Pack("res.dat", nullptr, {{"a.txt", "a"}});
    review::WriteFile(dir / "notzip.dat", "this is not a zip archive at all");
    EXPECT_TRUE(AttachPack("res.dat", nullptr));
    // The path alone identifies a pack: another password, the absolute form or another letter case
    // is still the same pack and is refused.
    EXPECT_FALSE(AttachPack("res.dat", "other"));
    EXPECT_FALSE(AttachPack((dir / "res.dat").c_str(), nullptr));
    EXPECT_FALSE(AttachPack("RES.DAT", nullptr));
    EXPECT_FALSE(AttachPack("missing.dat", nullptr));
    EXPECT_FALSE(AttachPack("notzip.dat", nullptr));
    EXPECT_EQ(CountAttachedPacks(), 1);
    // A refused attach reports only through its return value.
    EXPECT_EQ(LoggedSinceStart(), "");

    DetachAllPacks();
    EXPECT_EQ(CountAttachedPacks(), 0);
    EXPECT_EQ(Load("a.txt"), "<none>");
    EXPECT_NE(LoggedSinceStart().find("Can't find 'A.TXT' from all packs."), std::string::npos);
    // Detaching also forgets the path, otherwise this attach would be refused as a duplicate.
    EXPECT_TRUE(AttachPack("res.dat", nullptr));
}

TEST_F(FileLookup, ShutdownDetachesThePacks) {
    Pack("res.dat", nullptr, {{"a.txt", "a"}});
    ASSERT_TRUE(AttachPack("res.dat", nullptr));
    // No DetachAllPacks call is made here, so the count can only drop to 0 through the shutdown
    // itself.
    EngineShutdown(nullptr);
    EXPECT_EQ(CountAttachedPacks(), 0);
}

TEST_F(FileLookup, ReadFileToMemoryReadsTheDiskOnly) {
    review::WriteFile(dir / "disk.txt", "on disk");
    Pack("res.dat", nullptr, {{"packed.txt", "in pack"}});
    ASSERT_TRUE(AttachPack("res.dat", nullptr));
    DWORD size = 123;
    // The name exists in the attached pack but not on disk, so a result here would mean the packs
    // were asked.
    EXPECT_EQ(ReadFileToMemory(MakeAppPath("packed.txt"), &size), nullptr);
    EXPECT_EQ(ReadFileToMemory(MakeAppPath("thing"), &size), nullptr);
    // Neither failed read wrote the size.
    EXPECT_EQ(size, 123u);
    // The caller owns this raw buffer and returns it with FreeFileBuffer, which also accepts null.
    BYTE* buffer = ReadFileToMemory(MakeAppPath("disk.txt"), &size);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), size), "on disk");
    FreeFileBuffer(buffer);
    FreeFileBuffer(nullptr);
    // The two failed reads above logged nothing, unlike a failed LoadFile.
    EXPECT_EQ(LoggedSinceStart(), "");
}

TEST_F(FileLookup, EnumFilesListsFilesNotDirectories) {
    // A directory whose name matches the pattern; it must not be listed.
    std::filesystem::create_directories(dir / "shots/dir.bmp");
    review::WriteFile(dir / "shots/b.bmp", "b");
    review::WriteFile(dir / "shots/a.bmp", "a");
    review::WriteFile(dir / "shots/c.png", "c");
    std::vector<std::string> names;
    // A call with a pattern starts a listing and gives its first name; calls with null continue it
    // until null comes back. The position is kept between calls, so two listings cannot be
    // interleaved.
    for (const char* name = EnumFiles("shots\\*.bmp"); name; name = EnumFiles(nullptr))
        names.push_back(name);
    // Names come without their directory, so shots must be added again to open one.
    EXPECT_EQ(names, (std::vector<std::string>{"a.bmp", "b.bmp"}));
    // A listing that has ended stays ended.
    EXPECT_EQ(EnumFiles(nullptr), nullptr);
    EXPECT_EQ(EnumFiles("nothing/*.bmp"), nullptr);
}

}  // namespace

namespace {

// Adds nothing to the fixture; the class gives these tests a suite name of their own.
class PackArchives : public FileLookup {};

TEST_F(PackArchives, AnEmptyFileIsNoArchive) {
    review::WriteFile(dir / "empty.dat", "");
    EXPECT_FALSE(AttachPack("empty.dat", nullptr));
    EXPECT_EQ(CountAttachedPacks(), 0);
}

}  // namespace

namespace {

TEST_F(PackArchives, AWriterWithoutEntriesStillWritesAnArchive) {
    Pack("res.dat", "pw", {{"old.txt", "older archive"}});
    // Replaces the first archive. Had the writer left the file alone because there was nothing to
    // add, old.txt would still be found below.
    Pack("res.dat", "pw", {});
    ASSERT_TRUE(std::filesystem::exists(dir / "res.dat"));
    EXPECT_TRUE(AttachPack("res.dat", "pw"));
    EXPECT_EQ(Load("old.txt"), "<none>");
    EXPECT_NE(LoggedSinceStart().find("Can't find 'OLD.TXT' from all packs."), std::string::npos);
}

}  // namespace

namespace {

TEST_F(FileLookup, EntriesOfOneKeyGiveTheFirstInTheArchiveAndMissesDoNotDisturbTheMap) {
    // a.txt and A.TXT share one key, as do the two spellings of x.txt, and the first of each in
    // the archive is expected. The literal is split after \xB0 because the a that follows is a hex
    // digit and would otherwise be read as part of the escape.
    Pack("res.dat", nullptr,
         {{"a.txt", "lower a"},
          {"A.TXT", "upper a"},
          {"dir/x.txt", "slash x"},
          {"DIR\\X.TXT", "backslash x"},
          {"\xB0"
           "a.txt",
           "double-byte"},
          {"z.txt", "last z"}});
    ASSERT_TRUE(AttachPack("res.dat", nullptr));
    // The last rows ask for a directory, for an entry without its directory and for an empty name:
    // none of these is the key of an entry.
    struct Case {
        const char* name;
        const char* content;
    };
    // A miss first walks the whole directory and maps every name on the way.
    const Case cases[] = {
        {"nothing.txt", "<none>"},
        {"A.txt", "lower a"},
        {"a.TXT", "lower a"},
        {"dir\\X.txt", "slash x"},
        {"Dir/x.TXT", "slash x"},
        {"\xB0"
         "A.TXT",
         "double-byte"},
        {"Z.TXT", "last z"},
        {"nothing.txt", "<none>"},
        {"z.txt", "last z"},
        {"dir", "<none>"},
        {"x.txt", "<none>"},
        {"", "<none>"},
    };
    for (const Case& c : cases) EXPECT_EQ(Load(c.name), c.content) << c.name;
}

TEST_F(FileLookup, AnyFormOfTheSamePathIsOnePack) {
    Pack("res.dat", nullptr, {{"a.txt", "a"}});
    std::filesystem::create_directories(dir / "sub");
    Pack("sub/other.dat", nullptr, {{"a.txt", "other a"}});
    ASSERT_TRUE(AttachPack("res.dat", nullptr));
    // The same file in four spellings: absolute with backslashes, absolute with slashes, and
    // relative in two letter cases.
    const std::string absolute = PackPath("res.dat");
    std::string slashes = absolute;
    for (char& c : slashes)
        if (c == '\\') c = '/';
    for (const std::string& path :
         {absolute, slashes, std::string("Res.Dat"), std::string("RES.dat")})
        EXPECT_FALSE(AttachPack(path.c_str(), nullptr)) << path;
    EXPECT_EQ(CountAttachedPacks(), 1);
    for (const char* path : {"", static_cast<const char*>(nullptr)})
        EXPECT_FALSE(AttachPack(path, nullptr));
    // Resolved on disk without regard to case: the file is sub/other.dat. It is a new path, so it
    // becomes the second pack and, as the newest, answers for a.txt.
    EXPECT_TRUE(AttachPack("SUB\\Other.dat", nullptr));
    EXPECT_EQ(CountAttachedPacks(), 2);
    EXPECT_EQ(Load("a.txt"), "other a");
    EXPECT_EQ(LoggedSinceStart(), "");
}

TEST_F(FileLookup, TruncatedArchivesAreNoPacks) {
    // Stored and large compared with the headers, so the cut at half the size falls inside this
    // entry's data.
    const std::string content(3000, 'q');
    Pack("whole.dat", "pw", {{"one.txt", content, Compression::kStore}, {"two.txt", "two"}});
    const std::string bytes = review::ReadFile(dir / "whole.dat");
    // Cut anywhere before the end of the central directory: no archive is left.
    for (const std::size_t keep :
         {std::size_t{0}, std::size_t{30}, bytes.size() / 2, bytes.size() - 1}) {
        review::WriteFile(dir / "cut.dat", bytes.substr(0, keep));
        EXPECT_FALSE(AttachPack("cut.dat", "pw")) << keep;
    }
    // cut.dat is rewritten for each length under one name. A count of 0 shows that the refusals
    // come from the cut and not from an earlier turn having attached it.
    EXPECT_EQ(CountAttachedPacks(), 0);
}

TEST_F(FileLookup, DiskNamesResolveAgainstTheWorkDirectory) {
    std::filesystem::create_directories(dir / "Data");
    review::WriteFile(dir / "Data/Words.txt", "disk words");
    // words.txt exists on disk and in the pack with different content, which tells who answered.
    // other.txt is at the top of the pack, so Data\other.txt is a different key and misses.
    Pack("res.dat", nullptr, {{"data/words.txt", "pack words"}, {"other.txt", "pack other"}});
    ASSERT_TRUE(AttachPack("res.dat", nullptr));
    const std::string absolute = WindowsForm(dir / "Data/Words.txt");
    struct Case {
        std::string name;
        std::string content;
    };
    const std::vector<Case> cases = {
        {"Data\\Words.txt", "disk words"},  {"data/WORDS.TXT", "disk words"},
        {"./data/words.txt", "disk words"}, {"Data\\..\\Data\\Words.txt", "disk words"},
        {absolute, "disk words"},           {"other.txt", "pack other"},
        {"Data\\other.txt", "<none>"},
    };
    for (const Case& c : cases) EXPECT_EQ(Load(c.name.c_str()), c.content) << c.name;
}

}  // namespace

namespace {

TEST_F(FileLookup, EnumFilesPatternsWhateverTheirCase) {
    std::filesystem::create_directories(dir / "Shots");
    // The names mix letter case, a second dot and no dot at all, so each pattern below has files
    // it must leave out.
    for (const char* name : {"Shot000.BMP", "shot001.bmp", "Shot002.png", "x.bmp.txt", "noext"})
        review::WriteFile(dir / (std::string("Shots/") + name), "x");
    struct Case {
        std::string pattern;
        std::vector<std::string> names;
    };
    // A question mark takes exactly one character, so noext? does not match noext, while SHOT00?.*
    // takes all three numbered shots. A star may take none, as in NOEXT*. The pattern *.* also
    // lists noext, which has no dot, and a path that ends in a separator lists nothing.
    const std::vector<Case> cases = {
        {"shots\\*.bmp", {"Shot000.BMP", "shot001.bmp"}},
        {"SHOTS/SHOT00?.*", {"Shot000.BMP", "Shot002.png", "shot001.bmp"}},
        {"Shots\\*.*", {"Shot000.BMP", "Shot002.png", "noext", "shot001.bmp", "x.bmp.txt"}},
        {WindowsForm(dir / "Shots") + "\\*.png", {"Shot002.png"}},
        {"Shots\\*.jpg", {}},
        {"Shots\\", {}},
        // Wildcards at either edge, alone or doubled.
        {"Shots\\*", {"Shot000.BMP", "Shot002.png", "noext", "shot001.bmp", "x.bmp.txt"}},
        {"Shots\\**?", {"Shot000.BMP", "Shot002.png", "noext", "shot001.bmp", "x.bmp.txt"}},
        {"Shots\\*T", {"noext", "x.bmp.txt"}},
        {"Shots\\NOEXT*", {"noext"}},
        {"Shots\\*.bmp*", {"Shot000.BMP", "shot001.bmp", "x.bmp.txt"}},
        {"Shots\\?oext", {"noext"}},
        {"Shots\\noext?", {}},
        {"Shots\\?", {}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> names;
        for (const char* name = EnumFiles(c.pattern.c_str()); name; name = EnumFiles(nullptr))
            names.push_back(name);
        // Which files match is fixed, not their order.
        std::sort(names.begin(), names.end());
        // Expected lists are in byte order, where capitals sort before small letters: Shot002.png
        // stands before noext and shot001.bmp.
        EXPECT_EQ(names, c.names) << c.pattern;
        EXPECT_EQ(EnumFiles(nullptr), nullptr) << c.pattern;
    }
}

}  // namespace

namespace {

// Writes a 32-bit little-endian value at an offset of every central directory record and
// every local header of an archive's bytes (the local header holds the field 2 bytes
// earlier).
void PatchEntries(std::string& bytes, std::size_t centralOffset, std::uint32_t value,
                  bool flipLowByte) {
    // Takes the offset of the field's first byte. Writing puts the lowest byte first, so 10
    // becomes 0A 00 00 00; flipping changes bit 0 of the first byte and ignores value.
    auto put = [&](std::size_t at) {
        for (int i = 0; i < 4; ++i) {
            char& c = bytes[at + static_cast<std::size_t>(i)];
            if (flipLowByte)
                c = static_cast<char>(i == 0 ? c ^ 0x01 : c);
            else
                c = static_cast<char>((value >> (8 * i)) & 0xFF);
        }
    };
    // Both copies of a field are changed alike, so an entry must fail because of its data and not
    // because its two headers disagree. With centralOffset 24, the size is written at 24 here and
    // at 22 behind the local signature.
    for (std::size_t at = bytes.find("PK\x01\x02"); at != std::string::npos;
         at = bytes.find("PK\x01\x02", at + 4))
        put(at + centralOffset);
    for (std::size_t at = bytes.find("PK\x03\x04"); at != std::string::npos;
         at = bytes.find("PK\x03\x04", at + 4))
        put(at + centralOffset - 2);
}

// Entries whose directory claims another size or checksum than their data has, or an
// encryption that cannot be read (the flags and method written as one field), are not
// delivered, enciphered or not, stored or deflated.
TEST_F(FileLookup, EntriesThatDoNotMatchTheirDirectoryFail) {
    // Offsets from the start of a central directory record. Flags and method are neighbours of two
    // bytes each and are written as one value: 0x00080041 puts 0x0041 in the flags and method 8,
    // deflate, behind it.
    constexpr std::size_t kFlagsAndMethod = 8, kCrc = 16, kSize = 24;
    struct Case {
        const char* password;
        Compression compression;
        const char* data;
        std::size_t field;  // 0: unchanged
        std::uint32_t value;
        bool flip;  // flips the low byte of the field instead of writing value
        const char* content;
    };
    // "hello world" has 11 bytes, so the claims 10 and 12 are off by one in either direction. The
    // first two rows change nothing and show that the round trip through ReadFile and WriteFile
    // keeps an archive readable.
    const Case cases[] = {
        {nullptr, Compression::kStore, "hello world", 0, 0, false, "hello world"},
        {"pw", Compression::kDeflate, "hello world", 0, 0, false, "hello world"},
        {nullptr, Compression::kStore, "hello world", kSize, 10, false, "<none>"},
        {nullptr, Compression::kStore, "hello world", kSize, 12, false, "<none>"},
        {nullptr, Compression::kStore, "hello world", kSize, 0, false, "<none>"},
        {"pw", Compression::kStore, "hello world", kSize, 10, false, "<none>"},
        {"pw", Compression::kStore, "hello world", kSize, 12, false, "<none>"},
        {nullptr, Compression::kDeflate, "hello world", kSize, 10, false, "<none>"},
        {nullptr, Compression::kDeflate, "hello world", kSize, 12, false, "<none>"},
        {"pw", Compression::kDeflate, "hello world", kSize, 0xFFFFFFF0u, false, "<none>"},
        {nullptr, Compression::kStore, "", kSize, 1, false, "<none>"},
        {nullptr, Compression::kStore, "hello world", kCrc, 0, true, "<none>"},
        {nullptr, Compression::kDeflate, "hello world", kCrc, 0, true, "<none>"},
        {"pw", Compression::kStore, "hello world", kCrc, 0, true, "<none>"},
        {"pw", Compression::kDeflate, "hello world", kCrc, 0, true, "<none>"},
        // Enciphered with "strong encryption".
        {"pw", Compression::kStore, "hello world", kFlagsAndMethod, 0x00000041u, false, "<none>"},
        {"pw", Compression::kDeflate, "hello world", kFlagsAndMethod, 0x00080041u, false, "<none>"},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(index);
        // Packs stay attached from row to row, so each row needs a new file name, and its pack,
        // being the newest, answers for e.txt.
        const std::string file = "p" + std::to_string(index++) + ".dat";
        Pack(file, c.password, {{"e.txt", c.data, c.compression}});
        std::string bytes = review::ReadFile(dir / file);
        if (c.field) PatchEntries(bytes, c.field, c.value, c.flip);
        review::WriteFile(dir / file, bytes);
        ASSERT_TRUE(AttachPack(file.c_str(), c.password));
        const std::string before = LoggedSinceStart();
        EXPECT_EQ(Load("e.txt"), c.content);
        const std::string added = LoggedSinceStart().substr(before.size());
        // Converted to a string so that the text is compared and not two pointers.
        if (std::string(c.content) == "<none>") {
            EXPECT_EQ(review::LineTexts(added),
                      std::vector<std::string>{"Can't load 'E.TXT' from packs '" + PackPath(file) +
                                               "'."});
        } else {
            EXPECT_EQ(added, "");
        }
    }
}

// Thousands of entries: every one is found, first, last and between, and misses stay misses.
TEST_F(FileLookup, APackOfThousandsOfEntries) {
    packer::PackWriter writer;
    ASSERT_TRUE(writer.Open(dir / "many.dat", ""));
    char name[32];
    for (int i = 0; i < 3000; ++i) {
        // Four digits keep each name at 13 characters, well within the buffer: 0 gives
        // dir/f0000.txt and 2999 gives dir/f2999.txt.
        std::snprintf(name, sizeof name, "dir/f%04d.txt", i);
        ASSERT_TRUE(writer.Add(name, std::string("entry ") + std::to_string(i)));
    }
    ASSERT_TRUE(writer.Close()) << writer.Error();
    ASSERT_TRUE(AttachPack("many.dat", nullptr));
    // Starts with a miss, then asks for the last entry, the first and some between. f3000 is one
    // past the end, and f0001.txt lacks its directory, so both miss.
    const std::pair<const char*, const char*> cases[] = {
        {"dir\\missing.txt", "<none>"}, {"DIR/F2999.TXT", "entry 2999"},
        {"dir\\f0000.txt", "entry 0"},  {"dir\\f1500.txt", "entry 1500"},
        {"dir\\f3000.txt", "<none>"},   {"dir\\f2998.txt", "entry 2998"},
        {"f0001.txt", "<none>"},        {"dir\\f0001.txt", "entry 1"},
    };
    for (const auto& [lookup, content] : cases) EXPECT_EQ(Load(lookup), content) << lookup;
}

// Names inside a pack are only keys: one with "..", a root or a drive is found by exactly
// that relative name, is never put together with another path, and an absolute name is
// never looked up in the packs.
TEST_F(FileLookup, EntryNamesWithParentsRootsAndDrivesAreOnlyKeys) {
    Pack("odd.dat", "pw",
         {{"../h23-up.txt", "up"},
          {"sub/../odd.txt", "odd"},
          {"/abs.txt", "abs"},
          {"C:/drive.txt", "drive"},
          {"plain.txt", "plain"}});
    ASSERT_TRUE(AttachPack("odd.dat", "pw"));
    // Dot parts are not collapsed in a pack: sub\..\odd.txt is found only in that spelling, and
    // ./plain.txt misses although plain.txt is there. Names with a root or drive stop at the disk,
    // so the entries /abs.txt and C:/drive.txt cannot be reached.
    const std::pair<const char*, const char*> cases[] = {
        {"..\\h23-up.txt", "up"},    {"../H23-UP.TXT", "up"},   {"h23-up.txt", "<none>"},
        {"sub\\..\\odd.txt", "odd"}, {"odd.txt", "<none>"},     {"\\abs.txt", "<none>"},
        {"/abs.txt", "<none>"},      {"abs.txt", "<none>"},     {"C:/drive.txt", "<none>"},
        {"C:drive.txt", "<none>"},   {"./plain.txt", "<none>"}, {"plain.txt", "plain"},
    };
    for (const auto& [lookup, content] : cases) EXPECT_EQ(Load(lookup), content) << lookup;
    // Loading ..\h23-up.txt delivered its bytes from memory and must not have put a file beside
    // the scratch directory.
    EXPECT_FALSE(std::filesystem::exists(dir / "../h23-up.txt"));
}

}  // namespace
