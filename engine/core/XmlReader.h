// A read-only XML document over pugixml, addressed by element handles. A handle is
// accepted only when this reader returned it since the document was last loaded; any
// other value (a handle of an older document or another reader, a stray pointer) is
// foreign and treated as none, never dereferenced. Texts stay in the document's bytes: CP936
// and UTF-8 text pass byte for byte (a UTF-8 byte-order mark is skipped).
#pragma once

#include "engine/core/AsciiCase.h"
#include "platform/win/WinTypes.h"

namespace core {

// Deepest element nesting a document may have; a deeper one is refused with a log line.
inline constexpr int kMaxXmlDepth = 256;

// Opaque; none is nullptr.
using XmlHandle = const void*;

class XmlReader {
public:
    virtual void Release() = 0;
    // encoding 0 detects, 1 is UTF-8, other values fail. Returns the root element.
    virtual XmlHandle LoadFile(const char* path, int encoding) = 0;
    virtual XmlHandle LoadMemory(const char* text, int length, int encoding) = 0;
    // The document's first element.
    virtual XmlHandle Root() = 0;
    // The first child element of handle (of the document when handle is none or
    // foreign) with that name, or of any name when name is none.
    virtual XmlHandle FirstChild(XmlHandle handle, const char* name) = 0;
    virtual XmlHandle FirstChildNoCase(XmlHandle handle, const char* name) = 0;
    // The next sibling element with that name (any when none); none for a foreign handle.
    virtual XmlHandle NextSibling(XmlHandle handle, const char* name) = 0;
    virtual XmlHandle NextSiblingNoCase(XmlHandle handle, const char* name) = 0;
    virtual const char* GetName(XmlHandle handle, const char* defaultValue) = 0;
    virtual const char* GetText(XmlHandle handle, const char* defaultValue) = 0;
    virtual const char* GetAttribute(XmlHandle handle, const char* name,
                                     const char* defaultValue) = 0;
    virtual float GetAttributeFloat(XmlHandle handle, const char* name, float defaultValue) = 0;
    virtual int GetAttributeInt(XmlHandle handle, const char* name, int defaultValue) = 0;
    virtual const char* GetAttributeNoCase(XmlHandle handle, const char* name,
                                           const char* defaultValue) = 0;
    virtual float GetAttributeFloatNoCase(XmlHandle handle, const char* name,
                                          float defaultValue) = 0;
    virtual int GetAttributeIntNoCase(XmlHandle handle, const char* name, int defaultValue) = 0;
    // Whether element lies below ancestor (any depth); ancestor none means the root.
    virtual BOOL IsDescendant(XmlHandle element, XmlHandle ancestor) = 0;

protected:
    virtual ~XmlReader() = default;
};

// A new reader with an empty document, or none.
XmlReader* CreateXmlReader();

}  // namespace core
