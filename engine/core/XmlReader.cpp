#include "engine/core/XmlReader.h"

#include <tinyxml.h>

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

namespace {

// Every load of any reader gets its own number; handles carry it, so a handle of an older
// document or of another reader never matches, even where memory was reused.
std::atomic<std::uint32_t> g_loads{0};
static_assert(sizeof(std::uintptr_t) >= 8, "handles hold a load number and an index");

constexpr std::size_t kParsePadding = 16;

bool NameMatches(const TiXmlElement* element, const char* name, bool noCase) {
    if (!name) return true;
    const char* value = element->Value();
    return noCase ? EqualsNoCaseAscii(value, name) : std::strcmp(value, name) == 0;
}

// UTF-8 when the text says so (byte-order mark, or an XML declaration naming UTF-8);
// otherwise legacy, so double-byte CP936 characters are taken byte by byte.
TiXmlEncoding DetectEncoding(std::string_view text) {
    if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF") return TIXML_ENCODING_UTF8;
    if (text.substr(0, 5) != "<?xml") return TIXML_ENCODING_LEGACY;
    const std::string_view decl = text.substr(0, text.find("?>"));
    const std::size_t at = decl.find("encoding");
    if (at == std::string_view::npos) return TIXML_ENCODING_LEGACY;
    std::string_view value = decl.substr(at + 8);
    const std::size_t open = value.find_first_of("\"'");
    if (open == std::string_view::npos) return TIXML_ENCODING_LEGACY;
    value.remove_prefix(open + 1);
    value = value.substr(0, value.find_first_of("\"'"));
    return EqualsNoCaseAscii(std::string(value).c_str(), "UTF-8") ||
                   EqualsNoCaseAscii(std::string(value).c_str(), "UTF8")
               ? TIXML_ENCODING_UTF8
               : TIXML_ENCODING_LEGACY;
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
        return Parse(std::string(reinterpret_cast<const char*>(buffer.get()), size), encoding);
    }

    XmlHandle LoadMemory(const char* text, int length, int encoding) override {
        if (encoding != 0 && encoding != 1) return nullptr;
        Clear();
        if (!text || length < 0) return nullptr;
        return Parse(std::string(text, static_cast<std::size_t>(length)), encoding);
    }

    XmlHandle Root() override { return Register(document_.RootElement()); }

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
        const TiXmlElement* element = Known(handle);
        return element ? element->Value() : defaultValue;
    }

    const char* GetText(XmlHandle handle, const char* defaultValue) override {
        const TiXmlElement* element = Known(handle);
        const char* text = element ? element->GetText() : nullptr;
        return text ? text : defaultValue;
    }

    const char* GetAttribute(XmlHandle handle, const char* name,
                             const char* defaultValue) override {
        const TiXmlElement* element = Known(handle);
        const char* value = element && name ? element->Attribute(name) : nullptr;
        return value ? value : defaultValue;
    }

    float GetAttributeFloat(XmlHandle handle, const char* name, float defaultValue) override {
        const char* value = GetAttribute(handle, name, nullptr);
        return value ? static_cast<float>(std::atof(value)) : defaultValue;
    }

    int GetAttributeInt(XmlHandle handle, const char* name, int defaultValue) override {
        const char* value = GetAttribute(handle, name, nullptr);
        return value ? static_cast<int>(std::atol(value)) : defaultValue;
    }

    const char* GetAttributeNoCase(XmlHandle handle, const char* name,
                                   const char* defaultValue) override {
        const TiXmlElement* element = Known(handle);
        if (!element || !name) return defaultValue;
        for (const TiXmlAttribute* a = element->FirstAttribute(); a; a = a->Next())
            if (EqualsNoCaseAscii(a->Name(), name)) return a->Value();
        return defaultValue;
    }

    float GetAttributeFloatNoCase(XmlHandle handle, const char* name, float defaultValue) override {
        const char* value = GetAttributeNoCase(handle, name, nullptr);
        return value ? static_cast<float>(std::atof(value)) : defaultValue;
    }

    int GetAttributeIntNoCase(XmlHandle handle, const char* name, int defaultValue) override {
        const char* value = GetAttributeNoCase(handle, name, nullptr);
        return value ? static_cast<int>(std::atol(value)) : defaultValue;
    }

    BOOL IsDescendant(XmlHandle element, XmlHandle ancestor) override {
        const TiXmlElement* child = Known(element);
        const TiXmlNode* top = ancestor ? Known(ancestor) : document_.RootElement();
        if (!child || !top) return 0;
        for (const TiXmlNode* n = child->Parent(); n; n = n->Parent())
            if (n == top) return 1;
        return 0;
    }

private:
    ~XmlDocument() override = default;

    void Clear() {
        document_.Clear();
        elements_.clear();
        indices_.clear();
        load_ = ++g_loads;
    }

    XmlHandle Parse(std::string text, int encoding) {
        const TiXmlEncoding chosen = encoding == 1 ? TIXML_ENCODING_UTF8 : DetectEncoding(text);
        // The parser can step past the terminating zero (a multi-byte lead byte or an
        // entity at the very end); the padding keeps those reads inside the buffer.
        text.append(kParsePadding, '\0');
        document_.Parse(text.c_str(), nullptr, chosen);
        if (document_.Error()) {
            Clear();
            return nullptr;
        }
        return Root();
    }

    // The handle of an element: this load's number and the element's place in the list
    // of returned elements (the same element always gets the same handle).
    XmlHandle Register(const TiXmlElement* element) {
        if (!element) return nullptr;
        auto [it, added] = indices_.try_emplace(element, elements_.size());
        if (added) elements_.push_back(element);
        const std::uintptr_t value = (static_cast<std::uintptr_t>(load_) << 32) | (it->second + 1);
        return reinterpret_cast<XmlHandle>(value);
    }

    // The element behind a handle this reader returned since the last load, or none.
    const TiXmlElement* Known(XmlHandle handle) const {
        const auto value = reinterpret_cast<std::uintptr_t>(handle);
        if ((value >> 32) != load_) return nullptr;
        const std::uintptr_t index = value & 0xFFFFFFFFu;
        if (index == 0 || index > elements_.size()) return nullptr;
        return elements_[index - 1];
    }

    XmlHandle FindChild(XmlHandle handle, const char* name, bool noCase) {
        const TiXmlElement* parent = Known(handle);
        const TiXmlNode* from = parent ? static_cast<const TiXmlNode*>(parent) : &document_;
        for (const TiXmlElement* e = from->FirstChildElement(); e; e = e->NextSiblingElement())
            if (NameMatches(e, name, noCase)) return Register(e);
        return nullptr;
    }

    XmlHandle FindSibling(XmlHandle handle, const char* name, bool noCase) {
        const TiXmlElement* element = Known(handle);
        if (!element) return nullptr;
        for (const TiXmlElement* e = element->NextSiblingElement(); e; e = e->NextSiblingElement())
            if (NameMatches(e, name, noCase)) return Register(e);
        return nullptr;
    }

    TiXmlDocument document_;
    std::uint32_t load_ = ++g_loads;
    std::vector<const TiXmlElement*> elements_;
    std::unordered_map<const TiXmlElement*, std::size_t> indices_;
};

}  // namespace

XmlReader* CreateXmlReader() {
    return new (std::nothrow) XmlDocument();
}
