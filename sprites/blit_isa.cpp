/*
 * Decides which instruction set the sprite drawing uses. The processor is examined once, giving a
 * list of usable paths from narrowest to widest. The QUILLET_ISA environment variable may pick one
 * of them, and the outcome is kept for the life of the process. BlitIsaChoice reports a bad
 * setting as a fault, while ActiveBlitIsa always yields a path to draw with.
 */
#include "sprites/blit_isa.h"

#include "sprites/blit_isa_choice.h"

#include <algorithm>
#include <cstdlib>

namespace kq {

namespace {

// Indexed by the value of BlitIsa, and ParseBlitIsa casts the index back, so the order must match
// the enumerators.
constexpr std::array<std::string_view, 4> Names = {"plain", "avx2", "avx512", "avx512vbmi"};

struct Processor {
    bool avx2 = false;
    bool avx512 = false;  // F, BW, VL and BMI2: what the AVX-512 path uses
    bool vbmi = false;
    std::array<BlitIsa, 4> usable{};
    // Starts at 1 because plain always fills the first slot.
    std::size_t usableCount = 1;
};

const Processor& Detect() {
    static const Processor detected = [] {
        Processor p;
#if defined(__x86_64__) || defined(__i386__)
        __builtin_cpu_init();
        p.avx2 = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi2");
        // Each level requires the one before it. That keeps usable in ascending order without
        // gaps, which DetectedBlitIsa and ProcessorRuns rely on.
        p.avx512 = p.avx2 && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                   __builtin_cpu_supports("avx512vl");
        p.vbmi = p.avx512 && __builtin_cpu_supports("avx512vbmi");
#endif
        p.usable[0] = BlitIsa::Plain;
        if (p.avx2) p.usable[p.usableCount++] = BlitIsa::Avx2;
        if (p.avx512) p.usable[p.usableCount++] = BlitIsa::Avx512;
        if (p.vbmi) p.usable[p.usableCount++] = BlitIsa::Avx512Vbmi;
        return p;
    }();
    return detected;
}

std::string UsableList(std::span<const BlitIsa> usable) {
    std::string list;
    for (BlitIsa isa : usable) {
        if (!list.empty()) list += ", ";
        list += BlitIsaName(isa);
    }
    return list;
}

}  // namespace

std::string_view BlitIsaName(BlitIsa isa) { return Names[static_cast<std::size_t>(isa)]; }

// Matches exactly, case included: "AVX2" gives nullopt.
std::optional<BlitIsa> ParseBlitIsa(std::string_view name) {
    for (std::size_t i = 0; i < Names.size(); ++i)
        if (Names[i] == name) return static_cast<BlitIsa>(i);
    return std::nullopt;
}

BlitIsa DetectedBlitIsa() {
    const Processor& p = Detect();
    return p.usable[p.usableCount - 1];
}

std::span<const BlitIsa> UsableBlitIsas() {
    const Processor& p = Detect();
    return {p.usable.data(), p.usableCount};
}

bool ProcessorRuns(BlitIsa isa) { return isa <= DetectedBlitIsa(); }

// Names the first missing level from the bottom up; empty when the processor can run isa.
std::string MissingForBlitIsa(BlitIsa isa) {
    const Processor& p = Detect();
    if (isa >= BlitIsa::Avx2 && !p.avx2) return "AVX2";
    if (isa >= BlitIsa::Avx512 && !p.avx512) return "AVX-512BW";
    if (isa >= BlitIsa::Avx512Vbmi && !p.vbmi) return "AVX-512 VBMI";
    return {};
}

// Depends only on its arguments. usable must be in ascending order, as its last entry is the
// default; an empty list falls back to plain.
Result<BlitIsa> ChooseBlitIsa(const char* value, std::span<const BlitIsa> usable, std::string (*missing)(BlitIsa)) {
    const BlitIsa widest = usable.empty() ? BlitIsa::Plain : usable.back();
    if (value == nullptr || *value == '\0') return widest;
    const std::string_view name(value);
    const std::optional<BlitIsa> isa = ParseBlitIsa(name);
    if (!isa)
        return Fault{FaultKind::BadInput, {}, "QUILLET_ISA",
                     "'" + std::string(name) + "' is no drawing path; it takes plain, avx2, avx512 or avx512vbmi"};
    // Asking for avx512 where only plain and avx2 run gives a fault naming AVX-512BW as missing
    // and listing "plain, avx2".
    if (std::find(usable.begin(), usable.end(), *isa) == usable.end()) {
        const std::string lacking = missing ? missing(*isa) : std::string();
        return Fault{FaultKind::BadInput, {}, "QUILLET_ISA",
                     "this processor cannot draw with " + std::string(name) +
                         (lacking.empty() ? std::string() : " (it has no " + lacking + ")") + "; it runs " +
                         UsableList(usable)};
    }
    return *isa;
}

const Result<BlitIsa>& BlitIsaChoice() {
    // Read on the first call only; later changes to the variable have no effect.
    static const Result<BlitIsa> choice = ChooseBlitIsa(std::getenv("QUILLET_ISA"), UsableBlitIsas(), MissingForBlitIsa);
    return choice;
}

BlitIsa ActiveBlitIsa() {
    // A rejected setting falls back to the widest detected path, so callers wanting to report the
    // fault must ask BlitIsaChoice.
    static const BlitIsa active = BlitIsaChoice() ? *BlitIsaChoice() : DetectedBlitIsa();
    return active;
}

}  // namespace kq
