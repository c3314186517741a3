/*
 * Keeps texts in a doubly linked chain in the order they were appended. Only the head is stored,
 * so Append and TextAt walk from the front.
 */
#include "ui/string_list.h"

namespace kq {

StringList::~StringList() { Clear(); }

bool StringList::Append(std::string_view text) {
    auto* node = new Node;
    if (!node) return false;
    node->text = CopyText(text);
    if (!node->text) {
        delete node;
        return false;
    }
    if (!first_) {
        first_ = node;
    } else {
        Node* last = first_;
        while (last->next) last = last->next;
        last->next = node;
        node->previous = last;
    }
    ++count_;
    return true;
}

void StringList::Clear() {
    Node* node = first_;
    while (node) {
        Node* next = node->next;
        delete node;
        node = next;
    }
    first_ = nullptr;
    count_ = 0;
}

const char* StringList::TextAt(int index) const {
    if (index < 0) return nullptr;
    const Node* node = first_;
    // Steps index times: 2 ends on the third node, and an index equal to count_ ends on null.
    for (; node && index > 0; --index) node = node->next;
    return node ? node->text.get() : nullptr;
}

}  // namespace kq
