/*
 * Tests loading files from disk and from password-protected packs, with the weight on how failures
 * are reported. Each test builds its archives with MakePack, sometimes rewrites header or data
 * bytes, attaches the result and reads through Load, which also checks that a failed call leaves
 * the size alone. Packs stay attached until DetachAllPacks, so loops that reuse a file name detach
 * first. Expected messages are looked up in the log file, where a record must match in full.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "config/BuildSettings.h"
#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/core/Packs.h"
#include "engine/core/Paths.h"
#include "tests/engine/core/TestSupport.h"
#include "tools/packer/PackWriter.h"

using namespace core;

namespace {

using packer::Compression;
using testing_support::ReadFile;
using testing_support::WriteFile;

// MakePack encrypts with this unless told otherwise, so most tests attach with it as well.
constexpr char kPassword[] = "pw-1234";

struct Entry {
    std::string name;
    std::string data;
    Compression compression = Compression::kDeflate;
};

// The helpers cover one round trip: MakePack writes an archive and returns its full path, Load
// reads a name back, and Logged looks for the message.
class FilesTest : public testing_support::ProgramTest {
protected:
    std::string MakePack(const std::string& file, const std::vector<Entry>& entries,
                         const std::string& password = kPassword) {
        packer::PackWriter writer;
        // EXPECT and not ASSERT, because a fatal assertion can only be used in a function that
        // returns void.
        EXPECT_TRUE(writer.Open(dir / file, password)) << writer.Error();
        for (const Entry& e : entries)
            EXPECT_TRUE(writer.Add(e.name, std::string_view(e.data), e.compression))
                << writer.Error();
        EXPECT_TRUE(writer.Close()) << writer.Error();
        return dir / file;
    }

    // The file's bytes through LoadFile, or "<none>".
    std::string Load(const char* name) {
        DWORD size = 0xDEAD;
        FileBufferPtr buffer(LoadFile(name, &size));
        if (!buffer) {
            // Checked in each failing load of this class: the size may be written only together
            // with a buffer.
            EXPECT_EQ(size, 0xDEADu) << "size written on failure";
            return "<none>";
        }
        return std::string(reinterpret_cast<const char*>(buffer.get()), size);
    }

    // Reads the file anew at each call, so it includes what the statement just before has logged.
    std::string LogText() const { return ReadFile(dir / "Game~0.log"); }
    bool Logged(const std::string& line) const {
        // The closing bracket before the text and the \r\n\r behind it make this a match of the
        // whole message, not of a part.
        return LogText().find("] " + line + "\r\n\r") != std::string::npos;
    }

    testing_support::BoxRecorder boxes;
};

TEST_F(FilesTest, DiskFirstThenTheNewestPack) {
    // c.txt is in both packs and on disk, b.txt in both packs and a.txt in the older one only, so
    // each step of the order has a name that tests it.
    MakePack("old.dat", {{"a.txt", "old a"}, {"b.txt", "old b"}, {"c.txt", "old c"}});
    MakePack("new.dat", {{"b.txt", "new b"}, {"c.txt", "new c"}});
    WriteFile(dir / "c.txt", "disk c");
    ASSERT_TRUE(AttachPack("old.dat", kPassword));
    ASSERT_TRUE(AttachPack("new.dat", kPassword));
    EXPECT_EQ(CountAttachedPacks(), 2);

    EXPECT_EQ(Load("a.txt"), "old a");
    EXPECT_EQ(Load("b.txt"), "new b");
    EXPECT_EQ(Load("c.txt"), "disk c");
    // Repeated lookups go through the entry map and give the same answers.
    EXPECT_EQ(Load("a.txt"), "old a");
    EXPECT_EQ(Load("B.TXT"), "new b");
}

TEST_F(FilesTest, EntryKeysIgnoreCaseAndSeparators) {
    EXPECT_EQ(MakeEntryKey("data/minganci.txt"), "DATA\\MINGANCI.TXT");
    // Only a-z fold, also where the byte trails a double-byte character.
    EXPECT_EQ(MakeEntryKey("\xb5\x61/\xc4\xe3.png"), "\xb5\x41\\\xc4\xe3.PNG");

    MakePack("res.dat", {{"data/MINGANCI.TXT", "words"}, {"Flash/Dao.swf", "swf"}});
    ASSERT_TRUE(AttachPack("res.dat", kPassword));
    EXPECT_EQ(Load("Data\\minganci.txt"), "words");
    EXPECT_EQ(Load("flash/dao.SWF"), "swf");
}

TEST_F(FilesTest, UnreadableEntriesFailWithoutFallingThrough) {
    struct Case {
        const char* label;
        Compression compression;
        std::string attachPassword;
    };
    const Case cases[] = {{"stored, wrong password", Compression::kStore, "wrong"},
                          {"deflated, wrong password", Compression::kDeflate, "wrong"},
                          {"stored, no password", Compression::kStore, ""},
                          {"deflated, no password", Compression::kDeflate, ""}};
    const std::string data(3000, 'z');
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Leaves just this turn's two packs in the list, so the newer one is the first to be
        // asked.
        DetachAllPacks();
        // Unencrypted and readable, so a lookup that went on after the newer pack failed would
        // return "readable".
        const std::string older =
            MakePack("older" + std::to_string(n) + ".dat", {{"pic.png", "readable"}}, "");
        const std::string newer =
            MakePack("newer" + std::to_string(n) + ".dat", {{"pic.png", data, c.compression}});
        ++n;
        ASSERT_TRUE(AttachPack(older.c_str(), nullptr));
        ASSERT_TRUE(AttachPack(newer.c_str(), c.attachPassword.c_str()));
        EXPECT_EQ(Load("pic.png"), "<none>");
        // The log writes the pack's path with backslashes, while MakePack returns it with slashes.
        std::string packPath = newer;
        for (char& ch : packPath)
            if (ch == '/') ch = '\\';
        EXPECT_TRUE(Logged("Can't load 'PIC.PNG' from packs '" + packPath + "'.")) << LogText();
    }
}

TEST_F(FilesTest, DamagedEntriesFail) {
    // A byte flipped in the middle of the entry's data, found through its local header.
    for (Compression compression : {Compression::kStore, Compression::kDeflate}) {
        for (const std::string& password : {std::string(kPassword), std::string()}) {
            SCOPED_TRACE(std::to_string(static_cast<int>(compression)) + " '" + password + "'");
            DetachAllPacks();
            std::string data;
            // Steps of 7 through the alphabet: a, h, o, v, c and so on, repeating after 26
            // letters. It deflates to far less than 4000 bytes, which is why the middle of the
            // data is worked out from the header below.
            for (int i = 0; i < 4000; ++i) data += static_cast<char>('a' + (i * 7) % 26);
            const std::string path =
                MakePack("damaged.dat", {{"e.bin", data, compression}}, password);
            std::string bytes = ReadFile(path);
            // 30 bytes is the fixed part of a local header; the reads below stay within it.
            ASSERT_GT(bytes.size(), 30u);
            // Reads two bytes, low one first. Going through unsigned char keeps values from 0x80
            // up from turning negative.
            const auto u16 = [&](std::size_t at) {
                return static_cast<unsigned char>(bytes[at]) |
                       static_cast<unsigned char>(bytes[at + 1]) << 8;
            };
            // The data begins behind the fixed header, the name and the extra field, whose lengths
            // are at 26 and 28. For e.bin that is 30 + 5 = 35 plus the extra field.
            const std::size_t start = 30 + u16(26) + u16(28);
            // The two low bytes of the compressed size are enough, as the entry stays far below
            // 65536 bytes. Stored without a password it is 4000, so the flipped byte is number
            // 2000 of the data.
            const std::size_t compressed =
                static_cast<unsigned char>(bytes[18]) | static_cast<unsigned char>(bytes[19]) << 8;
            bytes[start + compressed / 2] ^= 0x5A;
            WriteFile(path, bytes);
            ASSERT_TRUE(AttachPack(path.c_str(), password.c_str()));
            EXPECT_EQ(Load("e.bin"), "<none>");
            EXPECT_TRUE(Logged("Can't load 'E.BIN' from packs '" +
                               std::string(ResolvePath(path.c_str())) + "'."))
                << LogText();
        }
    }
}

TEST_F(FilesTest, SizesTheEntryCannotHoldAreRefused) {
    // The directory of a small stored entry claims sizes its data cannot have.
    struct Case {
        const char* label;
        std::size_t offset;  // in the central directory record
        std::uint32_t value;
    };
    // The data is the 5 bytes of "small". One claim is close to the end of the unsigned 32-bit
    // range and the other just below the end of the signed one.
    const Case cases[] = {{"uncompressed size", 24, 0xFFFFFF00u},
                          {"compressed size", 20, 0x7FFFFFF0u}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        DetachAllPacks();
        // Written afresh in each turn, so only one of the two sizes is wrong at a time.
        const std::string path =
            MakePack("sizes.dat", {{"s.bin", "small", Compression::kStore}}, "");
        std::string bytes = ReadFile(path);
        const std::size_t central = bytes.find("PK\x01\x02");
        ASSERT_NE(central, std::string::npos);
        // Lowest byte first: 0x7FFFFFF0 is written as F0 FF FF 7F.
        for (int i = 0; i < 4; ++i)
            bytes[central + c.offset + i] = static_cast<char>(c.value >> (8 * i));
        WriteFile(path, bytes);
        ASSERT_TRUE(AttachPack(path.c_str(), nullptr));
        EXPECT_EQ(Load("s.bin"), "<none>");
        EXPECT_NE(LogText().find("Can't load 'S.BIN' from packs"), std::string::npos);
    }
}

// Sizes over the build's limit are refused, naming the entry, before anything is allocated
// or inflated: a deflated entry of 3 MB whose directory claims more (sizes its data could
// inflate to, so only the limit stops them; 3,000,000,000 is past the signed 32-bit range).
TEST_F(FilesTest, EntriesOverTheSizeLimitAreRefusedBeforeReading) {
    std::string data(3'000'000, '\0');
    std::uint32_t x = 12345;
    // Takes the top byte of a wrapping 32-bit generator, which leaves deflate little to shorten.
    // The entry therefore stays near 3,000,000 bytes, and as deflate can expand about 1032 times,
    // even the claim of 3,000,000,000 is possible.
    for (char& c : data) c = static_cast<char>((x = x * 1103515245u + 12345u) >> 24);
    // The first claim is the smallest size that is refused. All three fit the four-byte size
    // field.
    const std::uint64_t claims[] = {build_settings::kMaxFileSize + 1, 1u << 30, 3'000'000'000u};
    for (const std::uint64_t claim : claims) {
        SCOPED_TRACE(claim);
        DetachAllPacks();
        const std::string path = MakePack("huge.dat", {{"data/Huge.xml", data}}, "");
        std::string bytes = ReadFile(path);
        const std::size_t central = bytes.find("PK\x01\x02");
        ASSERT_NE(central, std::string::npos);
        for (int i = 0; i < 4; ++i) {
            bytes[central + 24 + i] = static_cast<char>(claim >> (8 * i));
            // The archive has one entry, so its local header starts at byte 0 and this offset can
            // be used directly. Both copies carry the same claim and do not contradict each other.
            bytes[22 + i] = static_cast<char>(claim >> (8 * i));  // the local header's
        }
        WriteFile(path, bytes);
        ASSERT_TRUE(AttachPack(path.c_str(), nullptr));
        EXPECT_EQ(Load("data/huge.xml"), "<none>");
        // Two lines are expected: this one gives the reason with the entry's key, and the next
        // says which pack failed.
        EXPECT_TRUE(Logged("'DATA\\HUGE.XML' holds " + std::to_string(claim) +
                           " bytes, more than the " + std::to_string(build_settings::kMaxFileSize) +
                           " bytes a file may have: not read."))
            << LogText();
        EXPECT_TRUE(Logged("Can't load 'DATA\\HUGE.XML' from packs '" +
                           std::string(ResolvePath(path.c_str())) + "'."));
    }
}

// A loose file of the limit's size is read whole; one byte more is not read, from the work
// directory or by path. The files are sparse: nothing is written to disk.
TEST_F(FilesTest, LooseFilesOverTheSizeLimitAreRefused) {
    const std::string path = dir / "big.bin";
    WriteFile(path, "");
    // Extends the empty file without writing data; the added range reads as zeros.
    ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(build_settings::kMaxFileSize)), 0);
    DWORD size = 0;
    FileBufferPtr whole(LoadFile("big.bin", &size));
    ASSERT_TRUE(whole);
    EXPECT_EQ(size, build_settings::kMaxFileSize);
    // Gives the large buffer back before the second half of the test.
    whole.reset();

    ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(build_settings::kMaxFileSize + 1)), 0);
    EXPECT_EQ(Load("big.bin"), "<none>");
    // The common end of both messages. LoadFile puts the name as it was asked for in front,
    // ReadFileToMemory the full path it was given.
    const std::string line =
        "holds " + std::to_string(build_settings::kMaxFileSize + 1) + " bytes, more than the " +
        std::to_string(build_settings::kMaxFileSize) + " bytes a file may have: not read.";
    EXPECT_TRUE(Logged("'big.bin' " + line)) << LogText();
    EXPECT_TRUE(Logged("Can't load 'big.bin' from local disk."));
    size = 7;
    EXPECT_EQ(ReadFileToMemory(path.c_str(), &size), nullptr);
    EXPECT_EQ(size, 7u);
    EXPECT_TRUE(Logged("'" + path + "' " + line)) << LogText();
}

TEST_F(FilesTest, UnencryptedAndEmptyEntriesReadWhole) {
    packer::PackWriter plain;
    ASSERT_TRUE(plain.Open(dir / "plain.dat", ""));
    ASSERT_TRUE(plain.Add("stored.txt", std::string_view("plain stored"), Compression::kStore));
    ASSERT_TRUE(plain.Add("empty.txt", std::string_view("")));
    ASSERT_TRUE(plain.Close());
    // A pack attached with a password still serves its unencrypted entries.
    ASSERT_TRUE(AttachPack("plain.dat", kPassword));
    EXPECT_EQ(Load("stored.txt"), "plain stored");
    EXPECT_EQ(Load("empty.txt"), "");
}

TEST_F(FilesTest, MissingNamesAndAbsolutePaths) {
    MakePack("res.dat", {{"a.txt", "a"}});
    ASSERT_TRUE(AttachPack("res.dat", kPassword));
    EXPECT_EQ(Load("sub/missing.txt"), "<none>");
    EXPECT_TRUE(Logged("Can't find 'SUB\\MISSING.TXT' from all packs.")) << LogText();

    // An absolute name is never looked up in the packs, even when a pack has its key.
    const std::string absolute = dir / "a.txt";
    EXPECT_EQ(Load(absolute.c_str()), "<none>");
    EXPECT_TRUE(Logged("Can't load '" + absolute + "' from local disk.")) << LogText();
    EXPECT_EQ(LogText().find("from all packs.", LogText().find(absolute)), std::string::npos);

    EXPECT_EQ(Load(""), "<none>");
    EXPECT_EQ(LoadFile(nullptr, nullptr), nullptr);
}

TEST_F(FilesTest, DiskFilesWhateverTheirCaseAndDirectoriesFallThrough) {
    WriteFile(dir / "Data/MINGANCI.TXT", "disk words");
    WriteFile(dir / "empty.bin", "");
    // A directory cannot be loaded as a file, so the entry of the same name in the pack is used.
    std::filesystem::create_directories(dir / "pic.png");
    MakePack("res.dat", {{"pic.png", "from pack"}});
    ASSERT_TRUE(AttachPack("res.dat", kPassword));

    EXPECT_EQ(Load("data\\minganci.txt"), "disk words");
    EXPECT_EQ(Load("EMPTY.BIN"), "");
    EXPECT_EQ(Load("pic.png"), "from pack");
}

TEST_F(FilesTest, AttachRefusesDuplicatesAndNonArchives) {
    MakePack("res.dat", {{"a.txt", "a"}});
    WriteFile(dir / "junk.dat", "this is not a zip archive at all");
    ASSERT_TRUE(AttachPack("res.dat", kPassword));
    EXPECT_FALSE(AttachPack("RES.DAT", kPassword));
    // The path decides, not the password: null instead of kPassword does not make this another
    // pack.
    EXPECT_FALSE(AttachPack((dir / "res.dat").c_str(), nullptr));
    EXPECT_FALSE(AttachPack("junk.dat", nullptr));
    EXPECT_FALSE(AttachPack("none.dat", nullptr));
    EXPECT_EQ(CountAttachedPacks(), 1);
    DetachAllPacks();
    EXPECT_EQ(CountAttachedPacks(), 0);
    EXPECT_EQ(Load("a.txt"), "<none>");
}

// Archives written by Info-ZIP's zip -P, stored and deflated entries.
TEST_F(FilesTest, InfoZipArchivesWithPasswords) {
    WriteFile(dir / "src/Data/words.txt", std::string(2000, 'w'));
    WriteFile(dir / "src/tiny.txt", "t");
    // Needs the zip program on the machine. The cd makes the entry names relative to src, giving
    // Data/words.txt and tiny.txt. The second call adds to the same archive with -0, which stores,
    // and && passes any failure on to the exit status.
    const std::string command = "cd '" + dir / "src" +
                                "' && zip -q -P secret -r ../info.zip Data && " +
                                "zip -q -0 -P secret ../info.zip tiny.txt";
    ASSERT_EQ(std::system(command.c_str()), 0);

    ASSERT_TRUE(AttachPack("info.zip", "secret"));
    EXPECT_EQ(Load("data/WORDS.TXT"), std::string(2000, 'w'));
    EXPECT_EQ(Load("tiny.txt"), "t");
    DetachAllPacks();
    // Differs from the right password only in the case of one letter. The archive must be detached
    // first, since a path that is already attached is refused.
    ASSERT_TRUE(AttachPack("info.zip", "Secret"));
    EXPECT_EQ(Load("data/WORDS.TXT"), "<none>");
    EXPECT_EQ(Load("tiny.txt"), "<none>");
}

TEST_F(FilesTest, ReadFileToMemoryReadsDiskOnly) {
    WriteFile(dir / "Config.ini", "[s]\nk=v\n");
    MakePack("res.dat", {{"packed.txt", "p"}});
    ASSERT_TRUE(AttachPack("res.dat", kPassword));
    DWORD size = 77;
    FileBufferPtr buffer(ReadFileToMemory((dir / "config.INI").c_str(), &size));
    // The disk file is Config.ini: a full path is also matched without regard to letter case.
    ASSERT_TRUE(buffer);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer.get()), size), "[s]\nk=v\n");
    size = 77;
    EXPECT_EQ(ReadFileToMemory((dir / "packed.txt").c_str(), &size), nullptr);
    // The scratch directory itself exists but is no file, so it is refused like a missing one.
    EXPECT_EQ(ReadFileToMemory(dir.Path().c_str(), &size), nullptr);
    EXPECT_EQ(size, 77u);
    FreeFileBuffer(nullptr);
}

TEST_F(FilesTest, EnumFilesListsMatchingFiles) {
    WriteFile(dir / "Shot000.bmp", "1");
    WriteFile(dir / "shot001.PNG", "2");
    WriteFile(dir / "other.txt", "3");
    // Fits the pattern Shot*.* but is a directory, so it must be left out.
    std::filesystem::create_directories(dir / "Shot002.dir");
    std::vector<std::string> names;
    for (const char* name = EnumFiles("Shot*.*"); name; name = EnumFiles(nullptr))
        names.emplace_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{"Shot000.bmp", "shot001.PNG"}));
    EXPECT_EQ(EnumFiles(nullptr), nullptr);
    EXPECT_EQ(EnumFiles("*.none"), nullptr);
    // A new pattern starts a new listing after the ended ones. The returned name has the spelling
    // on disk, not that of the pattern.
    EXPECT_STREQ(EnumFiles("?ther.TXT"), "other.txt");
}

}  // namespace
