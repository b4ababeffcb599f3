// Fuzz target: XML and INI documents from untrusted bytes. The first byte picks the
// reader; the XML document is walked whole with every query.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/core/IniFile.h"
#include "engine/core/XmlReader.h"

using namespace core;

namespace {

// Siblings are taken by the loop and children by recursion, so the depth limit of 64 bounds the
// call stack however deeply the input nests. A null element, as from a failed load, ends the walk
// at once.
void Walk(XmlReader& xml, XmlHandle element, int depth) {
    for (XmlHandle e = element; e && depth < 64; e = xml.NextSibling(e, nullptr)) {
        xml.GetName(e, "");
        xml.GetText(e, "");
        xml.GetAttributeNoCase(e, "name", nullptr);
        xml.GetAttributeInt(e, "alpha", 0);
        xml.GetAttributeFloatNoCase(e, "x", 0);
        xml.IsDescendant(e, nullptr);
        xml.FirstChildNoCase(e, "RESOURCES");
        Walk(xml, xml.FirstChild(e, nullptr), depth + 1);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const char* text = reinterpret_cast<const char*>(data + 1);
    const int length = static_cast<int>(size - 1);
    // Bit 0 of the first byte picks the reader, bit 7 the INI mode and bit 1 the XML encoding:
    // 0x81 reads INI text in mode 1, 0x02 reads XML with encoding 1. An input of one byte gives a
    // text of length 0.
    if (data[0] & 1) {
        IniFile* ini = CreateIniFile();
        if (ini->LoadData(text, length, data[0] >> 7)) {
            ini->GetValue("Game", "Sound", "");
            ini->SetValue("Game", "Sound", "1");
            ini->CountSections();
            ini->CountValues("Game", "Sound");
        }
        ini->Release();
    } else {
        XmlReader* xml = CreateXmlReader();
        Walk(*xml, xml->LoadMemory(text, length, (data[0] >> 1) & 1), 0);
        xml->Release();
    }
    return 0;
}
