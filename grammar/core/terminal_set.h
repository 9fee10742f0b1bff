// A set of terminal columns as a bit set: the terminals by their index (in
// the parsing room, in the terminal alphabet, end of input the last column).
// FIRST and FOLLOW of the grammar facts and every lookahead set of the
// parsing room is one of these.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace chaingen {

class TerminalSet {
 public:
  TerminalSet() = default;
  explicit TerminalSet(std::size_t columns) : words_((columns + 63) / 64, 0) {}

  bool contains(std::size_t column) const {
    return (words_[column / 64] >> (column % 64) & 1u) != 0;
  }
  // True when the column was not there before.
  bool insert(std::size_t column) {
    std::uint64_t& word = words_[column / 64];
    const std::uint64_t bit = std::uint64_t{1} << (column % 64);
    const bool added = (word & bit) == 0;
    word |= bit;
    return added;
  }
  // True when something was added.
  bool unite(const TerminalSet& other) { return uniteWords(other.words_.data()); }
  bool uniteWords(const std::uint64_t* other) {
    std::uint64_t added = 0;
    for (std::size_t w = 0; w < words_.size(); ++w) {
      added |= other[w] & ~words_[w];
      words_[w] |= other[w];
    }
    return added != 0;
  }
  bool empty() const {
    for (const std::uint64_t word : words_) {
      if (word != 0) return false;
    }
    return true;
  }
  bool intersects(const TerminalSet& other) const {
    for (std::size_t w = 0; w < words_.size(); ++w) {
      if ((words_[w] & other.words_[w]) != 0) return true;
    }
    return false;
  }
  void clear() { std::fill(words_.begin(), words_.end(), 0); }
  std::size_t size() const {
    std::size_t count = 0;
    for (const std::uint64_t word : words_) count += static_cast<std::size_t>(std::popcount(word));
    return count;
  }
  // The columns, in increasing order.
  template <class F>
  void forEach(F f) const {
    for (std::size_t w = 0; w < words_.size(); ++w) {
      for (std::uint64_t word = words_[w]; word != 0; word &= word - 1) {
        f(w * 64 + static_cast<std::size_t>(std::countr_zero(word)));
      }
    }
  }
  std::vector<std::size_t> columns() const {
    std::vector<std::size_t> out;
    forEach([&out](std::size_t c) { out.push_back(c); });
    return out;
  }
  const std::vector<std::uint64_t>& words() const { return words_; }
  std::vector<std::uint64_t>& words() { return words_; }
  friend bool operator==(const TerminalSet&, const TerminalSet&) = default;

 private:
  std::vector<std::uint64_t> words_;
};

}  // namespace chaingen
