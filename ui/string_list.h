#pragma once
// An owned list of texts (the palette lists, the COF viewer's names): a
// doubly linked chain of nodes, each with its own copy of the text.
#include <string_view>

#include "platform/memory.h"
#include "ui/owned_text.h"

namespace kq {

class StringList : public Counted {
public:
    StringList() = default;
    // Clears the list.
    ~StringList();
    StringList(const StringList&) = delete;
    StringList& operator=(const StringList&) = delete;

    // Copies the text and links it after the last node; false (and nothing
    // added) when memory runs out.
    bool Append(std::string_view text);
    // Frees every node and its text.
    void Clear();
    // Null past the end.
    const char* TextAt(int index) const;
    int Count() const { return count_; }

private:
    struct Node : Counted {
        Node* next = nullptr;
        Node* previous = nullptr;
        OwnedText text;
    };

    Node* first_ = nullptr;
    int count_ = 0;
};

}  // namespace kq
