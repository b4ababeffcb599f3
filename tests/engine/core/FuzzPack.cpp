// Fuzz target: a pack from untrusted bytes. The bytes become an archive file that is
// attached with a password; every entry it names is then loaded.
#include <unistd.h>
#include <zip.h>
#include <filesystem>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "engine/core/Files.h"
#include "engine/core/Packs.h"

using namespace core;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The process id in the name keeps fuzz processes that run side by side off each other's file;
    // static builds the path once per process.
    static const std::string path = (std::filesystem::temp_directory_path() /
                                     ("engcore-fuzz-" + std::to_string(::getpid()) + ".dat"))
                                        .string();
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);

    if (AttachPack(path.c_str(), "pw")) {
        int error = 0;
        // The archive is opened a second time here just to learn its entry names; the loads
        // themselves go through the attached pack. At most the first 64 entries are tried, which
        // bounds the work for one input.
        if (zip_t* zip = zip_open(path.c_str(), ZIP_RDONLY, &error)) {
            const zip_int64_t n = zip_get_num_entries(zip, 0);
            for (zip_int64_t i = 0; i < n && i < 64; ++i) {
                const char* name = zip_get_name(zip, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
                if (!name) continue;
                DWORD length = 0;
                FreeFileBuffer(LoadFileFromPacks(name, &length));
            }
            zip_discard(zip);
        }
        FreeFileBuffer(LoadFileFromPacks("missing.bin", nullptr));
        // Packs left attached would carry over into the next input of this process.
        DetachAllPacks();
    }
    std::remove(path.c_str());
    return 0;
}
