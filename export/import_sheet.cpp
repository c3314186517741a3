/*
 * Turns a sheet's JSON and its picture into the frames of a sprite in two steps. ParseSheetLayout
 * checks the text by itself: the types, the ranges and that each entry is complete.
 * SpriteFromSheet then checks that layout against the real picture, maps the whole picture to the
 * game palette once and cuts each frame's box out of the result. Frames are gathered by direction
 * and number, then put into the file's direction order. The second step relies on the first for a
 * frame list that is not empty and for numbers small enough to add as `int`.
 */
#include "export/import_sheet.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <nlohmann/json.hpp>

#include "platform/fault_text.h"
#include "sprites/direction_order.h"

namespace kq {

namespace {

using Json = nlohmann::json;

// Two numbers at this limit add up to 2097152, so the sums of a box's corner and size in
// SpriteFromSheet stay far inside an `int`.
constexpr int SheetNumberLimit = 1 << 20;

Fault Bad(const std::string& name, std::string detail) {
    return Fault{FaultKind::Damaged, "sheet JSON", name, std::move(detail)};
}

// A whole number in range at `key` of `object`, or nothing.
std::optional<int> Number(const Json& object, const char* key, int lowest = -SheetNumberLimit) {
    if (!object.is_object()) return std::nullopt;
    const auto it = object.find(key);
    // A number written as 3.0 is a floating-point value to the parser and is refused, as is a
    // string holding digits.
    if (it == object.end() || !it->is_number_integer()) return std::nullopt;
    const std::int64_t value = it->get<std::int64_t>();
    if (value < lowest || value > SheetNumberLimit) return std::nullopt;
    return static_cast<int>(value);
}

// The pointer leads into `object` and is good only as long as that document lives. Null covers
// both a missing key and a value that is no object.
const Json* Member(const Json& object, const char* key) {
    if (!object.is_object()) return nullptr;
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

}  // namespace

Result<SheetLayout> ParseSheetLayout(const std::string& text, const std::string& name) {
    // With exceptions turned off, malformed text comes back as a discarded value, tested on the
    // next line.
    const Json json = Json::parse(text, nullptr, false);
    if (json.is_discarded() || !json.is_object()) return Bad(name, "it is not a JSON object");
    SheetLayout layout;
    const Json* image = Member(json, "image");
    if (!image || !image->is_string()) return Bad(name, "it names no \"image\"");
    layout.image = image->get<std::string>();
    // ImportSprite joins this name to the JSON's own folder, so separators and the two dot names
    // are refused.
    if (layout.image.empty() || layout.image.find('/') != std::string::npos ||
        layout.image.find('\\') != std::string::npos || layout.image == "." || layout.image == "..")
        return Bad(name, "its \"image\" is not a file name beside it");
    const Json* cell = Member(json, "cell");
    const auto cellWidth = cell ? Number(*cell, "width", 1) : std::nullopt;
    const auto cellHeight = cell ? Number(*cell, "height", 1) : std::nullopt;
    if (!cellWidth || !cellHeight) return Bad(name, "its \"cell\" has no width and height of at least 1");
    layout.cellWidth = *cellWidth;
    layout.cellHeight = *cellHeight;
    const Json* anchor = Member(json, "anchor");
    // The anchor may be negative or lie outside the cell; only the general number limit applies.
    const auto anchorX = anchor ? Number(*anchor, "x") : std::nullopt;
    const auto anchorY = anchor ? Number(*anchor, "y") : std::nullopt;
    if (!anchorX || !anchorY) return Bad(name, "its \"anchor\" has no x and y");
    layout.anchorX = *anchorX;
    layout.anchorY = *anchorY;
    const Json* frames = Member(json, "frames");
    if (!frames || !frames->is_array()) return Bad(name, "it has no \"frames\" list");
    // One incomplete entry refuses the whole sheet, and the fault gives its place in the list,
    // counted from 0.
    for (std::size_t i = 0; i < frames->size(); ++i) {
        const Json& f = (*frames)[i];
        const Json* fcell = Member(f, "cell");
        const Json* box = Member(f, "box");
        const auto direction = Number(f, "direction", 0);
        const auto frame = Number(f, "frame", 0);
        const auto cx = fcell ? Number(*fcell, "x", 0) : std::nullopt;
        const auto cy = fcell ? Number(*fcell, "y", 0) : std::nullopt;
        // A negative corner is let through here and refused by SpriteFromSheet, which tests the
        // box against the cell. Width and height may be 0, which stands for an empty frame.
        const auto bx = box ? Number(*box, "x") : std::nullopt;
        const auto by = box ? Number(*box, "y") : std::nullopt;
        const auto bw = box ? Number(*box, "width", 0) : std::nullopt;
        const auto bh = box ? Number(*box, "height", 0) : std::nullopt;
        if (!direction || !frame || !cx || !cy || !bx || !by || !bw || !bh)
            return Bad(name, FaultDetail("entry %zu of \"frames\" lacks a direction, frame, cell x and y or box", i));
        // The values fill SheetFrame by position, so their order must match its fields.
        layout.frames.push_back({*direction, *frame, *cx, *cy, *bx, *by, *bw, *bh});
    }
    if (layout.frames.empty()) return Bad(name, "its \"frames\" list is empty");
    return layout;
}

Result<ImportedSprite> SpriteFromSheet(const SheetLayout& layout, const ImportPicture& sheet,
                                       const ImportRequest& request, PaletteMapper& mapper, const std::string& name) {
    // Directions by their numbers, in order: the export numbers them as
    // the viewer shows them.
    std::map<int, std::map<int, const SheetFrame*>> directions;
    for (const SheetFrame& f : layout.frames) {
        // Box inside cell and cell inside sheet together put the box inside the picture, which the
        // row copies below depend on. In a 32-wide cell, x 30 with width 2 just fits and width 3
        // does not.
        const bool boxInCell = f.x >= 0 && f.y >= 0 && f.x + f.width <= layout.cellWidth &&
                               f.y + f.height <= layout.cellHeight;
        const bool cellInSheet = static_cast<std::int64_t>(f.cellX) + layout.cellWidth <= sheet.width &&
                                 static_cast<std::int64_t>(f.cellY) + layout.cellHeight <= sheet.height;
        if (!boxInCell || !cellInSheet)
            return Bad(name, FaultDetail("frame %d of direction %d lies outside the %d x %d sheet", f.frame, f.direction,
                                         sheet.width, sheet.height));
        // emplace leaves an existing entry alone and reports false, which is how a repeated frame
        // shows. The map holds pointers into `layout.frames`, so that list must not change while
        // they are used.
        if (!directions[f.direction].emplace(f.frame, &f).second)
            return Bad(name, FaultDetail("frame %d of direction %d is there twice", f.frame, f.direction));
    }
    // Needs at least one direction, which the parser ensures by refusing an empty frame list.
    const std::size_t per = directions.begin()->second.size();
    for (const auto& [d, frames] : directions) {
        // The keys are distinct and not negative, so finding each number below the count proves
        // they run from 0 without a gap. Frames 0, 1 and 3 count three, and 2 is named as missing.
        for (std::size_t i = 0; i < frames.size(); ++i)
            if (!frames.contains(static_cast<int>(i)))
                return Bad(name, FaultDetail("frame %zu of direction %d is missing", i, d));
        if (frames.size() != per)
            return Bad(name, FaultDetail("direction %d has %zu frames, direction %d %zu", directions.begin()->first, per,
                                         d, frames.size()));
    }
    // A request of 0 directions means none was stated, and the sheet's count stands.
    if (request.directions > 0 && request.directions != static_cast<int>(directions.size()))
        return Fault{FaultKind::BadInput, "", name,
                     FaultDetail("--directions %d, but the sheet holds %zu", request.directions, directions.size())};

    const std::vector<std::uint8_t> mapped = MapToPalette(sheet, mapper, request.mapping);
    const int anchorX = request.origin ? (*request.origin)[0] : layout.anchorX;
    const int anchorY = request.origin ? (*request.origin)[1] : layout.anchorY;
    // A picture whose every frame starts at the anchor is drawn from the
    // origin down: an interface picture, whose offsets are all 0.
    const bool atOrigin =
        request.target == SpriteTarget::Dc6 && !request.origin &&
        std::all_of(layout.frames.begin(), layout.frames.end(),
                    [&](const SheetFrame& f) { return f.x == layout.anchorX && f.y == layout.anchorY; });

    std::vector<std::vector<ImportedFrame>> display;
    for (const auto& [d, frames] : directions) {
        std::vector<ImportedFrame> list;
        for (const auto& [n, f] : frames) {
            ImportedFrame frame;
            frame.width = f->width;
            frame.height = f->height;
            frame.pixels.resize(static_cast<std::size_t>(f->width) * f->height);
            // The width test matters for an empty frame: its pixel vector may have a null data
            // pointer, which memcpy must not be given even for 0 bytes. With a sheet 100 wide,
            // cell (32, 64) and box corner (3, 5), the first row is copied from (64 + 5) * 100 +
            // 32 + 3 = 6935.
            for (int r = 0; r < f->height && f->width > 0; ++r)
                std::memcpy(frame.pixels.data() + static_cast<std::size_t>(r) * f->width,
                            mapped.data() + static_cast<std::size_t>(f->cellY + f->y + r) * sheet.width + f->cellX + f->x,
                            static_cast<std::size_t>(f->width));
            if (!atOrigin) {
                // A box at y 4 with height 20 and an anchor at y 30 gives a DC6 top of 4 - 30 + 20
                // = -6, the row below the frame, and a DCC top of -7, its bottom row.
                frame.left = f->x - anchorX;
                frame.top = f->y - anchorY + f->height - (request.target == SpriteTarget::Dcc ? 1 : 0);
            }
            list.push_back(std::move(frame));
        }
        display.push_back(std::move(list));
    }
    const int n = static_cast<int>(display.size());
    const DirectionOrderTable* table = DirectionOrderFor(n);
    std::vector<std::vector<ImportedFrame>> file(display.size());
    // `display` is in ascending order of direction number, and each list moves to the slot the
    // file keeps that direction in. The frames are then joined direction after direction, the
    // layout that `framesPerDirection` describes.
    for (int d = 0; d < n; ++d) file[static_cast<std::size_t>(FileDirection(table, n, d))] = std::move(display[d]);
    ImportedSprite sprite;
    sprite.directions = n;
    sprite.framesPerDirection = static_cast<int>(per);
    for (auto& frames : file)
        for (auto& frame : frames) sprite.frames.push_back(std::move(frame));
    return sprite;
}

}  // namespace kq
