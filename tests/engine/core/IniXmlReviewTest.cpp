/*
 * Checks INI documents and the XML reader down to exact bytes and numbers. The INI tests load text
 * from memory or a file, query and change it, then save and reload it; they centre on the
 * remembered file name, the mode that decides on a UTF-8 signature and saves that fail part way.
 * The XML tests load a document and move through it by handles, which belong to one reader and one
 * loaded document. Tests that work with files use a fixture and need Start() before they ask
 * MakeAppPath for a path.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <memory>
#include <string>

#include "engine/core/IniFile.h"
#include "engine/core/XmlReader.h"
#include "tests/engine/core/TestSupport.h"

using namespace core;

namespace {

struct IniDeleter {
    void operator()(IniFile* ini) const { ini->Release(); }
};
struct XmlDeleter {
    void operator()(XmlReader* xml) const { xml->Release(); }
};
using IniPtr = std::unique_ptr<IniFile, IniDeleter>;
using XmlPtr = std::unique_ptr<XmlReader, XmlDeleter>;

IniPtr LoadIni(const std::string& text) {
    IniPtr ini(CreateIniFile());
    EXPECT_TRUE(ini->LoadData(text.data(), static_cast<int>(text.size()), 0));
    return ini;
}

// Several tests count on this text: Game holds seven entries under six names, since Dup stands
// twice, and the value of Text is not valid UTF-8, so it shows whether bytes pass through
// unconverted.
const char kConfig[] =
    "[Game]\r\n"
    "Volume=80\r\n"
    "Name=abc\r\n"
    "Neg=-12\r\n"
    "Lead=12abc\r\n"
    "Ratio=0.25\r\n"
    "Dup=first\r\n"
    "Dup=second\r\n"
    "[Other]\r\n"
    "Text=\xC5\xC6\xBF\xCB\r\n";

TEST(IniFileReview, NumbersAndTextsWithTheirDefaults) {
    IniPtr ini = LoadIni(kConfig);
    struct LongCase {
        const char* section;
        const char* key;
        LONG expected;
    };
    const LongCase longs[] = {
        {"Game", "Volume", 80}, {"Game", "Name", 0},      {"Game", "Neg", -12},
        {"Game", "Lead", 12},   {"Game", "Missing", 555}, {"Nope", "Volume", 555},
    };
    // The default 555 appears for a missing key or section alone. Name=abc exists and so gives 0,
    // and 12abc is read up to its first letter, giving 12.
    for (const LongCase& c : longs)
        EXPECT_EQ(ini->GetLong(c.section, c.key, 555), c.expected) << c.key;
    EXPECT_FLOAT_EQ(ini->GetFloat("Game", "Ratio", 9.0f), 0.25f);
    EXPECT_FLOAT_EQ(ini->GetFloat("Game", "Name", 9.0f), 0.0f);
    EXPECT_FLOAT_EQ(ini->GetFloat("Game", "Missing", 9.0f), 9.0f);
    EXPECT_STREQ(ini->GetValue("Other", "Text", "d"), "\xC5\xC6\xBF\xCB");
    EXPECT_STREQ(ini->GetValue("Other", "Missing", "d"), "d");
    EXPECT_STREQ(ini->GetValue("Missing", "Text", "d"), "d");
    EXPECT_EQ(ini->CountSections(), 2);
    EXPECT_EQ(ini->CountKeys("Game"), 6);  // Dup counts once
    EXPECT_EQ(ini->CountKeys("Missing"), 0);
    EXPECT_EQ(ini->CountValues("Game", "Missing"), 0);
    EXPECT_EQ(ini->CountValues("Missing", "Dup"), 0);
}

TEST(IniFileReview, SetValueLeavesExactlyOneEntry) {
    IniPtr ini = LoadIni(kConfig);
    EXPECT_EQ(ini->CountValues("Game", "Dup"), 2);
    EXPECT_STREQ(ini->GetValue("Game", "Dup", ""), "first");
    // Replacing drops both Dup entries and leaves one in their place, where adding would give
    // three.
    EXPECT_TRUE(ini->SetValue("Game", "Dup", "third"));
    EXPECT_EQ(ini->CountValues("Game", "Dup"), 1);
    EXPECT_STREQ(ini->GetValue("Game", "Dup", ""), "third");

    EXPECT_TRUE(ini->SetLong("New", "Count", -7));
    EXPECT_STREQ(ini->GetValue("New", "Count", ""), "-7");
    EXPECT_TRUE(ini->SetFloat("New", "Speed", 1.5f));
    EXPECT_STREQ(ini->GetValue("New", "Speed", ""), "1.500000");
    EXPECT_EQ(ini->CountSections(), 3);
    EXPECT_EQ(ini->CountValues("New", "Count"), 1);

    EXPECT_TRUE(ini->Delete("Game", "Volume", FALSE));
    EXPECT_EQ(ini->GetLong("Game", "Volume", -1), -1);
    // A null key removes the whole section with both its keys, so the count falls from 3 to 2.
    EXPECT_TRUE(ini->Delete("New", nullptr, TRUE));
    EXPECT_EQ(ini->CountSections(), 2);
    ini->Reset();
    EXPECT_EQ(ini->CountSections(), 0);
    EXPECT_STREQ(ini->GetValue("Game", "Name", "gone"), "gone");
}

// After Start(), a file written under dir can be opened by the path that MakeAppPath gives for its
// name.
class IniFiles : public review::EngineFixture {};

TEST_F(IniFiles, SaveNeedsANameAndRoundTripsBytesWithoutASignature) {
    IniPtr blank(CreateIniFile());
    EXPECT_FALSE(blank->Save(nullptr));
    EXPECT_FALSE(blank->Save(""));
    EXPECT_FALSE(blank->SetFileName(nullptr));
    EXPECT_FALSE(blank->SetFileName(""));

    ASSERT_TRUE(Start());
    review::WriteFile(dir / "Config.ini", kConfig);
    IniPtr ini(CreateIniFile());
    EXPECT_FALSE(ini->LoadFile(MakeAppPath("Missing.ini"), 0));
    EXPECT_FALSE(ini->Save(nullptr));
    ASSERT_TRUE(ini->LoadFile(MakeAppPath("Config.ini"), 0));
    ASSERT_TRUE(ini->SetLong("Game", "Volume", 30));
    ASSERT_TRUE(ini->Save(nullptr));
    const std::string saved = review::ReadFile(dir / "Config.ini");
    // rfind limited to position 0 returns 0 when the text starts with the signature, and npos
    // otherwise.
    EXPECT_NE(saved.rfind("\xEF\xBB\xBF", 0), 0u);
    EXPECT_NE(saved.find("\xC5\xC6\xBF\xCB"), std::string::npos);

    IniPtr again(CreateIniFile());
    ASSERT_TRUE(again->LoadFile(MakeAppPath("Config.ini"), 0));
    EXPECT_EQ(again->GetLong("Game", "Volume", 0), 30);
    EXPECT_STREQ(again->GetValue("Game", "Name", ""), "abc");
    EXPECT_STREQ(again->GetValue("Other", "Text", ""), "\xC5\xC6\xBF\xCB");
    EXPECT_EQ(again->CountValues("Game", "Dup"), 2);

    // UTF-8 mode writes the signature.
    IniPtr utf8(CreateIniFile());
    // 8 is the length of the text, two lines of four bytes; the last argument 1 selects UTF-8
    // mode.
    ASSERT_TRUE(utf8->LoadData("[A]\nb=1\n", 8, 1));
    ASSERT_TRUE(utf8->Save(MakeAppPath("u.ini")));
    EXPECT_EQ(review::ReadFile(dir / "u.ini").rfind("\xEF\xBB\xBF", 0), 0u);
}

// Two elements stand at the top level, and some names differ from others or from the queries in
// case alone (Item and item, Filename with a capital), so exact and case-folded lookups give
// different answers. Of the two textures just the first has a child.
const char kDoc[] =
    "<resources name=\"frame\">"
    "<texture resname=\"a\" Filename=\"\xC5\xC6.png\" x=\"12px\" f=\"2.5\" bad=\"abc\">"
    "<frame/></texture>"
    "<Item>hello</Item>"
    "<item/>"
    "<texture resname=\"b\"/>"
    "</resources>"
    "<resources name=\"second\"/>";

TEST(XmlReaderReview, NavigatesByNameWithAndWithoutCase) {
    XmlPtr xml(CreateXmlReader());
    XmlHandle root = xml->LoadMemory(kDoc, static_cast<int>(sizeof(kDoc) - 1), 0);
    ASSERT_NE(root, nullptr);
    EXPECT_STREQ(xml->GetName(root, ""), "resources");
    EXPECT_EQ(xml->Root(), root);
    // A null parent stands for the document, whose first element is the root.
    EXPECT_EQ(xml->FirstChild(nullptr, nullptr), root);

    XmlHandle tex = xml->FirstChild(root, "texture");
    ASSERT_NE(tex, nullptr);
    EXPECT_STREQ(xml->GetAttribute(tex, "resname", ""), "a");
    XmlHandle tex2 = xml->NextSibling(tex, "texture");
    EXPECT_STREQ(xml->GetAttribute(tex2, "resname", ""), "b");
    EXPECT_EQ(xml->NextSibling(tex2, "texture"), nullptr);
    EXPECT_STREQ(xml->GetName(xml->NextSibling(tex, nullptr), ""), "Item");
    // The exact name skips Item, the first sibling after the texture, and finds item, the second.
    EXPECT_EQ(xml->FirstChild(root, "item"),
              xml->NextSibling(xml->NextSibling(tex, nullptr), nullptr));
    EXPECT_STREQ(xml->GetName(xml->FirstChildNoCase(root, "ITEM"), ""), "Item");
    EXPECT_STREQ(xml->GetText(xml->FirstChildNoCase(root, "ITEM"), "none"), "hello");
    EXPECT_STREQ(xml->GetText(tex2, "none"), "none");

    // Elements at the top level are siblings of each other, so the second resources is reached
    // from the root.
    XmlHandle second = xml->NextSibling(root, nullptr);
    EXPECT_STREQ(xml->GetAttribute(second, "name", ""), "second");
    EXPECT_EQ(xml->NextSiblingNoCase(root, "RESOURCES"), second);
    EXPECT_EQ(xml->NextSibling(root, "RESOURCES"), nullptr);

    // Attributes: exact and case-folded names, numbers by atol and atof.
    EXPECT_STREQ(xml->GetAttribute(tex, "filename", "d"), "d");
    EXPECT_STREQ(xml->GetAttributeNoCase(tex, "FILENAME", "d"), "\xC5\xC6.png");
    EXPECT_EQ(xml->GetAttributeInt(tex, "x", -1), 12);
    // The default is for a missing attribute; abc is present, has no leading digits and gives 0.
    EXPECT_EQ(xml->GetAttributeInt(tex, "bad", -1), 0);
    EXPECT_EQ(xml->GetAttributeInt(tex, "missing", -1), -1);
    EXPECT_EQ(xml->GetAttributeIntNoCase(tex, "X", -1), 12);
    EXPECT_FLOAT_EQ(xml->GetAttributeFloat(tex, "f", -1.0f), 2.5f);
    EXPECT_FLOAT_EQ(xml->GetAttributeFloatNoCase(tex, "F", -1.0f), 2.5f);
    EXPECT_FLOAT_EQ(xml->GetAttributeFloat(tex, "missing", -1.0f), -1.0f);

    // Descendants.
    XmlHandle frame = xml->FirstChild(tex, nullptr);
    EXPECT_TRUE(xml->IsDescendant(frame, root));
    EXPECT_TRUE(xml->IsDescendant(frame, tex));
    // A null ancestor stands for the first root: frame lies below it, while second is a root of
    // its own and is refused further down.
    EXPECT_TRUE(xml->IsDescendant(frame, nullptr));
    EXPECT_FALSE(xml->IsDescendant(root, root));
    EXPECT_FALSE(xml->IsDescendant(frame, tex2));
    EXPECT_FALSE(xml->IsDescendant(second, nullptr));
    EXPECT_FALSE(xml->IsDescendant(nullptr, root));
}

TEST(XmlReaderReview, NoCaseFoldsOnlyAsciiLetters) {
    EXPECT_TRUE(EqualsNoCaseAscii("Texture", "tEXTURE"));
    // This pair and the next two differ by 0x20, just like an ASCII letter and its other case:
    // 0xC1 and 0xE1, 0x40 and 0x60, 0x5B and 0x7B. A fold that ignored that bit for any byte would
    // take them for equal.
    EXPECT_FALSE(EqualsNoCaseAscii("\xC1", "\xE1"));
    EXPECT_FALSE(EqualsNoCaseAscii("@", "`"));
    EXPECT_FALSE(EqualsNoCaseAscii("[", "{"));
    EXPECT_FALSE(EqualsNoCaseAscii("ab", "abc"));
    XmlPtr xml(CreateXmlReader());
    const char doc[] = "<r \xC1=\"1\"><\xC1/></r>";
    XmlHandle root = xml->LoadMemory(doc, static_cast<int>(sizeof(doc) - 1), 0);
    ASSERT_NE(root, nullptr);
    EXPECT_STREQ(xml->GetAttributeNoCase(root, "\xE1", "none"), "none");
    EXPECT_EQ(xml->FirstChildNoCase(root, "\xE1"), nullptr);
}

TEST(XmlReaderReview, ForeignHandlesAreNeverFollowed) {
    XmlPtr xml(CreateXmlReader());
    XmlPtr other(CreateXmlReader());
    XmlHandle root = xml->LoadMemory(kDoc, static_cast<int>(sizeof(kDoc) - 1), 0);
    XmlHandle foreignRoot = other->LoadMemory(kDoc, static_cast<int>(sizeof(kDoc) - 1), 0);
    ASSERT_NE(root, nullptr);
    ASSERT_NE(foreignRoot, nullptr);
    // The address of an int stands for a handle that is no element at all: following it would read
    // memory that holds no node. foreignRoot is a real element, but of another reader.
    int stray = 0;
    for (XmlHandle foreign : {foreignRoot, static_cast<XmlHandle>(&stray)}) {
        EXPECT_EQ(xml->NextSibling(foreign, nullptr), nullptr);
        EXPECT_EQ(xml->NextSiblingNoCase(foreign, nullptr), nullptr);
        // The top level of the document is searched instead.
        EXPECT_EQ(xml->FirstChild(foreign, nullptr), root);
        EXPECT_EQ(xml->FirstChild(foreign, "texture"), nullptr);
        EXPECT_STREQ(xml->GetAttribute(xml->FirstChildNoCase(foreign, "RESOURCES"), "name", ""),
                     "frame");
        EXPECT_STREQ(xml->GetName(foreign, "def"), "def");
        EXPECT_STREQ(xml->GetText(foreign, "def"), "def");
        EXPECT_STREQ(xml->GetAttribute(foreign, "name", "def"), "def");
        EXPECT_EQ(xml->GetAttributeInt(foreign, "name", 3), 3);
        // foreignRoot comes from the same text as root, so a comparison by name or content would
        // wrongly say yes.
        EXPECT_FALSE(xml->IsDescendant(xml->FirstChild(root, nullptr), foreign));
    }

    // After another load every handle of the previous document is foreign.
    XmlHandle tex = xml->FirstChild(root, "texture");
    ASSERT_NE(tex, nullptr);
    const char doc2[] = "<other a=\"1\"/>";
    XmlHandle root2 = xml->LoadMemory(doc2, static_cast<int>(sizeof(doc2) - 1), 0);
    ASSERT_NE(root2, nullptr);
    // tex still holds its old address, but it belongs to the replaced document, so the reader
    // answers with the default and, for FirstChild, with the top level of the new document.
    EXPECT_STREQ(xml->GetName(tex, "old"), "old");
    EXPECT_EQ(xml->NextSibling(tex, nullptr), nullptr);
    EXPECT_EQ(xml->FirstChild(tex, nullptr), root2);
}

// The well-formed part of the text is ten bytes long, so length 10 must stop before garbage, and
// length 5 cuts inside the tag. Encodings 0 and 1 are accepted, 2 and -1 refused.
TEST(XmlReaderReview, LoadingChecksEncodingLengthAndContent) {
    XmlPtr xml(CreateXmlReader());
    const char doc[] = "<a x=\"1\"/>garbage<<";
    struct Case {
        int length;
        int encoding;
        bool parsed;
    };
    const Case cases[] = {
        {10, 0, true}, {10, 1, true}, {10, 2, false}, {10, -1, false}, {0, 0, false}, {5, 0, false},
    };
    for (const Case& c : cases) {
        XmlHandle root = xml->LoadMemory(doc, c.length, c.encoding);
        EXPECT_EQ(root != nullptr, c.parsed) << c.length << " " << c.encoding;
        if (root) {
            EXPECT_EQ(xml->GetAttributeInt(root, "x", 0), 1);
        }
    }
    EXPECT_EQ(xml->LoadFile("/nonexistent/file.xml", 0), nullptr);
}

class XmlFiles : public review::EngineFixture {};

TEST_F(XmlFiles, LoadFileKeepsCodePage936Attributes) {
    ASSERT_TRUE(Start());
    review::WriteFile(dir / "Emote.xml",
                      "<?xml version=\"1.0\" encoding=\"gb2312\"?>\r\n"
                      "<emote><item say=\"\xC4\xE3\xBA\xC3\"/></emote>");
    XmlPtr xml(CreateXmlReader());
    EXPECT_EQ(xml->LoadFile(MakeAppPath("Emote.xml"), 7), nullptr);
    XmlHandle root = xml->LoadFile(MakeAppPath("Emote.xml"), 0);
    ASSERT_NE(root, nullptr);
    // With encoding 0 the attribute comes back as the four bytes that stand in the file, not
    // converted to UTF-8.
    EXPECT_STREQ(xml->GetAttribute(xml->FirstChild(root, "item"), "say", ""), "\xC4\xE3\xBA\xC3");
}

}  // namespace

namespace {

TEST(IniFileReview, LinesSpacesCommentsAndCase) {
    const std::string long_value(5000, 'v');
    // Blanks around section names, keys and values are dropped and case is ignored, so the Spaced
    // and spaced headers are one section and Later joins it. Quotes stay part of the value, as
    // does a semicolon inside it. The block opened with END as its marker gathers the lines up to
    // END, joined by a line feed with none after the last.
    IniPtr ini = LoadIni(
        "; a comment line\r\n"
        "# another\r\n"
        "Top=before any section\r\n"
        "[ Spaced ]\r\n"
        "  Key  =  padded value  \r\n"
        "Url=http://host/?a=b;c\r\n"
        "Quoted=\"a b\"\r\n"
        "Empty=\r\n"
        "Hex=0x10\r\n"
        "Plus=+42\r\n"
        "Huge=99999999999\r\n"
        "Tiny=-99999999999\r\n"
        "Max=2147483647\r\n"
        "Wrap=4294967297\r\n"
        "Lines=<<<END\r\n"
        "one\r\n"
        "two\r\n"
        "END\r\n"
        "Long=" +
        long_value +
        "\n"
        "[spaced]\n"
        "Later=merged\n");
    struct TextCase {
        const char* section;
        const char* key;
        std::string expected;
    };
    const TextCase texts[] = {
        {"", "Top", "before any section"},    {"Spaced", "Key", "padded value"},
        {"SPACED", "KEY", "padded value"},    {"Spaced", "Url", "http://host/?a=b;c"},
        {"Spaced", "Quoted", "\"a b\""},      {"Spaced", "Empty", ""},
        {"Spaced", "Lines", "one\ntwo"},      {"Spaced", "Long", long_value},
        {"Spaced", "Later", "merged"},        {"Spaced", "; a comment line", "<default>"},
        {"Spaced", "# another", "<default>"},
    };
    for (const TextCase& c : texts)
        EXPECT_EQ(ini->GetValue(c.section, c.key, "<default>"), c.expected) << c.key;
    // Top stands above the first header and belongs to a section without a name, which is counted
    // along with Spaced.
    EXPECT_EQ(ini->CountSections(), 2);

    // Numbers read as a 32-bit atol does: leading sign, decimal only, and a value beyond the
    // range gives the nearest end of it rather than the low bits.
    struct LongCase {
        const char* key;
        LONG expected;
    };
    // Wrap is 2 to the power of 32 plus 1, whose low 32 bits would read as 1. Hex stops at the x
    // after its 0. The smallest value is spelled as a subtraction because 2147483648 does not fit
    // a 32-bit int.
    const LongCase longs[] = {
        {"Hex", 0},          {"Plus", 42},         {"Huge", 2147483647}, {"Tiny", -2147483647 - 1},
        {"Max", 2147483647}, {"Wrap", 2147483647}, {"Empty", 0},
    };
    for (const LongCase& c : longs)
        EXPECT_EQ(ini->GetLong("Spaced", c.key, -5), c.expected) << c.key;
}

TEST_F(IniFiles, ChangedDocumentsSurviveSaveAndReload) {
    ASSERT_TRUE(Start());
    IniPtr ini = LoadIni("[Seat]\nName=old\nName=older\n[Keep]\nA=1\n");
    ASSERT_TRUE(ini->SetValue("Seat", "Name", "new"));
    // A value with a line break must be written so that it reads back as one value, not as a
    // separate line of the section.
    ASSERT_TRUE(ini->SetValue("Seat", "Note", "first\nsecond"));
    ASSERT_TRUE(ini->SetFloat("Seat", "Ratio", -0.5f));
    ASSERT_TRUE(ini->SetLong("Fresh", "N", 2147483647));
    ASSERT_TRUE(ini->Save(MakeAppPath("Out.ini")));
    // Save with a path does not change the remembered name (there is none).
    EXPECT_FALSE(ini->Save(nullptr));

    IniPtr again(CreateIniFile());
    ASSERT_TRUE(again->LoadFile(MakeAppPath("Out.ini"), 0));
    struct Case {
        const char* section;
        const char* key;
        const char* expected;
        int values;
    };
    const Case cases[] = {
        {"Seat", "Name", "new", 1},
        {"Seat", "Note", "first\nsecond", 1},
        {"Seat", "Ratio", "-0.500000", 1},
        {"Fresh", "N", "2147483647", 1},
        {"Keep", "A", "1", 1},
        {"Keep", "Missing", "<default>", 0},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(again->GetValue(c.section, c.key, "<default>"), c.expected) << c.key;
        EXPECT_EQ(again->CountValues(c.section, c.key), c.values) << c.key;
    }
    EXPECT_EQ(again->CountSections(), 3);
    // A failed load keeps the name of the earlier one.
    EXPECT_FALSE(again->LoadFile(MakeAppPath("Missing.ini"), 0));
    ASSERT_TRUE(again->SetLong("Keep", "A", 2));
    // An empty path means the remembered name, just as null does.
    ASSERT_TRUE(again->Save(""));
    IniPtr third(CreateIniFile());
    ASSERT_TRUE(third->LoadFile(MakeAppPath("Out.ini"), 0));
    EXPECT_EQ(third->GetLong("Keep", "A", 0), 2);
}

TEST(XmlReaderReview, TextsEntitiesAndOddDocuments) {
    // One reader takes the whole table, so each load also has to work after a refused one.
    XmlPtr xml(CreateXmlReader());
    struct Case {
        const char* text;
        const char* root;       // name of the root, none: not parsed
        const char* attribute;  // value of attribute v, or of the root's text when none
        const char* expected;
    };
    // Text after a child element does not count as the element's text and gives the default. Of
    // two attributes with one name the first is found. 0xD7FF and 0xE000 are the neighbours of the
    // surrogate range, 0xD800 and 57343 (0xDFFF) its two ends, which are no characters; 1114111 is
    // 0x10FFFF in decimal, the last character, and 0x110000 is one past it.
    const Case cases[] = {
        {"<a v=\"x&amp;y&lt;&gt;&quot;&apos;&#65;&#x42;\"/>", "a", "v", "x&y<>\"'AB"},
        {"<a>&lt;b&gt; &amp; c</a>", "a", nullptr, "<b> & c"},
        {"<a><![CDATA[1<2]]></a>", "a", nullptr, "1<2"},
        {"<a><b/>after</a>", "a", nullptr, "<default>"},
        {"<a/>", "a", nullptr, "<default>"},
        {"\xEF\xBB\xBF<a v=\"1\"/>", "a", "v", "1"},
        {"<?xml version=\"1.0\" encoding=\"GBK\"?><a v=\"\xD6\xD0\">\xCE\xC4</a>", "a", nullptr,
         "\xCE\xC4"},
        {"<!-- first --><a v=\"c\"/>", "a", "v", "c"},
        {"<a v='single'/>", "a", "v", "single"},
        {"<a><b></a>", nullptr, nullptr, nullptr},
        {"<a", nullptr, nullptr, nullptr},
        {"just text", nullptr, nullptr, nullptr},
        {"", nullptr, nullptr, nullptr},
        {"<a>unclosed", nullptr, nullptr, nullptr},
        {"<a><!-- unclosed </a>", nullptr, nullptr, nullptr},
        {"<a/><!-- unclosed", nullptr, nullptr, nullptr},
        {"<a v=\"unclosed/>", nullptr, nullptr, nullptr},
        {"<a v=1/>", nullptr, nullptr, nullptr},
        {"<a v=\"1\" v=\"2\"/>", "a", "v", "1"},
        // Character references up to the last character, leading zeros and all.
        {"<a v=\"&#x10FFFF;&#1114111;\"/>", "a", "v", "\xF4\x8F\xBF\xBF\xF4\x8F\xBF\xBF"},
        {"<a v=\"&#xD7FF;&#xE000;&#x0000041;&#00000000000066;\"/>", "a", "v",
         "\xED\x9F\xBF\xEE\x80\x80"
         "AB"},
        // Not references at all: kept as written.
        {"<a v=\"&#x;&#;&#65 &#X41;&#x4G;\"/>", "a", "v", "&#x;&#;&#65 &#X41;&#x4G;"},
        // References to numbers that are no character refuse the document rather than
        // keeping their low bits (0x100000041 and 4294967361 would read as "A") or a zero
        // byte that cuts the value.
        {"<a v=\"&#x110000;\"/>", nullptr, nullptr, nullptr},
        {"<a v=\"&#x100000041;\"/>", nullptr, nullptr, nullptr},
        {"<a v=\"&#4294967361;\"/>", nullptr, nullptr, nullptr},
        {"<a v=\"&#99999999999999999999;\"/>", nullptr, nullptr, nullptr},
        {"<a v=\"x&#0;y\"/>", nullptr, nullptr, nullptr},
        {"<a v=\"&#xD800;\"/>", nullptr, nullptr, nullptr},
        {"<a v=\"&#57343;\"/>", nullptr, nullptr, nullptr},
        {"<a>&#x110000;</a>", nullptr, nullptr, nullptr},
        {"<a><b><c v=\"&amp;&#0;\"/></b></a>", nullptr, nullptr, nullptr},
        // Outside texts and attribute values nothing is a reference.
        {"<a><![CDATA[&#0;&#x110000;]]></a>", "a", nullptr, "&#0;&#x110000;"},
        {"<!-- &#0; --><a v=\"&amp;#0;\"/>", "a", "v", "&#0;"},
    };
    for (const Case& c : cases) {
        XmlHandle root = xml->LoadMemory(c.text, static_cast<int>(std::strlen(c.text)), 0);
        if (!c.root) {
            EXPECT_EQ(root, nullptr) << c.text;
            continue;
        }
        ASSERT_NE(root, nullptr) << c.text;
        EXPECT_STREQ(xml->GetName(root, ""), c.root) << c.text;
        const char* got = c.attribute ? xml->GetAttribute(root, c.attribute, "<default>")
                                      : xml->GetText(root, "<default>");
        EXPECT_STREQ(got, c.expected) << c.text;
    }
}

TEST(XmlReaderReview, IsDescendantAtEveryDepth) {
    XmlPtr xml(CreateXmlReader());
    // Below r lie a, b and c in a chain, with d beside a; s with its child t is a second root.
    const char doc[] = "<r><a><b><c/></b></a><d/></r><s><t/></s>";
    XmlHandle r = xml->LoadMemory(doc, static_cast<int>(sizeof(doc) - 1), 0);
    ASSERT_NE(r, nullptr);
    XmlHandle a = xml->FirstChild(r, "a");
    XmlHandle b = xml->FirstChild(a, nullptr);
    XmlHandle c = xml->FirstChild(b, "c");
    XmlHandle d = xml->NextSibling(a, nullptr);
    XmlHandle s = xml->NextSibling(r, nullptr);
    XmlHandle t = xml->FirstChild(s, "t");
    // A null handle among these would turn its rows into tests of a null element or ancestor, so
    // they are checked before the table is built.
    for (XmlHandle h : {a, b, c, d, s, t}) ASSERT_NE(h, nullptr);
    struct Case {
        XmlHandle element;
        XmlHandle ancestor;
        BOOL expected;
    };
    // An element is not its own descendant, and the relation does not run upwards. A null ancestor
    // means the first root, so c passes but t, which lies below s, does not. The last row passes
    // an address that is no element.
    const Case cases[] = {
        {c, r, 1},       {c, a, 1},
        {c, b, 1},       {c, nullptr, 1},
        {d, r, 1},       {d, a, 0},
        {a, a, 0},       {r, nullptr, 0},
        {r, c, 0},       {t, s, 1},
        {t, nullptr, 0}, {s, nullptr, 0},
        {nullptr, r, 0}, {c, reinterpret_cast<XmlHandle>(&doc), 0},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(xml->IsDescendant(cases[i].element, cases[i].ancestor), cases[i].expected) << i;
}

}  // namespace

namespace {

TEST(XmlReaderReview, IntegerAttributesStayInTheirRange) {
    XmlPtr xml(CreateXmlReader());
    const char doc[] =
        "<a big=\"99999999999\" small=\"-99999999999\" wrap=\"4294967297\" max=\"2147483647\" "
        "hex=\"0x1F\" lead=\" 7px\" sign=\"-0\"/>";
    XmlHandle root = xml->LoadMemory(doc, static_cast<int>(sizeof(doc) - 1), 0);
    ASSERT_NE(root, nullptr);
    struct Case {
        const char* name;
        int expected;
    };
    // Digits are read after leading blanks up to the first other character, so lead gives 7 and
    // hex gives 0. Values past either end of the range stop there: wrap would give 1 if its low 32
    // bits were kept.
    const Case cases[] = {
        {"big", 2147483647},  {"small", -2147483647 - 1},
        {"wrap", 2147483647}, {"max", 2147483647},
        {"hex", 0},           {"lead", 7},
        {"sign", 0},          {"missing", -3},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(xml->GetAttributeInt(root, c.name, -3), c.expected) << c.name;
        // Subtracting 32 makes the first letter a capital, big becoming Big; this relies on each
        // name starting with a lower-case ASCII letter. The result matches no attribute exactly,
        // so the folded lookup has to find it.
        const std::string upper =
            std::string(c.name).replace(0, 1, 1, static_cast<char>(c.name[0] - 32));
        EXPECT_EQ(xml->GetAttributeIntNoCase(root, upper.c_str(), -3), c.expected) << upper;
    }
}

}  // namespace

namespace {

TEST(XmlReaderReview, TheTextEndsAtItsFirstZeroByte) {
    XmlPtr xml(CreateXmlReader());
    // The length covers the whole array but for its terminating zero, so the embedded zero and the
    // malformed rest are passed in, and the reader has to stop at the zero by itself.
    const char doc[] = "<a v=\"1\"/>\0<<not xml";
    XmlHandle root = xml->LoadMemory(doc, static_cast<int>(sizeof(doc) - 1), 0);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(xml->GetAttributeInt(root, "v", 0), 1);
    EXPECT_EQ(xml->NextSibling(root, nullptr), nullptr);
    // Cut at the zero, the text is just an unclosed element and is refused, although the closing
    // tag stands behind it.
    const char cut[] = "<a>\0</a>";
    EXPECT_EQ(xml->LoadMemory(cut, static_cast<int>(sizeof(cut) - 1), 0), nullptr);
}

}  // namespace

namespace {

TEST_F(IniFiles, TheModeOfTheFirstDataDecidesTheSignature) {
    ASSERT_TRUE(Start());
    struct Case {
        int firstMode;  // -1: the first section is set, not loaded
        bool resetBetween;
        int secondMode;
        bool signature;
    };
    // Without a reset the second load adds to the document and its mode is ignored; after a reset
    // it counts as the first. Setting a value also fixes the mode, to the one without a signature:
    // the fifth row then loads its text in mode 1 and still saves none.
    const Case cases[] = {
        {0, false, 1, false}, {1, false, 0, true},   {0, true, 1, true},
        {1, true, 0, false},  {-1, false, 1, false}, {-1, true, 1, true},
    };
    const std::string first = "[X]\nx=1\n";
    const std::string second = "[Y]\ny=2\n";
    for (const Case& c : cases) {
        IniPtr ini(CreateIniFile());
        if (c.firstMode < 0)
            ASSERT_TRUE(ini->SetValue("X", "x", "1"));
        else
            ASSERT_TRUE(ini->LoadData(first.data(), static_cast<int>(first.size()), c.firstMode));
        if (c.resetBetween) ini->Reset();
        ASSERT_TRUE(ini->LoadData(second.data(), static_cast<int>(second.size()), c.secondMode));
        EXPECT_EQ(ini->CountSections(), c.resetBetween ? 1 : 2);
        ASSERT_TRUE(ini->Save(MakeAppPath("Mode.ini")));
        const std::string saved = review::ReadFile(dir / "Mode.ini");
        EXPECT_EQ(saved.rfind("\xEF\xBB\xBF", 0) == 0, c.signature)
            << c.firstMode << c.resetBetween << c.secondMode;
        IniPtr again(CreateIniFile());
        ASSERT_TRUE(again->LoadFile(MakeAppPath("Mode.ini"), c.signature ? 1 : 0));
        EXPECT_EQ(again->GetLong("Y", "y", 0), 2) << saved;
    }
}

}  // namespace

namespace {

// Sections and keys keep the order of the file; keys that differ only in case are one key
// with several values; '=' and ';' after the first '=' belong to the value; CR LF is read
// like LF. The saved text reads back as the same document and saves as the same bytes.
TEST_F(IniFiles, SavedFilesKeepTheirOrderAndReadBackTheSame) {
    ASSERT_TRUE(Start());
    review::WriteFile(dir / "In.ini",
                      "[B]\r\nz=1\r\nk=2\r\n[A]\r\nK=3\r\nk=4\r\nv=a=b;c\r\nw = ;x\r\n");
    IniPtr ini(CreateIniFile());
    ASSERT_TRUE(ini->LoadFile(MakeAppPath("In.ini"), 0));
    // Section and key are matched without case, and k=2 of section B is not counted.
    EXPECT_EQ(ini->CountValues("a", "K"), 2);
    EXPECT_STREQ(ini->GetValue("A", "k", ""), "3");
    EXPECT_STREQ(ini->GetValue("A", "V", ""), "a=b;c");
    EXPECT_STREQ(ini->GetValue("A", "w", ""), ";x");
    ASSERT_TRUE(ini->Save(MakeAppPath("Out.ini")));
    const std::string saved = review::ReadFile(dir / "Out.ini");
    // The saved form has blanks around the equals sign, two empty lines between sections and LF
    // line ends. Both entries take the spelling met first, so k=4 is written as K = 4.
    EXPECT_EQ(saved,
              "[B]\nz = 1\nk = 2\n\n\n"
              "[A]\nK = 3\nK = 4\nv = a=b;c\nw = ;x\n");

    IniPtr again(CreateIniFile());
    ASSERT_TRUE(again->LoadFile(MakeAppPath("Out.ini"), 0));
    EXPECT_EQ(again->CountValues("A", "k"), 2);
    EXPECT_STREQ(again->GetValue("A", "v", ""), "a=b;c");
    ASSERT_TRUE(again->Save(nullptr));
    EXPECT_EQ(review::ReadFile(dir / "Out.ini"), saved);
}

// A save that cannot be written whole fails and leaves the file that was there.
TEST_F(IniFiles, AFailedSaveKeepsTheOldFile) {
    ASSERT_TRUE(Start());
    // The 300 letters push the saved text well past the 64 bytes allowed later, so that the write
    // is cut.
    const std::string old = "[Game]\nVolume=80\nName=" + std::string(300, 'n') + "\n";
    review::WriteFile(dir / "Config.ini", old);
    IniPtr ini(CreateIniFile());
    ASSERT_TRUE(ini->LoadFile(MakeAppPath("Config.ini"), 0));
    ASSERT_TRUE(ini->SetLong("Game", "Volume", 30));

    std::filesystem::create_directories(dir / "Dir.ini");
    EXPECT_FALSE(ini->Save(MakeAppPath("Dir.ini")));
    EXPECT_TRUE(std::filesystem::is_directory(dir / "Dir.ini"));
    EXPECT_FALSE(ini->Save(MakeAppPath("Missing\\Out.ini")));

    // Files may grow to 64 bytes only: the write stops part way.
    rlimit limit{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &limit), 0);
    // By default SIGXFSZ ends the process; ignored, it lets the write fail with an error that Save
    // can report.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = limit;
    // Just the soft limit is lowered, since an unprivileged process could not raise the hard one
    // again.
    small.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    // The result is kept and judged after the limit is lifted, so that test output going to a file
    // is not cut as well.
    const BOOL saved = ini->Save(nullptr);
    setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, previous);
    EXPECT_FALSE(saved);
    EXPECT_EQ(review::ReadFile(dir / "Config.ini"), old);

    // The remembered name and the unsaved change both outlive the failed saves.
    ASSERT_TRUE(ini->Save(nullptr));
    IniPtr again(CreateIniFile());
    ASSERT_TRUE(again->LoadFile(MakeAppPath("Config.ini"), 0));
    EXPECT_EQ(again->GetLong("Game", "Volume", 0), 30);

    // Saving over a file as it stands: a link stays a link and its file takes the content,
    // permissions stay, and a file this user may not write (root may) keeps its bytes.
    namespace fs = std::filesystem;
    review::WriteFile(dir / "real.ini", old);
    fs::create_symlink(dir / "real.ini", dir / "Link.ini");
    ASSERT_TRUE(ini->Save(MakeAppPath("Link.ini")));
    EXPECT_TRUE(fs::is_symlink(dir / "Link.ini"));
    EXPECT_NE(review::ReadFile(dir / "real.ini").find("Volume = 30"), std::string::npos);
    review::WriteFile(dir / "Shared.ini", old);
    // The owner may read and write and the group may read, 0640. A newly created file would take
    // its permissions from the creating call and the umask instead, so a save that puts a new file
    // in place has to carry them over.
    fs::permissions(dir / "Shared.ini",
                    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    ASSERT_TRUE(ini->Save(MakeAppPath("Shared.ini")));
    EXPECT_EQ(fs::status(dir / "Shared.ini").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    review::WriteFile(dir / "Locked.ini", old);
    fs::permissions(dir / "Locked.ini", fs::perms::owner_read);
    // Opening for append asks the system whether this user may write, without changing a byte. The
    // answer sets what Save must return: TRUE where the open works, as it normally does for root,
    // and FALSE otherwise.
    std::FILE* probe = std::fopen((dir / "Locked.ini").c_str(), "ab");
    const bool writable = probe != nullptr;
    if (probe) std::fclose(probe);
    EXPECT_EQ(ini->Save(MakeAppPath("Locked.ini")), writable ? TRUE : FALSE);
    EXPECT_EQ(review::ReadFile(dir / "Locked.ini").find("Volume = 30") != std::string::npos,
              writable);
    EXPECT_EQ(fs::status(dir / "Locked.ini").permissions() & fs::perms::all, fs::perms::owner_read);

    // Another program half-way through its own save of the same file, by the name a save
    // once always used: this save neither writes into that file nor moves it over Config.ini.
    std::FILE* other = std::fopen((dir / "Config.ini.saving").c_str(), "wb");
    ASSERT_NE(other, nullptr);
    std::fputs(std::string(100, 'x').c_str(), other);
    // The flush puts the 100 bytes into the file before the save starts; otherwise they could
    // still sit in the buffer and the save would meet an empty file.
    std::fflush(other);
    ASSERT_TRUE(ini->Save(nullptr));
    // Writing on through the open handle shows where that file went: had the save moved it over
    // Config.ini, tail would appear there.
    std::fputs("tail", other);
    std::fclose(other);
    const std::string own = review::ReadFile(dir / "Config.ini");
    // The saved document itself has no x, so one found here would come from the other program.
    EXPECT_EQ(own.find('x'), std::string::npos) << own;
    EXPECT_EQ(own.find("tail"), std::string::npos) << own;
    EXPECT_NE(own.find("Volume = 30"), std::string::npos) << own;
    EXPECT_EQ(review::ReadFile(dir / "Config.ini.saving"), std::string(100, 'x') + "tail");
    // Removed by hand since it belongs to the other program; the scan below must find leftovers of
    // the saves alone.
    fs::remove(dir / "Config.ini.saving");

    // Nothing is left beside the files.
    for (const auto& entry : fs::directory_iterator(dir.Path()))
        EXPECT_EQ(entry.path().filename().string().find(".saving"), std::string::npos)
            << entry.path();
}

}  // namespace
