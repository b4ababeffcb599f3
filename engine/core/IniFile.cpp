#include "engine/core/IniFile.h"

// Only the narrow document is used, and its texts are taken byte for byte (CP936). The
// template's members are compiled here (the system's header keeps them behind
// SI_IMPLEMENTATION), so the SimpleIni library itself is not needed.
#define SI_NO_CONVERSION
#define SI_IMPLEMENTATION
#include <SimpleIni.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <list>
#include <new>
#include <string>

#include "engine/core/Files.h"
#include "engine/core/HostFile.h"
#include "engine/core/TextNumbers.h"

namespace core {

namespace {

bool Empty(const char* text) {
    return !text || !*text;
}

class IniDocument final : public IniFile {
public:
    IniDocument() : ini_(false, true, true) {}

    void Release() override { delete this; }

    void Reset() override { ini_.Reset(); }

    BOOL LoadFile(const char* path, int mode) override {
        DWORD size = 0;
        FileBufferPtr buffer(ReadFileToMemory(path, &size));
        if (!buffer) return 0;
        const BOOL ok =
            LoadData(reinterpret_cast<const char*>(buffer.get()), static_cast<int>(size), mode);
        if (ok) SetFileName(path);
        return ok;
    }

    BOOL LoadData(const char* data, int size, int mode) override {
        if (!data || size < 0) return 0;
        if (ini_.IsEmpty()) ini_.SetUnicode(mode == 1);
        return ini_.LoadData(data, static_cast<std::size_t>(size)) >= 0;
    }

    BOOL SetFileName(const char* path) override {
        if (Empty(path)) return 0;
        fileName_ = path;
        return 1;
    }

    // The document is written to a new file beside the target and moved over it only when
    // it was written whole, so a failing write (a full disk) leaves the old file as it was.
    // An existing target must be writable; a link is followed to the file it names, and the
    // new file takes the old one's permissions. Where no new file can be made beside the
    // target, it is written in place.
    BOOL Save(const char* path) override {
        const std::string target = Empty(path) ? fileName_ : std::string(path);
        if (target.empty()) return 0;
        std::string host = core::ToHostPath(target);
        struct stat old {};
        const bool exists = ::stat(host.c_str(), &old) == 0;
        if (exists) {
            if (char* real = ::realpath(host.c_str(), nullptr)) {
                host = real;
                std::free(real);
            }
            const int fd = ::open(host.c_str(), O_WRONLY | O_CLOEXEC);
            if (fd < 0) return 0;
            ::close(fd);
        }
        // The temporary file is this save's own ("x": never one that is there already):
        // another program saving the same file at the same moment writes one of its own, and
        // neither writes into nor moves the other's half-written file.
        static std::atomic<unsigned> saves{0};
        const std::string temporary = host + ".saving." + std::to_string(::getpid()) + "." +
                                      std::to_string(saves.fetch_add(1));
        if (std::FILE* file = std::fopen(temporary.c_str(), "wbx")) {
            if (Write(file) && (!exists || ::chmod(temporary.c_str(), old.st_mode & 07777) == 0) &&
                std::rename(temporary.c_str(), host.c_str()) == 0)
                return 1;
            std::remove(temporary.c_str());
            return 0;
        }
        std::FILE* file = std::fopen(host.c_str(), "wb");
        return file && Write(file);
    }

    BOOL Delete(const char* section, const char* key, BOOL removeEmptySection) override {
        if (!section) return 0;
        return ini_.Delete(section, key, removeEmptySection != 0);
    }

    BOOL SetLong(const char* section, const char* key, LONG value) override {
        char text[32];
        std::snprintf(text, sizeof text, "%ld", static_cast<long>(value));
        return SetValue(section, key, text);
    }

    LONG GetLong(const char* section, const char* key, LONG defaultValue) override {
        const char* value = Find(section, key);
        return value ? ParseInt32(value) : defaultValue;
    }

    BOOL SetFloat(const char* section, const char* key, float value) override {
        char text[64];
        std::snprintf(text, sizeof text, "%f", static_cast<double>(value));
        return SetValue(section, key, text);
    }

    float GetFloat(const char* section, const char* key, float defaultValue) override {
        const char* value = Find(section, key);
        return value ? static_cast<float>(std::atof(value)) : defaultValue;
    }

    BOOL SetValue(const char* section, const char* key, const char* value) override {
        if (!section || !key || !value) return 0;
        // Force-replace: every entry of the key gives way to the one new value, which keeps
        // the place of the first.
        return ini_.SetValue(section, key, value, nullptr, true) >= 0;
    }

    const char* GetValue(const char* section, const char* key, const char* defaultValue) override {
        const char* value = Find(section, key);
        return value ? value : defaultValue;
    }

    int CountSections() override {
        CSimpleIniA::TNamesDepend sections;
        ini_.GetAllSections(sections);
        return static_cast<int>(sections.size());
    }

    int CountKeys(const char* section) override {
        if (!section) return 0;
        const int n = ini_.GetSectionSize(section);
        return n < 0 ? 0 : n;
    }

    int CountValues(const char* section, const char* key) override {
        if (!section || !key) return 0;
        CSimpleIniA::TNamesDepend values;
        if (!ini_.GetAllValues(section, key, values)) return 0;
        return static_cast<int>(values.size());
    }

private:
    ~IniDocument() override = default;

    // Writes the document with its signature and closes the file; false when any of it
    // failed.
    bool Write(std::FILE* file) const {
        const SI_Error result = ini_.SaveFile(file, true);
        const bool written = std::fflush(file) == 0 && !std::ferror(file);
        const bool closed = std::fclose(file) == 0;
        return result >= 0 && written && closed;
    }

    const char* Find(const char* section, const char* key) const {
        if (!section || !key) return nullptr;
        return ini_.GetValue(section, key, nullptr);
    }

    CSimpleIniA ini_;
    std::string fileName_;
};

}  // namespace

IniFile* CreateIniFile() {
    return new (std::nothrow) IniDocument();
}

}  // namespace core
