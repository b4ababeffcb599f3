// Resource names and types. A resource name is a namespace, a dot and a name
// ("frame.buttonclose"); a name without a dot belongs to the namespace "PUBLIC". Neither part
// may contain '\\', '/' or '.'. Names are CP936 text and compare byte by byte.
#pragma once

#include <string>
#include <string_view>

namespace res {

// The kinds of resources and the element that lists each in a resource description.
enum ResourceType : int {
    kResourceRaw = 0,        // <resource>: the file's bytes
    kResourceTexture = 1,    // <texture>: an HTEXTURE
    kResourceAnimation = 2,  // <animation>: an AnimationData
    kResourceEffect = 3,     // <effect>: a sound sample
    kResourceStream = 4,     // <stream>: a sound stream
};
inline constexpr int kResourceTypeCount = 5;

// The namespace of names without one.
inline constexpr char kPublicNamespace[] = "PUBLIC";

// "PUBLIC." in front of a name without a dot; a name with a dot as it is.
std::string QualifyResourceName(std::string_view name);
// Not empty and none of '\\', '/', '.', searched character by character in CP936, so that
// the second byte of a double-byte character never matches.
bool IsValidResourceName(std::string_view part);
// "unknown", "texture", "animation", "effect", "stream"; "invalid" for other values.
const char* ResourceTypeName(int type);
// The description's element name of a type ("resource", "texture", ...), or none.
const char* ResourceElementName(int type);

}  // namespace res
