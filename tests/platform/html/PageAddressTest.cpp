// Page addresses: kinds, application links, local pages confined to their directory, links
// made absolute, and page bytes turned into UTF-8.
#include "platform/html/PageAddress.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

namespace {

using html::AddressKind;

// The scheme is matched without regard to case and as a whole word: "app:1" is an application
// link, "application:1" is refused. "C:\page.html" has to come out as a local file although its
// drive letter looks like a scheme.
TEST(PageAddressTest, AddressesAreSortedByWhatTheViewDoesWithThem) {
    struct Case {
        const char* url;
        AddressKind kind;
    };
    for (const Case& c :
         {Case{"about:blank", AddressKind::Blank}, Case{"ABOUT:blank", AddressKind::Blank},
          Case{"http://a/b", AddressKind::Web}, Case{"HTTPS://a", AddressKind::Web},
          Case{"app:1", AddressKind::App}, Case{"file:///x", AddressKind::Local},
          Case{"page.html", AddressKind::Local}, Case{"C:\\page.html", AddressKind::Local},
          Case{"ftp://a/b", AddressKind::Refused},
          Case{"javascript:alert(1)", AddressKind::Refused},
          Case{"mailto:a@b", AddressKind::Refused}, Case{"application:1", AddressKind::Refused},
          Case{"", AddressKind::Refused}, Case{"  ", AddressKind::Refused}})
        EXPECT_EQ(html::ClassifyAddress(c.url), c.kind) << c.url;
}

// Zero and nullopt mean different things here. "app:x" is an application link without a number and
// gives 0, while "apps:1" or a leading space makes it no application link at all. Blanks after the
// colon are skipped and reading stops at the first non-digit, so " \t 34z5" gives 34.
TEST(PageAddressTest, ApplicationLinkNumbers) {
    EXPECT_EQ(html::ParseAppLink("app:12"), 12u);
    EXPECT_EQ(html::ParseAppLink("APP: \t 34z5"), 34u);
    EXPECT_EQ(html::ParseAppLink("app:x"), 0u);
    EXPECT_EQ(html::ParseAppLink("app"), std::nullopt);
    EXPECT_EQ(html::ParseAppLink("apps:1"), std::nullopt);
    EXPECT_EQ(html::ParseAppLink(" app:1"), std::nullopt);
}

class LocalPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the X's, so the pattern has to be a writable array
        // and not a literal.
        char pattern[] = "/tmp/pagesXXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        mkdir((root + "/sub").c_str(), 0700);
        mkdir((root + "x").c_str(), 0700);  // a sibling whose name starts like the root
        Write(root + "/a.html");
        Write(root + "/sub/b.html");
        Write(root + "x/c.html");
        // One link leads out of the directory and the other back into it, so a resolver has to
        // judge the link's target and not its name.
        symlink("/etc/hostname", (root + "/out.html").c_str());
        symlink((root + "/a.html").c_str(), (root + "/in.html").c_str());
    }
    void TearDown() override {
        // The files go first because rmdir removes empty directories only.
        for (const char* f : {"/a.html", "/sub/b.html", "/out.html", "/in.html"})
            std::remove((root + f).c_str());
        std::remove((root + "x/c.html").c_str());
        rmdir((root + "/sub").c_str());
        rmdir((root + "x").c_str());
        rmdir(root.c_str());
    }
    static void Write(const std::string& path) { std::ofstream(path) << "<p>x</p>"; }
    std::optional<std::string> Resolve(const std::string& url) {
        return html::ResolveLocalPage(url, root);
    }
    std::string root;
};

TEST_F(LocalPageTest, FilesBelowTheDirectoryAreFoundAndEveryWayOutIsRefused) {
    EXPECT_EQ(Resolve("a.html"), root + "/a.html");
    EXPECT_EQ(Resolve("sub\\b.html"), root + "/sub/b.html");
    EXPECT_EQ(Resolve("./sub/b.html"), root + "/sub/b.html");
    EXPECT_EQ(Resolve(root + "/a.html"), root + "/a.html");
    EXPECT_EQ(Resolve("file://" + root + "/a.html"), root + "/a.html");
    EXPECT_EQ(Resolve("file://localhost" + root + "/a.html?q#f"), root + "/a.html");
    // %62 is the letter b, so escapes are decoded before the file is looked up.
    EXPECT_EQ(Resolve("sub/%62.html"), root + "/sub/b.html");
    EXPECT_EQ(Resolve("in.html"), root + "/a.html");  // a link that stays inside
    // "sub/../a.html" is refused although it would end inside the directory, and so is its escaped
    // form %2e%2e. The path root + "x/c.html" begins with the same characters as the root, so a
    // bare prefix comparison would let it through. "sub" exists but is a directory, not a page.
    for (const std::string& url :
         {std::string("sub/../a.html"), std::string("..\\x"), std::string("%2e%2e/a.html"),
          "../" + root.substr(root.rfind('/') + 1) + "/a.html", root + "x/c.html",
          std::string("/etc/hostname"), std::string("out.html"), std::string("sub"),
          std::string("missing.html"), std::string("file://elsewhere/a.html"), std::string("")})
        EXPECT_EQ(Resolve(url), std::nullopt) << url;
}

TEST(PageAddressTest, LinksAreMadeAbsoluteAgainstTheirPage) {
    struct Case {
        const char* base;
        const char* href;
        const char* out;
    };
    // The base's query is dropped before joining, a base without a path gets a slash, and
    // about:blank has no directory, so the link stays as written.
    for (const Case& c :
         {Case{"http://h/a/b.html", "c.html", "http://h/a/c.html"},
          Case{"http://h/a/b.html?q=1", "/x", "http://h/x"},
          Case{"http://h/a/b.html", "//o/p", "http://o/p"},
          Case{"http://h/a/b.html", "https://z/", "https://z/"},
          Case{"http://h/a/b.html", "app:3", "app:3"},
          Case{"http://h/a/b.html", "#f", "http://h/a/b.html#f"},
          Case{"http://h", "c", "http://h/c"}, Case{"pages/a.html", "b.html", "pages/b.html"},
          Case{"about:blank", "x.html", "x.html"}})
        EXPECT_EQ(html::ResolveLink(c.base, c.href), c.out) << c.base << " + " << c.href;
}

TEST(PageAddressTest, PageBytesBecomeUtf8InTheirCharacterSet) {
    const std::string gbk = "\xC4\xE3\xBA\xC3";  // 你好
    const std::string utf8 = "\xE4\xBD\xA0\xE5\xA5\xBD";
    EXPECT_EQ(html::PageToUtf8(gbk, "text/html; charset=GBK"), utf8);
    // With no content type, the charset comes from the page's own meta tag, whose text is kept
    // unchanged in the result.
    EXPECT_EQ(html::PageToUtf8("<meta charset=\"gb2312\">" + gbk, ""),
              "<meta charset=\"gb2312\">" + utf8);
    EXPECT_EQ(html::PageToUtf8(utf8, "text/html"), utf8);  // valid UTF-8 needs no label
    EXPECT_EQ(html::PageToUtf8(gbk, "text/html"), utf8);   // anything else is the local set
    // The byte E9 is code point U+00E9 in ISO-8859-1, which takes the two bytes C3 A9 in UTF-8.
    EXPECT_EQ(html::PageToUtf8("caf\xE9", "text/html; charset=iso-8859-1"), "caf\xC3\xA9");
    EXPECT_EQ(html::PageToUtf8(utf8, "text/html; charset=\"utf-8\""), utf8);
    EXPECT_TRUE(html::IsValidUtf8(utf8));
    EXPECT_FALSE(html::IsValidUtf8("\xE4\xBD"));  // cut short
    EXPECT_FALSE(html::IsValidUtf8("\xC0\x80"));  // overlong
}

}  // namespace
