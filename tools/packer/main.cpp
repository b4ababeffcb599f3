// packer: writes an engine pack from files on disk.
//   packer [-p password | --no-password] [--store] <archive> <dir>
//   packer [-p password | --no-password] [--store] <archive> <entry>=<file> ...
// With a directory, every regular file below it is added under its relative path. The
// password defaults to the build's archive password.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "config/BuildSettings.h"
#include "tools/packer/PackWriter.h"

namespace fs = std::filesystem;

namespace {

// Returns the exit status 2, so that main can print the text and leave in one statement.
int Usage() {
    std::fprintf(stderr,
                 "usage: packer [-p password | --no-password] [--store] <archive> <dir>\n"
                 "       packer [-p password | --no-password] [--store] <archive> "
                 "<entry>=<file> ...\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string password = build_settings::kPackPassword;
    auto compression = packer::Compression::kDeflate;
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        // A "-p" without a value after it fails this test and reaches the '-' check below, which
        // prints the usage. That check also means no archive, directory or entry argument can
        // begin with '-'.
        if (std::strcmp(argv[i], "-p") == 0 && i + 1 < argc)
            password = argv[++i];
        else if (std::strcmp(argv[i], "--no-password") == 0)
            password.clear();
        else if (std::strcmp(argv[i], "--store") == 0)
            compression = packer::Compression::kStore;
        else if (argv[i][0] == '-')
            return Usage();
        else
            args.emplace_back(argv[i]);
    }
    if (args.size() < 2) return Usage();

    // (entry name, disk path) pairs.
    std::vector<std::pair<std::string, std::string>> files;
    std::error_code ec;
    // With two arguments the second may be a directory or a single pair; an existing directory
    // wins, even if its name contains '='. The error_code overload makes a missing path count as
    // "not a directory" instead of throwing.
    if (args.size() == 2 && fs::is_directory(args[1], ec)) {
        const fs::path root(args[1]);
        // Stepping with increment(ec) reports a listing error in ec, where ++ would throw. The
        // error also ends the loop, so ec is tested again afterwards to tell a broken listing from
        // a finished one. For root "res", the file "res/ui/a.png" becomes the entry "ui/a.png".
        for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec))
            if (it->is_regular_file())
                files.emplace_back(fs::relative(it->path(), root).generic_string(),
                                   it->path().string());
        if (ec) {
            std::fprintf(stderr, "packer: cannot list %s: %s\n", args[1].c_str(),
                         ec.message().c_str());
            return 1;
        }
        // Directory order is unspecified; sorting by entry name gives the same entry order on
        // every run.
        std::sort(files.begin(), files.end());
    } else {
        for (std::size_t i = 1; i < args.size(); ++i) {
            // Splits at the first '=', so "a=b=c" is entry "a" from file "b=c". A leading '='
            // would give an empty entry name and is refused.
            const std::size_t eq = args[i].find('=');
            if (eq == std::string::npos || eq == 0) return Usage();
            files.emplace_back(args[i].substr(0, eq), args[i].substr(eq + 1));
        }
    }

    packer::PackWriter writer;
    if (!writer.Open(args[0], password)) {
        std::fprintf(stderr, "packer: %s\n", writer.Error().c_str());
        return 1;
    }
    for (const auto& [entry, path] : files) {
        if (!writer.AddFile(entry, path, compression)) {
            std::fprintf(stderr, "packer: %s\n", writer.Error().c_str());
            writer.Discard();
            return 1;
        }
    }
    // The disk is first written here, so a failure above leaves an existing archive as it was.
    if (!writer.Close()) {
        std::fprintf(stderr, "packer: %s\n", writer.Error().c_str());
        return 1;
    }
    std::printf("packer: %zu entries written to %s\n", files.size(), args[0].c_str());
    return 0;
}
