/*
 * Collects time-stamped lines in one half of a double buffer and writes them to a rotating series
 * of files, optionally mirrored to the console. Write formats a line into the current half and
 * calls Flush when the half is short of room or each line is to be flushed; Flush changes file
 * when due, switches halves and hands the filled one to WriteOut. Write calls Flush with lock_
 * already held, so that lock must allow the same thread to enter again. The free functions reach
 * the single Logger through g_logger, which CreateLogger sets only after a successful Open.
 */
#include "engine/core/Log.h"

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>

#include "engine/core/HostFile.h"
#include "engine/core/Paths.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Text.h"

namespace core {

namespace {

// Every line and note ends with these bytes: the original program printed "\n\r" through
// a text-mode stream, which turned the "\n" into CR LF.
constexpr char kLineEnd[] = "\r\n\r";
constexpr std::size_t kLineEndSize = sizeof kLineEnd - 1;

// The log's own texts, as CP936 bytes (every compiler keeps escapes as they are).
// "日志系统"
constexpr char kLogCaption[] = "\xc8\xd5\xd6\xbe\xcf\xb5\xcd\xb3";
// "无法创建日志文件！程序结束！"
constexpr char kCannotCreate[] =
    "\xce\xde\xb7\xa8\xb4\xb4\xbd\xa8\xc8\xd5\xd6\xbe\xce\xc4\xbc\xfe\xa3\xa1\xb3\xcc\xd0\xf2"
    "\xbd\xe1\xca\xf8\xa3\xa1";
// "控制台"
constexpr char kConsoleCaption[] = "\xbf\xd8\xd6\xc6\xcc\xa8";
// "无法输出控制台信息！"
constexpr char kCannotWriteConsole[] =
    "\xce\xde\xb7\xa8\xca\xe4\xb3\xf6\xbf\xd8\xd6\xc6\xcc\xa8\xd0\xc5\xcf\xa2\xa3\xa1";
// "日志文件已满,创建新文件 %s!%s": the note ending a full file.
constexpr char kFileFull[] =
    "\xc8\xd5\xd6\xbe\xce\xc4\xbc\xfe\xd2\xd1\xc2\xfa,\xb4\xb4\xbd\xa8\xd0\xc2\xce\xc4\xbc\xfe "
    "%s!%s";
// "创建新文件 %s,上一日志文件已满！%s": the note starting the next one.
constexpr char kFileCreated[] =
    "\xb4\xb4\xbd\xa8\xd0\xc2\xce\xc4\xbc\xfe "
    "%s,\xc9\xcf\xd2\xbb\xc8\xd5\xd6\xbe\xce\xc4\xbc\xfe\xd2"
    "\xd1\xc2\xfa\xa3\xa1%s";

// Owns the logger. The atomic pointer does not keep the object alive for its users, so
// DestroyLogger belongs after the last thread has stopped logging.
std::atomic<Logger*> g_logger{nullptr};

std::tm LocalNow() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    return tm;
}

// _Exit runs no destructors or atexit handlers, so the Logger is not closed on this way out.
[[noreturn]] void ExitProcess(int code) {
    std::_Exit(code);
}

}  // namespace

Logger::Logger() : buffer_(std::make_unique<char[]>(2 * kHalfSize)) {
    filling_ = buffer_.get();
}

Logger::~Logger() {
    Close();
}

// Takes no lock and overwrites file_ without closing it, so it is for a logger that has no open
// file and is not yet shared.
bool Logger::Open(HINSTANCE module, const char* baseName, bool datedNames, bool consoleMirror,
                  bool flushEachLine) {
    datedNames_ = datedNames;
    consoleMirror_ = consoleMirror;
    flushEachLine_ = flushEachLine;

    const std::string program = GetProgramFilePath(module);
    const std::size_t cut = program.find_last_of("\\/");
    // The separator stays on the directory so that a file name can simply be appended.
    // "C:\\Game\\client.exe" gives the directory "C:\\Game\\" and, without a base name, "client".
    directory_ = cut == std::string::npos ? std::string() : program.substr(0, cut + 1);
    if (baseName && *baseName) {
        baseName_ = baseName;
    } else {
        baseName_ = program.substr(cut == std::string::npos ? 0 : cut + 1);
        const std::size_t dot = baseName_.rfind('.');
        if (dot != std::string::npos) baseName_.erase(dot);
    }
    filling_ = buffer_.get();
    fill_ = 0;
    fileNumber_ = 0;
    flushCount_ = 0;
    keptPaths_.clear();
    return OpenNextFile() >= 0;
}

std::string Logger::MakeFileName(int number) const {
    char name[kMaxPath];
    if (datedNames_) {
        const std::tm tm = LocalNow();
        std::snprintf(name, sizeof name, "[%02d-%02d-%02d %02d.%02d.%02d]%s~%d.log",
                      tm.tm_year % 100, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec,
                      baseName_.c_str(), number);
    } else {
        std::snprintf(name, sizeof name, "%s~%d.log", baseName_.c_str(), number);
    }
    return name;
}

// A failure on file 0 is returned to Open, but a failure during rotation ends the process. The
// notes about a full file go straight to the streams, past the line buffer.
int Logger::OpenNextFile() {
    const std::string name = MakeFileName(fileNumber_);
    const std::string path = directory_ + name;
    if (fileNumber_ == 0) {
        file_ = core::OpenHostStream(path, "wb");
        if (!file_) {
            MessageBoxA(owner_, kCannotCreate, kLogCaption, MB_OK);
            return -1;
        }
    } else {
        if (file_) {
            // The name is that of the new file, so the old file's last line points to its
            // successor.
            std::fprintf(file_, kFileFull, name.c_str(), kLineEnd);
            std::fclose(file_);
        }
        file_ = core::OpenHostStream(path, "wb");
        if (!file_) {
            MessageBoxA(owner_, kCannotCreate, kLogCaption, MB_OK);
            ExitProcess(-1);
        }
        std::fprintf(file_, kFileCreated, name.c_str(), kLineEnd);
    }
    fileName_ = name;
    // Converted after the file was created, so the stored path is that of the file on disk.
    keptPaths_.push_back(core::ToHostPath(path));
    // With kKeptFiles at 4, opening file 4 makes five entries and removes file 0.
    while (keptPaths_.size() > static_cast<std::size_t>(kKeptFiles)) {
        std::remove(keptPaths_.front().c_str());
        keptPaths_.pop_front();
    }
    return fileNumber_++;
}

void Logger::Write(int level, std::string_view text) {
    std::lock_guard<CRITICAL_SECTION> guard(lock_);
    if (!file_) return;
    // The line is "[" time "] " text and the line end; keep it inside one half. The file
    // keeps the bytes a text-mode stream writes: every LF of the text goes out as CR LF.
    constexpr std::size_t kOverhead = 20;
    // Measures the text as it will be stored, an LF counting two bytes, and stops before the first
    // character that no longer fits: "a\nb" has kept 3 and written 4. Stamp and line end take 14
    // bytes, within the 20 reserved.
    std::size_t written = 0;
    std::size_t kept = 0;
    for (; kept < text.size(); ++kept) {
        const std::size_t bytes = text[kept] == '\n' ? 2 : 1;
        if (written + bytes + kOverhead >= kHalfSize) break;
        written += bytes;
    }
    text = text.substr(0, kept);
    // The cut above ensures that the line fits an empty half, so one flush makes enough room.
    if (written + fill_ + kOverhead >= kHalfSize) Flush();

    const std::tm tm = LocalNow();
    std::snprintf(timeText_, sizeof timeText_, "%02d:%02d:%02d", tm.tm_hour, tm.tm_min, tm.tm_sec);
    char* at = filling_ + fill_;
    const std::size_t stamp = std::strlen(timeText_);
    at[0] = '[';
    std::memcpy(at + 1, timeText_, stamp);
    at[1 + stamp] = ']';
    at[2 + stamp] = ' ';
    char* out = at + 3 + stamp;
    for (const char c : text) {
        if (c == '\n') *out++ = '\r';
        *out++ = c;
    }
    std::memcpy(out, kLineEnd, kLineEndSize);
    fill_ += 3 + stamp + written + kLineEndSize;
    // Taken from the text itself, so LastText returns plain LFs, without the added CRs.
    lastLength_ = std::min(text.size(), sizeof lastText_);
    std::memcpy(lastText_, text.data(), lastLength_);

    // Only the low byte counts: level 0x100 writes the line without a box.
    const int kind = level & 0xFF;
    if (kind != 0) {
        // The view need not end in a null character, which MessageBoxA requires, hence the copy.
        const std::string message(text);
        if (kind == 1)
            MessageBoxA(owner_, message.c_str(), "Warning", MB_ICONWARNING);
        else
            MessageBoxA(owner_, message.c_str(), "Error", MB_ICONERROR);
    }
    if (flushEachLine_) Flush();
}

std::string Logger::LastText() {
    std::lock_guard<CRITICAL_SECTION> guard(lock_);
    return std::string(lastText_, lastLength_);
}

void Logger::Flush() {
    std::lock_guard<CRITICAL_SECTION> guard(lock_);
    // The old count is compared: flushes 1 to 3600 see 0 to 3599 and stay in the first file, the
    // next sees 3600 and rotates. That flush goes to the new file after the reset and is not
    // counted, which gives later files 3601. A flush of an empty half counts as well.
    if (flushCount_++ >= kWritesPerFile) {
        OpenNextFile();
        flushCount_ = 0;
    }
    const char* filled = filling_;
    const std::size_t size = fill_;
    // The switch comes after the rotation, so the pending lines land in the new file.
    filling_ = filling_ == buffer_.get() ? buffer_.get() + kHalfSize : buffer_.get();
    fill_ = 0;
    WriteOut(filled, size);
}

void Logger::WriteOut(const char* data, std::size_t size) {
    if (file_ && size > 0) {
        std::fwrite(data, 1, size, file_);
        std::fflush(file_);
    }
    if (consoleMirror_ && size > 0) {
        const std::string utf8 = platform::Cp936ToUtf8(std::string_view(data, size));
        // A short write or failed flush of the console ends the process, although the file already
        // has the text.
        if (std::fwrite(utf8.data(), 1, utf8.size(), stdout) != utf8.size() ||
            std::fflush(stdout) != 0) {
            MessageBoxA(owner_, kCannotWriteConsole, kConsoleCaption, MB_OK);
            ExitProcess(-1);
        }
    }
}

// Writes the rest directly instead of through Flush, so closing never starts a new file. Clearing
// file_ makes a second Close harmless, as when the destructor follows an explicit one, and makes
// later Write calls return at once.
void Logger::Close() {
    std::lock_guard<CRITICAL_SECTION> guard(lock_);
    if (fill_ > 0) {
        const std::size_t size = fill_;
        fill_ = 0;
        WriteOut(filling_, size);
    }
    if (file_) std::fclose(file_);
    file_ = nullptr;
    consoleMirror_ = false;
}

bool CreateLogger(const char* baseName, bool consoleMirror, bool datedNames) {
    if (g_logger.load()) return true;
    auto logger = std::make_unique<Logger>();
    // Open takes datedNames before consoleMirror, the reverse of this function's own order.
    if (!logger->Open(GetModuleInstance(), baseName, datedNames, consoleMirror, true)) return false;
    g_logger.store(logger.release());
    return true;
}

void DestroyLogger() {
    // The pointer is cleared before the delete, so calls that load it from then on find no log;
    // the destructor's Close writes what is buffered.
    delete g_logger.exchange(nullptr);
}

Logger* GetLogger() {
    return g_logger.load();
}

std::string LastLogLine() {
    Logger* log = GetLogger();
    return log ? log->LastText() : std::string();
}

void LogPrintf(int level, const char* format, ...) {
    Logger* logger = g_logger.load();
    if (!logger || !format) return;
    char text[8192] = {};
    va_list args;
    va_start(args, format);
    // vsnprintf keeps room for the terminator, so at most 8191 bytes of text reach Write.
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    logger->Write(level, text);
}

}  // namespace core
