#pragma once
// The component files of a COF among a list of game paths: for each
// component the variants there are of the COF's token and mode in the weapon
// class the COF gives that component, and the paths of those files.
#include <array>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/fault.h"
#include "sprites/cof_file.h"

namespace kq {

struct CofComponentFiles {
    // Per component the three-letter variants, in the order of the names.
    std::array<std::vector<std::string>, CofComponentCount> variants;
    // The game paths of the files found, in the same order.
    std::vector<std::string> paths;
};

// The folder prefix ("root\TT\") every component path of the COF starts with.
std::string CofComponentPrefix(const CofFile& cof);

// Names of the form prefix + CC\TTCCVVVMMKKK.ext: CC a component code, VVV
// the variant, MM the COF's mode and KKK the weapon class the COF gives
// the component (letter case ignored). The COF folder ("CO..."),
// names too short for that form and names outside the prefix are passed over.
CofComponentFiles FindCofComponentFiles(const CofFile& cof, std::span<const std::string> names);

// An error naming the COF when it has layers but not one of their
// components was found: such a composite would draw nothing. nullopt when
// a component is loaded or the COF has no layers.
std::optional<Fault> NoComponentFault(const CofFile& cof);

}  // namespace kq
