// swfmake <program directory> [<phrase file>]: writes the client's movies beneath the
// program directory: "flash/dao.swf", and with a phrase file ("Emote.xml") one phrase
// animation for every movie that a phrase names as its ani_res. A name is used only when it
// is a relative path of plain components ending in ".swf"; others are reported and skipped.
#include <pugixml.hpp>

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>

#include "tools/swfwriter/Movies.h"
#include "tools/swfwriter/SwfWriter.h"

namespace {

namespace fs = std::filesystem;

bool Write(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    std::error_code error;
    fs::create_directories(path.parent_path(), error);
    if (swf::WriteFile(path.string(), bytes)) return true;
    std::fprintf(stderr, "swfmake: cannot write %s\n", path.string().c_str());
    return false;
}

// The program-relative path of a phrase's movie name, or empty when it is not a safe one.
std::string MovieName(std::string name) {
    for (char& c : name)
        if (c == '\\') c = '/';
    if (name.size() < 5 || name.front() == '/' || name.find(':') != std::string::npos) return {};
    std::string ext = name.substr(name.size() - 4);
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext != ".swf") return {};
    for (const auto& part : fs::path(name))
        if (part == ".." || part == "." || part.empty()) return {};
    return name;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: swfmake <program directory> [<phrase file>]\n");
        return 2;
    }
    const fs::path dir = argv[1];
    bool ok = Write(dir / "flash" / "dao.swf", swf::DaoMovie());
    if (argc == 3) {
        pugi::xml_document doc;
        if (!doc.load_file(argv[2])) {
            std::fprintf(stderr, "swfmake: cannot read %s\n", argv[2]);
            return 1;
        }
        std::set<std::string> made;
        for (const char* set : {"fangyan_man", "fangyan_woman", "normal_man", "normal_woman"}) {
            for (pugi::xml_node e = doc.child(set).child("words"); e; e = e.next_sibling()) {
                if (e.type() != pugi::node_element) continue;
                const char* ani = e.attribute("ani_res").value();
                if (!*ani) continue;
                const std::string name = MovieName(ani);
                if (name.empty()) {
                    std::fprintf(stderr, "swfmake: skipping the movie name %s\n", ani);
                    continue;
                }
                if (!made.insert(name).second) continue;
                ok = Write(dir / name, swf::PhraseMovie(static_cast<int>(made.size()))) && ok;
            }
        }
    }
    return ok ? 0 : 1;
}
