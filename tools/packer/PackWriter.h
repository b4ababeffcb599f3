// Writes zip archives for the engine's packs: every entry is enciphered with the
// archive's password (traditional PKWARE encryption, which the engine and Info-ZIP read).
// Entries are deflated, or stored when asked. Nothing is written until Close succeeds.
#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace packer {

enum class Compression { kDeflate, kStore };

class PackWriter {
public:
    PackWriter();
    ~PackWriter();
    PackWriter(PackWriter&&) noexcept;
    PackWriter& operator=(PackWriter&&) noexcept;

    // Starts a new archive at a host path, replacing an existing file at Close. An empty
    // password writes unencrypted entries.
    bool Open(const std::string& path, std::string_view password);
    // Adds one entry; names use '/' and must be unique.
    bool Add(std::string_view entryName, std::span<const std::byte> data,
             Compression compression = Compression::kDeflate);
    bool Add(std::string_view entryName, std::string_view data,
             Compression compression = Compression::kDeflate);
    // Adds the contents of a file on disk.
    bool AddFile(std::string_view entryName, const std::string& diskPath,
                 Compression compression = Compression::kDeflate);
    // Writes the archive (an archive without entries too). After a failed Add the archive
    // is not written.
    bool Close();
    // Drops everything added; no file is written.
    void Discard();

    // What went wrong last.
    const std::string& Error() const { return error_; }
    int EntryCount() const { return entries_; }

private:
    struct Archive;
    std::unique_ptr<Archive> archive_;
    std::string path_;
    std::string password_;
    std::string error_;
    int entries_ = 0;
    bool failed_ = false;
};

}  // namespace packer
