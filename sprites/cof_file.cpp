/*
 * Reads a COF, which lists the layers of a composite sprite and their draw order for each
 * direction and frame, and draws the composite from component files. The constructor parses the
 * bytes and sets composable_; when that is false, loading, measuring and drawing do nothing.
 * LoadComponents then fetches one file per component, and SetCofDirection decodes the direction
 * slot that LayerFrameOf looks up. ComputeCofBounds and DrawCofFrame both go through DrawOrder and
 * LayerFrameOf, so they agree on which frames take part. A missing component is skipped rather
 * than stopping the rest.
 */
#include "sprites/cof_file.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <optional>
#include <utility>

#include "platform/ascii_case.h"
#include "platform/byte_reader.h"
#include "sprites/frame_drawing.h"

namespace kq {

namespace {

constexpr std::array<std::string_view, CofComponentCount> ComponentCodes{
    "HD", "TR", "LG", "RA", "LA", "RH", "LH", "SH", "S1", "S2", "S3", "S4", "S5", "S6", "S7", "S8"};

// Where a .pl2's blend tables start.
constexpr std::uint32_t Pl2BlendBase = 13568;
constexpr std::uint32_t BlendTableBytes = 65536;

// Text longer than 255 characters is cut off to fit the buffer.
std::string Format(const char* pattern, auto... values) {
    char text[256];
    std::snprintf(text, sizeof text, pattern, values...);
    return text;
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// The blend table of a draw effect, from the .pl2 the colours give; none
// when that file does not hold it whole.
std::optional<BlendTable> BlendTableFor(int drawEffect, std::span<const std::uint8_t> bytes) {
    const std::uint64_t offset = Pl2BlendBase + std::uint64_t{BlendTableOffset(drawEffect)};
    // The table for effect 6 starts at 13568 + 360448 = 374016 and needs 439552 bytes of file. A
    // shorter file, or an empty one, gives no table, and DrawCofFrame then draws the layer
    // unblended.
    if (offset + BlendTableBytes > bytes.size()) return std::nullopt;
    return BlendTable(bytes.data() + offset, BlendTableBytes);
}

void Widen(CofBox& box, const CofBox& by) {
    box.left = std::min(box.left, by.left);
    box.top = std::min(box.top, by.top);
    box.right = std::max(box.right, by.right);
    box.bottom = std::max(box.bottom, by.bottom);
}

}  // namespace

// The entries stand in the order of ComponentCodes, so these five are for HD, TR, LG, RA and LA.
CofVariants StartingCofVariants() { return {"Lit", "Lit", "Lit", "Lit", "Lit"}; }

std::string_view ComponentCode(int component) {
    return component >= 0 && component < CofComponentCount ? ComponentCodes[component] : "??";
}

// The inverse of ComponentCode, ignoring letter case: "s1" gives 8. A code not in the table gives
// -1, which callers must test before using it as an index.
int ComponentOfCode(std::string_view code) {
    for (int k = 0; k < CofComponentCount; ++k)
        if (EqualNoCase(code, ComponentCodes[k])) return k;
    return -1;
}

// Offsets count from Pl2BlendBase, not from the start of the file. Effect 0 and values not listed
// share the first table.
std::uint32_t BlendTableOffset(int drawEffect) {
    switch (drawEffect) {
        case 1: return 65536;
        case 2: return 131072;
        case 3: return 196608;
        case 4: return 262144;
        case 5: return 327680;
        case 6: return 360448;
        default: return 0;
    }
}

// Packs the four layer bytes into one number, shadow lowest and drawEffect highest: shadow 1 and
// blended 1 with the others 0 give 0x00010001.
std::uint32_t CofLayer::Flags() const {
    return static_cast<std::uint32_t>(shadow) | (static_cast<std::uint32_t>(selectable) << 8) |
           (static_cast<std::uint32_t>(blended) << 16) | (static_cast<std::uint32_t>(drawEffect) << 24);
}

// The class ends at the first zero byte, or fills the whole array when there is none. The view
// points into this layer and must not outlive it.
std::string_view CofLayer::WeaponClass() const {
    const auto end = std::find(weaponClass.begin(), weaponClass.end(), '\0');
    return {weaponClass.data(), static_cast<std::size_t>(end - weaponClass.begin())};
}

// A null pointer counts as no data whatever size says, and Parse then reports the file as too
// short.
CofFile::CofFile(std::string_view gamePath, const std::uint8_t* bytes, std::uint32_t size)
    : path_(gamePath), data_(bytes ? std::span<const std::uint8_t>(bytes, size) : std::span<const std::uint8_t>()) {
    Parse();
}

CofFile::~CofFile() = default;

// damage_ keeps the first reason while faults_ collects them all. The copy into damage_ must come
// before reason is moved away. Passing true for composable leaves composable_ as it is; it does
// not set it.
void CofFile::Report(std::string reason, bool composable) {
    if (damage_.empty()) damage_ = reason;
    if (!composable) composable_ = false;
    faults_.push_back(Fault{FaultKind::Damaged, "COF", path_, std::move(reason)});
}

void CofFile::Parse() {
    ByteReader in(data_);
    header_.layers = in.U8();
    header_.frames = in.U8();
    header_.directions = in.U8();
    header_.version = in.U8();
    // One read for the four bytes: read one at a time, GCC 12 warns (wrongly)
    // of a write past the array.
    const std::uint32_t fourBytes = in.U32();
    for (std::size_t i = 0; i < header_.bytes.size(); ++i)
        header_.bytes[i] = static_cast<std::int8_t>(fourBytes >> (8 * i));
    for (std::int32_t& v : header_.values) v = in.I32();
    header_.speed = in.U16();
    header_.unknown = in.U16();
    // One test covers all the header reads above. The half-read header is cleared so that no later
    // loop runs on its counts.
    if (!in.Ok()) {
        header_ = {};
        return Report(Format("it holds %zu bytes, fewer than the %u of a COF header", data_.size(), CofHeaderSize),
                      false);
    }
    // Keeps the counts as the file states them, since those in header_ may be set to 0 just below.
    fileHeader_ = header_;
    const std::uint64_t layerBytes = std::uint64_t{CofLayerSize} * header_.layers;
    // One byte per layer, for each frame of each direction: 16 directions, 8 frames and 10 layers
    // take 1280 bytes.
    const std::uint64_t orderBytes = std::uint64_t{header_.directions} * header_.frames * header_.layers;
    const std::uint64_t needed = CofHeaderSize + layerBytes + header_.frames + orderBytes;
    if (needed > data_.size()) {
        // The message needs the stated counts, so they are copied before being zeroed. With zero
        // counts DrawOrder answers -1 to everything and the frame loops do not run.
        const CofHeader counts = header_;
        header_.layers = header_.frames = header_.directions = 0;
        return Report(Format("its %u layers, %u frames and %u directions need %llu bytes, but it holds %zu",
                             counts.layers, counts.frames, counts.directions, static_cast<unsigned long long>(needed),
                             data_.size()),
                      false);
    }
    layers_.resize(header_.layers);
    for (CofLayer& layer : layers_) {
        layer.component = in.U8();
        layer.shadow = in.U8();
        layer.selectable = in.U8();
        layer.blended = in.U8();
        layer.drawEffect = in.U8();
        for (char& c : layer.weaponClass) c = static_cast<char>(in.U8());
    }
    frameBytes_ = in.Bytes(header_.frames);
    drawOrder_ = in.Bytes(static_cast<std::size_t>(orderBytes));

    // Comes before the layer limit, so that a COF with too many layers still has its token, mode
    // and root, and before the loop that hands out weaponClass_.
    TakeName();
    if (header_.layers > CofMaxLayers)
        return Report(Format("it has %u layers, more than the %d that can be composed", header_.layers, CofMaxLayers),
                      false);
    // Problems found from here on are reported without taking this back: a layer or draw order
    // entry with a bad component is skipped and the rest is still drawn.
    composable_ = true;

    for (int k = 0; k < CofComponentCount; ++k) {
        // Components without a layer of their own get the class from the file name; the loop below
        // replaces it for those that have one.
        componentClasses_[k] = weaponClass_;
        componentUsed_[k] = false;
    }
    for (std::size_t i = 0; i < layers_.size(); ++i) {
        const CofLayer& layer = layers_[i];
        if (layer.component >= CofComponentCount) {
            Report(Format("layer %zu names component %u, above %d", i, layer.component, CofComponentCount - 1), true);
            continue;
        }
        componentClasses_[layer.component] = std::string(layer.WeaponClass());
        componentUsed_[layer.component] = true;
    }
    // One fault is enough for the whole list. The bad entries stay in it, and Component answers
    // null for them, so nothing is drawn.
    for (std::uint8_t k : drawOrder_)
        if (k >= CofComponentCount) {
            Report(Format("its draw order names component %u, above %d", k, CofComponentCount - 1), true);
            break;
        }
}

// Takes token, mode, class and root folder from the path alone. "root\AB\COF\ABNUHTH.cof" gives
// AB, NU, HTH and "root".
void CofFile::TakeName() {
    std::size_t slash = path_.size();
    while (slash > 0 && !IsSeparator(path_[slash - 1])) --slash;
    const std::string_view name = std::string_view(path_).substr(slash);
    auto part = [&](std::size_t from, std::size_t length) {
        // substr throws when it starts past the end, so a name that is too short gives empty parts
        // instead.
        return std::string(from < name.size() ? name.substr(from, length) : std::string_view());
    };
    // The name is token (2 letters), mode (2) and class (3), then the dot.
    token_ = part(0, 2);
    mode_ = part(2, 2);
    weaponClass_ = part(4, 3);
    // A name of another length is a warning: the parts are used as cut, and composable_ is not
    // affected.
    if (name.size() <= 7 || name[7] != '.')
        faults_.push_back(Fault{FaultKind::BadInput, "COF", path_, "its name is not 7 characters before the dot",
                                FaultSeverity::Warning, FaultMessage::CofNameLength});
    // The folder holding the token folders: "\TT\COF" comes off the COF's folder.
    const std::size_t folder = slash > 0 ? slash - 1 : 0;
    // In "root\AB\COF" the folder is 11 characters long, and taking off the 7 of "\AB\COF" leaves
    // "root". A path without that much folder gives an empty root.
    root_ = path_.substr(0, folder >= 7 ? folder - 7 : 0);
}

void CofFile::UnloadComponents() {
    for (int k = 0; k < CofComponentCount; ++k) {
        // The DccFile was given a pointer into componentFiles_[k], so it goes before those bytes
        // do.
        components_[k].reset();
        componentFiles_[k] = {};
        componentMissing_[k] = false;
        blended_[k] = false;
        drawEffect_[k] = 0;
    }
    missingComponents_ = false;
}

// The path last looked for, kept after unloading. It has the .DCC ending even when the .DC6 was
// the one loaded.
std::string CofFile::ComponentPath(int k) const {
    return k >= 0 && k < CofComponentCount ? componentPaths_[k] : std::string();
}

std::string CofFile::ComponentClass(int k) const {
    return k >= 0 && k < CofComponentCount ? componentClasses_[k] : std::string();
}

// Replaces whatever was loaded. The list holds faults of files that were found; a file that is not
// there is noted in componentMissing_ instead.
FaultList CofFile::LoadComponents(const CofVariants& variants, const GameFileSource& files) {
    UnloadComponents();
    FaultList faults;
    if (!composable_) return faults;
    for (const CofLayer& layer : layers_)
        if (layer.component < CofComponentCount) LoadComponent(layer, variants[layer.component], files, faults);
    return faults;
}

void CofFile::LoadComponent(const CofLayer& layer, const std::string& variant, const GameFileSource& files,
                            FaultList& faults) {
    const int k = layer.component;
    // A second layer of the same component draws the one already loaded.
    if (k >= CofComponentCount || components_[k] || componentMissing_[k]) return;
    const std::string code(ComponentCode(k));
    // For root "root", token AB, component HD, variant Lit, mode NU and class HTH this gives
    // "root\AB\HD\ABHDLitNUHTH".
    const std::string stem = root_ + "\\" + token_ + "\\" + code + "\\" + token_ + code + variant + mode_ +
                             std::string(layer.WeaponClass());
    componentPaths_[k] = stem + ".DCC";
    // "None" leaves the component out.
    if (variant != NoVariant) {
        // The DC6 is asked for when there is no DCC to fetch; a DCC that is there but damaged does
        // not fall back to it.
        if (auto dcc = files.Fetch(componentPaths_[k])) {
            // The bytes must be in their final place before the DccFile is made from their
            // address.
            componentFiles_[k] = std::move(*dcc);
            components_[k].reset(new DccFile(componentPaths_[k], componentFiles_[k].data(),
                                             static_cast<std::uint32_t>(componentFiles_[k].size()), 0));
            if (auto fault = components_[k]->FileFault()) faults.push_back(std::move(*fault));
            // Decoding slot 0 now brings damage to light while loading. Notes milder than an error
            // are dropped.
            DccDecodeNotes notes = components_[k]->DecodeDirection(0, 0, 0);
            if (notes.fault && notes.fault->severity == FaultSeverity::Error) faults.push_back(std::move(*notes.fault));
        } else if (const std::string dc6 = stem + ".DC6"; auto bytes = files.Fetch(dc6)) {
            componentFiles_[k] = std::move(*bytes);
            components_[k].reset(new DccFile(dc6, componentFiles_[k].data(),
                                             static_cast<std::uint32_t>(componentFiles_[k].size()), 1));
        }
    }
    // A component left out with "None" is counted as missing here too, which also stops a second
    // layer of it from trying again.
    if (!components_[k]) {
        componentMissing_[k] = true;
        missingComponents_ = true;
        return;
    }
    // Blending is kept per component, so a further layer of the same component is drawn the way
    // this first one says.
    blended_[k] = layer.blended != 0;
    drawEffect_[k] = layer.drawEffect;
}

const DccFile* CofFile::Component(int k) const {
    return k >= 0 && k < CofComponentCount ? components_[k].get() : nullptr;
}

// Spreads the COF's directions over 32 slots, so components with different direction counts can be
// asked alike: with 8 directions, direction 3 is slot 3 * 32 / 8 = 12.
int CofFile::SlotOf(int displayDirection) const {
    if (header_.directions == 0 || displayDirection < 0) return 0;
    return (displayDirection * 32 / header_.directions) % 32;
}

// Decodes one slot in every loaded component and gathers the errors. A direction the COF does not
// have changes nothing and returns an empty list.
FaultList CofFile::SetCofDirection(int displayDirection, int reload) {
    FaultList faults;
    if (!composable_ || displayDirection < 0 || displayDirection >= header_.directions) return faults;
    const int slot = SlotOf(displayDirection);
    for (const std::unique_ptr<DccFile>& component : components_) {
        if (!component) continue;
        DccDecodeNotes notes = component->DecodeDirection(slot, reload, 0);
        if (notes.fault && notes.fault->severity == FaultSeverity::Error) faults.push_back(std::move(*notes.fault));
    }
    return faults;
}

int CofFile::DrawOrder(int displayDirection, int frame, int i) const {
    if (displayDirection < 0 || displayDirection >= header_.directions || frame < 0 || frame >= header_.frames ||
        i < 0 || i >= header_.layers)
        return -1;
    // The list runs by direction, then frame, then layer. With 8 frames of 10 layers, direction 2,
    // frame 3, layer 4 is at (3 + 2 * 8) * 10 + 4 = 194.
    const std::size_t n =
        (static_cast<std::size_t>(frame) + static_cast<std::size_t>(displayDirection) * header_.frames) *
            header_.layers +
        i;
    return n < drawOrder_.size() ? drawOrder_[n] : -1;
}

// Finds the DC6 and frame number that show a component. An empty result means that it has nothing
// to draw here, be it not loaded, without this slot or with too few frames; callers test dc6 for
// null.
CofFile::LayerFrame CofFile::LayerFrameOf(int component, int displayDirection, int frame) const {
    const DccFile* c = Component(component);
    if (!c || frame < 0 || frame >= c->GetFramesPerDirection()) return {};
    const int slot = SlotOf(displayDirection);
    const Dc6File* dc6 = c->GetDirectionDc6(slot);
    if (!dc6) return {};
    if (!c->WrapsDc6()) return frame < dc6->GetFrameCount() ? LayerFrame{dc6, frame} : LayerFrame{};
    // A DC6 holds all its directions: the frame sits in the slot's direction.
    const int fd = c->FileDirectionOf(slot);
    if (fd < 0 || fd >= dc6->GetDirectionCount()) return {};
    // With 10 frames per direction, frame 3 of file direction 2 is number 23. The product is taken
    // in 64 bits because the counts come from the file.
    const std::int64_t n = static_cast<std::int64_t>(dc6->GetFramesPerDirection()) * fd + frame;
    return n < dc6->GetFrameCount() ? LayerFrame{dc6, static_cast<int>(n)} : LayerFrame{};
}

// Computes the box of each frame and the one around them all, for one direction. Earlier results
// are cleared first, so a COF that cannot be composed is left with empty ones.
void CofFile::ComputeCofBounds(int displayDirection) {
    bounds_ = {};
    frameBoxes_.assign(header_.frames, CofBox{});
    if (!composable_) return;
    for (int f = 0; f < header_.frames; ++f) {
        CofBox& box = frameBoxes_[f];
        for (int i = 0; i < header_.layers; ++i) {
            const LayerFrame layer = LayerFrameOf(DrawOrder(displayDirection, f, i), displayDirection, f);
            if (!layer.dc6) continue;
            const Dc6FrameHeader h = layer.dc6->GetFrameHeader(layer.frame);
            // A frame's top value is the row just below its lowest one. With top 5, height 20,
            // left -3 and width 10 the box covers rows -15 to 4 and columns -3 to 6, edges
            // included. Sums are made in 64 bits and clamped, since header values may be extreme.
            const std::int64_t top = std::int64_t{h.top} - h.height;
            const std::int64_t right = std::int64_t{h.left} + h.width - 1;
            Widen(box, {h.left, static_cast<int>(std::clamp<std::int64_t>(top, INT32_MIN, INT32_MAX)),
                        static_cast<int>(std::clamp<std::int64_t>(right, INT32_MIN, INT32_MAX)),
                        static_cast<int>(std::max<std::int64_t>(std::int64_t{h.top} - 1, INT32_MIN))});
        }
        // A frame without any drawable layer must not pull the overall box towards its unset
        // sides.
        if (!box.Empty()) Widen(bounds_, box);
    }
}

CofBox CofFile::FrameBox(int frame) const {
    return frame >= 0 && static_cast<std::size_t>(frame) < frameBoxes_.size() ? frameBoxes_[frame] : CofBox{};
}

// Draws the layers in the order the COF gives for this direction and frame, later ones over
// earlier ones. (x, y) is the origin the frame offsets count from, not the top-left corner.
void CofFile::DrawCofFrame(DibBitmap& target, int displayDirection, int frame, int x, int y,
                           const DrawingColors& colors) const {
    if (!composable_) return;
    for (int i = 0; i < header_.layers; ++i) {
        const int k = DrawOrder(displayDirection, frame, i);
        const LayerFrame layer = LayerFrameOf(k, displayDirection, frame);
        if (!layer.dc6) continue;
        const Dc6FrameHeader h = layer.dc6->GetFrameHeader(layer.frame);
        const std::int64_t left = std::int64_t{x} + h.left;
        const std::int64_t top = std::int64_t{y} + h.top - h.height;
        // Far outside any bitmap: nothing to draw.
        if (left < INT32_MIN || left > INT32_MAX || top < INT32_MIN || top > INT32_MAX) continue;
        // k is a valid index here, because LayerFrameOf gives a DC6 just for loaded components.
        if (blended_[k]) {
            if (const std::optional<BlendTable> table = BlendTableFor(drawEffect_[k], colors.blendPl2)) {
                BlitDc6FrameBlended(*layer.dc6, target, layer.frame, static_cast<int>(left), static_cast<int>(top),
                                    *table, colors.entries);
                // Skips the plain drawing below, which would cover the blended pixels. A blended
                // layer without a table falls through to it.
                continue;
            }
        }
        BlitThroughMap(*layer.dc6, target, layer.frame, static_cast<int>(left), static_cast<int>(top), colors);
    }
}

}  // namespace kq
