// Regular expressions over single-character terminals: the parsed tree and
// its text. Concatenation, "|", "*", "+", "?", parentheses, the empty symbol
// (default "#") for the empty chain and "∅" for the empty language; blanks
// are ignored. The tree is a flat array, children before their parents, so
// that every walk over it is a loop, not a recursion.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace chaingen {

// The symbol that stands for the empty language.
inline constexpr char32_t kEmptyLanguageSymbol = U'∅';

enum class RegexKind {
  kEmptyChain,     // ε
  kEmptyLanguage,  // ∅
  kSymbol,
  kConcat,    // left right
  kUnion,     // left | right
  kStar,      // left*
  kPlus,      // left+
  kOptional,  // left?
};

struct RegexNode {
  RegexKind kind = RegexKind::kEmptyChain;
  char32_t symbol = 0;     // kSymbol
  std::uint32_t left = 0;  // operand(s), node indices below this node's
  std::uint32_t right = 0;
  std::size_t position = 0;  // where it starts in the text, from 1 (code points)
};

struct Regex {
  std::vector<RegexNode> nodes;  // children before parents, each node with one parent
  std::uint32_t root = 0;
  std::string emptySymbol = "#";
  // The distinct symbols, in code point order.
  std::vector<char32_t> symbols() const;
};

struct RegexParseResult {
  std::optional<Regex> regex;
  std::string message;  // "ожидалась «)» в позиции 7"
  std::size_t position = 0;
};

RegexParseResult parseRegex(std::string_view text, std::string_view emptySymbol = "#");

// The expression as text with the fewest parentheses (precedence: star, then
// concatenation, then union).
std::string regexText(const Regex& regex);
// The text of every node's subexpression, by node index (for the steps of a
// small expression: the texts cost the size times the depth).
std::vector<std::string> subexpressionTexts(const Regex& regex);

}  // namespace chaingen
