/*
 * These tests drive the reader through its public calls on short documents held in memory: a load
 * returns the handle of the first top-level element, and child and sibling steps from it lead to
 * names, attributes and text. A handle is a bare pointer that means something only to the reader
 * that gave it, and only until that reader's next load. Queries take the value to return when
 * there is nothing to find, so expectations pass a default that differs from the real answer.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/XmlReader.h"
#include "tests/engine/core/TestSupport.h"

using namespace core;

namespace {

// Readers are given back through Release(), not delete. Holding them in a unique_ptr does this
// also when a failed ASSERT leaves the test early.
struct XmlDeleter {
    void operator()(XmlReader* reader) const { reader->Release(); }
};
using XmlPtr = std::unique_ptr<XmlReader, XmlDeleter>;

// The length is passed explicitly, so the reader gets exactly the bytes of the string.
XmlHandle Load(XmlReader& xml, const std::string& text, int encoding = 0) {
    return xml.LoadMemory(text.data(), static_cast<int>(text.size()), encoding);
}

TEST(XmlReader, WalksElementsByName) {
    XmlPtr xml(CreateXmlReader());
    const XmlHandle root = Load(*xml,
                                "<Resources name='game'>"
                                "<texture resname='a' filename='a.png'/>"
                                "<effect resname='s'/>"
                                "<TEXTURE resname='b'/>"
                                "<texture resname='c'>text here</texture>"
                                "</Resources>");
    ASSERT_NE(root, nullptr);
    EXPECT_STREQ(xml->GetName(root, ""), "Resources");
    EXPECT_EQ(xml->Root(), root);

    // The exact-case search steps from a over effect and TEXTURE straight to c.
    XmlHandle t = xml->FirstChild(root, "texture");
    EXPECT_STREQ(xml->GetAttribute(t, "resname", ""), "a");
    t = xml->NextSibling(t, "texture");
    EXPECT_STREQ(xml->GetAttribute(t, "resname", ""), "c");
    EXPECT_STREQ(xml->GetText(t, "none"), "text here");
    EXPECT_EQ(xml->NextSibling(t, "texture"), nullptr);

    // Without case the same walk stops at TEXTURE, so the second match is b instead of c.
    t = xml->FirstChildNoCase(root, "Texture");
    t = xml->NextSiblingNoCase(t, "texture");
    EXPECT_STREQ(xml->GetAttribute(t, "resname", ""), "b");
    EXPECT_STREQ(xml->GetText(t, "none"), "none");

    // A null name matches any element, so the sibling after the first texture is the effect.
    const XmlHandle any = xml->FirstChild(root, nullptr);
    EXPECT_STREQ(xml->GetAttribute(xml->NextSibling(any, nullptr), "resname", ""), "s");
    EXPECT_EQ(xml->FirstChild(root, "missing"), nullptr);
}

TEST(XmlReader, AttributesTypedAndWithoutCase) {
    XmlPtr xml(CreateXmlReader());
    const XmlHandle e = Load(*xml, "<f Sleep='3' Alpha='255' x='1.5' bad='abc' empty=''/>");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(xml->GetAttributeInt(e, "Alpha", -1), 255);
    EXPECT_EQ(xml->GetAttributeInt(e, "alpha", -1), -1);
    EXPECT_EQ(xml->GetAttributeIntNoCase(e, "ALPHA", -1), 255);
    // The default is for missing attributes only: text that is no number reads as 0, not -1.
    EXPECT_EQ(xml->GetAttributeInt(e, "bad", -1), 0);
    EXPECT_FLOAT_EQ(xml->GetAttributeFloat(e, "x", 0), 1.5f);
    EXPECT_FLOAT_EQ(xml->GetAttributeFloatNoCase(e, "X", 0), 1.5f);
    EXPECT_FLOAT_EQ(xml->GetAttributeFloat(e, "none", 7.0f), 7.0f);
    // A missing attribute gives the default, an empty one its empty value.
    EXPECT_EQ(xml->GetAttributeNoCase(e, "sleep2", nullptr), nullptr);
    EXPECT_STREQ(xml->GetAttributeNoCase(e, "EMPTY", nullptr), "");
    EXPECT_STREQ(xml->GetAttributeNoCase(e, "sleep", nullptr), "3");
}

TEST(XmlReader, NoCaseFoldsOnlyAsciiLetters) {
    EXPECT_TRUE(EqualsNoCaseAscii("Resources", "rESOURCES"));
    // '_' is 0x5F and differs from 0x7F only in bit 0x20, just as 'A' differs from 'a', so folding
    // by that bit alone would call them equal. The literal is split because the hex escape would
    // otherwise take in the b.
    EXPECT_FALSE(EqualsNoCaseAscii("a_b",
                                   "a\x7f"
                                   "b"));
    // These two also differ by 0x20, but lie outside ASCII and must stay distinct.
    EXPECT_FALSE(EqualsNoCaseAscii("\xc0", "\xe0"));
    EXPECT_FALSE(EqualsNoCaseAscii("abc", "ab"));
}

TEST(XmlReader, ForeignHandlesAreNeverUsed) {
    XmlPtr xml(CreateXmlReader());
    const XmlHandle first = Load(*xml, "<a><b/><c/></a><top2/>");
    ASSERT_NE(first, nullptr);
    const XmlHandle b = xml->FirstChild(first, "b");
    ASSERT_NE(b, nullptr);
    // A valid address that belongs to no element, so lookups must fall back to null or the
    // default.
    int notAnElement = 0;
    const XmlHandle stray = &notAnElement;
    EXPECT_EQ(xml->NextSibling(stray, nullptr), nullptr);
    EXPECT_STREQ(xml->GetName(stray, "dflt"), "dflt");
    EXPECT_STREQ(xml->GetAttribute(stray, "x", "dflt"), "dflt");
    // A foreign parent means the document's top level.
    EXPECT_EQ(xml->FirstChild(stray, "top2"), xml->NextSibling(first, "top2"));
    EXPECT_EQ(xml->FirstChild(nullptr, "a"), first);

    EXPECT_TRUE(xml->IsDescendant(b, nullptr));
    EXPECT_TRUE(xml->IsDescendant(b, first));
    // With a null ancestor a nested element counts as a descendant, but the top-level one does
    // not.
    EXPECT_FALSE(xml->IsDescendant(first, nullptr));
    // Unlike the parent in FirstChild, a foreign ancestor is not taken as null: the answer is
    // false.
    EXPECT_FALSE(xml->IsDescendant(b, stray));
    EXPECT_FALSE(xml->IsDescendant(nullptr, first));

    // A handle of another reader is foreign too.
    XmlPtr other(CreateXmlReader());
    const XmlHandle otherRoot = Load(*other, "<a><b/></a>");
    EXPECT_STREQ(xml->GetName(otherRoot, "foreign"), "foreign");
    EXPECT_STREQ(other->GetName(first, "foreign"), "foreign");

    // After a new load every handle of the old document is foreign.
    ASSERT_NE(Load(*xml, "<z/>"), nullptr);
    EXPECT_STREQ(xml->GetName(b, "gone"), "gone");
    EXPECT_EQ(xml->NextSibling(b, nullptr), nullptr);
}

TEST(XmlReader, BadInputGivesNone) {
    XmlPtr xml(CreateXmlReader());
    EXPECT_EQ(Load(*xml, "<a><b></a>"), nullptr);
    EXPECT_EQ(Load(*xml, ""), nullptr);
    // The text is well formed, so the encoding value alone causes the refusal.
    EXPECT_EQ(Load(*xml, "<a/>", 2), nullptr);
    EXPECT_EQ(xml->LoadFile("/nonexistent/file.xml", 0), nullptr);
    EXPECT_EQ(xml->Root(), nullptr);
}

// CP936 text in attributes and element text survives byte for byte, also where a
// double-byte character's lead byte would start a longer UTF-8 sequence.
TEST(XmlReader, Cp936TextSurvives) {
    // In the attribute a quote follows the value. 0xF0 opens a four-byte UTF-8 sequence and 0xE4 a
    // three-byte one, so a parser that skips by lead byte would swallow that quote; the attribute
    // next, read below, would then be lost.
    const std::string values[] = {"\xc5\xc6\xd7\xc0", "\xf0\xa1", "\xe4\xb8", "a\xfe\xfe",
                                  "\xb3\xf6\xc5\xc6\xb0\xb4\xc5\xa5"};
    testing_support::ScratchDir dir;
    for (const std::string& value : values) {
        for (const char* decl : {"", "<?xml version=\"1.0\" encoding=\"gb2312\"?>"}) {
            SCOPED_TRACE(value + decl);
            const std::string text =
                std::string(decl) + "<r name=\"" + value + "\" next='ok'>" + value + "</r>";
            testing_support::WriteFile(dir / "r.xml", text);
            XmlPtr xml(CreateXmlReader());
            for (int fromFile = 0; fromFile < 2; ++fromFile) {
                // The file was written as r.xml, so loading R.XML also needs a lookup that ignores
                // case. The second pass reuses the reader and replaces the document loaded from
                // memory.
                const XmlHandle r =
                    fromFile ? xml->LoadFile((dir / "R.XML").c_str(), 0) : Load(*xml, text);
                ASSERT_NE(r, nullptr);
                EXPECT_EQ(std::string(xml->GetAttribute(r, "name", "")), value);
                EXPECT_STREQ(xml->GetAttribute(r, "next", ""), "ok");
                EXPECT_EQ(std::string(xml->GetText(r, "")), value);
            }
        }
    }
    XmlPtr xml(CreateXmlReader());
    // After a UTF-8 byte order mark the three-byte character keeps its UTF-8 bytes.
    const XmlHandle r = Load(*xml, "\xEF\xBB\xBF<r v=\"\xe4\xb8\xad\"/>");
    ASSERT_NE(r, nullptr);
    EXPECT_STREQ(xml->GetAttribute(r, "v", ""), "\xe4\xb8\xad");
}

// Nested(2) gives <e><e></e></e>, so the result is depth elements deep.
std::string Nested(int depth) {
    std::string text;
    for (int i = 0; i < depth; ++i) text += "<e>";
    for (int i = 0; i < depth; ++i) text += "</e>";
    return text;
}

// Nesting up to the limit is read; one level more, or 50,000 levels (which overflowed the
// stack of a recursive parser), is refused. Text nodes and siblings do not add depth.
TEST(XmlReader, RefusesDocumentsNestedDeeperThanTheLimit) {
    // Wrappers count towards the depth: r around kMaxXmlDepth - 1 levels, or r and c around
    // kMaxXmlDepth - 2, just reach the limit, while r around kMaxXmlDepth levels is one too many.
    struct Case {
        std::string text;
        bool read;
    } cases[] = {
        {Nested(kMaxXmlDepth), true},
        {"<r>" + Nested(kMaxXmlDepth - 1) + "text</r><!-- x -->", true},
        {"<r><a/><b/><c>" + Nested(kMaxXmlDepth - 2) + "</c></r>", true},
        {Nested(kMaxXmlDepth + 1), false},
        {"<r><a/>" + Nested(kMaxXmlDepth) + "</r>", false},
        {Nested(50000), false},
    };
    for (const Case& c : cases) {
        XmlPtr xml(CreateXmlReader());
        // A failure prints the length, since the longest text has 50,000 x 7 = 350,000 bytes.
        EXPECT_EQ(Load(*xml, c.text) != nullptr, c.read) << c.text.size();
        if (!c.read) {
            EXPECT_EQ(xml->Root(), nullptr);
        }
    }
}

}  // namespace
