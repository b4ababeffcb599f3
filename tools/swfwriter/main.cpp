// swfmake <program directory>: writes the client's movies beneath the program directory
// ("flash/dao.swf").
#include <cstdio>
#include <filesystem>
#include <string>

#include "tools/swfwriter/Movies.h"
#include "tools/swfwriter/SwfWriter.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: swfmake <program directory>\n");
        return 2;
    }
    const std::filesystem::path dir = std::filesystem::path(argv[1]) / "flash";
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    const std::string path = (dir / "dao.swf").string();
    if (!swf::WriteFile(path, swf::DaoMovie())) {
        std::fprintf(stderr, "swfmake: cannot write %s\n", path.c_str());
        return 1;
    }
    return 0;
}
