/*
 * Checks the pack writer directly as a class and then through the command-line tool built on it.
 * Each test packs known bytes into a scratch directory and has Info-ZIP's unzip, started through a
 * shell, read them back, so the expected result comes from an independent reader. Refused input is
 * tested as well, and must leave no archive contents behind. The tests need unzip, zipinfo and the
 * built packer within reach.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/engine/core/TestSupport.h"
#include "tools/packer/PackWriter.h"

namespace {

using testing_support::ReadFile;
using testing_support::WriteFile;

// Output of a shell command, or "<failed>" when it did not exit with 0.
std::string Shell(const std::string& command) {
    // Appending by count keeps zero bytes and line ends as they are. The exit status is known only
    // after pclose, so text already gathered is dropped when the command fails.
    std::string out;
    if (std::FILE* p = popen(command.c_str(), "r")) {
        char buf[4096];
        for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
        if (pclose(p) == 0) return out;
    }
    return "<failed>";
}

// Without CLIENT_RUNTIME_DIR the tool is looked for in the current directory.
std::string Packer() {
    const char* dir = std::getenv("CLIENT_RUNTIME_DIR");
    return std::string(dir ? dir : ".") + "/packer";
}

// Info-ZIP's unzip reads what the writer enciphers, and refuses a wrong password.
TEST(PackWriter, InfoZipReadsTheEncipheredEntries) {
    testing_support::ScratchDir dir;
    packer::PackWriter writer;
    ASSERT_TRUE(writer.Open(dir / "p.dat", "kv-test"));
    const std::string big(50000, 'b');
    ASSERT_TRUE(writer.Add("data/big.txt", std::string_view(big)));
    ASSERT_TRUE(writer.Add("stored.txt", std::string_view("stored"), packer::Compression::kStore));
    // A second entry of the same name is refused, although its bytes and compression differ.
    EXPECT_FALSE(writer.Add("stored.txt", std::string_view("again")));
    // A failed add spoils the archive: nothing is written.
    EXPECT_FALSE(writer.Close());
    EXPECT_EQ(ReadFile(dir / "p.dat"), "");

    // The same writer starts afresh with Open: the earlier failure does not carry over, and
    // EntryCount covers just the two entries added from here on.
    ASSERT_TRUE(writer.Open(dir / "p.dat", "kv-test"));
    ASSERT_TRUE(writer.Add("data/big.txt", std::string_view(big)));
    ASSERT_TRUE(writer.Add("stored.txt", std::string_view("stored"), packer::Compression::kStore));
    ASSERT_TRUE(writer.Close()) << writer.Error();
    EXPECT_EQ(writer.EntryCount(), 2);

    // "/" binds tighter than "+", so the path is joined first and then quoted for the shell.
    const std::string archive = "'" + dir / "p.dat" + "'";
    EXPECT_EQ(Shell("unzip -p -P kv-test " + archive + " data/big.txt 2>/dev/null"), big);
    EXPECT_EQ(Shell("unzip -p -P kv-test " + archive + " stored.txt 2>/dev/null"), "stored");
    EXPECT_NE(Shell("unzip -p -P wrong " + archive + " stored.txt 2>/dev/null"), "stored");
    // Every entry is enciphered.
    const std::string listing = Shell("zipinfo -v " + archive);
    // The label searched for is 21 characters long, so at + 21 lies just behind it. After the
    // spaces the next 9 characters must be "encrypted"; a status of "not encrypted" begins with
    // "not" and adds 0.
    int encrypted = 0;
    for (std::size_t at = listing.find("file security status:"); at != std::string::npos;
         at = listing.find("file security status:", at + 1))
        encrypted += listing.compare(listing.find_first_not_of(' ', at + 21), 9, "encrypted") == 0;
    EXPECT_EQ(encrypted, 2) << listing;
}

TEST(PackerTool, PacksADirectoryOrNamedFiles) {
    testing_support::ScratchDir dir;
    WriteFile(dir / "src/Data/a.txt", "alpha");
    WriteFile(dir / "src/b.xml", "<b/>");
    WriteFile(dir / "c.bin", "cee");
    const std::string tool = "'" + Packer() + "'";
    // Entries are named relative to the packed directory: src/Data/a.txt becomes Data/a.txt,
    // without "src".
    ASSERT_NE(Shell(tool + " -p pw '" + dir / "d.dat" + "' '" + dir / "src" + "'"), "<failed>");
    EXPECT_EQ(Shell("unzip -p -P pw '" + dir / "d.dat" + "' Data/a.txt"), "alpha");
    EXPECT_EQ(Shell("unzip -p -P pw '" + dir / "d.dat" + "' b.xml"), "<b/>");

    // A file argument has the form name=path, so c.bin is stored under the name x/c.bin.
    ASSERT_NE(Shell(tool + " --no-password --store '" + dir / "n.dat" + "' x/c.bin='" +
                    dir / "c.bin" + "'"),
              "<failed>");
    EXPECT_EQ(Shell("unzip -p '" + dir / "n.dat" + "' x/c.bin"), "cee");

    // Bad arguments and missing files fail without leaving an archive.
    EXPECT_EQ(Shell(tool + " '" + dir / "e.dat" + "' 2>/dev/null"), "<failed>");
    EXPECT_EQ(Shell(tool + " '" + dir / "e.dat" + "' x='" + dir / "missing" + "' 2>/dev/null"),
              "<failed>");
    EXPECT_EQ(ReadFile(dir / "e.dat"), "");
}

}  // namespace
