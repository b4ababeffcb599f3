// Builds the client's resource pack from the manifest in assets/: draws the pictures,
// synthesises the sounds, writes one animation script per picture, checks every rule the
// engine sets for the pack's contents, and writes the description "resource.xml" and the
// password-protected archive "resource.dat" holding it and every resource.
//
// Manifest:
//   <pack>
//     <resources name="frame">
//       <picture resname="buttonclose" kind="button" width="21" height="19"
//                colour="#B03030" label="X"/>       texture buttonclose_img + animation buttonclose
//       <sound resname="snd_select" kind="click" frequency="900" ms="60"/>     effect
//       <picture resname="cardface" kind="cards" width="82" height="106" sheet="cards.png"/>
//                a sheet of 13 x 5 cards rendered by the build, cut into the 55 card frames
//       <picture ... texture="endpanel"/>     names the texture (default: resname + "_img")
//       <animation resname="spin" file="frame/spin.xml"/>   a script from the assets directory
//       <texture resname="logo" file="frame/logo.png"/>      a picture from the assets directory
//       <voices list="voices.txt"/>   effects snd_m_1_<suffix> .. snd_g_4_<suffix> for every
//                "suffix<TAB>text" line, from voices/<m|g>/<suffix>.wav the build speaks
//     </resources>
//   </pack>
#pragma once

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "tools/respack/Pictures.h"

namespace pugi {
class xml_node;
}

namespace respack {

class PackBuilder {
public:
    // Reads and checks the manifest text; files it names are read from assetDir. False with
    // Error() naming the rule that failed.
    bool Build(std::string_view manifest, const std::string& assetDir);
    // Where files the build generates (the rendered card sheet) are found; the asset
    // directory when none is set.
    void SetGeneratedDir(std::string dir) { generatedDir_ = std::move(dir); }
    // Writes every entry into the archive at path, enciphered with the password.
    bool WritePack(const std::string& path, std::string_view password);

    // Entry name ('/' separators) -> bytes; "resource.xml" is the description.
    const std::map<std::string, std::vector<unsigned char>>& Entries() const { return entries_; }
    const std::string& Description() const { return description_; }
    const std::string& Error() const { return error_; }

private:
    struct Registered {
        int type;
        std::string qualified;
        std::string file;
    };
    struct TextureSize {
        int width, height;
    };

    bool Fail(std::string message);
    // The card faces: the rendered sheet's bytes become the texture, its cells the frames.
    bool CardSheet(pugi::xml_node e, const PictureSpec& spec, const std::string& where,
                   Sheet& sheet, std::vector<unsigned char>& png);
    // sharesFile: the name points at a file an earlier name produced; bytes are unused.
    bool Register(int type, const std::string& ns, const std::string& resname,
                  const std::string& file, std::vector<unsigned char> bytes,
                  bool sharesFile = false);
    // The seats' voices: every line of the list, spoken male and female by the build, under
    // the names snd_<m|g>_<seat 1-4>_<suffix>.
    bool SeatVoices(pugi::xml_node e, const std::string& ns, const std::string& assetDir);
    bool CheckScript(const std::string& qualified, const std::string& file);
    bool CheckReferenced();

    std::map<std::string, std::vector<unsigned char>> entries_;
    std::vector<Registered> registered_;
    std::map<std::string, TextureSize> textureSizes_;  // qualified texture names
    std::map<std::string, int> animationFrames_;       // qualified animation names
    std::set<std::string> foldedNames_[5];             // per type, case folded
    std::string description_;
    std::string error_;
    std::string generatedDir_;
};

}  // namespace respack
