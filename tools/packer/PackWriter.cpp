/*
 * Builds a zip archive through one libzip handle that lives from Open to Close or Discard. The
 * text and file variants of Add both end in the byte variant, which queues a private copy of the
 * data, so callers may release theirs at once. A failure while adding sets a sticky flag, and
 * Close then drops the whole archive instead of writing a partial one. Open resets that state, so
 * one writer can produce several archives in turn.
 */
#include "tools/packer/PackWriter.h"

#include <zip.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace packer {

namespace {

// An archive without entries: only the end-of-central-directory record. libzip removes
// the file instead of writing one like it.
bool WriteEmptyArchive(const std::string& path) {
    static constexpr unsigned char kEndRecord[22] = {0x50, 0x4B, 0x05, 0x06};
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool written = std::fwrite(kEndRecord, 1, sizeof kEndRecord, file) == sizeof kEndRecord;
    // fclose comes first so that the file is closed even after a short write; its result counts
    // because buffered bytes may only reach the disk there.
    return std::fclose(file) == 0 && written;
}

}  // namespace

struct PackWriter::Archive {
    zip_t* zip = nullptr;
    // Discarding frees the handle without touching the disk. After a successful zip_close the
    // handle is already freed, so the pointer must be null by the time this runs.
    ~Archive() {
        if (zip) zip_discard(zip);
    }
};

PackWriter::PackWriter() = default;
PackWriter::~PackWriter() = default;
PackWriter::PackWriter(PackWriter&&) noexcept = default;
PackWriter& PackWriter::operator=(PackWriter&&) noexcept = default;

bool PackWriter::Open(const std::string& path, std::string_view password) {
    // Abandons an archive that is still open and clears the entry count and failure flag left from
    // it.
    Discard();
    int code = 0;
    zip_t* zip = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!zip) {
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        error_ = "cannot create " + path + ": " + zip_error_strerror(&error);
        zip_error_fini(&error);
        return false;
    }
    archive_ = std::make_unique<Archive>();
    archive_->zip = zip;
    path_ = path;
    password_.assign(password);
    return true;
}

bool PackWriter::Add(std::string_view entryName, std::span<const std::byte> data,
                     Compression compression) {
    if (!archive_) {
        error_ = "no archive is open";
        return false;
    }
    // Reads libzip's message from the open handle, so it may only be called while archive_ is set.
    auto fail = [&](const std::string& what) {
        error_ = what + " '" + std::string(entryName) + "': " + zip_strerror(archive_->zip);
        failed_ = true;
        return false;
    };
    if (entryName.empty()) {
        error_ = "empty entry name";
        failed_ = true;
        return false;
    }
    // The source owns a copy: libzip reads it only when the archive is written. An empty
    // entry needs no buffer (libzip would not free one of length 0).
    void* copy = nullptr;
    if (!data.empty()) {
        copy = std::malloc(data.size());
        if (!copy) return fail("out of memory for");
        std::memcpy(copy, data.data(), data.size());
    }
    // The last argument hands the malloc'ed buffer to the source, which frees it later. If no
    // source is created, the buffer still belongs to this function.
    zip_source_t* source = zip_source_buffer(archive_->zip, copy, data.size(), copy ? 1 : 0);
    if (!source) {
        std::free(copy);
        return fail("cannot add");
    }
    const std::string name(entryName);
    const zip_int64_t index = zip_file_add(archive_->zip, name.c_str(), source, ZIP_FL_ENC_RAW);
    // zip_file_add takes over the source only on success. On failure it is freed here, and the
    // copied data goes with it.
    if (index < 0) {
        zip_source_free(source);
        return fail("cannot add");
    }
    const auto at = static_cast<zip_uint64_t>(index);
    const zip_int32_t method = compression == Compression::kStore ? ZIP_CM_STORE : ZIP_CM_DEFLATE;
    // From here on the entry is already in the archive, so a failure cannot simply be ignored: the
    // flag set by fail keeps Close from writing it with the wrong settings.
    if (zip_set_file_compression(archive_->zip, at, method, 0) != 0)
        return fail("cannot set compression of");
    if (!password_.empty() &&
        zip_file_set_encryption(archive_->zip, at, ZIP_EM_TRAD_PKWARE, password_.c_str()) != 0)
        return fail("cannot encrypt");
    ++entries_;
    return true;
}

bool PackWriter::Add(std::string_view entryName, std::string_view data, Compression compression) {
    return Add(entryName, std::as_bytes(std::span(data.data(), data.size())), compression);
}

bool PackWriter::AddFile(std::string_view entryName, const std::string& diskPath,
                         Compression compression) {
    std::ifstream in(diskPath, std::ios::binary);
    if (!in) {
        error_ = "cannot read " + diskPath;
        failed_ = true;
        return false;
    }
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        error_ = "cannot read " + diskPath;
        failed_ = true;
        return false;
    }
    return Add(entryName, std::string_view(bytes), compression);
}

bool PackWriter::Close() {
    if (!archive_) {
        error_ = "no archive is open";
        return false;
    }
    if (failed_) {
        // Discard clears the flag but leaves error_, so Error() still gives the reason the entry
        // failed.
        Discard();
        return false;
    }
    if (entries_ == 0) {
        Discard();
        if (WriteEmptyArchive(path_)) return true;
        error_ = "cannot write the archive " + path_;
        return false;
    }
    if (zip_close(archive_->zip) != 0) {
        // A failed zip_close leaves the handle open, so its message must be copied before Discard
        // frees it.
        error_ = std::string("cannot write the archive: ") + zip_strerror(archive_->zip);
        Discard();
        return false;
    }
    archive_->zip = nullptr;
    archive_.reset();
    return true;
}

void PackWriter::Discard() {
    archive_.reset();
    entries_ = 0;
    failed_ = false;
}

}  // namespace packer
