// respack [--generated <dir>] <manifest> <asset directory> <output archive> [<description copy>]
// Builds the resource pack; any broken rule stops the build with a message naming it. Files
// the build generates (the rendered card sheet) are read from the --generated directory.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "config/BuildSettings.h"
#include "tools/respack/PackBuilder.h"

int main(int argc, char** argv) {
    std::string generated;
    if (argc > 2 && std::string(argv[1]) == "--generated") {
        generated = argv[2];
        argv += 2;
        argc -= 2;
    }
    if (argc < 4) {
        std::fprintf(stderr,
                     "usage: respack [--generated <dir>] <manifest> <asset directory> <archive> "
                     "[<xml copy>]\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "respack: cannot read %s\n", argv[1]);
        return 1;
    }
    const std::string manifest(std::istreambuf_iterator<char>(in), {});
    respack::PackBuilder builder;
    builder.SetGeneratedDir(generated);
    if (!builder.Build(manifest, argv[2]) ||
        !builder.WritePack(argv[3], build_settings::kPackPassword)) {
        std::fprintf(stderr, "respack: %s: %s\n", argv[1], builder.Error().c_str());
        return 1;
    }
    if (argc > 4) std::ofstream(argv[4], std::ios::binary) << builder.Description();
    std::printf("respack: %zu entries in %s\n", builder.Entries().size(), argv[3]);
    return 0;
}
