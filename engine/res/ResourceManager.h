// The engine-wide registry behind resource names. A resource description (XML) lists per
// namespace the packs to attach and the file behind each name, by type; the manager records
// them, loads textures and animations in advance (with progress messages to a window) or on
// first use, answers lookups through a one-entry cache per type, and releases everything when
// it is destroyed. Main thread only.
//
// Description:
//   <resources name="game">                      namespace; none or empty means "PUBLIC"
//     <packet filename="more.dat"/>               attached from the work directory
//     <texture resname="cardface" filename="game/cardface.png"/>
//     <resource|animation|effect|stream resname=... filename=.../>
//   </resources>
//   <resources name="frame"> ... </resources>     further top-level elements
// Element and attribute names match without regard to case.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/res/AnimationData.h"
#include "engine/res/ResourceLoaders.h"
#include "engine/res/ResourceName.h"
#include "platform/win/WinTypes.h"

namespace core {
class XmlReader;
}  // namespace core

namespace res {

class Animation;

// The file name of sources made from data in memory; such a source is never read from a file.
inline constexpr char kMemoryResourceName[] = "[MEMORYRESOURCE]";

// The progress codes of LoadPendingResources (wParam of the progress message).
enum ResourceLoadProgress : int {
    kLoadStart = 0,
    kLoadItem = 1,  // lParam = total | index << 16, index over textures and then animations
    kLoadDone = 2,
    kLoadFailed = 3,
};

// One registered resource: its file and the loaded object (0 until loaded): the buffer of a
// raw file (with its size), an HTEXTURE, an AnimationData*, a sample or a stream.
struct ResourceSource {
    explicit ResourceSource(std::string file) : fileName(std::move(file)) {}
    std::string fileName;
    std::uintptr_t object = 0;
    DWORD size = 0;
};

class ResourceManager {
public:
    // The manager owns the reader it parses animation scripts with (none: scripts cannot be
    // read) and loads through the loaders.
    explicit ResourceManager(core::XmlReader* reader,
                             const ResourceLoaders& loaders = EngineResourceLoaders());
    ~ResourceManager();
    ResourceManager(const ResourceManager&) = delete;
    ResourceManager& operator=(const ResourceManager&) = delete;

    // Registers the description's entries (text of that length, or the file at the path when
    // length is 0). With lazy false, textures and animations wait in the pending lists.
    bool LoadDescription(const char* textOrPath, std::uint64_t length, const char* password,
                         bool lazy);
    // Loads every pending texture, then every pending animation, posting progress messages
    // (message, ResourceLoadProgress, ...) to the window when one is given and message > 1024.
    bool LoadPending(HWND window, UINT message);
    // Starts reading the pending textures' files on a thread, decoding them on worker threads
    // and then reading the pending animations, so that LoadPending finds them loaded (or
    // nearly): nothing is added, reported or failed before LoadPending, which adds, reports
    // and fails as it would without this; what cannot be read or parsed is logged meanwhile.
    // Until LoadPending the thread reads the packs and parses with the animation reader: the
    // caller reads no files of packs and no animations meanwhile.
    void ReadPendingAhead();
    // Loads the first pending resource; returns the number still pending, or -1 on failure.
    int LoadPendingStep();
    int GetPendingCount() const;

    // The loaded source of a name (qualified first), loading it on first use; none when it is
    // not registered (pending ones are not), the type is out of range or it cannot be loaded.
    ResourceSource* Find(int type, const char* name);
    // Registers a source (pending when not lazy, for textures and animations); refuses, with
    // a log line, a name the type has already: found, pending, or registered and unreadable.
    bool AddResource(int type, const std::string& qualifiedName,
                     std::unique_ptr<ResourceSource> source, bool lazy);
    bool Exists(int type, const std::string& qualifiedName) const;
    // Loads a source: without data from its file, with data and size 0 from the file named by
    // data, with a size from the data in memory.
    bool LoadSource(int type, const std::string& qualifiedName, ResourceSource& source,
                    const void* data, DWORD size);

    // The animation readers; none on failure (logged).
    AnimationData* ParseAnimationScript(const char* name, const void* dataOrPath, DWORD length);
    AnimationData* ParseAnimationBinary(const char* name, const void* data, DWORD length);

    // Builds count frames from first (count 0 or above the frame count: all frames, which
    // works only from frame 0) of an animation resource into the animation.
    bool BuildAnimation(Animation& animation, const char* name, int first, int count);
    // One frame of a texture rectangle (width or height 0: the texture's).
    bool BuildTextureAnimation(Animation& animation, const char* texture, int x, int y, int width,
                               int height, int offsetX, int offsetY, int alpha);

private:
    using SourceMap = std::map<std::string, std::unique_ptr<ResourceSource>>;
    struct CacheEntry {
        std::string name;
        ResourceSource* source = nullptr;
    };

    struct PendingAhead;
    // Reads the pending textures' files and starts their decoding, and (on a thread of its own)
    // reads the pending animations after them; none when the loaders cannot decode apart or
    // there are fewer than two textures.
    std::unique_ptr<PendingAhead> StartAhead(bool onThread);
    // What ReadPendingAhead started, its reading done, when it was started for the resources
    // pending now; else none.
    std::unique_ptr<PendingAhead> TakeAhead();
    // Loads the pending textures before the first whose file cannot be read, decoding them on
    // worker threads (started ahead, or now) and calling loaded after each, in order (when the
    // loaders can); false when one of them cannot be read, decoded or added.
    bool LoadPendingTexturesInParallel(std::unique_ptr<PendingAhead>& ahead,
                                       const std::function<void()>& loaded);
    // An animation resource's data from the file, or from the data in memory; none on failure
    // (logged).
    AnimationData* ReadAnimation(const std::string& name, const std::string& file, const void* data,
                                 DWORD size);
    bool LoadAnimationSource(const std::string& name, ResourceSource& source, const void* data,
                             DWORD size);
    void Release(int type, ResourceSource& source);
    // The pending list of textures or animations.
    SourceMap& Pending(int type);
    // Empties a pending list after a failure, releasing what its sources hold.
    void DropPending(int type);
    bool RegisterElements(core::XmlReader& xml, const void* resources, const std::string& ns,
                          const std::string& baseDir, bool lazy);

    core::XmlReader* reader_;
    ResourceLoaders loaders_;
    SourceMap pendingTextures_;
    SourceMap pendingAnimations_;
    SourceMap maps_[kResourceTypeCount];
    CacheEntry cache_[kResourceTypeCount];
    std::unique_ptr<PendingAhead> ahead_;
};

// The manager, made on first use; once destroyed it is not made again.
ResourceManager* GetResourceManager();
void DestroyResourceManager();

bool LoadResourceDescription(const char* textOrPath, std::uint64_t length, const char* password,
                             bool lazy);
bool LoadPendingResources(HWND window, UINT message);
// ReadPendingAhead of the manager.
void ReadPendingResourcesAhead();

// The loaded object of a resource (see ResourceSource), or 0.
std::uintptr_t GetResource(int type, const char* name);
AnimationData* GetAnimationData(const char* name);
core::HTEXTURE GetTextureResource(const char* name);
DWORD GetEffectResource(const char* name);

}  // namespace res
