// The engine's log: one Logger per process, writing time-stamped lines to numbered files
// "<base>~<n>.log" in the program directory, through a double buffer, and continuing in a
// new file after a fixed number of writes. Warnings and errors also raise a message box
// (through platform/win/MessageBox.h, so tests can intercept them). Texts are CP936.
#pragma once

#include <cstddef>
#include <cstdio>
#include <deque>
#include <memory>
#include <string>
#include <string_view>

#include "platform/win/Sync.h"
#include "platform/win/WinTypes.h"

namespace core {

class Logger {
public:
    // Bytes of each half of the line buffer.
    static constexpr std::size_t kHalfSize = 1 << 20;
    // Flushes written to the first file; every later file receives one more.
    static constexpr int kWritesPerFile = 3600;
    // Files of this log kept on disk: a rotation removes the oldest beyond these, so a
    // flood of lines cannot fill the directory.
    static constexpr int kKeptFiles = 4;

    Logger();
    ~Logger();
    Logger(const Logger&) = delete;
    Logger& operator=(const Logger&) = delete;

    // Opens the first file, "<base>~0.log" (or "[YY-MM-DD HH.MM.SS]<base>~0.log" with dated
    // names) in the module's directory, discarding an older one. An empty base name means
    // the program file's name without directory and extension. A file that cannot be
    // created raises the box "无法创建日志文件！程序结束！" and fails.
    bool Open(HINSTANCE module, const char* baseName, bool datedNames, bool consoleMirror,
              bool flushEachLine);
    // Appends "[HH:MM:SS] text" and the line end CR LF CR; an LF inside the text is written
    // as CR LF, as in a text-mode file. The low byte of level selects the box shown (modal,
    // under the lock, before the line is flushed): 1 "Warning", any other non-zero value
    // "Error". Texts that do not fit a buffer half are cut.
    void Write(int level, std::string_view text);
    // Writes the filled half to the file, first moving on to the next file when the
    // current one has received its share of writes.
    void Flush();
    // Writes what is still buffered and closes the file and the console mirror.
    void Close();

    const std::string& Directory() const { return directory_; }
    const std::string& BaseName() const { return baseName_; }
    // Name (without directory) of the file being written.
    const std::string& FileName() const { return fileName_; }
    // The text of the last line written, without its time stamp (cut to 512 bytes).
    std::string LastText();

private:
    std::string MakeFileName(int number) const;
    // Opens the file for the current number; returns that number, or -1.
    int OpenNextFile();
    void WriteOut(const char* data, std::size_t size);

    CRITICAL_SECTION lock_;
    HWND owner_ = nullptr;
    std::FILE* file_ = nullptr;
    int fileNumber_ = 0;
    int flushCount_ = 0;
    std::string directory_;
    std::string baseName_;
    std::string fileName_;
    std::deque<std::string> keptPaths_;  // host paths of this log's files, oldest first
    char timeText_[16] = {};
    char lastText_[512] = {};  // the last line's text, cut to this size
    std::size_t lastLength_ = 0;
    std::unique_ptr<char[]> buffer_;
    char* filling_ = nullptr;  // start of the half being filled
    std::size_t fill_ = 0;
    bool datedNames_ = false;
    bool consoleMirror_ = false;
    bool flushEachLine_ = true;
};

// Creates the process's log when there is none (true when one exists already), opened
// for the engine's module with a flush after every line; a failed open deletes it.
bool CreateLogger(const char* baseName, bool consoleMirror, bool datedNames);
// Closes and deletes the log; LogPrintf does nothing from here on.
void DestroyLogger();
// The open log, or none.
Logger* GetLogger();
// The text of the open log's last line; empty without a log or before its first line.
std::string LastLogLine();

// printf-style line to the log: level 0 only writes it, 1 also shows it in a "Warning"
// box, others in an "Error" box. Does nothing at all while no log is open. The text is
// formatted into an 8192-byte buffer; longer texts are cut.
void LogPrintf(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));

}  // namespace core
