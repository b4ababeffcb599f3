// swfmake writes the client's movies: the dao movie always, and one phrase animation for each
// safe movie name of a phrase file.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/flash/SwfMovie.h"

namespace {

namespace fs = std::filesystem;

// Runs the swfmake binary on a small phrase file in a per-process temporary directory, parses each
// expected movie back from its bytes, and checks that nothing else was written. The directory is
// cleared at the start too, since a failed ASSERT returns before the final cleanup. A movie that
// is missing reads as an empty string and so fails to parse.
std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(SwfMake, WritesTheDaoMovieAndThePhraseMoviesWithSafeNames) {
    const fs::path dir = fs::temp_directory_path() / ("swfmake_test." + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "out");
    // The unnamed stream closes at the end of this statement, so the file is complete before the
    // command runs.
    std::ofstream(dir / "Emote.xml") << R"(<?xml version="1.0"?>
<normal_man>
  <words say="a" ogg_res="" ani_res="flash\joke1.swf"/>
  <words say="b" ogg_res="" ani_res="flash/Joke2.SWF"/>
  <words say="c" ogg_res="" ani_res="flash\joke1.swf"/>
  <words say="d" ogg_res="" ani_res="..\outside.swf"/>
  <words say="e" ogg_res="" ani_res="/abs.swf"/>
  <words say="f" ogg_res="" ani_res="flash/notes.txt"/>
  <words say="g" ogg_res=""/>
</normal_man>
<fangyan_woman>
  <words say="h" ani_res="dialect/w.swf"/>
</fangyan_woman>
)";
    const std::string command = std::string(SWFMAKE_PATH) + " " + (dir / "out").string() + " " +
                                (dir / "Emote.xml").string() + " 2>/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    for (const char* name :
         {"flash/dao.swf", "flash/joke1.swf", "flash/Joke2.SWF", "dialect/w.swf"}) {
        const std::string bytes = ReadAll(dir / "out" / name);
        const auto movie =
            flash::Movie::Parse(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
        ASSERT_NE(movie, nullptr) << name;
        EXPECT_GT(movie->root.frames.size(), 1u) << name;
    }
    // From the out directory, ..\outside.swf would land here, one level up.
    EXPECT_FALSE(fs::exists(dir / "outside.swf"));
    EXPECT_FALSE(fs::exists(dir / "out" / "flash" / "notes.txt"));
    // Counting catches files under unexpected names. Eight entries yield three movies: joke1
    // appears twice, three names are refused and one entry has no ani_res; the dao movie makes
    // four.
    std::size_t files = 0;
    for (const auto& e : fs::recursive_directory_iterator(dir / "out"))
        files += e.is_regular_file();
    EXPECT_EQ(files, 4u);
    fs::remove_all(dir);
}

}  // namespace
