#include "engine/core/XmlReader.h"

#include <pugixml.hpp>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/core/TextNumbers.h"

namespace core {

namespace {

// Every load of any reader gets its own number; handles carry it, so a handle of an older
// document or of another reader never matches, even where memory was reused.
std::atomic<std::uint32_t> g_loads{0};
static_assert(sizeof(std::uintptr_t) >= 8, "handles hold a load number and an index");

// Whitespace inside attribute values stays as written; element text loses its leading and
// trailing whitespace; CR LF becomes LF.
constexpr unsigned kParseOptions =
    pugi::parse_cdata | pugi::parse_escapes | pugi::parse_eol | pugi::parse_trim_pcdata;
// The same, with references left as written, to check them before they are replaced.
constexpr unsigned kRawParseOptions = kParseOptions & ~pugi::parse_escapes;

// Whether a text holds a character reference ("&#" decimal digits ";" or "&#x" hex digits
// ";") to a number that is no character: 0, a UTF-16 surrogate or beyond U+10FFFF. The
// parser would store such a number's low 32 bits as some other character, or a zero byte
// that cuts the text short.
bool HasBadCharacterReference(const char* text) {
    for (const char* p = std::strstr(text, "&#"); p; p = std::strstr(p + 2, "&#")) {
        const char* q = p + 2;
        const bool hex = *q == 'x';
        if (hex) ++q;
        const char* digits = q;
        std::uint32_t value = 0;
        for (;; ++q) {
            const char lower = static_cast<char>(*q | ' ');
            std::uint32_t digit;
            if (*q >= '0' && *q <= '9')
                digit = static_cast<std::uint32_t>(*q - '0');
            else if (hex && lower >= 'a' && lower <= 'f')
                digit = static_cast<std::uint32_t>(lower - 'a' + 10);
            else
                break;
            // Past the last character the value stays past it; it never wraps.
            if (value <= 0x10FFFF) value = value * (hex ? 16 : 10) + digit;
        }
        if (q == digits || *q != ';') continue;  // no reference: the parser keeps it as text
        if (value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return true;
    }
    return false;
}

// Whether any element text or attribute value of a document parsed with kRawParseOptions
// holds a bad character reference; walked without recursion.
bool HasBadCharacterReferences(const pugi::xml_document& document) {
    pugi::xml_node node = document.first_child();
    while (node) {
        if (node.type() == pugi::node_pcdata && HasBadCharacterReference(node.value())) return true;
        for (const pugi::xml_attribute a : node.attributes())
            if (HasBadCharacterReference(a.value())) return true;
        if (node.first_child()) {
            node = node.first_child();
            continue;
        }
        while (node && !node.next_sibling()) node = node.parent();
        if (node) node = node.next_sibling();
    }
    return false;
}

bool NameMatches(pugi::xml_node element, const char* name, bool noCase) {
    if (!name) return true;
    const char* value = element.name();
    return noCase ? EqualsNoCaseAscii(value, name) : std::strcmp(value, name) == 0;
}

pugi::xml_node NextElement(pugi::xml_node node) {
    while (node && node.type() != pugi::node_element) node = node.next_sibling();
    return node;
}

// The deepest element nesting of the document, walked without recursion; stops counting
// once it passes limit.
int ElementDepth(const pugi::xml_document& document, int limit) {
    int depth = 1;
    int deepest = 0;
    pugi::xml_node node = document.first_child();
    while (node && deepest <= limit) {
        if (node.type() == pugi::node_element) deepest = std::max(deepest, depth);
        if (node.first_child()) {
            node = node.first_child();
            ++depth;
            continue;
        }
        while (node != document && !node.next_sibling()) {
            node = node.parent();
            --depth;
        }
        if (node == document) break;
        node = node.next_sibling();
    }
    return deepest;
}

class XmlDocument final : public XmlReader {
public:
    void Release() override { delete this; }

    XmlHandle LoadFile(const char* path, int encoding) override {
        if (encoding != 0 && encoding != 1) return nullptr;
        Clear();
        DWORD size = 0;
        FileBufferPtr buffer(ReadFileToMemory(path, &size));
        if (!buffer) return nullptr;
        return Parse(std::string_view(reinterpret_cast<const char*>(buffer.get()), size));
    }

    XmlHandle LoadMemory(const char* text, int length, int encoding) override {
        if (encoding != 0 && encoding != 1) return nullptr;
        Clear();
        if (!text || length < 0) return nullptr;
        return Parse(std::string_view(text, static_cast<std::size_t>(length)));
    }

    XmlHandle Root() override { return Register(document_.document_element()); }

    XmlHandle FirstChild(XmlHandle handle, const char* name) override {
        return FindChild(handle, name, false);
    }
    XmlHandle FirstChildNoCase(XmlHandle handle, const char* name) override {
        return FindChild(handle, name, true);
    }
    XmlHandle NextSibling(XmlHandle handle, const char* name) override {
        return FindSibling(handle, name, false);
    }
    XmlHandle NextSiblingNoCase(XmlHandle handle, const char* name) override {
        return FindSibling(handle, name, true);
    }

    const char* GetName(XmlHandle handle, const char* defaultValue) override {
        const pugi::xml_node element = Known(handle);
        return element ? element.name() : defaultValue;
    }

    // The text of the element's first child when that is text.
    const char* GetText(XmlHandle handle, const char* defaultValue) override {
        const pugi::xml_node first = Known(handle).first_child();
        const bool text = first.type() == pugi::node_pcdata || first.type() == pugi::node_cdata;
        return text ? first.value() : defaultValue;
    }

    const char* GetAttribute(XmlHandle handle, const char* name,
                             const char* defaultValue) override {
        const pugi::xml_node element = Known(handle);
        if (!element || !name) return defaultValue;
        const pugi::xml_attribute a = element.attribute(name);
        return a ? a.value() : defaultValue;
    }

    float GetAttributeFloat(XmlHandle handle, const char* name, float defaultValue) override {
        const char* value = GetAttribute(handle, name, nullptr);
        return value ? static_cast<float>(std::atof(value)) : defaultValue;
    }

    int GetAttributeInt(XmlHandle handle, const char* name, int defaultValue) override {
        const char* value = GetAttribute(handle, name, nullptr);
        return value ? ParseInt32(value) : defaultValue;
    }

    const char* GetAttributeNoCase(XmlHandle handle, const char* name,
                                   const char* defaultValue) override {
        const pugi::xml_node element = Known(handle);
        if (!element || !name) return defaultValue;
        for (const pugi::xml_attribute a : element.attributes())
            if (EqualsNoCaseAscii(a.name(), name)) return a.value();
        return defaultValue;
    }

    float GetAttributeFloatNoCase(XmlHandle handle, const char* name, float defaultValue) override {
        const char* value = GetAttributeNoCase(handle, name, nullptr);
        return value ? static_cast<float>(std::atof(value)) : defaultValue;
    }

    int GetAttributeIntNoCase(XmlHandle handle, const char* name, int defaultValue) override {
        const char* value = GetAttributeNoCase(handle, name, nullptr);
        return value ? ParseInt32(value) : defaultValue;
    }

    BOOL IsDescendant(XmlHandle element, XmlHandle ancestor) override {
        const pugi::xml_node child = Known(element);
        const pugi::xml_node top = ancestor ? Known(ancestor) : document_.document_element();
        if (!child || !top) return 0;
        for (pugi::xml_node n = child.parent(); n; n = n.parent())
            if (n == top) return 1;
        return 0;
    }

private:
    ~XmlDocument() override = default;

    void Clear() {
        document_.reset();
        elements_.clear();
        indices_.clear();
        load_ = ++g_loads;
    }

    // The bytes are parsed as they are (the parser does not check UTF-8 and no declaration
    // makes it convert), so CP936 double-byte characters pass unchanged, and a UTF-8
    // byte-order mark is skipped. The parser is not recursive; the depth is checked after.
    // A document with character references is read twice: first with them as written, to
    // check its nesting and references, then for use.
    XmlHandle Parse(std::string_view text) {
        // Only a text with character references needs the first reading, which leaves them
        // as written so that they can be checked.
        const bool references = text.find("&#") != std::string_view::npos;
        if (!document_.load_buffer(text.data(), text.size(),
                                   references ? kRawParseOptions : kParseOptions,
                                   pugi::encoding_utf8)) {
            Clear();
            return nullptr;
        }
        if (ElementDepth(document_, kMaxXmlDepth) > kMaxXmlDepth) {
            LogPrintf(0, "XML document nests its elements deeper than %d levels: refused.",
                      kMaxXmlDepth);
            Clear();
            return nullptr;
        }
        if (!references) return Root();
        if (HasBadCharacterReferences(document_)) {
            LogPrintf(0,
                      "XML document refers to a character number that no character has: "
                      "refused.");
            Clear();
            return nullptr;
        }
        if (!document_.load_buffer(text.data(), text.size(), kParseOptions, pugi::encoding_utf8)) {
            Clear();
            return nullptr;
        }
        return Root();
    }

    // The handle of an element: this load's number and the element's place in the list
    // of returned elements (the same element always gets the same handle).
    XmlHandle Register(pugi::xml_node element) {
        if (!element) return nullptr;
        auto [it, added] = indices_.try_emplace(element.internal_object(), elements_.size());
        if (added) elements_.push_back(element);
        const std::uintptr_t value = (static_cast<std::uintptr_t>(load_) << 32) | (it->second + 1);
        return reinterpret_cast<XmlHandle>(value);
    }

    // The element behind a handle this reader returned since the last load, or none.
    pugi::xml_node Known(XmlHandle handle) const {
        const auto value = reinterpret_cast<std::uintptr_t>(handle);
        if ((value >> 32) != load_) return {};
        const std::uintptr_t index = value & 0xFFFFFFFFu;
        if (index == 0 || index > elements_.size()) return {};
        return elements_[index - 1];
    }

    XmlHandle FindChild(XmlHandle handle, const char* name, bool noCase) {
        const pugi::xml_node parent = Known(handle);
        const pugi::xml_node from = parent ? parent : document_;
        for (pugi::xml_node e = NextElement(from.first_child()); e;
             e = NextElement(e.next_sibling()))
            if (NameMatches(e, name, noCase)) return Register(e);
        return nullptr;
    }

    XmlHandle FindSibling(XmlHandle handle, const char* name, bool noCase) {
        const pugi::xml_node element = Known(handle);
        if (!element) return nullptr;
        for (pugi::xml_node e = NextElement(element.next_sibling()); e;
             e = NextElement(e.next_sibling()))
            if (NameMatches(e, name, noCase)) return Register(e);
        return nullptr;
    }

    pugi::xml_document document_;
    std::uint32_t load_ = ++g_loads;
    std::vector<pugi::xml_node> elements_;
    std::unordered_map<const void*, std::size_t> indices_;
};

}  // namespace

XmlReader* CreateXmlReader() {
    return new (std::nothrow) XmlDocument();
}

}  // namespace core
