#include <gtest/gtest.h>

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
    EXPECT_TRUE(ini->Delete("New", nullptr, TRUE));
    EXPECT_EQ(ini->CountSections(), 2);
    ini->Reset();
    EXPECT_EQ(ini->CountSections(), 0);
    EXPECT_STREQ(ini->GetValue("Game", "Name", "gone"), "gone");
}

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
    ASSERT_TRUE(utf8->LoadData("[A]\nb=1\n", 8, 1));
    ASSERT_TRUE(utf8->Save(MakeAppPath("u.ini")));
    EXPECT_EQ(review::ReadFile(dir / "u.ini").rfind("\xEF\xBB\xBF", 0), 0u);
}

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
    EXPECT_EQ(xml->FirstChild(nullptr, nullptr), root);

    XmlHandle tex = xml->FirstChild(root, "texture");
    ASSERT_NE(tex, nullptr);
    EXPECT_STREQ(xml->GetAttribute(tex, "resname", ""), "a");
    XmlHandle tex2 = xml->NextSibling(tex, "texture");
    EXPECT_STREQ(xml->GetAttribute(tex2, "resname", ""), "b");
    EXPECT_EQ(xml->NextSibling(tex2, "texture"), nullptr);
    EXPECT_STREQ(xml->GetName(xml->NextSibling(tex, nullptr), ""), "Item");
    EXPECT_EQ(xml->FirstChild(root, "item"),
              xml->NextSibling(xml->NextSibling(tex, nullptr), nullptr));
    EXPECT_STREQ(xml->GetName(xml->FirstChildNoCase(root, "ITEM"), ""), "Item");
    EXPECT_STREQ(xml->GetText(xml->FirstChildNoCase(root, "ITEM"), "none"), "hello");
    EXPECT_STREQ(xml->GetText(tex2, "none"), "none");

    XmlHandle second = xml->NextSibling(root, nullptr);
    EXPECT_STREQ(xml->GetAttribute(second, "name", ""), "second");
    EXPECT_EQ(xml->NextSiblingNoCase(root, "RESOURCES"), second);
    EXPECT_EQ(xml->NextSibling(root, "RESOURCES"), nullptr);

    // Attributes: exact and case-folded names, numbers by atol and atof.
    EXPECT_STREQ(xml->GetAttribute(tex, "filename", "d"), "d");
    EXPECT_STREQ(xml->GetAttributeNoCase(tex, "FILENAME", "d"), "\xC5\xC6.png");
    EXPECT_EQ(xml->GetAttributeInt(tex, "x", -1), 12);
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
    EXPECT_TRUE(xml->IsDescendant(frame, nullptr));
    EXPECT_FALSE(xml->IsDescendant(root, root));
    EXPECT_FALSE(xml->IsDescendant(frame, tex2));
    EXPECT_FALSE(xml->IsDescendant(second, nullptr));
    EXPECT_FALSE(xml->IsDescendant(nullptr, root));
}

TEST(XmlReaderReview, NoCaseFoldsOnlyAsciiLetters) {
    EXPECT_TRUE(EqualsNoCaseAscii("Texture", "tEXTURE"));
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
        EXPECT_FALSE(xml->IsDescendant(xml->FirstChild(root, nullptr), foreign));
    }

    // After another load every handle of the previous document is foreign.
    XmlHandle tex = xml->FirstChild(root, "texture");
    ASSERT_NE(tex, nullptr);
    const char doc2[] = "<other a=\"1\"/>";
    XmlHandle root2 = xml->LoadMemory(doc2, static_cast<int>(sizeof(doc2) - 1), 0);
    ASSERT_NE(root2, nullptr);
    EXPECT_STREQ(xml->GetName(tex, "old"), "old");
    EXPECT_EQ(xml->NextSibling(tex, nullptr), nullptr);
    EXPECT_EQ(xml->FirstChild(tex, nullptr), root2);
}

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
    EXPECT_STREQ(xml->GetAttribute(xml->FirstChild(root, "item"), "say", ""), "\xC4\xE3\xBA\xC3");
}

}  // namespace
