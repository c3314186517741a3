#pragma once
// The drawing path QUILLET_ISA asks for (sprites/blit_isa.h), or the fault
// that refuses it. The programs ask for BlitIsaChoice before they start and
// stop with its fault (exit 2).
#include <span>
#include <string>

#include "platform/fault.h"
#include "sprites/blit_isa.h"

namespace kq {

// The path a value of QUILLET_ISA chooses (null or empty: the widest usable
// one, the last of `usable`), or why it is refused; `missing`, when given,
// names what the processor lacks for a path not in `usable`.
Result<BlitIsa> ChooseBlitIsa(const char* value, std::span<const BlitIsa> usable,
                              std::string (*missing)(BlitIsa) = nullptr);
// ChooseBlitIsa of this process's QUILLET_ISA and processor, decided once.
const Result<BlitIsa>& BlitIsaChoice();

}  // namespace kq
