/*
 * Finds a font file for a request, scales it to a cell height and hands out glyph coverage, using
 * fontconfig for the search and FreeType for the drawing. A request becomes an ordered list of
 * candidates, and the first one that opens and scales wins. Matches, opened faces and sized faces
 * are each cached, failures included, in one process-wide renderer. All sizes of a file share a
 * FreeType face and its single glyph slot, so each load has to activate its own size first and
 * copy the bitmap out before the next load.
 */
#include "platform/text_renderer.h"

#include <ft2build.h>
#include FT_DRIVER_H
#include FT_FREETYPE_H
#include FT_MODULE_H
#include FT_SIZES_H
#include FT_TRUETYPE_TABLES_H
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <unistd.h>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>
#include <tuple>

#include "platform/ascii_case.h"
#include "platform/font.h"

namespace kq {

namespace {

// The cell height used when a request's height is 0.
constexpr int DefaultCellHeight = 11;
// Beyond this FreeType takes long or fails to allocate; no window here asks
// for more than a few dozen pixels.
constexpr int MaxCellHeight = 1000;

// Windows-1252 bytes 0x80-0x9F; the five unassigned ones keep their value.
constexpr std::array<std::uint16_t, 32> Cp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Bytes outside 0x80 to 0x9F equal their Unicode code points, so only that range needs the table:
// 0x80 becomes 0x20AC, while 0xE9 stays 0xE9.
FT_ULong CodePointOf(std::uint8_t byte) {
    return byte >= 0x80 && byte <= 0x9F ? Cp1252High[byte - 0x80u] : byte;
}

}  // namespace

// Returns the first readable match in list order, so earlier data folders take precedence. An
// unset or empty variable selects the default list, and entries that are not absolute are skipped.
std::optional<std::string> WineFontFile(std::string_view name) {
    const char* dirs = std::getenv("XDG_DATA_DIRS");
    const std::string_view list = dirs && *dirs ? dirs : "/usr/local/share:/usr/share";
    // After the last entry start becomes size + 1, which ends the loop. A trailing colon yields
    // one more, empty entry, which is skipped.
    for (std::size_t start = 0; start <= list.size();) {
        std::size_t end = list.find(':', start);
        if (end == std::string_view::npos) end = list.size();
        const std::string_view dir = list.substr(start, end - start);
        start = end + 1;
        if (dir.empty() || dir.front() != '/') continue;
        std::string path = std::string(dir) + "/wine/fonts/" + std::string(name);
        if (access(path.c_str(), R_OK) == 0) return path;
    }
    return std::nullopt;
}

namespace {

// Ignores case for ASCII letters only. The size check comes first because std::equal takes its
// length from the face name alone; sizeof counts the terminating null, hence the - 1.
bool IsArial(const std::string& face) {
    static constexpr char Arial[] = "arial";
    if (face.size() != sizeof Arial - 1) return false;
    return std::equal(face.begin(), face.end(), Arial,
                      [](char a, char b) { return (a >= 'A' && a <= 'Z' ? a - 'A' + 'a' : a) == b; });
}

// Where fontconfig found a face: the file and the face's index in it.
struct FaceFile {
    std::string path;
    int index = 0;
    // Gives the ordering that the renderer's maps need to use this type as a key.
    auto operator<=>(const FaceFile&) const = default;
};

}  // namespace

// One face at one height. The renderer owns the FreeType handles; this class only refers to them
// and does not release them.
class SizedFace {
public:
    FT_Face face = nullptr;
    FT_Size size = nullptr;
    FaceMetrics metrics;
    // The glyph of each Windows-1252 byte, filled before any glyph is loaded; 0 is the face's
    // missing glyph.
    std::array<FT_UInt, 256> glyphIndex{};
    // Mutable because glyphs are rendered on first use through const references. A null slot has
    // not been tried yet.
    mutable std::array<std::unique_ptr<GlyphImage>, 256> glyphs;
};

namespace {

// Converts a FreeType bitmap to one coverage byte per pixel without row padding. The output is
// emptied first, so a blank or unsupported bitmap leaves an image with no rows, and an image used
// before keeps nothing of its old contents.
void CopyBitmap(const FT_Bitmap& bitmap, int left, int top, GlyphImage& out) {
    out.left = left;
    out.top = top;
    out.width = 0;
    out.rows = 0;
    out.coverage.clear();
    const bool gray = bitmap.pixel_mode == FT_PIXEL_MODE_GRAY;
    const bool mono = bitmap.pixel_mode == FT_PIXEL_MODE_MONO;
    if ((!gray && !mono) || !bitmap.buffer || bitmap.width == 0 || bitmap.rows == 0) return;
    const int width = static_cast<int>(bitmap.width);
    const int rows = static_cast<int>(bitmap.rows);
    const int pitch = bitmap.pitch;
    // The pitch is the distance between stored rows, padding included, and may be negative, so its
    // size is taken apart from its sign.
    const std::size_t rowBytes = static_cast<std::size_t>(std::abs(pitch));
    out.width = width;
    out.rows = rows;
    out.coverage.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(rows));
    for (int r = 0; r < rows; ++r) {
        // A negative pitch means the buffer starts with the bottom row.
        const std::size_t stored = static_cast<std::size_t>(pitch >= 0 ? r : rows - 1 - r);
        const unsigned char* in = bitmap.buffer + stored * rowBytes;
        std::uint8_t* row = out.coverage.data() + static_cast<std::size_t>(r) * static_cast<std::size_t>(width);
        if (gray) {
            // Scales the grey levels to 0 to 255: with 17 levels, 8 becomes 8 * 255 / 16 = 127. At
            // least two levels are assumed so that the divisor cannot be 0.
            const int levels = std::max(2, static_cast<int>(bitmap.num_grays));
            for (int c = 0; c < width; ++c) row[c] = static_cast<std::uint8_t>(in[c] * 255 / (levels - 1));
        } else {
            // The leftmost pixel is the highest bit: column 10 is in byte 1 under mask 0x20.
            for (int c = 0; c < width; ++c) row[c] = (in[c >> 3] & (0x80 >> (c & 7))) ? 255 : 0;
        }
    }
}

// Loads and renders with the given transform (null: none) and leaves the face
// untransformed again, since every size of a file shares one FT_Face.
bool LoadGlyph(const SizedFace& sized, std::uint8_t character, FT_Matrix* matrix, FT_Vector* delta) {
    // The shared face keeps whichever size was active last, so without this call a glyph could
    // come out at another font's size.
    if (FT_Activate_Size(sized.size) != 0) return false;
    FT_Set_Transform(sized.face, matrix, delta);
    // Outline faces draw their outlines; a bitmap face has nothing else.
    const FT_Int32 flags = FT_IS_SCALABLE(sized.face) ? FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP : FT_LOAD_DEFAULT;
    FT_Error error = FT_Load_Glyph(sized.face, sized.glyphIndex[character], flags);
    // A glyph that was loaded as a bitmap passes through this call unchanged.
    if (error == 0) error = FT_Render_Glyph(sized.face->glyph, FT_RENDER_MODE_NORMAL);
    FT_Set_Transform(sized.face, nullptr, nullptr);
    return error == 0;
}

// Owns the libraries, the faces and the caches. Entries are only added until destruction, and map
// nodes do not move, so the pointers and references handed out stay valid that long.
class Renderer {
public:
    Renderer() {
        if (FT_Init_FreeType(&library_) != 0) {
            library_ = nullptr;
        } else {
            // The classic TrueType interpreter also fits stems horizontally,
            // which keeps small dialog text crisp as the window system draws it.
            FT_UInt classic = TT_INTERPRETER_VERSION_35;
            FT_Property_Set(library_, "truetype", "interpreter-version", &classic);
        }
        config_ = FcInitLoadConfigAndFonts();
    }
    ~Renderer() {
        // FreeType objects go before their library: closing a face frees its sizes, and the sized
        // entries that refer to them are dropped first.
        sized_.clear();
        for (auto& [file, face] : faces_)
            if (face) FT_Done_Face(face);  // also discards the face's sizes
        if (library_) FT_Done_FreeType(library_);
        if (config_) FcConfigDestroy(config_);
    }
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Returns the first candidate that can be drawn at the wanted height, or null. A weight of 0
    // or less means 400, and larger weights are capped at 1000.
    const SizedFace* Find(const FontRequest& wanted) {
        if (!library_ || !config_) return nullptr;
        const int weight = wanted.weight <= 0 ? 400 : std::min(wanted.weight, 1000);
        for (const Candidate& candidate : CandidatesFor(wanted, weight)) {
            const std::optional<FaceFile>& file = candidate.file ? candidate.file : Match(candidate.family, weight, wanted.italic);
            if (!file) continue;
            FT_Face face = Open(*file);
            if (!face) continue;
            // Weight and slant are not part of the key, since they have already had their effect
            // on the choice of file. Two requests that end at the same file and height share one
            // entry.
            const auto key = std::make_tuple(*file, wanted.height);
            auto found = sized_.find(key);
            if (found == sized_.end()) found = sized_.emplace(key, MakeSized(face, wanted.height)).first;
            if (found->second) return found->second.get();
        }
        return nullptr;
    }

private:
    // A face to try: a file opened directly, or a family fontconfig finds.
    struct Candidate {
        // When this is set the family is not used; otherwise the family goes to Match.
        std::optional<FaceFile> file;
        std::string family;
    };

    // The faces the dialog templates were laid out for come from Wine's
    // font files, opened directly: fontconfig may not list them, and is
    // commonly set to refuse bitmap faces such as "MS Sans Serif". Their
    // own family first, then the one the system draws with otherwise.
    std::vector<Candidate> CandidatesFor(const FontRequest& wanted, int weight) {
        std::vector<Candidate> candidates;
        if (IsArial(wanted.face)) {
            candidates.push_back({std::nullopt, "Liberation Sans"});
        } else {
            // 600 is the limit between regular and bold here: below it the regular Tahoma file is
            // chosen, from it on the bold one.
            const bool plain = weight < 600 && !wanted.italic;
            // A bitmap face cannot be turned, and has no bold or italic.
            const bool msSansSerif = EqualNoCase(wanted.face, "MS Sans Serif");
            if (msSansSerif && plain && wanted.escapement == 0)
                if (auto path = WineFontFile("ms_sans_serif.ttf")) candidates.push_back({FaceFile{*path, 0}, ""});
            if (msSansSerif || EqualNoCase(wanted.face, "Tahoma"))
                if (auto path = WineFontFile(weight >= 600 ? "tahomabd.ttf" : "tahoma.ttf"))
                    candidates.push_back({FaceFile{*path, 0}, ""});
        }
        // The last resort for each request, tried when the earlier candidates are absent or cannot
        // be scaled.
        candidates.push_back({std::nullopt, "DejaVu Sans"});
        return candidates;
    }

private:
    // Asks fontconfig once per family, weight and slant, and remembers a miss as an empty value.
    // fontconfig answers with its nearest font, so the file found may belong to another family.
    const std::optional<FaceFile>& Match(const std::string& family, int weight, bool italic) {
        const auto key = std::make_tuple(family, weight, italic);
        auto found = matches_.find(key);
        if (found != matches_.end()) return found->second;
        std::optional<FaceFile> file;
        if (FcPattern* pattern = FcPatternCreate()) {
            FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
            // fontconfig has its own weight scale, on which the regular weight 400 is 80.
            FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(weight));
            FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
            FcPatternAddInteger(pattern, FC_WIDTH, FC_WIDTH_NORMAL);
            FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
            // Both substitutions have to run before the match: the first applies the
            // configuration's rules, the second fills in the properties still unset.
            FcConfigSubstitute(config_, pattern, FcMatchPattern);
            FcDefaultSubstitute(pattern);
            FcResult result = FcResultNoMatch;
            if (FcPattern* match = FcFontMatch(config_, pattern, &result)) {
                FcChar8* path = nullptr;
                int index = 0;
                if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path) {
                    if (FcPatternGetInteger(match, FC_INDEX, 0, &index) != FcResultMatch) index = 0;
                    // The path belongs to the match pattern, so it is copied before that pattern
                    // is destroyed.
                    file = FaceFile{reinterpret_cast<const char*>(path), index};
                }
                FcPatternDestroy(match);
            }
            FcPatternDestroy(pattern);
        }
        return matches_.emplace(key, std::move(file)).first->second;
    }

    // Null (remembered) when FreeType cannot open or scale the file's face.
    FT_Face Open(const FaceFile& file) {
        auto found = faces_.find(file);
        if (found != faces_.end()) return found->second;
        FT_Face face = nullptr;
        if (FT_New_Face(library_, file.path.c_str(), file.index, &face) != 0) face = nullptr;
        // A face needs outlines or at least one bitmap strike to yield glyphs. It also needs a
        // Unicode character map, because glyphs are looked up by code point.
        const bool drawable = face && (FT_IS_SCALABLE(face) || FT_HAS_FIXED_SIZES(face));
        if (face && (!drawable || FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0)) {
            FT_Done_Face(face);
            face = nullptr;
        }
        faces_.emplace(file, face);
        return face;
    }

    // Builds the metrics and glyph table for one height, or returns null. A positive height is the
    // whole cell, a negative one the em, and 0 the default cell. On failure the FreeType size
    // stays with the face and is freed along with it.
    static std::unique_ptr<SizedFace> MakeSized(FT_Face face, int height) {
        auto sized = std::make_unique<SizedFace>();
        sized->face = face;
        if (FT_New_Size(face, &sized->size) != 0) return nullptr;
        if (!FT_IS_SCALABLE(face)) return MakeStrike(sized, height) ? std::move(sized) : nullptr;

        // The window system's cell runs from the face's Windows ascent to its
        // Windows descent; other faces have their own line metrics.
        long ascender = face->ascender;
        // FreeType gives the descender as negative below the baseline; here it becomes a positive
        // distance.
        long descender = -face->descender;
        if (const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
            os2 && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
            ascender = os2->usWinAscent;
            descender = os2->usWinDescent;
        }
        const double unitsPerEm = face->units_per_EM > 0 ? face->units_per_EM : 2048;
        // Without usable line metrics the em is split 80 to 20, which also keeps the divisions
        // below away from zero.
        if (ascender + descender <= 0) {
            ascender = std::lround(unitsPerEm * 0.8);
            descender = std::lround(unitsPerEm * 0.2);
        }
        const double cellUnits = static_cast<double>(ascender + descender);
        int cell = height > 0 ? height : DefaultCellHeight;
        // With 2000 units per em and a cell of 2500 units, height -20 becomes 20 * 2500 / 2000 =
        // 25.
        if (height < 0) cell = static_cast<int>(std::lround(-static_cast<double>(height) * cellUnits / unitsPerEm));
        cell = std::clamp(cell, 1, MaxCellHeight);
        // The em size in 64ths of a pixel that makes the cell fit. For the same face a cell of 25
        // gives 25 * 64 * 2000 / 2500 = 1280, an em of 20 pixels.
        const auto em64 = static_cast<FT_F26Dot6>(std::lround(cell * 64.0 * unitsPerEm / cellUnits));
        // FT_Set_Char_Size changes the active size, so the new one is activated first. At 72 dots
        // per inch a point is a pixel.
        if (FT_Activate_Size(sized->size) != 0 || FT_Set_Char_Size(face, 0, std::max<FT_F26Dot6>(em64, 1), 72, 72) != 0)
            return nullptr;

        sized->metrics.ascent = static_cast<int>(std::lround(cell * static_cast<double>(ascender) / cellUnits));
        // Taken as the remainder, so that ascent and descent add up to the cell whatever the
        // rounding did: 25 splits into 20 and 5.
        sized->metrics.descent = cell - sized->metrics.ascent;
        for (int byte = 0; byte < 256; ++byte)
            sized->glyphIndex[static_cast<std::size_t>(byte)] =
                FT_Get_Char_Index(face, CodePointOf(static_cast<std::uint8_t>(byte)));

        // Loads real glyphs, so the size and the glyph table have to be ready by now.
        MeasureLetters(*sized);
        const double emPixels = em64 / 64.0;
        // Starts from the measured letters; the font's own average replaces this when its table
        // holds a positive one.
        sized->metrics.textAverageWidth = sized->metrics.averageCharWidth;
        if (const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
            os2 && os2->version != 0xFFFF && os2->xAvgCharWidth > 0)
            sized->metrics.textAverageWidth =
                std::max(1, static_cast<int>(std::lround(os2->xAvgCharWidth * emPixels / unitsPerEm)));
        return sized;
    }

    // A bitmap face draws at the sizes it holds only: the strike whose cell
    // is the height asked for (a negative height: whose em is), else none.
    static bool MakeStrike(std::unique_ptr<SizedFace>& sized, int height) {
        FT_Face face = sized->face;
        const int cell = height == 0 ? DefaultCellHeight : height;
        for (int i = 0; i < face->num_fixed_sizes; ++i) {
            const FT_Bitmap_Size& strike = face->available_sizes[i];
            // The em is in 64ths of a pixel and is rounded: height -13 fits a strike with y_ppem
            // 832, since (832 + 32) / 64 = 13. If FreeType then refuses the strike, the search
            // goes on.
            const bool fits = cell > 0 ? strike.height == cell : (strike.y_ppem + 32) / 64 == -cell;
            if (!fits || FT_Activate_Size(sized->size) != 0 || FT_Select_Size(face, i) != 0) continue;
            sized->metrics.ascent = static_cast<int>((face->size->metrics.ascender + 32) >> 6);
            sized->metrics.descent = strike.height - sized->metrics.ascent;
            for (int byte = 0; byte < 256; ++byte)
                sized->glyphIndex[static_cast<std::size_t>(byte)] =
                    FT_Get_Char_Index(face, CodePointOf(static_cast<std::uint8_t>(byte)));
            MeasureLetters(*sized);
            // A bitmap font's average width is, by its format's definition,
            // the width of its "x".
            const int x = CachedGlyph(*sized, 'x').advance;
            sized->metrics.textAverageWidth = x > 0 ? x : sized->metrics.averageCharWidth;
            return true;
        }
        return false;
    }

    // Averages the advances of the 52 ASCII letters, which leaves them in the glyph cache. Adding
    // 26, half the divisor, rounds: a total of 300 gives 326 / 52 = 6.
    static void MeasureLetters(SizedFace& sized) {
        long letters = 0;
        for (char c = 'a'; c <= 'z'; ++c)
            letters += CachedGlyph(sized, static_cast<std::uint8_t>(c)).advance +
                       CachedGlyph(sized, static_cast<std::uint8_t>(c - 'a' + 'A')).advance;
        sized.metrics.averageCharWidth = static_cast<int>((letters + 26) / 52);
    }

    FT_Library library_ = nullptr;
    FcConfig* config_ = nullptr;
    std::map<std::tuple<std::string, int, bool>, std::optional<FaceFile>> matches_;
    // A null face marks a file that could not be opened or used, so it is not tried again.
    std::map<FaceFile, FT_Face> faces_;
    // Null entries remember sizes FreeType refused.
    std::map<std::tuple<FaceFile, int>, std::unique_ptr<SizedFace>> sized_;
};

// Built on first use, so a program that asks for no font does not load the font configuration.
Renderer& TheRenderer() {
    static Renderer renderer;
    return renderer;
}

}  // namespace

// The result belongs to the renderer and must not be deleted by the caller; null means that no
// candidate could be drawn.
const SizedFace* FindSizedFace(const FontRequest& wanted) { return TheRenderer().Find(wanted); }

FaceMetrics MetricsOf(const SizedFace& face) { return face.metrics; }

// Renders a character on first use and returns the stored image afterwards. A failed load also
// fills the slot, with an empty image of advance 0, so it is not repeated and callers need no null
// check.
const GlyphImage& CachedGlyph(const SizedFace& face, std::uint8_t character) {
    std::unique_ptr<GlyphImage>& slot = face.glyphs[character];
    if (!slot) {
        slot = std::make_unique<GlyphImage>();
        if (LoadGlyph(face, character, nullptr, nullptr)) {
            const FT_GlyphSlot glyph = face.face->glyph;
            CopyBitmap(glyph->bitmap, glyph->bitmap_left, glyph->bitmap_top, *slot);
            // Rounds 64ths to whole pixels: an advance of 400 is 6.25 pixels and becomes 6.
            slot->advance = static_cast<int>((glyph->advance.x + 32) >> 6);
        }
    }
    return *slot;
}

// Renders afresh on each call, because the image depends on the angle and on the pen's fraction of
// a pixel, both of which the cache does not hold. The fractions are in 64ths, positive to the
// right and downwards.
void RenderTurnedGlyph(const SizedFace& face, std::uint8_t character, double cosine, double sine, int fractionX,
                       int fractionY, GlyphImage& out) {
    FT_Matrix matrix;
    // FreeType's matrix is in 16.16 fixed point, where 65536 is 1.0. The four entries form a
    // counterclockwise rotation with the y axis up.
    matrix.xx = static_cast<FT_Fixed>(std::lround(cosine * 65536.0));
    matrix.xy = static_cast<FT_Fixed>(std::lround(-sine * 65536.0));
    matrix.yx = static_cast<FT_Fixed>(std::lround(sine * 65536.0));
    matrix.yy = matrix.xx;
    // FreeType's y axis points up, the surface's down.
    FT_Vector delta{fractionX, -fractionY};
    // The image carries no advance of its own; the caller steps by that of the upright glyph.
    out.advance = 0;
    if (!LoadGlyph(face, character, &matrix, &delta)) {
        // An empty bitmap clears the output, which may still hold the previous glyph.
        CopyBitmap(FT_Bitmap{}, 0, 0, out);
        return;
    }
    const FT_GlyphSlot glyph = face.face->glyph;
    CopyBitmap(glyph->bitmap, glyph->bitmap_left, glyph->bitmap_top, out);
}

}  // namespace kq
