#pragma once
// Which instruction set draws sprite frames. The widest the processor runs is
// used unless QUILLET_ISA names another: plain, avx2, avx512 (AVX-512BW) or
// avx512vbmi (AVX-512BW with VBMI). The variable is read once, the first time
// a frame is drawn or the choice is asked for (sprites/blit_isa_choice.h); a
// name that is no path, or a path this processor cannot run, is refused with
// a fault the programs show before they start, and drawing then keeps to the
// widest path the processor runs, so no instruction it lacks is reached.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace kq {

// Each path includes the ones before it.
enum class BlitIsa : std::uint8_t { Plain, Avx2, Avx512, Avx512Vbmi };

inline constexpr std::array<BlitIsa, 4> AllBlitIsas = {BlitIsa::Plain, BlitIsa::Avx2, BlitIsa::Avx512,
                                                       BlitIsa::Avx512Vbmi};

// "plain", "avx2", "avx512", "avx512vbmi": the names QUILLET_ISA takes.
std::string_view BlitIsaName(BlitIsa isa);
std::optional<BlitIsa> ParseBlitIsa(std::string_view name);

// The widest path this processor runs.
BlitIsa DetectedBlitIsa();
// Plain, and the others up to DetectedBlitIsa, in that order.
std::span<const BlitIsa> UsableBlitIsas();
bool ProcessorRuns(BlitIsa isa);
// What the processor lacks for the path ("AVX-512BW"), empty when it runs it.
std::string MissingForBlitIsa(BlitIsa isa);

// The path the drawing routines that do not name one use: BlitIsaChoice, or
// the widest usable path when the choice was refused.
BlitIsa ActiveBlitIsa();

}  // namespace kq
