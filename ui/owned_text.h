#pragma once
// A zero-terminated copy of a text held through the counting allocator, for
// the titles and list entries the window classes own.
#include <cstring>
#include <memory>
#include <string_view>

#include "platform/memory.h"

namespace kq {

using OwnedText = std::unique_ptr<char[], MemFreeDeleter>;

// Null when the allocation fails.
inline OwnedText CopyText(std::string_view text) {
    OwnedText copy(static_cast<char*>(MemAlloc(text.size() + 1)));
    if (copy) {
        std::memcpy(copy.get(), text.data(), text.size());
        copy[text.size()] = '\0';
    }
    return copy;
}

}  // namespace kq
