/*
 * Sorts a list of game paths by the COF component each belongs to, comparing fixed character
 * positions behind the COF's folder prefix, and reports a COF whose layers found no component at
 * all.
 */
#include "sprites/cof_component_files.h"

#include "platform/ascii_case.h"

namespace kq {

namespace {

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && EqualNoCase(text.substr(0, prefix.size()), prefix);
}

}  // namespace

std::string CofComponentPrefix(const CofFile& cof) { return cof.Root() + "\\" + cof.Token() + "\\"; }

CofComponentFiles FindCofComponentFiles(const CofFile& cof, std::span<const std::string> names) {
    CofComponentFiles found;
    const std::string prefix = CofComponentPrefix(cof);
    for (const std::string& name : names) {
        if (!StartsWithNoCase(name, prefix)) continue;
        const std::string_view p = std::string_view(name).substr(prefix.size());
        // Behind the prefix the component code is at 0, the variant at 7, the mode at 10 and the
        // class at 12, which makes 15 characters. The length test also keeps the substr calls
        // below from throwing on a short name.
        if (StartsWithNoCase(p, "CO") || p.size() < 15) continue;
        const int k = ComponentOfCode(p.substr(0, 2));
        if (k < 0) continue;
        // The class is compared with that of this component, since the layers of one COF may
        // differ in it.
        if (!EqualNoCase(p.substr(10, 2), cof.Mode()) || !EqualNoCase(p.substr(12, 3), cof.ComponentClass(k))) continue;
        found.variants[k].emplace_back(p.substr(7, 3));
        found.paths.push_back(name);
    }
    return found;
}

std::optional<Fault> NoComponentFault(const CofFile& cof) {
    std::string firstMissing;
    for (int k = 0; k < CofComponentCount; ++k) {
        if (!cof.ComponentUsed(k)) continue;
        // One loaded component is enough for the composite to draw something, so the search ends
        // without a fault.
        if (cof.Component(k)) return std::nullopt;
        if (firstMissing.empty()) firstMissing = cof.ComponentPath(k);
    }
    if (firstMissing.empty()) return std::nullopt;
    // Not a missing name (the COF itself is there): a composite that cannot
    // be drawn.
    return Fault{.kind = FaultKind::Unsupported,
                 .format = "COF",
                 .file = cof.Path(),
                 .detail = "none of its components was found (the first looked for: " + firstMissing + ")"};
}

}  // namespace kq
