// The pack tool's rules: what it refuses, with the message naming the rule.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/engine/res/ResTestSupport.h"
#include "tools/respack/PackBuilder.h"

namespace {

// Wraps the elements in a valid pack with the namespace game, so a case contains just the part it
// is about. Cases about the root or the namespace write out the whole manifest instead.
std::string Manifest(const std::string& body) {
    return "<pack><resources name=\"game\">" + body + "</resources></pack>";
}

struct RuleCase {
    const char* name;
    // A std::string, since many cases are put together at run time from Manifest and kBox.
    std::string manifest;
    const char* error;  // part of the message
    // GoogleTest finds this function through the argument type and prints the short name in its
    // messages, instead of the bytes of the structure.
    friend void PrintTo(const RuleCase& c, std::ostream* os) { *os << c.name; }
};

class PackRules : public ::testing::TestWithParam<RuleCase> {};

// Writes the same asset files for every case; the manifest decides which of them is read. Each
// script has one defect and is otherwise complete, so that the intended rule is the one that
// refuses it.
TEST_P(PackRules, BrokenManifestsAreRefused) {
    restest::ScratchProgram assets;
    // The bounds are fine, but there is no alpha. The engine's parser would read that as 0,
    // whereas the pack tool refuses it.
    assets.Write("pic.xml", R"(<animation><aniframe texture="game.box_img" bounds="0,0,4,4"/>
                               </animation>)");
    // A width of 81 is one more than the four 20-wide frames of the button take side by side.
    assets.Write("far.xml", R"(<animation><aniframe texture="game.box_img" bounds="0,0,81,4"
                               alpha="255"/></animation>)");
    assets.Write("other.xml", R"(<animation><aniframe texture="game.none" bounds="0,0,1,1"
                                 alpha="255"/></animation>)");
    // Texture, bounds and alpha are valid here, so the check gets as far as the effect name.
    assets.Write("mute.xml", R"(<animation><aniframe texture="game.box_img" bounds="0,0,1,1"
                                alpha="255" effect="game.nothing"/></animation>)");
    assets.Write("empty.xml", "<animation/>");
    // The name ends in .png but the content is plain text, so it is the decoding that fails and
    // not the reading.
    assets.Write("not.png", "not a picture");
    respack::PackBuilder b;
    EXPECT_FALSE(b.Build(GetParam().manifest, assets.Dir()));
    // Comparing part of the message makes sure the build failed for the intended rule and not for
    // some other reason. The full message is printed when the part is missing.
    EXPECT_NE(b.Error().find(GetParam().error), std::string::npos) << b.Error();
}

// A picture called box supplies the texture game.box_img that the scripts above refer to. Without
// it, the animation cases would fail on an unknown texture before reaching their own rule.
const std::string kBox =
    R"(<picture resname="box" kind="button" width="20" height="10" colour="#102030"/>)";

// The prefix gives these cases the suite name Cases/PackRules, apart from the plain PackRules
// tests below. In longName the 60 letters would fit the limit alone; with game. in front they make
// 65. In caseTwins the two names differ in capitals only and still count as one. The frame number
// in unknownFrameEffect counts from zero. The last manifest breaks no rule of its own and is
// refused because an animation used by the program is absent.
INSTANTIATE_TEST_SUITE_P(
    Cases, PackRules,
    ::testing::Values(
        RuleCase{"notXml", "<pack>", "not valid XML"},
        RuleCase{"wrongRoot", "<resources/>", "root must be <pack>"},
        RuleCase{"badNamespace", R"(<pack><resources name="a.b"/></pack>)", "namespace \"a.b\""},
        RuleCase{"badName", Manifest(R"(<sound resname="a/b" kind="tick"/>)"), "holds '.'"},
        RuleCase{"longName",
                 Manifest("<sound resname=\"" + std::string(60, 'n') + "\" kind=\"tick\"/>"),
                 "longer than 63 bytes"},
        RuleCase{
            "caseTwins",
            Manifest(R"(<sound resname="Beep" kind="tick"/><sound resname="beep" kind="tick"/>)"),
            "listed twice"},
        RuleCase{"unknownKind",
                 Manifest(R"(<picture resname="p" kind="blob" width="9" height="9"/>)"),
                 "unknown picture kind"},
        RuleCase{"tooSmall", Manifest(R"(<picture resname="p" kind="fill" width="2" height="9"/>)"),
                 "size out of range"},
        RuleCase{"badSound", Manifest(R"(<sound resname="s" kind="tick" ms="0"/>)"),
                 "out of range"},
        RuleCase{"unknownElement", Manifest("<music resname=\"m\"/>"), "unknown manifest element"},
        RuleCase{"missingAlpha", Manifest(kBox + R"(<animation resname="a" file="pic.xml"/>)"),
                 "has no alpha attribute"},
        RuleCase{"outsideBounds", Manifest(kBox + R"(<animation resname="a" file="far.xml"/>)"),
                 "lie outside texture"},
        RuleCase{"unknownTexture", Manifest(kBox + R"(<animation resname="a" file="other.xml"/>)"),
                 "names texture \"game.none\""},
        RuleCase{"unknownEffect", Manifest(kBox + R"(<animation resname="a" file="mute.xml"/>)"),
                 "names effect"},
        RuleCase{"noFrames", Manifest(R"(<animation resname="a" file="empty.xml"/>)"),
                 "has no <aniframe>"},
        RuleCase{"missingFile", Manifest(R"(<animation resname="a" file="gone.xml"/>)"),
                 "cannot read"},
        RuleCase{"notAPicture", Manifest(R"(<texture resname="t" file="not.png"/>)"), "no picture"},
        RuleCase{"tooManyEffects",
                 Manifest(R"(<sound resname="s" kind="tick"/><picture resname="c" kind="check"
                             width="8" height="8" effects="game.s,game.s,game.s"/>)"),
                 "more effects than the picture has frames"},
        RuleCase{"unknownFrameEffect",
                 Manifest(R"(<picture resname="c" kind="check" width="8" height="8"
                             effects=",game.gone"/>)"),
                 "frame 1 names effect \"game.gone\""},
        RuleCase{"cardsWithoutSheet",
                 Manifest(R"(<picture resname="c" kind="cards" width="10" height="10"/>)"),
                 "card faces need sheet="},
        RuleCase{"cardSheetNotRendered",
                 Manifest(R"(<picture resname="c" kind="cards" width="10" height="10"
                             sheet="cards.png"/>)"),
                 "cannot read the rendered card sheet"},
        RuleCase{"cardSheetOutsideItsDirectory",
                 Manifest(R"(<picture resname="c" kind="cards" width="10" height="10"
                             sheet="../cards.png"/>)"),
                 "inside the generated directory"},
        RuleCase{"stripsWithoutCount",
                 Manifest(R"(<picture resname="s" kind="strips" width="9" height="9"/>)"),
                 "count of 1 to 64"},
        RuleCase{"effectSheetTooWide",
                 Manifest(R"(<picture resname="e" kind="burst" count="8" width="600"
                             height="100"/>)"),
                 "effect picture size out of range"},
        RuleCase{"effectFrameTooSmall",
                 Manifest(R"(<picture resname="e" kind="plane" width="3" height="100"/>)"),
                 "effect picture size out of range"},
        RuleCase{"lacksReferenced", Manifest(kBox),
                 "the program uses animation \"frame.backfill\""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PackRules, APicturesEffectsGoToItsFramesInOrder) {
    restest::ScratchProgram assets;
    respack::PackBuilder b;
    // The referenced names are missing, so the build fails after the scripts were made.
    b.Build(Manifest(R"(<sound resname="s" kind="tick"/><sound resname="t" kind="click"/>
                        <picture resname="b" kind="button" width="8" height="8"
                                 effects=",game.s,,game.t"/>)"),
            assets.Dir());
    // Entries are keyed by namespace and resource name, so picture b of game has its script under
    // game/b.xml. It can be examined even though the build as a whole failed.
    const auto script = b.Entries().find("game/b.xml");
    ASSERT_NE(script, b.Entries().end());
    const std::string text(script->second.begin(), script->second.end());
    std::vector<std::string> frames;
    // Cuts out the text of each frame element up to its closing mark. Searching on from at + 1
    // keeps the loop from finding the same element again.
    for (std::size_t at = text.find("<aniframe"); at != std::string::npos;
         at = text.find("<aniframe", at + 1))
        frames.push_back(text.substr(at, text.find("/>", at) - at));
    // A button has four frames, and the list ",game.s,,game.t" has four places. An empty place
    // leaves its frame without an effect attribute instead of moving the next name forward.
    ASSERT_EQ(frames.size(), 4u);
    EXPECT_EQ(frames[0].find("effect="), std::string::npos);
    EXPECT_NE(frames[1].find(R"(effect="game.s")"), std::string::npos);
    EXPECT_EQ(frames[2].find("effect="), std::string::npos);
    EXPECT_NE(frames[3].find(R"(effect="game.t")"), std::string::npos);
}

// The effect pictures: frames in rows of four across the texture, each staying the given
// number of updates.
TEST(PackRules, EffectAnimationsLieInRowsOfFourAndKeepTheirSleep) {
    restest::ScratchProgram assets;
    respack::PackBuilder b;
    b.Build(Manifest(R"(<picture resname="s" kind="swing" count="6" width="30" height="20"
                                 sleep="3"/>
                        <picture resname="p" kind="plane" width="40" height="12"/>)"),
            assets.Dir());
    // Collects the frame elements of one script. A missing entry gives an empty list, so the size
    // assertion reports it and the end iterator is never dereferenced.
    const auto frames = [&](const char* entry) {
        const auto script = b.Entries().find(entry);
        std::vector<std::string> out;
        if (script == b.Entries().end()) return out;
        const std::string text(script->second.begin(), script->second.end());
        for (std::size_t at = text.find("<aniframe"); at != std::string::npos;
             at = text.find("<aniframe", at + 1))
            out.push_back(text.substr(at, text.find("/>", at) - at));
        return out;
    };
    const std::vector<std::string> swing = frames("game/s.xml");
    ASSERT_EQ(swing.size(), 6u);
    // For frame i, x is i % 4 times 30 and y is i / 4 times 20. Frame 5 therefore lies at 30,20,
    // the second place of the second row.
    const char* bounds[] = {"0,0,30,20",  "30,0,30,20", "60,0,30,20",
                            "90,0,30,20", "0,20,30,20", "30,20,30,20"};
    for (std::size_t i = 0; i < swing.size(); ++i) {
        EXPECT_NE(swing[i].find(std::string("bounds=\"") + bounds[i] + "\""), std::string::npos)
            << swing[i];
        EXPECT_NE(swing[i].find(R"(sleep="3")"), std::string::npos) << swing[i];
    }
    const std::vector<std::string> plane = frames("game/p.xml");
    // No count was given for this picture, and it gets a single frame covering its full 40 by 12.
    ASSERT_EQ(plane.size(), 1u);
    EXPECT_NE(plane[0].find(R"(bounds="0,0,40,12")"), std::string::npos) << plane[0];
    // Without sleep in the manifest the attribute is left out of the script altogether, not
    // written as 0.
    EXPECT_EQ(plane[0].find("sleep="), std::string::npos) << plane[0];
}

TEST(PackRules, TheCardSheetMustHoldThirteenByFiveCardsOfTheGivenSize) {
    restest::ScratchProgram assets;
    respack::PackBuilder b;
    // The sheet is looked up in the generated directory and not among the assets, so the directory
    // has to be set before Build.
    b.SetGeneratedDir(RESPACK_TEST_GENERATED_DIR);
    EXPECT_FALSE(b.Build(Manifest(R"(<picture resname="cardface" kind="cards" width="80"
                                      height="106" sheet="cardfaces.png"/>)"),
                         assets.Dir()));
    // The sheet has to match the grid exactly: 13 cards of width 80 need 1040 pixels, while the
    // width of 82 accepted below needs 1066. The height, 5 times 106, is 530 in both.
    EXPECT_NE(b.Error().find("13 x 5 cards of 80 x 106"), std::string::npos) << b.Error();
    // The right size passes the sheet and fails only later, on the names the program uses.
    respack::PackBuilder right;
    right.SetGeneratedDir(RESPACK_TEST_GENERATED_DIR);
    EXPECT_FALSE(right.Build(Manifest(R"(<picture resname="cardface" kind="cards" width="82"
                                          height="106" sheet="cardfaces.png"/>)"),
                             assets.Dir()));
    // Build fails here too, so the message is what tells the cases apart: it has to come from the
    // later check on used names, not from the sheet.
    EXPECT_NE(right.Error().find("the program uses"), std::string::npos) << right.Error();
}

TEST(PackRules, ShippedManifestBuildsWithEveryEntryDescribed) {
    // The environment variable takes precedence, so the test can run against another source tree
    // than the one set when it was compiled.
    const char* source = std::getenv("CLIENT_SOURCE_DIR");
    if (!source) source = RESPACK_TEST_SOURCE_DIR;
    std::ifstream in(std::string(source) + "/assets/manifest.xml");
    // Reads the file unchanged, with its white space. If it cannot be opened the string is empty,
    // and the assertion on Build below reports that.
    const std::string manifest(std::istreambuf_iterator<char>(in), {});
    respack::PackBuilder b;
    b.SetGeneratedDir(RESPACK_TEST_GENERATED_DIR);
    // An assertion, because the entries are worth checking only after a complete build. Unlike the
    // small manifests above, this one has to contain the names the program uses.
    ASSERT_TRUE(b.Build(manifest, std::string(source) + "/assets")) << b.Error();
    for (const auto& [name, bytes] : b.Entries()) {
        EXPECT_FALSE(bytes.empty()) << name;
        // This entry must have content like the others, but it is exempt from the check that the
        // description names its file.
        if (name == "resource.xml") continue;
        // The closing quote is part of the search, so an entry is not accepted merely because its
        // name begins a longer one.
        EXPECT_NE(b.Description().find("filename=\"" + name + "\""), std::string::npos) << name;
    }
}

}  // namespace
