#include "archive/huffman.h"

#include <array>
#include <cstddef>
#include <utility>

#include "archive/compression_tables.h"

namespace kq {
namespace {

constexpr std::array<const std::array<std::uint16_t, 256>*, 9> WeightTables = {
    &HuffmanWeights0, &HuffmanWeights1, &HuffmanWeights2, &HuffmanWeights3, &HuffmanWeights4,
    &HuffmanWeights5, &HuffmanWeights6, &HuffmanWeights7, &HuffmanWeights8};

constexpr int EndSymbol = 256;
constexpr int NewByteSymbol = 257;
constexpr int SymbolCount = 258;
// 258 leaves and 257 inner items; enough as long as every byte enters the
// tree at most once.
constexpr int MaxItems = 515;
constexpr int QuickBits = 7;
constexpr int QuickSize = 1 << QuickBits;

using ItemIndex = std::int16_t;
constexpr ItemIndex None = -1;

struct Item {
  std::uint32_t weight;
  std::int16_t symbol;
  ItemIndex parent;
  // For an inner item its back child; the other child is the item directly in
  // front of that one in the weight list. None for a leaf.
  ItemIndex child;
  ItemIndex front;  // heavier neighbour in the weight list
  ItemIndex back;   // lighter neighbour
};

// A cached decode of 7 lookahead bits, valid while its version matches the
// tree's: a symbol when bitCount <= 7, else the item reached after 7 bits.
struct QuickEntry {
  std::uint32_t version;
  std::uint32_t bitCount;
  std::int16_t value;
};

class BitReader {
 public:
  explicit BitReader(std::span<const std::uint8_t> bytes) : bytes_(bytes), bitCount_(bytes.size() * 8) {}

  // The next 7 bits, first bit as bit 0; bits past the end read as 0. They
  // lie in the byte at the position and the one after it; the source ends at
  // a byte's end, so a byte past it is all bits past the end.
  std::uint32_t Peek7() const {
    const std::size_t at = position_ / 8;
    const std::uint32_t low = at < bytes_.size() ? bytes_[at] : 0;
    const std::uint32_t high = at + 1 < bytes_.size() ? bytes_[at + 1] : 0;
    return ((low | high << 8) >> (position_ % 8)) & ((1u << QuickBits) - 1);
  }
  bool Skip(std::size_t n) {
    if (bitCount_ - position_ < n) {
      return false;
    }
    position_ += n;
    return true;
  }
  bool Read(std::size_t n, std::uint32_t& value) {
    if (bitCount_ - position_ < n) {
      return false;
    }
    value = 0;
    for (std::size_t i = 0; i < n; ++i) {
      value |= static_cast<std::uint32_t>(BitAt(position_ + i)) << i;
    }
    position_ += n;
    return true;
  }

 private:
  int BitAt(std::size_t bit) const { return (bytes_[bit / 8] >> (bit % 8)) & 1; }

  std::span<const std::uint8_t> bytes_;
  std::size_t bitCount_;
  std::size_t position_ = 0;
};

class HuffmanTree {
 public:
  explicit HuffmanTree(const std::array<std::uint16_t, 256>& weights);

  ItemIndex Root() const { return front_; }
  const Item& operator[](ItemIndex i) const { return items_[i]; }
  ItemIndex LeafOf(int symbol) const { return leafOf_[symbol]; }
  std::uint32_t Version() const { return version_; }
  bool CanInsert() const { return itemCount_ + 2 <= MaxItems; }

  void Insert(int byte);
  void IncreaseWeights(ItemIndex x);

 private:
  ItemIndex NewItem(int symbol, std::uint32_t weight);
  void Unlink(ItemIndex i);
  void PushFront(ItemIndex i);
  void PushBack(ItemIndex i);
  void InsertBehind(ItemIndex i, ItemIndex anchor);
  void InsertInFront(ItemIndex i, ItemIndex anchor);
  void SwapPlaces(ItemIndex x, ItemIndex inFront);
  // Moves item i (at the front of the list) to just behind the first item
  // from `from` toward the front whose weight is at least i's.
  void Settle(ItemIndex i, ItemIndex from);

  std::array<Item, MaxItems> items_;
  int itemCount_ = 0;
  ItemIndex front_ = None;
  ItemIndex back_ = None;
  std::array<ItemIndex, SymbolCount> leafOf_;
  std::uint32_t version_ = 1;
};

HuffmanTree::HuffmanTree(const std::array<std::uint16_t, 256>& weights) {
  leafOf_.fill(None);
  std::uint32_t max = 0;
  for (int byte = 0; byte < 256; ++byte) {
    const std::uint32_t weight = weights[byte];
    if (weight == 0) {
      continue;
    }
    const ItemIndex leaf = NewItem(byte, weight);
    leafOf_[byte] = leaf;
    PushFront(leaf);
    if (weight >= max) {
      max = weight;
    } else {
      Settle(leaf, back_);
    }
  }
  for (int symbol : {EndSymbol, NewByteSymbol}) {
    const ItemIndex leaf = NewItem(symbol, 1);
    leafOf_[symbol] = leaf;
    PushBack(leaf);
  }
  // Pair the two lightest items from the back up until one item is left.
  ItemIndex c1 = back_;
  while (items_[c1].front != None) {
    const ItemIndex c2 = items_[c1].front;
    const ItemIndex inner = NewItem(0, items_[c1].weight + items_[c2].weight);
    items_[inner].child = c1;
    items_[c1].parent = inner;
    items_[c2].parent = inner;
    PushFront(inner);
    if (items_[inner].weight >= max) {
      max = items_[inner].weight;
    } else {
      Settle(inner, items_[c2].front);
    }
    c1 = items_[c2].front;
  }
}

ItemIndex HuffmanTree::NewItem(int symbol, std::uint32_t weight) {
  const auto i = static_cast<ItemIndex>(itemCount_++);
  items_[i] = Item{weight, static_cast<std::int16_t>(symbol), None, None, None, None};
  return i;
}

void HuffmanTree::Unlink(ItemIndex i) {
  Item& item = items_[i];
  (item.front != None ? items_[item.front].back : front_) = item.back;
  (item.back != None ? items_[item.back].front : back_) = item.front;
  item.front = item.back = None;
}

void HuffmanTree::PushFront(ItemIndex i) {
  items_[i].front = None;
  items_[i].back = front_;
  (front_ != None ? items_[front_].front : back_) = i;
  front_ = i;
}

void HuffmanTree::PushBack(ItemIndex i) {
  items_[i].back = None;
  items_[i].front = back_;
  (back_ != None ? items_[back_].back : front_) = i;
  back_ = i;
}

void HuffmanTree::InsertBehind(ItemIndex i, ItemIndex anchor) {
  const ItemIndex next = items_[anchor].back;
  items_[i].front = anchor;
  items_[i].back = next;
  items_[anchor].back = i;
  (next != None ? items_[next].front : back_) = i;
}

void HuffmanTree::InsertInFront(ItemIndex i, ItemIndex anchor) {
  const ItemIndex previous = items_[anchor].front;
  items_[i].back = anchor;
  items_[i].front = previous;
  items_[anchor].front = i;
  (previous != None ? items_[previous].back : front_) = i;
}

void HuffmanTree::Settle(ItemIndex i, ItemIndex from) {
  const std::uint32_t weight = items_[i].weight;
  ItemIndex anchor = from;
  while (anchor != None && items_[anchor].weight < weight) {
    anchor = items_[anchor].front;
  }
  // The list is ordered and i was put at the front only because a heavier
  // item exists, so the walk stops at an item other than i.
  if (anchor != None && anchor != i) {
    Unlink(i);
    InsertBehind(i, anchor);
  }
}

// Exchanges the list places of x and an item somewhere in front of it.
void HuffmanTree::SwapPlaces(ItemIndex x, ItemIndex inFront) {
  const ItemIndex afterFront = items_[inFront].back;
  if (afterFront == x) {
    Unlink(x);
    InsertInFront(x, inFront);
    return;
  }
  const ItemIndex beforeX = items_[x].front;
  Unlink(x);
  InsertInFront(x, afterFront);
  Unlink(inFront);
  InsertBehind(inFront, beforeX);
}

void HuffmanTree::Insert(int byte) {
  const ItemIndex p = back_;
  const int oldSymbol = items_[p].symbol;
  const ItemIndex a = NewItem(oldSymbol, items_[p].weight);
  items_[a].parent = p;
  PushBack(a);
  leafOf_[oldSymbol] = a;
  const ItemIndex b = NewItem(byte, 0);
  items_[b].parent = p;
  PushBack(b);
  leafOf_[byte] = b;
  items_[p].child = b;
  // p stops being a leaf, so cached decodes ending at p go stale. The weight
  // increase invalidates them: p is the lightest item, there are always two
  // items of weight 1 (256 and 257 are never counted up), so p, raised to 2,
  // always changes places with the one in front of it.
  IncreaseWeights(b);
}

void HuffmanTree::IncreaseWeights(ItemIndex x) {
  while (x != None) {
    const std::uint32_t weight = ++items_[x].weight;
    ItemIndex y = x;
    while (items_[y].front != None && items_[items_[y].front].weight < weight) {
      y = items_[y].front;
    }
    if (y != x) {
      SwapPlaces(x, y);
      const ItemIndex px = items_[x].parent;
      const ItemIndex py = items_[y].parent;
      const bool xWasChild = px != None && items_[px].child == x;
      const bool yWasChild = py != None && items_[py].child == y;
      if (xWasChild) {
        items_[px].child = y;
      }
      if (yWasChild) {
        items_[py].child = x;
      }
      std::swap(items_[x].parent, items_[y].parent);
      ++version_;
    }
    x = items_[x].parent;
  }
}

class Decoder {
 public:
  Decoder(const HuffmanTree& tree, BitReader& bits) : tree_(tree), bits_(bits) {
    for (QuickEntry& entry : quick_) {
      entry.version = 0;
    }
  }

  // The next symbol, or -1 when the source ends inside its code.
  int NextSymbol();

 private:
  // Walks down from item, one bit per step, to a leaf; depth counts the steps
  // (already `depth` before), item7 receives the item after the 7th step.
  int Walk(ItemIndex item, std::uint32_t& depth, ItemIndex& item7);

  const HuffmanTree& tree_;
  BitReader& bits_;
  std::array<QuickEntry, QuickSize> quick_;
};

int Decoder::Walk(ItemIndex item, std::uint32_t& depth, ItemIndex& item7) {
  while (tree_[item].child != None) {
    std::uint32_t bit;
    if (!bits_.Read(1, bit)) {
      return -1;
    }
    item = tree_[item].child;
    if (bit != 0) {
      item = tree_[item].front;
    }
    if (++depth == QuickBits) {
      item7 = item;
    }
  }
  return tree_[item].symbol;
}

int Decoder::NextSymbol() {
  const std::uint32_t k = bits_.Peek7();
  const QuickEntry& entry = quick_[k];
  std::uint32_t depth = 0;
  ItemIndex item7 = None;
  if (entry.version == tree_.Version()) {
    if (entry.bitCount <= QuickBits) {
      return bits_.Skip(entry.bitCount) ? entry.value : -1;
    }
    if (!bits_.Skip(QuickBits)) {
      return -1;
    }
    depth = QuickBits;
    return Walk(entry.value, depth, item7);
  }
  const int symbol = Walk(tree_.Root(), depth, item7);
  if (symbol < 0) {
    return symbol;
  }
  if (depth > QuickBits) {
    quick_[k] = QuickEntry{tree_.Version(), depth, item7};
  } else {
    for (std::uint32_t j = k & ((1u << depth) - 1); j < QuickSize; j += 1u << depth) {
      quick_[j] = QuickEntry{tree_.Version(), depth, static_cast<std::int16_t>(symbol)};
    }
  }
  return symbol;
}

}  // namespace

std::uint32_t HuffmanDecode(std::span<const std::uint8_t> source, std::span<std::uint8_t> destination) {
  if (destination.empty()) {
    return 0;
  }
  BitReader bits(source);
  std::uint32_t type;
  if (!bits.Read(8, type) || type >= WeightTables.size()) {
    return 0;
  }
  HuffmanTree tree(*WeightTables[type]);
  const bool adaptive = type == 0;
  Decoder decoder(tree, bits);

  std::size_t written = 0;
  for (;;) {
    int symbol = decoder.NextSymbol();
    if (symbol < 0) {
      break;
    }
    if (symbol == NewByteSymbol) {
      std::uint32_t byte;
      // A byte that is already in the tree cannot be inserted again (it would
      // leave two leaves for one symbol and overrun the item room): damage.
      if (!bits.Read(8, byte) || tree.LeafOf(static_cast<int>(byte)) != None || !tree.CanInsert()) {
        break;
      }
      tree.Insert(static_cast<int>(byte));
      if (!adaptive) {
        tree.IncreaseWeights(tree.LeafOf(static_cast<int>(byte)));
      }
      symbol = static_cast<int>(byte);
    }
    if (symbol == EndSymbol) {
      break;
    }
    destination[written++] = static_cast<std::uint8_t>(symbol);
    if (written == destination.size()) {
      break;
    }
    if (adaptive) {
      tree.IncreaseWeights(tree.LeafOf(symbol));
    }
  }
  return static_cast<std::uint32_t>(written);
}

}  // namespace kq
