/*
 * Builds a sprite's frames from whatever sources a request names, and packs such frames as DC6 or
 * DCC bytes. ImportSprite looks at the first source to choose between a sheet's JSON, folders of
 * numbered pictures, and loose pictures. The last two are sorted into one list of pictures per
 * direction and go through SpriteFromPictures, which maps colours, cuts each picture to its ink or
 * box and works out its offsets; sheets take their own path. Each path ends in a flat frame list,
 * direction after direction, which the two builders at the end take over. Failures come back as
 * faults, and the first one stops the import.
 */
#include "export/import_sprite.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>

#include "export/import_sheet.h"
#include "platform/fault_text.h"
#include "platform/files.h"
#include "sprites/dc6_writer.h"
#include "sprites/dcc_encoder.h"
#include "sprites/direction_order.h"

namespace kq {

namespace {

namespace fs = std::filesystem;

// Files larger than this are no pictures an import takes.
constexpr std::uint64_t ImportFileLimit = std::uint64_t{1} << 28;

// Only `text` is lowered, and only its ASCII letters, so `ending` must be given in lower case.
bool EndsWithNoCase(const std::string& text, std::string_view ending) {
    if (text.size() < ending.size()) return false;
    for (std::size_t i = 0; i < ending.size(); ++i) {
        const char a = text[text.size() - ending.size() + i];
        const char b = ending[i];
        if ((a >= 'A' && a <= 'Z' ? a + 32 : a) != b) return false;
    }
    return true;
}

// Goes by the name alone, to pick files out of a folder; which reader is used depends on a file's
// first bytes.
bool IsPictureName(const std::string& name) {
    for (std::string_view ending : {".png", ".gif", ".bmp", ".pcx"})
        if (EndsWithNoCase(name, ending)) return true;
    return false;
}

// The number a name stands for: "007.png" and "03" give 7 and 3.
std::optional<int> NumberOf(const fs::path& path, bool folder) {
    // A folder's whole name has to be digits, so the extension is cut off for files only.
    const std::string stem = folder ? path.filename().string() : path.stem().string();
    // Six digits at most keep the number at or below 999999, so the sum below cannot overflow.
    if (stem.empty() || stem.size() > 6) return std::nullopt;
    int n = 0;
    for (char c : stem) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + (c - '0');
    }
    return n;
}

// The numbered pictures of a folder, or its numbered folders, by number.
std::vector<fs::path> Numbered(const fs::path& folder, bool folders) {
    // The map sorts by value and not by text, so "2.png" comes before "10.png" even without
    // leading zeros.
    std::map<int, fs::path> found;
    std::error_code error;
    // The error_code forms do not throw. A folder that cannot be opened gives an empty list, which
    // ImportSprite then reports as holding no numbered pictures.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const bool isFolder = it->is_directory(error);
        if (isFolder != folders) continue;
        if (!folders && !IsPictureName(it->path().filename().string())) continue;
        if (const auto n = NumberOf(it->path(), folders)) found.emplace(*n, it->path());
    }
    std::vector<fs::path> paths;
    for (auto& [n, path] : found) paths.push_back(path);
    return paths;
}

// The sprite's directions from the display order the viewers and the
// export number them in; counts the game has no order for stay as they are.
template <typename T>
std::vector<T> FileOrder(std::vector<T> display) {
    const int n = static_cast<int>(display.size());
    const DirectionOrderTable* table = DirectionOrderFor(n);
    std::vector<T> file(display.size());
    // Needs FileDirection to give each display position a different slot within the count; two
    // positions sharing one would lose a direction and leave another empty.
    for (int d = 0; d < n; ++d) file[static_cast<std::size_t>(FileDirection(table, n, d))] = std::move(display[d]);
    return file;
}

struct Box {
    int x = 0, y = 0, width = 0, height = 0;
};

// The box of the non-transparent pixels inside `region`; empty (width and
// height 0) at the region's corner when it has none.
Box InkOf(const std::vector<std::uint8_t>& mapped, int pictureWidth, const Box& region) {
    // The bounds start inside out, so the first pixel with ink sets all four. For a region at x 0
    // and 8 wide they begin as left 8 and right -1.
    int left = region.x + region.width, right = region.x - 1, top = region.y + region.height, bottom = region.y - 1;
    for (int y = region.y; y < region.y + region.height; ++y) {
        const std::uint8_t* row = mapped.data() + static_cast<std::size_t>(y) * pictureWidth;
        for (int x = region.x; x < region.x + region.width; ++x)
            if (row[x]) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    }
    // No pixel was found, so the bounds are still inside out. Otherwise both ends count: ink in
    // columns 2 to 5 gives a width of 5 - 2 + 1 = 4.
    if (right < left) return {region.x, region.y, 0, 0};
    return {left, top, right - left + 1, bottom - top + 1};
}

// Copies the box row by row from the mapped picture. The box must lie within the picture, since
// nothing here checks it.
ImportedFrame Cut(const std::vector<std::uint8_t>& mapped, int pictureWidth, const Box& box) {
    ImportedFrame frame;
    frame.width = box.width;
    frame.height = box.height;
    frame.pixels.resize(static_cast<std::size_t>(box.width) * box.height);
    // An empty vector may have a null data pointer, so the copy is skipped while the width and
    // height just set are kept.
    if (frame.pixels.empty()) return frame;
    for (int r = 0; r < box.height; ++r)
        std::memcpy(frame.pixels.data() + static_cast<std::size_t>(r) * box.width,
                    mapped.data() + static_cast<std::size_t>(box.y + r) * pictureWidth + box.x,
                    static_cast<std::size_t>(box.width));
    return frame;
}

// Offsets of a frame whose top-left pixel lies at (x, y) relative to the
// sprite's origin: a DC6 frame's Top is the row below its bottom row, a DCC
// frame's yoffset its bottom row.
void Place(ImportedFrame& frame, int x, int y, SpriteTarget target) {
    // The frame's height must already be set. With y -20 and height 21 a DC6 frame gets top 1, and
    // a DCC frame 0.
    frame.left = x;
    frame.top = y + frame.height - (target == SpriteTarget::Dcc ? 1 : 0);
}

Result<std::vector<std::uint8_t>> ReadLocalFile(const std::string& path) {
    auto input = InputFile::Open(path);
    if (!input) return Fault{FaultKind::NotFound, "", path, "it cannot be opened"};
    const auto size = input->Size();
    if (!size) return Fault{FaultKind::Io, "", path, "its size cannot be read"};
    // Tested before the buffer is made, so a huge file costs no memory; the limit is 256 MiB.
    if (*size > ImportFileLimit) return Fault{FaultKind::Unsupported, "", path, "it is larger than an import takes"};
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(*size));
    // A file that yields fewer bytes than its size said is refused, so the readers are not handed
    // a tail of zeros.
    if (input->Read(bytes) != bytes.size()) return Fault{FaultKind::Io, "", path, "it cannot be read whole"};
    return bytes;
}

// A list even for kinds that hold one picture. Callers wanting a single picture take front() and
// so rely on a success holding at least one.
Result<std::vector<ImportPicture>> ReadPictureFile(const std::string& path) {
    auto bytes = ReadLocalFile(path);
    if (!bytes) return bytes.error();
    return ReadPictures(*bytes, path);
}

Fault BadInput(const std::string& name, std::string detail) {
    return Fault{FaultKind::BadInput, "", name, std::move(detail)};
}

}  // namespace

Result<ImportedSprite> SpriteFromPictures(const std::vector<std::vector<ImportPicture>>& directions,
                                          const ImportRequest& request, PaletteMapper& mapper, bool displayOrder,
                                          const std::string& name) {
    if (directions.empty()) return BadInput(name, "there are no frames to import");
    // The first direction sets the count the others must match, because the sprite keeps one frame
    // count for all its directions.
    const std::size_t perDirection = directions.front().size();
    for (const auto& direction : directions)
        if (direction.size() != perDirection)
            return BadInput(name, FaultDetail("its directions have %zu and %zu frames; every direction needs the same "
                                              "number", perDirection, direction.size()));
    // The counts are equal by now, so this one test covers every direction.
    if (perDirection == 0) return BadInput(name, "there are no frames to import");
    ImportedSprite sprite;
    sprite.directions = static_cast<int>(directions.size());
    sprite.framesPerDirection = static_cast<int>(perDirection);
    std::vector<std::vector<ImportedFrame>> byDirection;
    for (const auto& direction : directions) {
        std::vector<ImportedFrame> frames;
        for (const ImportPicture& picture : direction) {
            // One palette index per pixel, row after row, where 0 stands for transparent; InkOf
            // looks for anything else.
            const std::vector<std::uint8_t> mapped = MapToPalette(picture, mapper, request.mapping);
            const Box whole{0, 0, picture.width, picture.height};
            const Box region = picture.boxed ? Box{picture.boxX, picture.boxY, picture.boxWidth, picture.boxHeight} : whole;
            // Measured inside the box for a boxed picture, so anything outside it is neither seen
            // nor cut.
            Box ink = InkOf(mapped, picture.width, region);
            // A box keeps its margins; one pixel with nothing in it is how an
            // empty frame is written.
            if (picture.boxed && ink.width > 0) ink = region;
            // A blank box of 10 x 12 keeps its size as a transparent frame, while a blank box of 1
            // x 1 falls through with width 0 and becomes an empty frame.
            if (picture.boxed && ink.width == 0 && (region.width > 1 || region.height > 1)) ink = region;
            ImportedFrame frame = Cut(mapped, picture.width, ink);
            // With an origin, a picture at x 40 whose ink starts at 3 and an origin of 50 gives
            // left 40 + 3 - 50 = -7. A boxed frame is placed even when empty, so its position is
            // not lost. Without an origin, a DCC frame is placed by where its ink lies on the
            // canvas, which keeps frames cut to different sizes in step, and a DC6 frame keeps its
            // default offsets.
            if ((frame.width > 0 || picture.boxed) && request.origin)
                Place(frame, picture.x + ink.x - (*request.origin)[0], picture.y + ink.y - (*request.origin)[1],
                      request.target);
            else if (frame.width > 0 && request.target == SpriteTarget::Dcc)
                Place(frame, picture.x + ink.x, picture.y + ink.y, request.target);
            frames.push_back(std::move(frame));
        }
        byDirection.push_back(std::move(frames));
    }
    // Callers pass false when the pictures already come in the order the file stores them.
    // Reordering has to happen before the lists are joined, since it moves whole directions.
    if (displayOrder) byDirection = FileOrder(std::move(byDirection));
    for (auto& frames : byDirection)
        for (auto& frame : frames) sprite.frames.push_back(std::move(frame));
    return sprite;
}

// The order of the tests matters: each branch returns, so a source reaches the loose-picture code
// only when the first one is neither a JSON file nor a folder. One mapper serves the whole import,
// so every picture is matched to the same palette.
Result<ImportedSprite> ImportSprite(const ImportRequest& request, std::span<const std::uint8_t, 768> palette) {
    if (request.sources.empty()) return BadInput("import", "no source given");
    PaletteMapper mapper(palette);
    const std::string& first = request.sources.front();

    // A sheet with its JSON.
    if (EndsWithNoCase(first, ".json")) {
        if (request.sources.size() > 1) return BadInput(first, "a sheet's JSON is imported alone");
        auto json = ReadLocalFile(first);
        if (!json) return json.error();
        auto layout = ParseSheetLayout(std::string(json->begin(), json->end()), first);
        if (!layout) return layout.error();
        // The image is looked for beside the JSON, whatever the current folder is.
        const std::string imagePath = (fs::path(first).parent_path() / layout->image).string();
        auto pictures = ReadPictureFile(imagePath);
        if (!pictures) return pictures.error();
        return SpriteFromSheet(*layout, pictures->front(), request, mapper, first);
    }

    // Folders: numbered frames each, or one folder of numbered direction folders.
    if (IsDirectory(first)) {
        std::vector<fs::path> folders;
        // A lone folder counts as a set of directions only if it holds numbered folders and no
        // numbered pictures. With both present it is read as one direction, and its subfolders are
        // left out.
        if (request.sources.size() == 1 && !Numbered(first, true).empty() && Numbered(first, false).empty())
            folders = Numbered(first, true);
        else
            for (const std::string& source : request.sources) {
                if (!IsDirectory(source)) return BadInput(source, "folders and pictures cannot be mixed");
                folders.emplace_back(source);
            }
        std::vector<std::vector<ImportPicture>> directions;
        for (const fs::path& folder : folders) {
            const std::vector<fs::path> files = Numbered(folder, false);
            if (files.empty()) return BadInput(folder.string(), "it holds no numbered pictures (000.png, 001.png, ...)");
            // Numbers must run from 0 without a gap.
            for (std::size_t i = 0; i < files.size(); ++i)
                if (NumberOf(files[i], false) != static_cast<int>(i))
                    return BadInput(folder.string(), FaultDetail("frame %zu is missing", i));
            std::vector<ImportPicture> frames;
            for (const fs::path& file : files) {
                auto pictures = ReadPictureFile(file.string());
                if (!pictures) return pictures.error();
                // One file is one frame here, so an animated GIF gives only its first image.
                frames.push_back(std::move(pictures->front()));
            }
            directions.push_back(std::move(frames));
        }
        if (request.directions > 0 && request.directions != static_cast<int>(directions.size()))
            return BadInput(first, FaultDetail("--directions %d, but the folders hold %zu", request.directions,
                                               directions.size()));
        // Folders are taken in display order, so the directions still have to be put into file
        // order.
        return SpriteFromPictures(directions, request, mapper, true, first);
    }

    // Pictures: GIFs one per direction, or frames one per picture.
    std::vector<std::vector<ImportPicture>> read;
    // Judged by the names, and a single other picture turns the whole set into plain frames.
    bool allGifs = true;
    for (const std::string& source : request.sources) {
        if (IsDirectory(source)) return BadInput(source, "folders and pictures cannot be mixed");
        auto pictures = ReadPictureFile(source);
        if (!pictures) return pictures.error();
        allGifs = allGifs && EndsWithNoCase(source, ".gif");
        read.push_back(std::move(*pictures));
    }
    // A lone GIF with more than one direction requested is not one direction: it goes on below,
    // where its images are shared out.
    if (allGifs && (request.sources.size() > 1 || request.directions <= 1)) {
        if (request.directions > 0 && request.directions != static_cast<int>(read.size()))
            return BadInput(first, FaultDetail("--directions %d, but %zu GIFs are given, one per direction",
                                               request.directions, read.size()));
        return SpriteFromPictures(read, request, mapper, true, first);
    }
    std::vector<ImportPicture> frames;
    for (auto& pictures : read)
        for (auto& picture : pictures) frames.push_back(std::move(picture));
    // An unstated count is 0 and becomes one direction, which also keeps the division below from
    // dividing by zero.
    const int directions = std::max(request.directions, 1);
    if (frames.size() % static_cast<std::size_t>(directions) != 0)
        return BadInput(first, FaultDetail("%zu frames do not divide into %d directions", frames.size(), directions));
    const std::size_t per = frames.size() / static_cast<std::size_t>(directions);
    std::vector<std::vector<ImportPicture>> split(static_cast<std::size_t>(directions));
    // Frames fill one direction before the next begins. With 12 frames and 3 directions `per` is
    // 4, so frame 5 goes to direction 5 / 4 = 1. With no frames `per` is 0, but the loop does not
    // run and SpriteFromPictures reports the empty list.
    for (std::size_t i = 0; i < frames.size(); ++i) split[i / per].push_back(std::move(frames[i]));
    return SpriteFromPictures(split, request, mapper, false, first);
}

// The frames go over in their stored order, which must already be direction by direction in file
// order; nothing is rearranged here.
Result<std::vector<std::uint8_t>> BuildImportedDc6(const ImportedSprite& sprite, const std::string& name) {
    std::vector<Dc6FrameImage> images;
    for (const ImportedFrame& frame : sprite.frames)
        images.push_back({Dc6Pixels{frame.pixels, frame.width, frame.height}, frame.left, frame.top});
    CountedVector<std::uint8_t> file = BuildDc6File(sprite.directions, sprite.framesPerDirection, images);
    // An empty result is the writer's only sign of failure here, so the fault can give no closer
    // reason.
    if (file.empty()) return Fault{FaultKind::BadInput, "DC6", name, "its frames do not make a DC6 file"};
    return std::vector<std::uint8_t>(file.begin(), file.end());
}

// `reducedCells` may be null when the caller does not want the count. It is written only after a
// successful encoding, so on a fault it keeps its old value.
Result<std::vector<std::uint8_t>> EncodeImportedDcc(const ImportedSprite& sprite, const std::string& name,
                                                    const std::array<std::uint8_t, 768>& palette,
                                                    std::size_t* reducedCells) {
    std::vector<DccEncoderFrame> frames;
    for (const ImportedFrame& frame : sprite.frames)
        frames.push_back({frame.width, frame.height, frame.left, frame.top, frame.pixels});
    auto encoded = EncodeDcc(sprite.directions, sprite.framesPerDirection, frames, name, &palette);
    if (!encoded) return encoded.error();
    if (reducedCells) *reducedCells = encoded->reducedCells;
    return std::move(encoded->bytes);
}

}  // namespace kq
