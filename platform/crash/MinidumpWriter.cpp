/*
 * Writes a minidump of the crashed process to an open descriptor: system facts, the signal, the
 * crashing thread with its stack, the mapped modules and the raw maps text. CollectSystemFacts
 * runs ahead, while ordinary library calls are still possible; WriteMinidump later works from
 * static buffers, which allow one dump at a time. Its steps build on each other: maps text, parsed
 * mappings, modules, registers, then a layout that fixes the offsets, and last one forward pass
 * through DumpWriter. Mappings and modules name their paths by position in the maps text, so that
 * text must stay unchanged until the dump is finished.
 */
#include "platform/crash/MinidumpWriter.h"

#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <sys/utsname.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace platform::crash {
namespace {

// Minidump format constants.
constexpr std::uint32_t kSignature = 0x504D444D;  // "MDMP"
constexpr std::uint32_t kVersion = 0xA793;
constexpr std::uint32_t kThreadListStream = 3;
constexpr std::uint32_t kModuleListStream = 4;
constexpr std::uint32_t kMemoryListStream = 5;
constexpr std::uint32_t kExceptionStream = 6;
constexpr std::uint32_t kSystemInfoStream = 7;
constexpr std::uint32_t kMiscInfoStream = 15;
constexpr std::uint32_t kLinuxMapsStream = 0x47670009;
constexpr std::uint32_t kPlatformLinux = 0x8201;
constexpr std::uint32_t kCvElfBuildId = 0x4270454C;
constexpr std::uint32_t kMiscProcessId = 1;
constexpr std::uint32_t kStreamCount = 7;

// Byte sizes of the format's fixed records. The layout adds them up while WriteMinidump writes the
// same records field by field, so both must change together: the header is six 4-byte fields and
// one of 8, which makes 32.
constexpr std::size_t kHeaderSize = 32;
constexpr std::size_t kDirectoryEntrySize = 12;
constexpr std::size_t kSystemInfoSize = 56;
constexpr std::size_t kMiscInfoSize = 24;
constexpr std::size_t kExceptionStreamSize = 168;
constexpr std::size_t kThreadSize = 48;
constexpr std::size_t kModuleSize = 108;
constexpr std::size_t kMemoryDescriptorSize = 16;

#if defined(__x86_64__)
constexpr std::uint16_t kArchitecture = 9;  // AMD64
constexpr std::size_t kContextSize = 1232;
#elif defined(__aarch64__)
constexpr std::uint16_t kArchitecture = 12;  // ARM64; no context is written
constexpr std::size_t kContextSize = 0;
#else
constexpr std::uint16_t kArchitecture = 0xFFFF;
constexpr std::size_t kContextSize = 0;
#endif

// The AMD64 calling convention lets a function keep data in the 128 bytes below the stack pointer
// without moving it, so they belong to the live stack.
constexpr std::size_t kRedZone = 128;
constexpr std::size_t kMaxStackCopy = 256 * 1024;
// How far below a mapping the stack pointer may lie and still be taken for an overflow of that
// mapping.
constexpr std::uint64_t kOverflowReach = 64 * 1024;
constexpr std::size_t kMaxBuildId = 64;

// One line of the maps text. The range excludes end, and a path length of 0 means the memory has
// no name.
struct Mapping {
    std::uint64_t start = 0;
    std::uint64_t end = 0;
    std::uint64_t offset = 0;
    bool readable = false;
    std::uint32_t pathBegin = 0;  // into g_maps
    std::uint32_t pathLength = 0;
};

// A mapped ELF file, from the start of its first mapping to the highest end seen for it. A
// buildIdLength of 0 means that no id was found, and then no record is written for it.
struct ModuleEntry {
    std::uint64_t base = 0;
    std::uint64_t end = 0;
    std::uint32_t pathBegin = 0;
    std::uint32_t pathLength = 0;
    std::uint8_t buildId[kMaxBuildId] = {};
    std::uint32_t buildIdLength = 0;
};

// Static storage: nothing is allocated while the process is crashing.
char g_maps[512 * 1024];
std::size_t g_mapsLength = 0;
// A full table is not an error: parsing stops at 8192 mappings, collecting at 1024 modules, and
// the dump is written with those.
Mapping g_mappings[8192];
std::size_t g_mappingCount = 0;
ModuleEntry g_modules[1024];
std::size_t g_moduleCount = 0;
// One byte where no context is written, because an array cannot have length zero.
std::uint8_t g_context[kContextSize > 0 ? kContextSize : 1];
std::uint8_t g_copyBuffer[16384];

void Put16(std::uint8_t* p, std::uint16_t v) {
    std::memcpy(p, &v, 2);
}
void Put32(std::uint8_t* p, std::uint32_t v) {
    std::memcpy(p, &v, 4);
}
void Put64(std::uint8_t* p, std::uint64_t v) {
    std::memcpy(p, &v, 8);
}

// Rounds up to a multiple of 4: 5 becomes 8, and 8 stays 8.
std::size_t Align4(std::size_t v) {
    return (v + 3) & ~std::size_t{3};
}

// Reads memory of this process without faulting: an unmapped or unreadable range fails.
bool SafeRead(std::uint64_t address, void* out, std::size_t length) {
    // The kernel does the copying, so a bad address comes back as an error or a short count
    // instead of a second signal.
    iovec local{out, length};
    iovec remote{reinterpret_cast<void*>(address), length};
    const long n = syscall(SYS_process_vm_readv, getpid(), &local, 1UL, &remote, 1UL, 0UL);
    if (n == static_cast<long>(length)) return true;
    // A short count or an ordinary error is final. The fallback needs ParseMaps to have run, and
    // the whole range must lie inside one mapping.
    if (n >= 0 || (errno != ENOSYS && errno != EPERM)) return false;
    // Where the call is not allowed, read only inside readable mappings.
    for (std::size_t i = 0; i < g_mappingCount; ++i) {
        const Mapping& m = g_mappings[i];
        if (m.readable && address >= m.start && address + length <= m.end) {
            std::memcpy(out, reinterpret_cast<const void*>(address), length);
            return true;
        }
    }
    return false;
}

// Sequential writer over a file descriptor with a fixed buffer.
class DumpWriter {
public:
    explicit DumpWriter(int fd) : fd_(fd) {}

    std::size_t Offset() const { return offset_; }
    bool Ok() const { return ok_; }

    // Fills the buffer and flushes it when more data arrives: with 8190 bytes used, a 4-byte value
    // puts 2 in, flushes and puts 2 at the front. offset_ counts accepted bytes, also after a
    // failed write, so the layout checks keep working.
    void Bytes(const void* data, std::size_t length) {
        const auto* p = static_cast<const std::uint8_t*>(data);
        while (length > 0) {
            if (used_ == sizeof buffer_) Flush();
            std::size_t n = sizeof buffer_ - used_;
            if (n > length) n = length;
            std::memcpy(buffer_ + used_, p, n);
            used_ += n;
            p += n;
            length -= n;
            offset_ += n;
        }
    }
    void U8(std::uint8_t v) { Bytes(&v, 1); }
    void U16(std::uint16_t v) { Bytes(&v, 2); }
    void U32(std::uint32_t v) { Bytes(&v, 4); }
    void U64(std::uint64_t v) { Bytes(&v, 8); }
    void Zeros(std::size_t length) {
        static const std::uint8_t zeros[64] = {};
        while (length > 0) {
            const std::size_t n = length < sizeof zeros ? length : sizeof zeros;
            Bytes(zeros, n);
            length -= n;
        }
    }
    // Pads with zeros up to an offset computed by the layout.
    void PadTo(std::size_t offset) {
        // More was written than the layout planned. The unsigned difference would wrap to a huge
        // length, so the dump is marked as failed instead.
        if (offset < offset_) {
            ok_ = false;
            return;
        }
        Zeros(offset - offset_);
    }
    // Copies process memory; pages that cannot be read are written as zeros.
    void Memory(std::uint64_t address, std::size_t length) {
        while (length > 0) {
            std::size_t n = sizeof g_copyBuffer;
            // Pieces end at 4096-byte boundaries, so an unreadable page costs only its own bytes.
            // Address 0x1FF0 gives the page end 0x2000 and a first piece of 16 bytes.
            const std::uint64_t pageEnd = (address | 4095) + 1;
            if (n > pageEnd - address) n = static_cast<std::size_t>(pageEnd - address);
            if (n > length) n = length;
            if (SafeRead(address, g_copyBuffer, n))
                Bytes(g_copyBuffer, n);
            else
                Zeros(n);
            address += n;
            length -= n;
        }
    }
    // The last, partly filled buffer reaches the file only here. The result covers the earlier
    // writes too, since ok_ does not return to true.
    bool Finish() {
        Flush();
        return ok_;
    }

private:
    void Flush() {
        std::size_t done = 0;
        // Continues after partial writes and interruptions. After a real failure the loop is
        // skipped and the buffered data dropped, so callers need not check each call.
        while (ok_ && done < used_) {
            const ssize_t n = write(fd_, buffer_ + done, used_ - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                ok_ = false;
                break;
            }
            done += static_cast<std::size_t>(n);
        }
        used_ = 0;
    }

    int fd_;
    std::uint8_t buffer_[8192];
    std::size_t used_ = 0;
    std::size_t offset_ = 0;
    bool ok_ = true;
};

// Reads /proc/self/maps whole into g_maps (cut at the last complete line if it is longer).
void ReadMaps() {
    g_mapsLength = 0;
    const int fd = open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    // With no text there are no mappings, and the dump is still written, without modules or stack.
    if (fd < 0) return;
    while (g_mapsLength < sizeof g_maps) {
        // The kernel may hand the text over in pieces, so reading goes on until it returns 0 or
        // the buffer is full.
        const ssize_t n = read(fd, g_maps + g_mapsLength, sizeof g_maps - g_mapsLength);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        g_mapsLength += static_cast<std::size_t>(n);
    }
    close(fd);
    // A buffer filled to the last byte is treated as cut off, because the end of the text was not
    // seen.
    if (g_mapsLength == sizeof g_maps) {
        while (g_mapsLength > 0 && g_maps[g_mapsLength - 1] != '\n') --g_mapsLength;
    }
}

// Reads digits up to the first other character and leaves p on it: "7f3a-" gives 0x7f3a with p at
// the '-'. False when there was no digit.
bool ParseHex(const char*& p, const char* end, std::uint64_t& value) {
    value = 0;
    const char* start = p;
    while (p < end) {
        const char c = *p;
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            break;
        value = value * 16 + static_cast<std::uint64_t>(digit);
        ++p;
    }
    return p > start;
}

// Steps over the rest of a field and the spaces behind it. At the end of the line it stays put, so
// further calls change nothing.
void SkipField(const char*& p, const char* end) {
    while (p < end && *p != ' ') ++p;
    while (p < end && *p == ' ') ++p;
}

// Line form: "start-end perms offset dev inode   path".
void ParseMaps() {
    g_mappingCount = 0;
    const char* p = g_maps;
    const char* const end = g_maps + g_mapsLength;
    while (p < end && g_mappingCount < sizeof g_mappings / sizeof g_mappings[0]) {
        const char* lineEnd = p;
        while (lineEnd < end && *lineEnd != '\n') ++lineEnd;
        Mapping m;
        const char* q = p;
        // The order of the conditions matters: a separator is looked at, and stepped over, only
        // after the number before it was read and the line has more text.
        bool ok = ParseHex(q, lineEnd, m.start) && q < lineEnd && *q++ == '-' &&
                  ParseHex(q, lineEnd, m.end) && q < lineEnd && *q++ == ' ';
        if (ok && lineEnd - q >= 4) {
            m.readable = q[0] == 'r';
            SkipField(q, lineEnd);
            // ParseHex stops on the space behind the offset, so the next SkipField steps over just
            // that space. After device and inode, q is at the path, or at the line end for unnamed
            // memory, which gives length 0.
            ok = ParseHex(q, lineEnd, m.offset);
            SkipField(q, lineEnd);  // offset
            SkipField(q, lineEnd);  // device
            SkipField(q, lineEnd);  // inode
            m.pathBegin = static_cast<std::uint32_t>(q - g_maps);
            m.pathLength = static_cast<std::uint32_t>(lineEnd - q);
            if (ok && m.end > m.start) g_mappings[g_mappingCount++] = m;
        }
        p = lineEnd < end ? lineEnd + 1 : end;
    }
}

bool SamePath(std::uint32_t aBegin, std::uint32_t aLength, std::uint32_t bBegin,
              std::uint32_t bLength) {
    return aLength == bLength && std::memcmp(g_maps + aBegin, g_maps + bBegin, aLength) == 0;
}

bool PathStartsWith(const Mapping& m, const char* prefix) {
    const std::size_t n = std::strlen(prefix);
    return m.pathLength >= n && std::memcmp(g_maps + m.pathBegin, prefix, n) == 0;
}

// Finds the GNU build id of an ELF file mapped at base (its first mapping, offset 0).
void ReadBuildId(ModuleEntry& module) {
    ElfW(Ehdr) header;
    if (!SafeRead(module.base, &header, sizeof header)) return;
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0) return;
    // The limit of 256 matches the array below, so the read that follows cannot overrun it. Each
    // early return leaves the module without a build id.
    if (header.e_phentsize != sizeof(ElfW(Phdr)) || header.e_phnum == 0 || header.e_phnum > 256)
        return;
    ElfW(Phdr) headers[256];
    if (!SafeRead(module.base + header.e_phoff, headers, header.e_phnum * sizeof headers[0]))
        return;
    // The bias is what has to be added to an address in the file's headers to get the one in
    // memory. A library linked at 0 has its base as bias; a program linked at 0x400000 and loaded
    // there has 0.
    std::uint64_t bias = module.base;
    for (int i = 0; i < header.e_phnum; ++i) {
        if (headers[i].p_type == PT_LOAD) {
            bias = module.base - (headers[i].p_vaddr & ~std::uint64_t{4095});
            break;
        }
    }
    for (int i = 0; i < header.e_phnum; ++i) {
        if (headers[i].p_type != PT_NOTE) continue;
        std::uint8_t notes[2048];
        std::size_t size = headers[i].p_memsz;
        // Only the first 2048 bytes of a note segment are searched.
        if (size > sizeof notes) size = sizeof notes;
        if (!SafeRead(bias + headers[i].p_vaddr, notes, size)) continue;
        std::size_t at = 0;
        while (at + sizeof(ElfW(Nhdr)) <= size) {
            ElfW(Nhdr) note;
            std::memcpy(&note, notes + at, sizeof note);
            // A note is a 12-byte header, then name and data, each padded to 4 bytes. A 20-byte
            // build id at offset 0 has its name at 12, its data at 16 and the next note at 36.
            const std::size_t nameAt = at + sizeof note;
            const std::size_t descAt = nameAt + Align4(note.n_namesz);
            const std::size_t next = descAt + Align4(note.n_descsz);
            // Stops at a note that runs past the bytes read, and at one whose sizes would not move
            // the position forward, which could loop forever.
            if (next > size || next <= at) break;
            // The name length of 4 includes the terminating zero of "GNU". An id longer than
            // kMaxBuildId is passed over, since it would not fit the entry.
            if (note.n_type == NT_GNU_BUILD_ID && note.n_namesz == 4 &&
                std::memcmp(notes + nameAt, "GNU", 4) == 0 && note.n_descsz <= kMaxBuildId) {
                std::memcpy(module.buildId, notes + descAt, note.n_descsz);
                module.buildIdLength = note.n_descsz;
                return;
            }
            at = next;
        }
    }
}

// Every ELF file mapped from offset 0 starts a module; its later mappings extend it.
void CollectModules(const SystemFacts& facts) {
    g_moduleCount = 0;
    const std::size_t programLength = std::strlen(facts.programPath);
    for (std::size_t i = 0; i < g_mappingCount; ++i) {
        const Mapping& m = g_mappings[i];
        // Leaves out unnamed memory and special areas such as "[stack]", whose names do not begin
        // with a slash.
        if (m.pathLength == 0 || g_maps[m.pathBegin] != '/') continue;
        if (g_moduleCount > 0) {
            ModuleEntry& last = g_modules[g_moduleCount - 1];
            // Comparing with the last module is enough because the maps are sorted by address and
            // unnamed gaps were skipped above. A file at 0x1000-0x2000 with a later mapping up to
            // 0x5000 becomes one module ending at 0x5000.
            if (SamePath(last.pathBegin, last.pathLength, m.pathBegin, m.pathLength)) {
                if (m.end > last.end) last.end = m.end;
                continue;
            }
        }
        // These tests come before the magic is read, so device memory is not touched.
        if (m.offset != 0 || !m.readable || PathStartsWith(m, "/dev/")) continue;
        char magic[SELFMAG];
        if (!SafeRead(m.start, magic, sizeof magic) || std::memcmp(magic, ELFMAG, SELFMAG) != 0)
            continue;
        if (g_moduleCount == sizeof g_modules / sizeof g_modules[0]) break;
        ModuleEntry& module = g_modules[g_moduleCount++];
        module = ModuleEntry{};
        module.base = m.start;
        module.end = m.end;
        module.pathBegin = m.pathBegin;
        module.pathLength = m.pathLength;
        ReadBuildId(module);
    }
    // The executable comes first, as readers expect.
    for (std::size_t i = 1; i < g_moduleCount; ++i) {
        const ModuleEntry& module = g_modules[i];
        if (module.pathLength == programLength &&
            std::memcmp(g_maps + module.pathBegin, facts.programPath, programLength) == 0) {
            // A real copy, because the shift overwrites the slot that the reference points to. The
            // others keep their order: A, B, P, C becomes P, A, B, C when P is the program.
            const ModuleEntry program = module;
            for (std::size_t j = i; j > 0; --j) g_modules[j] = g_modules[j - 1];
            g_modules[0] = program;
            break;
        }
    }
}

// UTF-8 to UTF-16 code units, written when a writer is given; invalid sequences become
// U+FFFD. Returns the number of units.
std::size_t Utf16Units(const char* text, std::size_t length, DumpWriter* writer) {
    std::size_t units = 0;
    std::size_t i = 0;
    auto emit = [&](std::uint16_t unit) {
        if (writer) writer->U16(unit);
        ++units;
    };
    while (i < length) {
        const auto c = static_cast<unsigned char>(text[i]);
        // Starting values for a byte that can begin no sequence: one replacement character, one
        // byte consumed.
        std::uint32_t cp = 0xFFFD;
        std::size_t n = 1;
        if (c < 0x80) {
            cp = c;
        } else if ((c & 0xE0) == 0xC0) {
            n = 2;
        } else if ((c & 0xF0) == 0xE0) {
            n = 3;
        } else if ((c & 0xF8) == 0xF0) {
            n = 4;
        }
        if (n > 1) {
            // A sequence cut off by the end of the text also becomes one replacement character,
            // and decoding goes on with the next byte.
            if (i + n > length) {
                n = 1;
            } else {
                // The mask keeps the payload bits of the first byte: 0x1F, 0x0F or 0x07 for 2, 3
                // or 4 bytes. E4 BD A0 gives 4, then 0x13D, then 0x4F60.
                cp = c & (0x7F >> n);
                for (std::size_t k = 1; k < n; ++k) {
                    const auto cc = static_cast<unsigned char>(text[i + k]);
                    if ((cc & 0xC0) != 0x80) {
                        cp = 0xFFFD;
                        // Only the first byte is consumed, so a valid character right behind a
                        // broken sequence is not lost.
                        n = 1;
                        break;
                    }
                    cp = (cp << 6) | (cc & 0x3F);
                }
            }
        }
        if (cp >= 0x10000 && cp <= 0x10FFFF) {
            // Beyond 16 bits a character takes two units: U+1F600 leaves 0xF600, which splits into
            // 0xD83D and 0xDE00.
            cp -= 0x10000;
            emit(static_cast<std::uint16_t>(0xD800 + (cp >> 10)));
            emit(static_cast<std::uint16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            emit(static_cast<std::uint16_t>(cp > 0xFFFF ? 0xFFFD : cp));
        }
        i += n;
    }
    return units;
}

// Space a string takes in the file: 4 bytes of length, 2 per unit and 2 for the terminator,
// rounded up. Four letters need 14 bytes and take 16. Layout and WriteString both rely on it, so
// names end where the offsets say.
std::size_t StringSize(const char* text, std::size_t length) {
    return Align4(4 + 2 * Utf16Units(text, length, nullptr) + 2);
}

// A MINIDUMP_STRING: byte length, UTF-16 text, terminating zero, padded to 4 bytes.
void WriteString(DumpWriter& w, const char* text, std::size_t length) {
    const std::size_t start = w.Offset();
    // The stored length leaves out the terminating zero.
    w.U32(static_cast<std::uint32_t>(2 * Utf16Units(text, length, nullptr)));
    Utf16Units(text, length, &w);
    w.U16(0);
    w.PadTo(start + StringSize(text, length));
}

// Returns 0 when the context is missing or the architecture has no case here; WriteMinidump then
// leaves the stack out.
std::uint64_t StackPointer(const ucontext_t* uc) {
#if defined(__x86_64__)
    return uc ? static_cast<std::uint64_t>(uc->uc_mcontext.gregs[REG_RSP]) : 0;
#elif defined(__aarch64__)
    return uc ? uc->uc_mcontext.sp : 0;
#else
    (void)uc;
    return 0;
#endif
}

std::uint64_t InstructionPointer(const ucontext_t* uc) {
#if defined(__x86_64__)
    return uc ? static_cast<std::uint64_t>(uc->uc_mcontext.gregs[REG_RIP]) : 0;
#elif defined(__aarch64__)
    return uc ? uc->uc_mcontext.pc : 0;
#else
    (void)uc;
    return 0;
#endif
}

// The register context in the AMD64 CONTEXT layout.
void FillContext(const ucontext_t* uc) {
    // Cleared first, so fields not set below, or the whole context when there is none, are zero in
    // the dump.
    std::memset(g_context, 0, sizeof g_context);
#if defined(__x86_64__)
    if (!uc) return;
    std::uint8_t* c = g_context;
    const greg_t* g = uc->uc_mcontext.gregs;
    Put32(c + 48, 0x0010000F);  // AMD64: control, integer, segments, floating point
    // Linux packs four 16-bit selectors into this one register value, from the low end cs, gs, fs
    // and ss. In the record fs comes before gs, hence the crossed offsets 64 and 62.
    const std::uint64_t segments = static_cast<std::uint64_t>(g[REG_CSGSFS]);
    Put16(c + 56, static_cast<std::uint16_t>(segments));        // cs
    Put16(c + 64, static_cast<std::uint16_t>(segments >> 16));  // gs
    Put16(c + 62, static_cast<std::uint16_t>(segments >> 32));  // fs
    Put16(c + 66, static_cast<std::uint16_t>(segments >> 48));  // ss
    Put32(c + 68, static_cast<std::uint32_t>(g[REG_EFL]));
    // The order is that of the record, not of the Linux array: rax goes to 120 and rip, the 17th,
    // to 120 + 8 * 16 = 248, right before the floating-point area at 256.
    const int order[] = {REG_RAX, REG_RCX, REG_RDX, REG_RBX, REG_RSP, REG_RBP,
                         REG_RSI, REG_RDI, REG_R8,  REG_R9,  REG_R10, REG_R11,
                         REG_R12, REG_R13, REG_R14, REG_R15, REG_RIP};
    for (std::size_t i = 0; i < sizeof order / sizeof order[0]; ++i)
        Put64(c + 120 + 8 * i, static_cast<std::uint64_t>(g[order[i]]));
    // The pointer may be null. The 512 bytes have the processor's own save layout, which the
    // record uses as well, so they are copied unchanged.
    if (uc->uc_mcontext.fpregs) {
        Put32(c + 52, uc->uc_mcontext.fpregs->mxcsr);
        std::memcpy(c + 256, uc->uc_mcontext.fpregs, 512);
    }
#else
    (void)uc;
#endif
}

// For the listed signals si_addr holds an address. For others, such as SIGABRT, that storage has
// another meaning, so the instruction pointer is reported.
std::uint64_t FaultAddress(const CrashState& state) {
    switch (state.signal) {
        case SIGSEGV:
        case SIGBUS:
        case SIGFPE:
        case SIGILL:
        case SIGTRAP:
            if (state.info) return reinterpret_cast<std::uint64_t>(state.info->si_addr);
            break;
        default:
            break;
    }
    return InstructionPointer(state.context);
}

}  // namespace

SystemFacts CollectSystemFacts() {
    SystemFacts facts;
    const long cpus = sysconf(_SC_NPROCESSORS_ONLN);
    // The field has one byte: 8 processors give 8, while a failed query or 255 and more give 255.
    facts.processorCount = static_cast<std::uint8_t>(cpus > 0 && cpus < 255 ? cpus : 255);
    utsname name{};
    if (uname(&name) == 0) {
        unsigned numbers[3] = {};
        const char* p = name.release;
        // Takes up to three numbers off the release text: "5.15.0-91" gives 5, 15 and 0. A missing
        // number stays 0.
        for (unsigned& n : numbers) {
            while (*p >= '0' && *p <= '9') n = n * 10 + static_cast<unsigned>(*p++ - '0');
            if (*p == '.') ++p;
        }
        facts.majorVersion = numbers[0];
        facts.minorVersion = numbers[1];
        facts.buildNumber = numbers[2];
        std::snprintf(facts.description, sizeof facts.description, "Linux %s %s %s", name.release,
                      name.version, name.machine);
    }
#if defined(__x86_64__) || defined(__i386__)
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (__get_cpuid(0, &a, &b, &c, &d)) {
        // The processor returns its vendor text in the order EBX, EDX, ECX.
        facts.vendorId[0] = b;
        facts.vendorId[1] = d;
        facts.vendorId[2] = c;
    }
    if (__get_cpuid(1, &a, &b, &c, &d)) {
        facts.versionInformation = a;
        facts.featureInformation = d;
        // The signature 0x906EA has family 6, model 0xE, extended model 9 and stepping 0xA; the
        // model becomes 0x9E and the revision 0x9E0A. The extended family counts only when the
        // basic one is 0xF.
        unsigned family = (a >> 8) & 0xF;
        unsigned model = (a >> 4) & 0xF;
        if (family == 0xF) family += (a >> 20) & 0xFF;
        if (family >= 6) model |= ((a >> 16) & 0xF) << 4;
        facts.processorLevel = static_cast<std::uint16_t>(family);
        facts.processorRevision = static_cast<std::uint16_t>((model << 8) | (a & 0xF));
    }
#endif
    // readlink adds no terminator, so one byte is kept for it. On failure the path is empty,
    // matches no module, and CollectModules leaves the order as it is.
    const ssize_t n = readlink("/proc/self/exe", facts.programPath, sizeof facts.programPath - 1);
    facts.programPath[n > 0 ? n : 0] = '\0';
    return facts;
}

bool WriteMinidump(int fd, const CrashState& state, const SystemFacts& facts) {
    // This order is required: the parser needs the text, and the module search needs the mappings,
    // also for the fallback in SafeRead.
    ReadMaps();
    ParseMaps();
    CollectModules(facts);
    FillContext(state.context);

    // The crashing thread's stack: from just below the stack pointer (the red zone) to
    // the end of its mapping, at most kMaxStackCopy bytes.
    std::uint64_t stackStart = 0;
    std::size_t stackSize = 0;
    const std::uint64_t sp = StackPointer(state.context);
    // After a stack overflow the pointer lies just below its stack: then the stack is the
    // readable mapping right above it.
    const Mapping* stack = nullptr;
    // The mappings are sorted, so the first readable one ending above the pointer is the only
    // candidate; an unreadable guard page below the stack is passed over. A pointer at 0x1FFF0
    // with a stack starting at 0x20000 is 16 bytes short and still counts.
    for (std::size_t i = 0; i < g_mappingCount && sp != 0; ++i) {
        const Mapping& m = g_mappings[i];
        if (!m.readable || m.end <= sp) continue;
        if (sp >= m.start || m.start - sp <= kOverflowReach) stack = &m;
        break;
    }
    if (stack) {
        // Takes off the red zone and rounds down to 16: 0x7FF8 becomes 0x7F78, then 0x7F70. After
        // an overflow this lies below the mapping, so the next line moves it up to the start.
        const std::uint64_t low = sp > kRedZone ? (sp - kRedZone) & ~std::uint64_t{15} : 0;
        stackStart = low < stack->start ? stack->start : low;
        const std::uint64_t end =
            stack->end - stackStart > kMaxStackCopy ? stackStart + kMaxStackCopy : stack->end;
        stackSize = static_cast<std::size_t>(end - stackStart);
    }

    // Layout.
    const std::size_t descriptionLength = std::strlen(facts.description);
    // The offsets are fixed before anything is written, since the directory at the front points to
    // the parts behind it. The parts must be written in this same order, or PadTo fails. System
    // information starts at 32 + 7 * 12 = 116, its description at 172.
    std::size_t at = kHeaderSize;
    const std::size_t directoryAt = at;
    at += kStreamCount * kDirectoryEntrySize;
    const std::size_t systemInfoAt = at;
    at += kSystemInfoSize;
    const std::size_t descriptionAt = at;
    at += StringSize(facts.description, descriptionLength);
    const std::size_t miscAt = at;
    at += kMiscInfoSize;
    const std::size_t exceptionAt = at;
    at += kExceptionStreamSize;
    const std::size_t contextAt = at;
    at += Align4(kContextSize);
    const std::size_t threadListAt = at;
    const std::size_t threadListSize = 4 + kThreadSize;
    at += threadListSize;
    const std::size_t moduleListAt = at;
    const std::size_t moduleListSize = 4 + kModuleSize * g_moduleCount;
    at += Align4(moduleListSize);
    const std::size_t namesAt = at;
    for (std::size_t i = 0; i < g_moduleCount; ++i)
        at += StringSize(g_maps + g_modules[i].pathBegin, g_modules[i].pathLength);
    const std::size_t cvAt = at;
    for (std::size_t i = 0; i < g_moduleCount; ++i)
        if (g_modules[i].buildIdLength > 0) at += Align4(4 + g_modules[i].buildIdLength);
    const std::size_t memoryListAt = at;
    const std::size_t memoryListSize = 4 + (stackSize > 0 ? kMemoryDescriptorSize : 0);
    at += memoryListSize;
    const std::size_t mapsAt = at;
    at += Align4(g_mapsLength);
    // The stack goes last, at a multiple of 16, so its size moves no other part.
    const std::size_t stackAt = (at + 15) & ~std::size_t{15};

    DumpWriter w(fd);
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);

    // Header and stream directory.
    w.U32(kSignature);
    w.U32(kVersion);
    w.U32(kStreamCount);
    w.U32(static_cast<std::uint32_t>(directoryAt));
    w.U32(0);  // checksum
    w.U32(static_cast<std::uint32_t>(now.tv_sec));
    w.U64(0);  // flags: a normal dump
    // Sizes are the real ones, without padding. The entries need not be in file order, as each
    // carries its own offset.
    const struct {
        std::uint32_t type;
        std::size_t size;
        std::size_t at;
    } streams[kStreamCount] = {
        {kSystemInfoStream, kSystemInfoSize, systemInfoAt},
        {kMiscInfoStream, kMiscInfoSize, miscAt},
        {kExceptionStream, kExceptionStreamSize, exceptionAt},
        {kThreadListStream, threadListSize, threadListAt},
        {kModuleListStream, moduleListSize, moduleListAt},
        {kMemoryListStream, memoryListSize, memoryListAt},
        {kLinuxMapsStream, g_mapsLength, mapsAt},
    };
    for (const auto& s : streams) {
        w.U32(s.type);
        w.U32(static_cast<std::uint32_t>(s.size));
        w.U32(static_cast<std::uint32_t>(s.at));
    }

    // System information.
    w.PadTo(systemInfoAt);
    w.U16(kArchitecture);
    w.U16(facts.processorLevel);
    w.U16(facts.processorRevision);
    w.U8(facts.processorCount);
    w.U8(1);  // product type: workstation
    w.U32(facts.majorVersion);
    w.U32(facts.minorVersion);
    w.U32(facts.buildNumber);
    w.U32(kPlatformLinux);
    w.U32(static_cast<std::uint32_t>(descriptionAt));
    w.U16(0);  // suite mask
    w.U16(0);
    w.U32(facts.vendorId[0]);
    w.U32(facts.vendorId[1]);
    w.U32(facts.vendorId[2]);
    w.U32(facts.versionInformation);
    w.U32(facts.featureInformation);
    w.U32(0);
    WriteString(w, facts.description, descriptionLength);

    // Process id.
    w.PadTo(miscAt);
    w.U32(kMiscInfoSize);
    w.U32(kMiscProcessId);
    w.U32(static_cast<std::uint32_t>(getpid()));
    w.Zeros(12);

    // Exception record: the signal as the code, its si_code as the flags.
    w.PadTo(exceptionAt);
    w.U32(static_cast<std::uint32_t>(state.threadId));
    w.U32(0);
    w.U32(static_cast<std::uint32_t>(state.signal));
    w.U32(state.info ? static_cast<std::uint32_t>(state.info->si_code) : 0);
    w.U64(0);
    w.U64(FaultAddress(state));
    w.U32(0);  // no parameters
    w.U32(0);
    w.Zeros(15 * 8);
    // Where no context is written the size is 0, and the offset merely marks an empty place.
    w.U32(static_cast<std::uint32_t>(kContextSize));
    w.U32(static_cast<std::uint32_t>(contextAt));

    w.PadTo(contextAt);
    w.Bytes(g_context, kContextSize);

    // The crashing thread.
    w.PadTo(threadListAt);
    w.U32(1);
    w.U32(static_cast<std::uint32_t>(state.threadId));
    w.U32(0);  // suspend count
    w.U32(0);  // priority class
    w.U32(0);  // priority
    w.U64(0);  // thread environment block
    w.U64(stackStart);
    w.U32(static_cast<std::uint32_t>(stackSize));
    // Points to the same bytes as the memory list below, so the stack is stored once.
    w.U32(static_cast<std::uint32_t>(stackSize > 0 ? stackAt : 0));
    w.U32(static_cast<std::uint32_t>(kContextSize));
    w.U32(static_cast<std::uint32_t>(contextAt));

    // Modules, their names and build ids.
    w.PadTo(moduleListAt);
    w.U32(static_cast<std::uint32_t>(g_moduleCount));
    // These two positions repeat the sums of the layout and must grow by the same formulas, or
    // names and ids would be looked up in the wrong place.
    std::size_t nameAt = namesAt;
    std::size_t recordAt = cvAt;
    for (std::size_t i = 0; i < g_moduleCount; ++i) {
        const ModuleEntry& m = g_modules[i];
        w.U64(m.base);
        w.U32(static_cast<std::uint32_t>(m.end - m.base));
        w.U32(0);  // checksum
        w.U32(0);  // time stamp
        w.U32(static_cast<std::uint32_t>(nameAt));
        w.Zeros(13 * 4);  // version information
        if (m.buildIdLength > 0) {
            // The size includes the 4-byte signature, so a 20-byte id is announced as 24.
            w.U32(4 + m.buildIdLength);
            w.U32(static_cast<std::uint32_t>(recordAt));
            recordAt += Align4(4 + m.buildIdLength);
        } else {
            // One 8-byte zero stands for both size and offset, keeping the record at its fixed
            // length.
            w.U64(0);
        }
        w.U64(0);  // misc record
        w.U64(0);
        w.U64(0);
        nameAt += StringSize(g_maps + m.pathBegin, m.pathLength);
    }
    w.PadTo(namesAt);
    for (std::size_t i = 0; i < g_moduleCount; ++i)
        WriteString(w, g_maps + g_modules[i].pathBegin, g_modules[i].pathLength);
    w.PadTo(cvAt);
    for (std::size_t i = 0; i < g_moduleCount; ++i) {
        const ModuleEntry& m = g_modules[i];
        if (m.buildIdLength == 0) continue;
        const std::size_t start = w.Offset();
        w.U32(kCvElfBuildId);
        w.Bytes(m.buildId, m.buildIdLength);
        w.PadTo(start + Align4(4 + m.buildIdLength));
    }

    // Memory: the stack.
    w.PadTo(memoryListAt);
    // Without a stack the list is just the count 0, which matches the 4 bytes planned for it.
    w.U32(stackSize > 0 ? 1 : 0);
    if (stackSize > 0) {
        w.U64(stackStart);
        w.U32(static_cast<std::uint32_t>(stackSize));
        w.U32(static_cast<std::uint32_t>(stackAt));
    }

    w.PadTo(mapsAt);
    w.Bytes(g_maps, g_mapsLength);

    w.PadTo(stackAt);
    // With a size of 0 this writes nothing. The descriptor stays open for the caller to close.
    w.Memory(stackStart, stackSize);
    return w.Finish();
}

}  // namespace platform::crash
