/*
 * Keeps named resources and turns them into loaded objects. A description registers each entry
 * either in its type's map, to be loaded by the first Find, or in a pending list of textures or
 * animations. LoadPending moves pending entries into the maps as they load, using whatever
 * PendingAhead has already read and decoded on other threads. The maps own the sources, the
 * sources hold their objects as integers with 0 for not loaded, and Release gives each object back
 * to the loader family it came from. The free functions at the end work on one shared manager.
 */
#include "engine/res/ResourceManager.h"

#include <climits>
#include <cstring>
#include <system_error>
#include <thread>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Packs.h"
#include "engine/core/Paths.h"
#include "engine/core/XmlReader.h"
#include "engine/res/Animation.h"
#include "engine/res/ResourceTexts.h"
#include "engine/res/TextureDecodeQueue.h"
#include "platform/win/Message.h"

using namespace core;
using namespace gfx;

namespace res {

using namespace res_texts;

namespace {

// The three characters a name part may not hold, as the messages list them.
constexpr char kIllegalList[] = "\".\",\"/\",\"\\\"";
constexpr const char* kInvalidEntry = kTextInvalidEntry;

// Turns a null result into an empty string too, so callers can test the first character or build a
// std::string without a check.
const char* Attribute(XmlReader& xml, XmlHandle e, const char* name) {
    const char* v = xml.GetAttributeNoCase(e, name, "");
    return v ? v : "";
}

// The drive and directory of a path, with its last separator.
std::string DirectoryOf(const std::string& path) {
    // Both separators count: "data/ui\res.xml" gives "data/ui\", while "res.xml" has none and
    // gives an empty string.
    const size_t sep = path.find_last_of("\\/");
    if (sep != std::string::npos) return path.substr(0, sep + 1);
    // A drive without a separator is kept, so "C:res.xml" gives "C:" and entries stay relative to
    // that drive's current directory.
    if (path.size() >= 2 && path[1] == ':') return path.substr(0, 2);
    return {};
}

}  // namespace

// The pending resources loaded ahead of LoadPending: the textures' files read in name order up
// to the first that cannot be read and decoded on worker threads, then, when every file could
// be read, the animations read in name order up to the first that fails. The reading runs on a
// thread of its own when started ahead.
struct ResourceManager::PendingAhead {
    // The source is only pointed to, as the pending list owns it; the bytes are owned here and go
    // back through the loaders' freeFile.
    struct File {
        ResourceSource* source;
        std::unique_ptr<BYTE, void (*)(void*)> bytes;
    };
    // Name and file are copies, so the reading thread takes its strings from here and not from the
    // manager's pending maps.
    struct Entry {
        ResourceSource* source;
        std::string name;  // qualified
        std::string file;
    };
    PendingAhead(ResourceManager& m, std::size_t textureCount)
        : manager(m), queue(m.loaders_, textureCount) {}
    // Joins first, because the thread writes to the members below and destroying a std::thread
    // that is still joinable ends the program.
    ~PendingAhead() { Wait(); }

    // Each picture decodes as soon as its file is read.
    void Read(bool withAnimations) {
        // Runs on the reader thread or on the caller's. It fills files, readFailed and
        // animationData without a lock, so with a thread the manager looks at them only after
        // Wait.
        const ResourceLoaders& loaders = manager.loaders_;
        for (const Entry& e : textures) {
            DWORD size = 0;
            BYTE* bytes = loaders.loadFile(e.file.c_str(), &size);
            if (!bytes) {
                readFailed = true;
                break;
            }
            // The bytes get their owner before the queue gets the pointer. Growth of the vector
            // moves only the owners, so the buffers the queue was given stay where they are.
            files.push_back({e.source, {bytes, loaders.freeFile}});
            queue.Add({bytes, size});
        }
        // Reached after a failed read as well, so the queue is closed whichever way the loop
        // ended.
        queue.Close();
        // After an unreadable texture LoadPending fails before it gets to the animations, so
        // reading them would be wasted.
        if (!withAnimations || readFailed) return;
        for (const Entry& e : animations) {
            animationData.emplace_back(manager.ReadAnimation(e.name, e.file, nullptr, 0));
            // The null stays as the last element, which lets LoadPending tell a failed animation
            // from one that was not read.
            if (!animationData.back()) break;
        }
    }
    // Until the reading is done.
    void Wait() {
        // There is nothing to join when the reading was done on the caller's thread or has been
        // joined before.
        if (reader.joinable()) reader.join();
    }

    ResourceManager& manager;
    // Held only to be compared by address in TakeAhead.
    std::vector<ResourceSource*> pendingTextures;  // both pending lists when it began
    std::vector<ResourceSource*> pendingAnimations;
    std::vector<Entry> textures;  // those to read
    std::vector<Entry> animations;
    std::vector<File> files;  // read so far; the bytes live until their texture is added
    bool readFailed = false;  // a file could not be read: the loading fails after those before
    // Declared after files, so it is destroyed before them and the bytes it was given outlive it.
    TextureDecodeQueue queue;
    // Per animation read, in order: its data, none for the one that failed (the last).
    std::vector<std::unique_ptr<AnimationData>> animationData;
    std::thread reader;
};

// The loader table is copied, so the caller's need not outlive the manager; the reader is owned
// and released in the destructor.
ResourceManager::ResourceManager(XmlReader* reader, const ResourceLoaders& loaders)
    : reader_(reader), loaders_(loaders) {}

ResourceManager::~ResourceManager() {
    ahead_.reset();  // its threads stop before the sources go
    for (int type = 0; type < kResourceTypeCount; ++type) {
        for (auto& [name, source] : maps_[type]) Release(type, *source);
        maps_[type].clear();
        // The cache points to a source the cleared map has just destroyed.
        cache_[type] = CacheEntry{};
    }
    // Usually these hold nothing yet, but a source can be added with its object already set.
    for (auto& [name, source] : pendingTextures_) Release(kResourceTexture, *source);
    for (auto& [name, source] : pendingAnimations_) Release(kResourceAnimation, *source);
    pendingTextures_.clear();
    pendingAnimations_.clear();
    // Released after the reading ahead has stopped, since that parses animations with it.
    if (reader_) reader_->Release();
}

// Frees the object but not its source. Each case must match the loader LoadSource used for the
// type, since the integer itself does not tell what it holds.
void ResourceManager::Release(int type, ResourceSource& source) {
    if (!source.object) return;
    switch (type) {
        case kResourceRaw:
            loaders_.freeFile(reinterpret_cast<void*>(source.object));
            break;
        case kResourceTexture:
            loaders_.freeTexture(static_cast<HTEXTURE>(source.object));
            break;
        case kResourceAnimation:
            delete reinterpret_cast<AnimationData*>(source.object);
            break;
        case kResourceEffect:
            loaders_.freeEffect(static_cast<DWORD>(source.object));
            break;
        case kResourceStream:
            loaders_.freeStream(static_cast<DWORD>(source.object));
            break;
    }
    // Back to the not loaded state, so a second Release does nothing.
    source.object = 0;
}

ResourceSource* ResourceManager::Find(int type, const char* name) {
    // The type is checked before it indexes cache_ and maps_.
    if (!name || !*name || type < 0 || type >= kResourceTypeCount) return nullptr;
    const std::string qualified = QualifyResourceName(name);
    CacheEntry& cache = cache_[type];
    // Helps when one name is asked for repeatedly. Only sources that loaded are cached, so a hit
    // needs no look at the object.
    if (cache.source && EqualsNoCaseAscii(cache.name.c_str(), qualified.c_str()))
        return cache.source;
    const auto it = maps_[type].find(qualified);
    if (it == maps_[type].end()) return nullptr;
    ResourceSource& source = *it->second;
    // A failed load leaves the source registered with object 0 and out of the cache, so the next
    // lookup tries the file again.
    if (!source.object && !LoadSource(type, qualified, source, nullptr, 0)) return nullptr;
    cache = CacheEntry{qualified, &source};
    return &source;
}

// Takes the source over. The test for a taken name goes through Find, so it can load a lazily
// registered resource of that name as a side effect.
bool ResourceManager::AddResource(int type, const std::string& qualifiedName,
                                  std::unique_ptr<ResourceSource> source, bool lazy) {
    if (!source) return false;
    // Find misses a name still waiting to be loaded in advance and one whose file cannot be
    // read; both count as taken, as a second entry for the name would be dropped unreleased
    // when the pending one moves into the type's map.
    if (Find(type, qualifiedName.c_str()) || Exists(type, qualifiedName)) {
        LogPrintf(0, kTextAlreadyAdded, qualifiedName.c_str());
        return false;
    }
    // Stays null only for a type out of range, which Find and Exists above report as not found.
    // Being not lazy matters just for textures and animations; the other types go straight to
    // their map.
    SourceMap* target = nullptr;
    if (!lazy && type == kResourceTexture)
        target = &pendingTextures_;
    else if (!lazy && type == kResourceAnimation)
        target = &pendingAnimations_;
    else if (type >= 0 && type < kResourceTypeCount)
        target = &maps_[type];
    if (!target) {
        LogPrintf(0, "Resource type error! -> {%s}{%s}", qualifiedName.c_str(),
                  source->fileName.c_str());
        return false;
    }
    target->emplace(qualifiedName, std::move(source));
    return true;
}

// Looks names up without loading anything, unlike Find, and takes the name as already qualified.
// Pending names count as well.
bool ResourceManager::Exists(int type, const std::string& qualifiedName) const {
    if (type < 0 || type >= kResourceTypeCount) return false;
    if (maps_[type].count(qualifiedName)) return true;
    if (type == kResourceTexture) return pendingTextures_.count(qualifiedName) != 0;
    if (type == kResourceAnimation) return pendingAnimations_.count(qualifiedName) != 0;
    return false;
}

bool ResourceManager::LoadSource(int type, const std::string& qualifiedName, ResourceSource& source,
                                 const void* data, DWORD size) {
    // Loading twice is harmless: the object is kept and new data is ignored.
    if (source.object) return true;
    if (data && size == 0) {
        // The new name replaces the registered one and stays even if the load then fails. With
        // data cleared, the rest treats this as an ordinary load from a file.
        source.fileName = static_cast<const char*>(data);
        data = nullptr;
    }
    const bool fromFile = data == nullptr;
    // The marker is no path. Such a source can be loaded only while its data is handed in.
    if (fromFile && source.fileName == kMemoryResourceName) return false;
    const char* file = source.fileName.c_str();
    switch (type) {
        case kResourceRaw:  // always the file: data in memory is not taken
            if (source.fileName != kMemoryResourceName) {
                DWORD bytes = 0;
                if (BYTE* buffer = loaders_.loadFile(file, &bytes)) {
                    source.object = reinterpret_cast<std::uintptr_t>(buffer);
                    source.size = bytes;
                }
            }
            break;
        case kResourceTexture:
            // Size 0 tells the loader that the pointer is a file name and not data.
            source.object = static_cast<std::uintptr_t>(
                fromFile ? loaders_.loadTexture(file, 0) : loaders_.loadTexture(data, size));
            break;
        case kResourceAnimation:
            LoadAnimationSource(qualifiedName, source, data, size);
            break;
        case kResourceEffect:
            source.object =
                fromFile ? loaders_.loadEffect(file, 0) : loaders_.loadEffect(data, size);
            break;
        case kResourceStream:
            source.object =
                fromFile ? loaders_.loadStream(file, 0) : loaders_.loadStream(data, size);
            break;
        default:
            return false;
    }
    // Each loader reports failure as 0 or null, so the object alone decides the result.
    return source.object != 0;
}

bool ResourceManager::LoadAnimationSource(const std::string& name, ResourceSource& source,
                                          const void* data, DWORD size) {
    // The pointer is kept as an integer, and Release casts it back to delete it.
    source.object =
        reinterpret_cast<std::uintptr_t>(ReadAnimation(name, source.fileName, data, size));
    return source.object != 0;
}

AnimationData* ResourceManager::ReadAnimation(const std::string& name, const std::string& file,
                                              const void* data, DWORD size) {
    // Set only for a buffer loaded here, which is what gets freed at the end; data passed in stays
    // the caller's.
    BYTE* read = nullptr;
    if (!data) {
        read = loaders_.loadFile(file.c_str(), &size);
        if (!read) return nullptr;
        data = read;
    }
    AnimationData* animation = nullptr;
    static constexpr unsigned char kMagic[4] = {0x89, 'A', 'N', 'I'};
    // The first four bytes choose the format. The size is tested first, so a 3-byte file is not
    // read past its end and goes to the script parser.
    if (size >= 4 && std::memcmp(data, kMagic, 4) == 0)
        animation = ParseAnimationBinary(name.c_str(), data, size);
    else if (size > 0)
        animation = ParseAnimationScript(name.c_str(), data, size);
    else  // an empty file is no script (a length of 0 would make it a path)
        LogPrintf(0, kTextScriptMissing, name.c_str());
    // Freed whether or not parsing worked, so a parsed animation must not point into this buffer.
    if (read) loaders_.freeFile(read);
    return animation;
}

// A length above 0 means text in memory, whose entries get no base directory. On failure, blocks
// registered before the faulty one stay registered.
bool ResourceManager::LoadDescription(const char* textOrPath, std::uint64_t length,
                                      const char* password, bool lazy) {
    // A reader of its own for the description, separate from reader_, which is kept for animation
    // scripts.
    XmlReader* xml = CreateXmlReader();
    if (!xml) {
        LogPrintf(0, "Can't create xml parser! '%s'", textOrPath ? textOrPath : "");
        return false;
    }
    // Releases the reader on each of the returns below. The handles belong to its document, so
    // what is kept from them is copied into strings.
    struct Releaser {
        XmlReader* r;
        ~Releaser() { r->Release(); }
    } releaser{xml};

    std::string baseDir;
    XmlHandle root = nullptr;
    if (length > 0) {
        // LoadMemory takes an int, so a longer text is refused before the cast could cut its
        // length.
        if (textOrPath && length <= INT_MAX)
            root = xml->LoadMemory(textOrPath, static_cast<int>(length), 0);
        if (!root) {
            LogPrintf(0, "XML Loading string parser failure![%llu]",
                      static_cast<unsigned long long>(length));
            return false;
        }
    } else {
        // A full path (what start-up passes) is taken as it is; others are the work
        // directory's.
        const char* name = textOrPath ? textOrPath : "";
        const std::string path = IsAbsolutePath(name) ? std::string(name) : MakeAppPath(name);
        root = xml->LoadFile(path.c_str(), 0);
        if (!root) {
            LogPrintf(0, "XML Loading document parser failure![%s]", path.c_str());
            return false;
        }
        // Relative to the path as given, so that relative entries still reach the packs.
        baseDir = DirectoryOf(textOrPath ? textOrPath : "");
    }
    if (!EqualsNoCaseAscii(xml->GetName(root, ""), "resources")) {
        LogPrintf(0, "XML Loading document parser failure![resources note error]");
        return false;
    }
    // The walk goes over the top-level siblings, each a namespace of its own; two blocks of the
    // same name add to the same one.
    for (XmlHandle res = root; res; res = xml->NextSiblingNoCase(res, "resources")) {
        std::string ns = Attribute(*xml, res, "name");
        if (ns.empty()) ns = kPublicNamespace;
        if (!IsValidResourceName(ns)) {
            LogPrintf(0,
                      "Resources in the name contains illegal characters '%s'! Resource Name "
                      "Space = \"%s\"",
                      kIllegalList, ns.c_str());
            return false;
        }
        // Packs are attached before the block's entries are registered. One that cannot be
        // attached is only logged, while a packet without a file name ends the packet list and the
        // entries still follow.
        for (XmlHandle p = xml->FirstChildNoCase(res, "packet"); p;
             p = xml->NextSiblingNoCase(p, "packet")) {
            const char* file = Attribute(*xml, p, "filename");
            if (!*file) {
                LogPrintf(0, "%s", kInvalidEntry);
                break;
            }
            if (!AttachPack(MakeAppPath(file), password))
                LogPrintf(0, "Can't attach pack from '%s'!", file);
        }
        if (!RegisterElements(*xml, res, ns, baseDir, lazy)) return false;
    }
    return true;
}

// Registers the block type by type, not in document order. Nothing is loaded here, so a wrong path
// shows only when the resource is first loaded.
bool ResourceManager::RegisterElements(XmlReader& xml, XmlHandle res, const std::string& ns,
                                       const std::string& baseDir, bool lazy) {
    for (int type = 0; type < kResourceTypeCount; ++type) {
        const char* element = ResourceElementName(type);
        for (XmlHandle e = xml.FirstChildNoCase(res, element); e;
             e = xml.NextSiblingNoCase(e, element)) {
            const std::string file = Attribute(xml, e, "filename");
            const std::string resname = Attribute(xml, e, "resname");
            if (file.empty() || resname.empty()) {
                LogPrintf(0, "%s", kInvalidEntry);
                // Ends the entries of this type only; the next type is still read. An illegal or
                // duplicate name below costs just its own entry.
                break;
            }
            if (!IsValidResourceName(resname)) {
                LogPrintf(0,
                          "Resources in the name contains illegal characters '%s'! Resname = "
                          "\"%s\", Filename = \"%s\"",
                          kIllegalList, resname.c_str(), file.c_str());
                continue;
            }
            // "cardface" in the block "game" becomes "game.cardface". A dot is illegal within
            // either part, so the name splits in one way only.
            const std::string qualified = ns + "." + resname;
            // Exists and not Find, so that meeting a duplicate does not load the resource
            // registered first.
            if (Exists(type, qualified)) {
                LogPrintf(0, kTextDuplicate, ResourceTypeName(type), qualified.c_str(),
                          file.c_str());
                continue;
            }
            // With a description at "data/res.xml", the file "game/a.png" becomes
            // "data/game/a.png".
            const std::string path = baseDir + file;
            std::unique_ptr<ResourceSource> source(new (std::nothrow) ResourceSource(path));
            if (!source) {
                LogPrintf(0, kTextNoSource, qualified.c_str(), path.c_str());
                return false;
            }
            // The result can be ignored: the source is there, the type is in range and the name
            // was found free above.
            AddResource(type, qualified, std::move(source), lazy);
        }
    }
    return true;
}

// Goes through three stages: textures decoded in parallel, textures left over, then animations. On
// failure the rest of the list being loaded is dropped, but what has loaded stays usable, and
// animations stay pending if a texture failed.
bool ResourceManager::LoadPending(HWND window, UINT message) {
    // Taken before anything leaves the pending lists, so the total stays the same in all reports.
    const int total = GetPendingCount();
    int index = 0;
    const bool report = window && message > 1024;
    auto post = [&](int code, LPARAM l) {
        if (report) PostMessageA(window, message, static_cast<WPARAM>(code), l);
    };
    auto loaded = [&] {
        MSG waiting{};
        // Takes at most one waiting message per item, and only of this window.
        if (window && PeekMessageA(&waiting, window, 0, 0, PM_REMOVE))
            DispatchMessageA(&waiting);  // the window stays responsive; no report this time
        else
            post(kLoadItem, static_cast<LPARAM>((total & 0xFFFF) | (index << 16)));
        // Counts items that were not reported too, so the receiver can see gaps in the index but
        // no wrong position.
        ++index;
    };
    // Waits for a reader thread to finish, so from here on no other thread uses the animation
    // reader.
    std::unique_ptr<PendingAhead> ahead = TakeAhead();
    post(kLoadStart, 0);
    if (!LoadPendingTexturesInParallel(ahead, loaded)) {
        DropPending(kResourceTexture);
        post(kLoadFailed, 0);
        return false;
    }
    // The animations read ahead are taken as they were read (one that failed there fails
    // here); the rest are loaded now.
    auto load = [&](int type, const std::string& name, ResourceSource& source, std::size_t i) {
        // The i-th result belongs to the i-th pending animation, because both follow the map's
        // order from its beginning. Releasing a null result gives object 0, hence a failure.
        if (type == kResourceAnimation && ahead && i < ahead->animationData.size()) {
            source.object = reinterpret_cast<std::uintptr_t>(ahead->animationData[i].release());
            return source.object != 0;
        }
        return LoadSource(type, name, source, nullptr, 0);
    };
    // For textures this finds only those the parallel stage left: all of them if it did not run,
    // or those from the first it could not take.
    for (const int type : {kResourceTexture, kResourceAnimation}) {
        SourceMap& pending = Pending(type);
        std::size_t i = 0;
        for (auto& [name, source] : pending) {
            if (!load(type, name, *source, i)) {
                DropPending(type);
                post(kLoadFailed, 0);
                return false;
            }
            // Moving leaves a null source under the name in the pending map. The entry is not
            // erased while the loop runs over it; the whole list is cleared afterwards.
            maps_[type].emplace(name, std::move(source));
            loaded();
            ++i;
        }
        pending.clear();
    }
    post(kLoadDone, 0);
    return true;
}

// With a thread it returns while the reading goes on; otherwise the texture files are read before
// it returns, though their decoding may still be under way.
std::unique_ptr<ResourceManager::PendingAhead> ResourceManager::StartAhead(bool onThread) {
    const bool decodeApart =
        loaders_.decodeTexture && loaders_.addDecodedTexture && loaders_.deleteDecodedTexture;
    // This also means that with fewer than two textures no animations are read ahead.
    if (!decodeApart || pendingTextures_.size() < 2)
        return nullptr;  // the one-by-one loading does it all
    auto ahead = std::make_unique<PendingAhead>(*this, pendingTextures_.size());
    for (auto& [name, source] : pendingTextures_) ahead->pendingTextures.push_back(source.get());
    for (auto& [name, source] : pendingAnimations_)
        ahead->pendingAnimations.push_back(source.get());
    // Up to the first that is loaded already or has no file: the one-by-one loading does those.
    auto entries = [](SourceMap& pending, std::vector<PendingAhead::Entry>& out) {
        for (auto& [name, source] : pending) {
            // Stops instead of skipping, so the entries are an unbroken run from the start of the
            // list and positions match. If the third of five has no file, two are taken.
            if (source->object || source->fileName == kMemoryResourceName) break;
            out.push_back({source.get(), name, source->fileName});
        }
    };
    entries(pendingTextures_, ahead->textures);
    if (onThread) {
        entries(pendingAnimations_, ahead->animations);
        try {
            // The plain pointer stays valid when the unique_ptr is moved, since only the owner
            // changes, and the destructor joins the thread before the object goes.
            ahead->reader = std::thread([a = ahead.get()] { a->Read(true); });
            return ahead;
        } catch (const std::system_error&) {
            ahead->animations.clear();  // no thread: the textures are read here
        }
    }
    ahead->Read(false);
    return ahead;
}

void ResourceManager::ReadPendingAhead() {
    // A second call does nothing until LoadPending has taken the first batch.
    if (!ahead_) ahead_ = StartAhead(true);
}

std::unique_ptr<ResourceManager::PendingAhead> ResourceManager::TakeAhead() {
    std::unique_ptr<PendingAhead> ahead = std::move(ahead_);
    if (!ahead) return nullptr;
    // Must come before the comparison as well as before use: even a batch that is thrown away has
    // to stop reading first.
    ahead->Wait();
    // Started for other pending resources than those now waiting: the loading begins again.
    auto same = [](const SourceMap& pending, const std::vector<ResourceSource*>& then) {
        // The sizes are compared first, which keeps the index below within the other list.
        if (pending.size() != then.size()) return false;
        std::size_t i = 0;
        for (const auto& [name, source] : pending)
            if (source.get() != then[i++]) return false;
        return true;
    };
    if (!same(pendingTextures_, ahead->pendingTextures) ||
        !same(pendingAnimations_, ahead->pendingAnimations))
        return nullptr;
    return ahead;
}

// Returning true does not mean that all textures are loaded, only that none failed here;
// LoadPending picks up the rest.
bool ResourceManager::LoadPendingTexturesInParallel(std::unique_ptr<PendingAhead>& ahead,
                                                    const std::function<void()>& loaded) {
    if (!ahead) ahead = StartAhead(false);
    if (!ahead) return true;
    // Each texture is added and reported in order once it is decoded.
    bool failed = ahead->readFailed;
    // An unreadable file does not stop those before it. If the third of four cannot be read, two
    // are added and reported, and the result is still false.
    for (std::size_t added = 0; added < ahead->files.size(); ++added) {
        Texture* decoded = ahead->queue.Take(added);
        const HTEXTURE texture = decoded ? loaders_.addDecodedTexture(decoded) : 0;
        if (!texture) {
            failed = true;
            break;
        }
        // Set while the pending map owns the source. The move below changes the owner and not the
        // address.
        ahead->files[added].source->object = static_cast<std::uintptr_t>(texture);
        // Each file's bytes go as soon as its texture is added, so memory shrinks along the way.
        ahead->files[added].bytes.reset();
        // The first pending entry is the one just added, since the files were read from the start
        // of the list and each loaded entry is erased.
        auto it = pendingTextures_.begin();
        maps_[kResourceTexture].emplace(it->first, std::move(it->second));
        pendingTextures_.erase(it);
        loaded();
    }
    return !failed;
}

// Loads one by one on the calling thread and ignores anything read ahead. Three pending resources
// give 2, 1 and 0; a call with nothing pending gives 0 as well.
int ResourceManager::LoadPendingStep() {
    const int type = pendingTextures_.empty() ? kResourceAnimation : kResourceTexture;
    SourceMap& pending = Pending(type);
    if (pending.empty()) return 0;
    auto it = pending.begin();
    if (!LoadSource(type, it->first, *it->second, nullptr, 0)) {
        // The whole list goes, so after a failed texture the next call moves on to the animations.
        DropPending(type);
        return -1;
    }
    maps_[type].emplace(it->first, std::move(it->second));
    pending.erase(it);
    return GetPendingCount();
}

// Any type other than a texture gets the animations, so callers must pass one of these two.
ResourceManager::SourceMap& ResourceManager::Pending(int type) {
    return type == kResourceTexture ? pendingTextures_ : pendingAnimations_;
}

void ResourceManager::DropPending(int type) {
    SourceMap& pending = Pending(type);
    // Sources that LoadPending already moved into the maps are null here and must not be released.
    for (auto& [name, source] : pending)
        if (source) Release(type, *source);
    pending.clear();
}

int ResourceManager::GetPendingCount() const {
    return static_cast<int>(pendingTextures_.size() + pendingAnimations_.size());
}

namespace {

struct ManagerState {
    std::unique_ptr<ResourceManager> manager;
    // Tells a manager that was destroyed from one not made yet; both have a null pointer.
    bool destroyed = false;
};

// A local static, so the state is built on first use and does not depend on the initialization
// order of other files.
ManagerState& Manager() {
    static ManagerState state;
    return state;
}

}  // namespace

ResourceManager* GetResourceManager() {
    ManagerState& m = Manager();
    if (!m.manager && !m.destroyed) {
        // If no reader can be made, nothing is recorded and the next call tries again.
        if (XmlReader* reader = CreateXmlReader()) {
            m.manager.reset(new (std::nothrow) ResourceManager(reader));
            // The manager would have owned the reader; without one it has to be released here.
            if (!m.manager) reader->Release();
        }
    }
    return m.manager.get();
}

// Frees the loaded objects too, so pointers and handles obtained earlier must no longer be used.
void DestroyResourceManager() {
    ManagerState& m = Manager();
    m.manager.reset();
    m.destroyed = true;
}

bool LoadResourceDescription(const char* textOrPath, std::uint64_t length, const char* password,
                             bool lazy) {
    ResourceManager* m = GetResourceManager();
    return m && m->LoadDescription(textOrPath, length, password, lazy);
}

bool LoadPendingResources(HWND window, UINT message) {
    ResourceManager* m = GetResourceManager();
    return m && m->LoadPending(window, message);
}

void ReadPendingResourcesAhead() {
    if (ResourceManager* m = GetResourceManager()) m->ReadPendingAhead();
}

std::uintptr_t GetResource(int type, const char* name) {
    // Reads the state directly, so a lookup does not create the manager: before the first
    // description, or after destruction, the result is 0.
    ResourceManager* m = Manager().manager.get();
    ResourceSource* s = m ? m->Find(type, name) : nullptr;
    return s ? s->object : 0;
}

// The manager keeps ownership, so the caller must not delete the data. Null covers a name that is
// unknown, still pending or failed to load.
AnimationData* GetAnimationData(const char* name) {
    return reinterpret_cast<AnimationData*>(GetResource(kResourceAnimation, name));
}

HTEXTURE GetTextureResource(const char* name) {
    return static_cast<HTEXTURE>(GetResource(kResourceTexture, name));
}

DWORD GetEffectResource(const char* name) {
    return static_cast<DWORD>(GetResource(kResourceEffect, name));
}

}  // namespace res
