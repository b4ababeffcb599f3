/*
 * Turns the XML manifest into a set of named files held in memory, and that set into one
 * enciphered archive. Build walks the manifest, has the picture and sound code make the bytes or
 * reads them from disk, and passes each result through Register, which fills entries_ and
 * registered_. The cross checks run only after that, because a script may name anything in the
 * pack. The first failure ends the work with its message in error_. WritePack just writes out
 * entries_, so it belongs after a Build that returned true.
 */
#include "tools/respack/PackBuilder.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>

#include "engine/core/AsciiCase.h"
#include "engine/gfx/ImageCodecs.h"
#include "engine/gfx/Texture.h"
#include "engine/res/ReferencedResources.h"
#include "engine/res/ResourceName.h"
#include "tools/packer/PackWriter.h"
#include "tools/respack/Pictures.h"
#include "tools/respack/Sounds.h"

using namespace core;
using namespace gfx;
using namespace res;

namespace respack {

namespace {

// Longest qualified name an animation frame can hold (its fields are 64 bytes).
constexpr size_t kMaxQualifiedName = 63;

// The manifest and scripts are read byte for byte, as the client reads them.
constexpr unsigned kParseOptions =
    pugi::parse_cdata | pugi::parse_escapes | pugi::parse_eol | pugi::parse_trim_pcdata;

// A missing attribute reads as an empty string, so callers test with empty() and do not tell a
// missing attribute from a blank one.
std::string Attr(pugi::xml_node e, const char* name) {
    return e.attribute(name).value();
}

// The fallback stands in only for a missing or empty attribute. Text that is no number gives 0
// through atoi, and text after a number is dropped: "60x" reads as 60.
int IntAttr(pugi::xml_node e, const char* name, int fallback = 0) {
    const char* v = e.attribute(name).value();
    return v && *v ? std::atoi(v) : fallback;
}

// Six digits get full opacity, so #B03030 becomes 0xFFB03030; eight digits bring their own alpha
// in front. Another length or a missing # gives 0, which the drawing code takes as "no second
// colour". Opaque black stays distinct from that as 0xFF000000.
Argb ColourAttr(pugi::xml_node e, const char* name) {
    const std::string v = Attr(e, name);  // #RRGGBB or #AARRGGBB
    if ((v.size() != 7 && v.size() != 9) || v[0] != '#') return 0;
    const auto value = static_cast<Argb>(std::strtoul(v.c_str() + 1, nullptr, 16));
    return v.size() == 7 ? 0xFF000000u | value : value;
}

std::string Fold(std::string s) {
    for (char& c : s) c = AsciiLower(c);
    return s;
}

bool EncodePng(const Canvas& c, std::vector<unsigned char>& out) {
    char* data = nullptr;
    size_t size = 0;
    std::FILE* f = open_memstream(&data, &size);
    if (!f) return false;
    const bool ok = WritePNG(f, c.Pixels().data(), c.Width(), c.Width(), c.Height(), true);
    // The buffer and its size are final only after a flush or close, so the stream is closed
    // before either is read. The buffer then belongs to this function, hence the free on success
    // and failure alike.
    std::fclose(f);
    if (ok) out.assign(data, data + size);
    std::free(data);
    return ok;
}

// Fails only when the file cannot be opened. An empty file counts as read, with no bytes, and the
// callers judge the content.
bool ReadAsset(const std::string& path, std::vector<unsigned char>& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), {});
    return true;
}

// The comma-separated entries of a list attribute, empty ones kept ("a,,b" is three).
std::vector<std::string> ListAttr(pugi::xml_node e, const char* name) {
    std::vector<std::string> out;
    const std::string v = Attr(e, name);
    if (v.empty()) return out;
    // A comma at the very end leaves at equal to the length, where substr still gives an empty
    // string, so "a," yields two entries. Only a wholly empty attribute yields none.
    for (std::size_t at = 0;;) {
        const std::size_t comma = v.find(',', at);
        out.push_back(v.substr(at, comma == std::string::npos ? std::string::npos : comma - at));
        if (comma == std::string::npos) break;
        at = comma + 1;
    }
    return out;
}

// Frame i plays effects[i] when shown (none when it is empty or missing).
// Every frame stays sleep updates before the next (0: one update).
std::string Script(const std::string& texture, const std::vector<FrameRect>& frames,
                   const std::vector<std::string>& effects, int sleep) {
    std::string s = "<animation>\n";
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const FrameRect& f = frames[i];
        // The bounds go out as x, y, width, height, the order CheckScript scans them in, and alpha
        // is written every time because CheckScript refuses a frame without it. The second frame
        // of a 21 x 19 button gets "21,0,21,19".
        s += "  <aniframe texture=\"" + texture + "\" bounds=\"" + std::to_string(f.x) + "," +
             std::to_string(f.y) + "," + std::to_string(f.width) + "," + std::to_string(f.height) +
             "\" alpha=\"255\"";
        if (sleep > 0) s += " sleep=\"" + std::to_string(sleep) + "\"";
        if (i < effects.size() && !effects[i].empty()) s += " effect=\"" + effects[i] + "\"";
        s += "/>\n";
    }
    return s + "</animation>\n";
}

}  // namespace

// Takes the place of DrawPicture and EncodePng for card faces. The file's bytes go into the pack
// unchanged; decoding them only proves that they can be read and gives the size to check.
bool PackBuilder::CardSheet(pugi::xml_node e, const PictureSpec& spec, const std::string& where,
                            Sheet& sheet, std::vector<unsigned char>& png) {
    const std::string file = Attr(e, "sheet");
    if (file.empty() || file.find("..") != std::string::npos || file[0] == '/')
        return Fail(where + "card faces need sheet=, a file name inside the generated directory");
    const std::string path = (generatedDir_.empty() ? std::string() : generatedDir_ + "/") + file;
    // There is no falling back to the asset directory here, unlike in SeatVoices: without a
    // generated directory the sheet counts as unreadable.
    if (generatedDir_.empty() || !ReadAsset(path, png))
        return Fail(where + "cannot read the rendered card sheet \"" + path +
                    "\" (the build renders it from the card theme that scripts/setup installs)");
    std::unique_ptr<Texture> t(DecodeImage(png.data(), png.size()));
    if (!t) return Fail(where + "\"" + path + "\" is no picture the engine reads");
    // The size must match exactly, because ThemeCardFrames works out the cells from the card size
    // alone. Cards of 82 x 106 need a sheet of 1066 x 530.
    if (spec.width < 4 || spec.height < 4 || t->GetWidth() != 13 * spec.width ||
        t->GetHeight() != 5 * spec.height)
        return Fail(where + "the card sheet must be 13 x 5 cards of " + std::to_string(spec.width) +
                    " x " + std::to_string(spec.height) + " pixels");
    sheet.canvas = Canvas(t->GetWidth(), t->GetHeight());  // stands for the sheet's size
    sheet.frames = ThemeCardFrames(spec.width, spec.height);
    return true;
}

// Returns false so that a check can store its message and leave in one statement.
bool PackBuilder::Fail(std::string message) {
    error_ = std::move(message);
    return false;
}

// Puts a resource into registered_ and its bytes into entries_. The namespace must be valid
// already; Build checks it once per <resources> element. A failed call may leave the name
// recorded, which does no harm to callers that stop at the first failure, as these do.
bool PackBuilder::Register(int type, const std::string& ns, const std::string& resname,
                           const std::string& file, std::vector<unsigned char> bytes,
                           bool sharesFile) {
    const std::string qualified = ns + "." + resname;
    if (!IsValidResourceName(resname))
        return Fail("resource name \"" + resname + "\" in namespace \"" + ns +
                    "\" is empty or holds '.', '/' or '\\'");
    if (qualified.size() > kMaxQualifiedName)
        return Fail("resource name \"" + qualified + "\" is longer than 63 bytes");
    // insert tells whether the folded name was new, so the test also records it. The type indexes
    // foldedNames_ and must be 0 to 4. Each type has its own set, so a texture and an animation
    // may share a name, while frame.Spin and frame.spin of one type clash.
    if (!foldedNames_[type].insert(Fold(qualified)).second)
        return Fail(std::string(ResourceTypeName(type)) + " \"" + qualified +
                    "\" is listed twice (names of one type must differ in more than letter "
                    "case)");
    // Where char is signed, a byte such as 0xC3 is negative and would pass the comparison without
    // the cast.
    for (char c : file)
        if (static_cast<unsigned char>(c) >= 0x80 || c == '\\')
            return Fail("file name \"" + file + "\" must be ASCII with '/' separators");
    if (file.size() >= 260) return Fail("file name \"" + file + "\" is too long");
    // A shared file must exist already, a new one must not. emplace leaves an existing entry as it
    // is and reports that in second.
    if (sharesFile ? !entries_.contains(file) : !entries_.emplace(file, std::move(bytes)).second)
        return Fail("file \"" + file +
                    (sharesFile ? "\" is shared before it is produced" : "\" is produced twice"));
    registered_.push_back({type, qualified, file});
    return true;
}

// Works in three passes: register every element, check scripts and the program's needs, write the
// description. The names and files collected are not cleared at the start, so a second manifest
// that repeats a name would fail as a duplicate.
bool PackBuilder::Build(std::string_view manifest, const std::string& assetDir) {
    pugi::xml_document doc;
    const pugi::xml_parse_result parsed =
        doc.load_buffer(manifest.data(), manifest.size(), kParseOptions, pugi::encoding_utf8);
    if (!parsed) return Fail(std::string("manifest is not valid XML: ") + parsed.description());
    const pugi::xml_node pack = doc.document_element();
    if (!pack || std::string(pack.name()) != "pack") return Fail("manifest root must be <pack>");
    // Scripts are only noted during the loop and checked after it, since a frame may name a
    // texture or effect that stands further down in the manifest.
    std::vector<std::pair<std::string, std::string>> scripts;  // qualified, file
    for (pugi::xml_node res = pack.child("resources"); res; res = res.next_sibling("resources")) {
        const std::string ns = Attr(res, "name");
        if (!IsValidResourceName(ns))
            return Fail("namespace \"" + ns + "\" is empty or holds '.', '/' or '\\'");
        for (const pugi::xml_node e : res.children()) {
            if (e.type() != pugi::node_element) continue;
            const std::string what = e.name();
            const std::string resname = Attr(e, "resname");
            const std::string where = "\"" + ns + "." + resname + "\": ";
            if (what == "picture") {
                PictureSpec spec;
                spec.kind = Attr(e, "kind");
                spec.width = IntAttr(e, "width");
                spec.height = IntAttr(e, "height");
                spec.colour = ColourAttr(e, "colour");
                spec.colour2 = ColourAttr(e, "colour2");
                spec.label = Attr(e, "label");
                spec.vertical = IntAttr(e, "vertical") != 0;
                spec.hollow = IntAttr(e, "hollow") != 0;
                spec.count = IntAttr(e, "count");
                spec.centred = IntAttr(e, "centred") != 0;
                spec.sleep = IntAttr(e, "sleep");
                for (const std::string& h : ListAttr(e, "heights"))
                    spec.heights.push_back(std::atoi(h.c_str()));
                Sheet sheet;
                std::vector<unsigned char> png;
                // Both branches end with the texture's bytes in png and its frames in sheet, so
                // everything after them is common to drawn pictures and card faces.
                if (spec.kind == "cards") {
                    if (!CardSheet(e, spec, where, sheet, png)) return false;
                } else {
                    std::string error;
                    if (!DrawPicture(spec, sheet, error)) return Fail(where + error);
                    if (!EncodePng(sheet.canvas, png)) return Fail(where + "PNG encoding failed");
                }
                const std::vector<std::string> effects = ListAttr(e, "effects");
                // Script ignores effects beyond the last frame, so a list that is too long has to
                // be caught here. A shorter list is fine and leaves the remaining frames without
                // an effect.
                if (effects.size() > sheet.frames.size())
                    return Fail(where + "lists more effects than the picture has frames");
                std::string textureName = Attr(e, "texture");
                if (textureName.empty()) textureName = resname + "_img";
                const std::string texture = ns + "." + textureName;
                const std::string script = Script(texture, sheet.frames, effects, spec.sleep);
                // One picture makes two resources. For buttonclose in namespace frame they are
                // frame/buttonclose_img.png and frame/buttonclose.xml. png is given away here, so
                // the size recorded below comes from the canvas.
                if (!Register(kResourceTexture, ns, textureName, ns + "/" + textureName + ".png",
                              std::move(png)) ||
                    !Register(kResourceAnimation, ns, resname, ns + "/" + resname + ".xml",
                              std::vector<unsigned char>(script.begin(), script.end())))
                    return false;
                textureSizes_[texture] = {sheet.canvas.Width(), sheet.canvas.Height()};
                scripts.emplace_back(ns + "." + resname, ns + "/" + resname + ".xml");
            } else if (what == "sound") {
                SoundSpec spec{Attr(e, "kind"), IntAttr(e, "frequency", 440),
                               IntAttr(e, "ms", 150)};
                std::vector<unsigned char> wav;
                std::string error;
                if (!SynthesiseSound(spec, wav, error)) return Fail(where + error);
                if (!Register(kResourceEffect, ns, resname, ns + "/" + resname + ".wav",
                              std::move(wav)))
                    return false;
            } else if (what == "voices") {
                if (!SeatVoices(e, ns, assetDir)) return false;
            } else if (what == "animation" || what == "texture") {
                const std::string file = Attr(e, "file");
                std::vector<unsigned char> bytes;
                if (file.empty() || !ReadAsset(assetDir + "/" + file, bytes))
                    return Fail(where + "cannot read \"" + file + "\" in " + assetDir);
                const bool animation = what == "animation";
                // bytes is copied, not moved, because a texture is still decoded from it below to
                // learn its size.
                if (!Register(animation ? kResourceAnimation : kResourceTexture, ns, resname, file,
                              bytes))
                    return false;
                if (animation) {
                    scripts.emplace_back(ns + "." + resname, file);
                } else {
                    std::unique_ptr<Texture> t(DecodeImage(bytes.data(), bytes.size()));
                    if (!t) return Fail(where + "\"" + file + "\" is no picture the engine reads");
                    textureSizes_[ns + "." + resname] = {t->GetWidth(), t->GetHeight()};
                }
            } else {
                return Fail("unknown manifest element <" + what + "> in namespace \"" + ns + "\"");
            }
        }
    }
    // Must come before CheckReferenced, which reads the frame counts that CheckScript stores.
    for (const auto& [qualified, file] : scripts)
        if (!CheckScript(qualified, file)) return false;
    if (!CheckReferenced()) return false;

    description_.clear();
    std::string ns;
    // A new block opens whenever the namespace differs from the previous entry's, so a namespace
    // that returns later gets a second block. A valid namespace holds no dot, so the first dot
    // ends it: frame.buttonclose splits into frame and buttonclose.
    for (const Registered& r : registered_) {
        const std::string rns = r.qualified.substr(0, r.qualified.find('.'));
        if (rns != ns) {
            if (!ns.empty()) description_ += "</resources>\n";
            ns = rns;
            description_ += "<resources name=\"" + ns + "\">\n";
        }
        description_ += std::string("  <") + ResourceElementName(r.type) + " resname=\"" +
                        r.qualified.substr(ns.size() + 1) + "\" filename=\"" + r.file + "\"/>\n";
    }
    if (!ns.empty()) description_ += "</resources>\n";
    entries_["resource.xml"].assign(description_.begin(), description_.end());
    return true;
}

// The rules the engine's animation reader relies on: an <animation> root with frames, every
// frame with an alpha (a missing one reads as 0, an invisible frame), a texture the pack
// registers with bounds inside it, an effect the pack registers, names that fit the frame
// records.
bool PackBuilder::CheckScript(const std::string& qualified, const std::string& file) {
    // Build lists only registered scripts, so this lookup finds an entry and adds none. Generated
    // scripts go through the same checks as those from the asset directory.
    const std::vector<unsigned char>& bytes = entries_[file];
    const std::string text(bytes.begin(), bytes.end());
    pugi::xml_document doc;
    const pugi::xml_parse_result parsed =
        doc.load_buffer(text.data(), text.size(), kParseOptions, pugi::encoding_utf8);
    const std::string where = "animation \"" + qualified + "\" (" + file + "): ";
    if (!parsed) return Fail(where + "not valid XML: " + parsed.description());
    const pugi::xml_node root = doc.document_element();
    if (!root || Fold(root.name()) != "animation") return Fail(where + "root must be <animation>");
    int frames = 0;
    for (const pugi::xml_node f : root.children()) {
        // Element names match in any letter case, attribute names only exactly. Other elements are
        // passed over and do not count as frames.
        if (f.type() != pugi::node_element || Fold(f.name()) != "aniframe") continue;
        const std::string n = "frame " + std::to_string(frames) + " ";
        ++frames;
        if (!f.attribute("alpha"))
            return Fail(where + n + "has no alpha attribute (a missing alpha draws nothing)");
        std::string texture = Attr(f, "texture");
        if (texture.empty()) texture = Attr(f, "texresname");
        texture = QualifyResourceName(texture);
        const auto size = textureSizes_.find(texture);
        if (size == textureSizes_.end())
            return Fail(where + n + "names texture \"" + texture + "\", which the pack lacks");
        std::string bounds = Attr(f, "bounds");
        if (bounds.empty()) bounds = Attr(f, "texrange");
        int x = 0, y = 0, w = 0, h = 0;
        // The blanks in the format allow spaces around the commas. Numbers left out stay 0, so a
        // list cut short fails on its width or height. In an 84 x 19 texture "63,0,21,19" just
        // fits, as 63 + 21 = 84, and "64,0,21,19" does not.
        std::sscanf(bounds.c_str(), "%d , %d , %d , %d", &x, &y, &w, &h);
        if (x < 0 || y < 0 || w <= 0 || h <= 0 || x + w > size->second.width ||
            y + h > size->second.height)
            return Fail(where + n + "bounds \"" + bounds + "\" lie outside texture \"" + texture +
                        "\"");
        // The engine finds a frame's effect by its exact name.
        const std::string effect = Attr(f, "effect");
        // registered_ mixes all types, so the type is compared too; a texture of the same name
        // does not count.
        const auto isEffect = [&](const Registered& r) {
            return r.type == kResourceEffect && r.qualified == QualifyResourceName(effect);
        };
        if (!effect.empty() && std::none_of(registered_.begin(), registered_.end(), isEffect))
            return Fail(where + n + "names effect \"" + effect + "\", which the pack lacks");
        if (texture.size() > kMaxQualifiedName ||
            QualifyResourceName(effect).size() > kMaxQualifiedName)
            return Fail(where + n + "names a resource longer than 63 bytes");
    }
    if (frames == 0) return Fail(where + "has no <aniframe>");
    animationFrames_[qualified] = frames;
    return true;
}

// Registers eight effects for each line of the list but stores two files, one per sex. The suffix
// "pass" gives snd_m_1_pass to snd_m_4_pass from one recording and snd_g_1_pass to snd_g_4_pass
// from the other.
bool PackBuilder::SeatVoices(pugi::xml_node e, const std::string& ns, const std::string& assetDir) {
    const std::string list = Attr(e, "list");
    std::vector<unsigned char> text;
    if (list.empty() || !ReadAsset(assetDir + "/" + list, text))
        return Fail("voices: cannot read the voice list \"" + list + "\" in " + assetDir);
    const std::string spoken = generatedDir_.empty() ? assetDir : generatedDir_;
    std::string_view rest(reinterpret_cast<const char*>(text.data()), text.size());
    while (!rest.empty()) {
        // On a last line without a newline find gives npos, which min turns into the end of the
        // text. The second min then keeps remove_prefix from stepping past that end.
        const std::size_t end = std::min(rest.find('\n'), rest.size());
        const std::string_view line = rest.substr(0, end);
        rest.remove_prefix(std::min(end + 1, rest.size()));
        if (line.empty() || line[0] == '#') continue;
        // Only the part before the tab is used here. A line without a tab is taken whole as the
        // suffix.
        const std::string suffix(line.substr(0, line.find('\t')));
        for (const char* sex : {"m", "g"}) {
            const std::string file = ns + "/voices/" + sex + "/" + suffix + ".wav";
            const std::string path = spoken + "/voices/" + sex + "/" + suffix + ".wav";
            std::vector<unsigned char> wav;
            if (!ReadAsset(path, wav))
                return Fail("voices: cannot read the spoken line \"" + path +
                            "\" (the build speaks it with espeak-ng)");
            // The length is tested first, which also keeps the comparison at offset 8 inside the
            // data.
            if (wav.size() < 44 || std::memcmp(wav.data(), "RIFF", 4) != 0 ||
                std::memcmp(wav.data() + 8, "WAVE", 4) != 0)
                return Fail("voices: \"" + path + "\" is no WAV file");
            // The four seats of one sex share the recording.
            for (int seat = 1; seat <= 4; ++seat) {
                const std::string resname =
                    std::string("snd_") + sex + "_" + std::to_string(seat) + "_" + suffix;
                // Seat 1 hands over the bytes and creates the entry; seats 2 to 4 pass sharesFile
                // and need it to be there, so the loop must start with seat 1.
                if (!Register(kResourceEffect, ns, resname, file,
                              seat == 1 ? std::move(wav) : std::vector<unsigned char>{}, seat != 1))
                    return false;
            }
        }
    }
    return true;
}

// Looks from the program's side: each resource on its fixed lists must be registered with the
// right type and exact name. Extra resources in the manifest are not an error.
bool PackBuilder::CheckReferenced() {
    for (const ReferencedResource& r : kReferencedResources) {
        bool found = false;
        for (const Registered& reg : registered_)
            found |= reg.type == r.type && reg.qualified == r.name;
        if (!found)
            return Fail(std::string("the program uses ") + ResourceTypeName(r.type) + " \"" +
                        r.name + "\", which the manifest does not provide");
        // Each registered animation has been through CheckScript by now, so its frame count is in
        // the map.
        if (r.type == kResourceAnimation && animationFrames_[r.name] < r.minFrames)
            return Fail(std::string("animation \"") + r.name + "\" needs at least " +
                        std::to_string(r.minFrames) + " frames, the manifest gives " +
                        std::to_string(animationFrames_[r.name]));
    }
    for (const char* prefix : kSeatVoicePrefixes)
        for (const char* suffix : kSeatVoiceSuffixes) {
            const std::string name = std::string(prefix) + suffix;
            const bool found = std::any_of(registered_.begin(), registered_.end(), [&](auto& r) {
                return r.type == kResourceEffect && r.qualified == name;
            });
            if (!found)
                return Fail("the program uses effect \"" + name +
                            "\", which the manifest does not provide");
        }
    return true;
}

// Adds the entries in the map's order, sorted by name, and stops at the first one the writer
// refuses.
bool PackBuilder::WritePack(const std::string& path, std::string_view password) {
    packer::PackWriter writer;
    if (!writer.Open(path, password)) return Fail("cannot create " + path + ": " + writer.Error());
    for (const auto& [name, bytes] : entries_) {
        const bool stored = name.ends_with(".png");  // already compressed
        if (!writer.Add(name,
                        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                        stored ? packer::Compression::kStore : packer::Compression::kDeflate))
            return Fail("cannot add " + name + ": " + writer.Error());
    }
    // Closing can fail too, so the pack counts as written only when this succeeds.
    if (!writer.Close()) return Fail("cannot write " + path + ": " + writer.Error());
    return true;
}

}  // namespace respack
