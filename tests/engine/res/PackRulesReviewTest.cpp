// The pack tool refuses scripts whose names the engine would not resolve: lookups in the
// engine's maps are exact, so a name that differs in letter case is missing.
#include <gtest/gtest.h>

#include <string>

#include "tests/engine/res/ResTestSupport.h"
#include "tools/respack/PackBuilder.h"

namespace {

TEST(ReviewPackRules, ScriptNamesMustMatchExactly) {
    struct Case {
        const char* frame;
        const char* error;  // part of the message
    } cases[] = {
        // Accepted: the build goes on to the names the program uses, which this pack lacks.
        {R"(texture="game.box_img" bounds="0,0,4,4" alpha="255" effect="game.snd")",
         "the program uses"},
        {R"(texresname="game.box_img" texrange="0, 0, 20, 10" alpha="0")", "the program uses"},
        {R"(texture="game.box_img" bounds="0,0,4,4" alpha="255" effect="game.SND")",
         "names effect \"game.SND\""},
        {R"(texture="game.box_img" bounds="0,0,4,4" alpha="255" effect="snd")",
         "names effect \"snd\""},
        {R"(texture="game.BOX_img" bounds="0,0,4,4" alpha="255")", "names texture"},
        {R"(texture="box_img" bounds="0,0,4,4" alpha="255")", "names texture \"PUBLIC.box_img\""},
    };
    for (const Case& c : cases) {
        restest::ScratchProgram assets;
        assets.Write("a.xml", std::string("<animation><aniframe ") + c.frame + "/></animation>");
        const std::string manifest =
            R"(<pack><resources name="game">
               <picture resname="box" kind="button" width="20" height="10" colour="#102030"/>
               <sound resname="snd" kind="tick"/><animation resname="a" file="a.xml"/>
               </resources></pack>)";
        respack::PackBuilder builder;
        EXPECT_FALSE(builder.Build(manifest, assets.Dir()));
        EXPECT_NE(builder.Error().find(c.error), std::string::npos) << c.frame << "\n"
                                                                    << builder.Error();
    }
}

}  // namespace
