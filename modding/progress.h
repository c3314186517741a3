#pragma once
// How far a long archive write has come, for whoever shows it (a terminal
// line, a progress bar). Called after each file with the files done and the
// files in all; may be empty.
#include <cstddef>
#include <functional>

namespace kq {

using WriteProgress = std::function<void(std::size_t done, std::size_t total)>;

}  // namespace kq
