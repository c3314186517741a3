#pragma once
// A COF file: an animation composed at run time from up to 16 component
// sprites. For every direction and frame it gives the order in which the
// component layers are drawn, and per layer whether it is blended. The
// components are fetched from a game-file source as DCC files, else DC6 files,
// at paths made from the COF's own path, its name and the chosen variants.
//
// The file is checked before anything points into it:
// - the 28-byte header, the layer records, the frame bytes and the draw
//   order (directions x frames x layers bytes) lie inside the file;
// - at most 16 layers are composed: a file with more is reported and
//   composes nothing;
// - a layer or a draw-order entry naming a component above 15 is reported
//   once and left out; the other layers still draw.
// A file whose tables run past its end is reported ("Error", naming the
// file) and has no layers, frames or directions.
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "archive/game_file_source.h"
#include "platform/fault.h"
#include "platform/memory.h"
#include "sprites/dcc_file.h"
#include "sprites/dib_bitmap.h"
#include "sprites/drawing_colors.h"

namespace kq {

inline constexpr int CofMaxLayers = 16;
inline constexpr int CofComponentCount = 16;
inline constexpr std::uint32_t CofHeaderSize = 28;
inline constexpr std::uint32_t CofLayerSize = 9;
// Start values of a box that holds no layer yet.
inline constexpr int CofBoxStart = 32000;

// offset size field
//   0     1   Layers:   layers L
//   1     1   Frames:   frames per direction F
//   2     1   Dirs:     directions D
//   3     1   Vers:     shown only
//   4   4 x 1           signed bytes, shown only
//   8   4 x 4           signed 32-bit values, shown only
//  24     2   Speed:    animation speed, 256 = one frame per 40 ms
//  26     2   Unk:      shown only
struct CofHeader {
    std::uint8_t layers = 0;
    std::uint8_t frames = 0;
    std::uint8_t directions = 0;
    std::uint8_t version = 0;
    std::array<std::int8_t, 4> bytes{};
    std::array<std::int32_t, 4> values{};
    std::uint16_t speed = 0;
    std::uint16_t unknown = 0;
};

// offset size field
//   0     1   component number 0..15
//   1     1   flag byte, shown only   (shadow)
//   2     1   flag byte, shown only   (selectable)
//   3     1   blended: drawn through a blend table when nonzero
//   4     1   draw effect: which blend table
//   5     4   weapon class: three letters and a zero
struct CofLayer {
    std::uint8_t component = 0;
    std::uint8_t shadow = 0;
    std::uint8_t selectable = 0;
    std::uint8_t blended = 0;
    std::uint8_t drawEffect = 0;
    std::array<char, 4> weaponClass{};

    // Bytes 1..4 read as one little-endian value ("Layer Flags").
    std::uint32_t Flags() const;
    // The weapon class up to its zero (at most 4 letters).
    std::string_view WeaponClass() const;
};

// Inclusive; top is the box's top row.
struct CofBox {
    int left = CofBoxStart;
    int top = CofBoxStart;
    int right = -CofBoxStart;
    int bottom = -CofBoxStart;

    bool Empty() const { return left > right || top > bottom; }
    bool operator==(const CofBox&) const = default;
};

// "HD", "TR", "LG", "RA", "LA", "RH", "LH", "SH", "S1" .. "S8"; "??" for a
// number outside 0..15.
std::string_view ComponentCode(int component);
// The component of a two-letter code (any case), -1 for none.
int ComponentOfCode(std::string_view code);

// The variant each component is drawn with, by component number.
using CofVariants = std::array<std::string, CofComponentCount>;
// "Lit" for components 0..4, empty for the others: the choice at start.
CofVariants StartingCofVariants();
// The variant name that leaves a component out.
inline constexpr std::string_view NoVariant = "None";

// Offset of a draw effect's table in a .pl2; 0 for the effects without one.
std::uint32_t BlendTableOffset(int drawEffect);

class CofFile : public Counted {
public:
    // Parses; does not load components. The bytes stay the caller's and must
    // outlive the object.
    CofFile(std::string_view gamePath, const std::uint8_t* bytes, std::uint32_t size);
    ~CofFile();
    CofFile(const CofFile&) = delete;
    CofFile& operator=(const CofFile&) = delete;

    // (Re)loads the DCC, else the DC6, of every layer's component from
    // `files`, with the given variants; each DCC decodes angle slot 0. The
    // damage found in a component (its file, or slot 0) is handed back for
    // the caller to say; the component is still drawn as far as it can be.
    FaultList LoadComponents(const CofVariants& variants, const GameFileSource& files);
    // Decodes display direction d's angle slot in every loaded DCC component;
    // the damage a decoding found is handed back.
    FaultList SetCofDirection(int displayDirection, int reload);
    // The frame boxes of display direction d and their union, the bounds.
    void ComputeCofBounds(int displayDirection);
    // Every layer of the frame, in draw order, each placed by its own offsets
    // from (x, y). Blended layers go through the draw effect's table of the
    // colours' blend .pl2 (the chosen one, else act 1's), the others through
    // their sprite map.
    void DrawCofFrame(DibBitmap& target, int displayDirection, int frame, int x, int y,
                      const DrawingColors& colors) const;

    // The angle slot (0..31) of display direction d; 0 without directions.
    int SlotOf(int displayDirection) const;
    // The draw-order entry i of direction d, frame f: a component number, or
    // -1 outside the file's counts.
    int DrawOrder(int displayDirection, int frame, int i) const;
    // The DC6 and its absolute frame number that layer `component` draws for
    // display direction d, frame f; {null, -1} when there is none.
    struct LayerFrame {
        const Dc6File* dc6 = nullptr;
        int frame = -1;
    };
    LayerFrame LayerFrameOf(int component, int displayDirection, int frame) const;

    // False for a file with more than 16 layers or damaged tables: nothing
    // is loaded, bounded or drawn.
    bool Composable() const { return composable_; }
    // The counts composed: 0 when the file's tables run past its end.
    int GetLayerCount() const { return header_.layers; }
    int GetFrameCount() const { return header_.frames; }
    int GetDirectionCount() const { return header_.directions; }
    int GetSpeed() const { return header_.speed; }
    // The header as the file holds it, for showing.
    const CofHeader& Header() const { return fileHeader_; }
    // The layer records the file holds (none when they run past its end).
    std::span<const CofLayer> Layers() const { return layers_; }
    std::span<const std::uint8_t> FrameBytes() const { return frameBytes_; }

    const std::string& Token() const { return token_; }
    const std::string& Mode() const { return mode_; }
    const std::string& WeaponClass() const { return weaponClass_; }
    // The folder that holds the token folders.
    const std::string& Root() const { return root_; }

    bool ComponentUsed(int k) const { return k >= 0 && k < CofComponentCount && componentUsed_[k]; }
    // The weapon class the file gives component k: its layer's, else the
    // class in the file's name; empty outside 0..15.
    std::string ComponentClass(int k) const;
    // The loaded component, or null.
    const DccFile* Component(int k) const;
    // The game path a used component was looked for at (its DCC form).
    std::string ComponentPath(int k) const;
    // A used component found neither as DCC nor as DC6.
    bool ComponentMissing(int k) const { return k >= 0 && k < CofComponentCount && componentMissing_[k]; }
    bool MissingComponents() const { return missingComponents_; }
    bool Blended(int k) const { return k >= 0 && k < CofComponentCount && blended_[k]; }
    int DrawEffect(int k) const { return k >= 0 && k < CofComponentCount ? drawEffect_[k] : 0; }

    // Of the last ComputeCofBounds; an empty box for a frame without layers.
    CofBox FrameBox(int frame) const;
    const CofBox& Bounds() const { return bounds_; }

    const std::string& Path() const { return path_; }
    // Why the file was found damaged or is not composed; empty when not.
    const std::string& Damage() const { return damage_; }
    // Every fault found in reading, in order, for the caller to say: each
    // damage, and a name that is not token, mode and class (a warning).
    const FaultList& Faults() const { return faults_; }

private:
    void Parse();
    void TakeName();
    void Report(std::string reason, bool composable);
    void UnloadComponents();
    void LoadComponent(const CofLayer& layer, const std::string& variant, const GameFileSource& files,
                       FaultList& faults);

    std::string path_;
    std::span<const std::uint8_t> data_;
    FaultList faults_;
    CofHeader header_;
    CofHeader fileHeader_;
    CountedVector<CofLayer> layers_;
    std::span<const std::uint8_t> frameBytes_;
    std::span<const std::uint8_t> drawOrder_;
    bool composable_ = false;
    std::string token_, mode_, weaponClass_, root_;

    std::array<std::unique_ptr<DccFile>, CofComponentCount> components_{};
    std::array<std::vector<std::uint8_t>, CofComponentCount> componentFiles_{};
    std::array<std::string, CofComponentCount> componentPaths_{};
    std::array<bool, CofComponentCount> componentUsed_{};
    std::array<std::string, CofComponentCount> componentClasses_{};
    std::array<bool, CofComponentCount> componentMissing_{};
    std::array<bool, CofComponentCount> blended_{};
    std::array<int, CofComponentCount> drawEffect_{};
    bool missingComponents_ = false;

    CountedVector<CofBox> frameBoxes_;
    CofBox bounds_;
    std::string damage_;
};

}  // namespace kq
