// Parsing a regular expression with an explicit stack of open parentheses
// (no recursion, however deep the nesting), and writing one back.
#include "grammar/automata/regex.h"

#include <algorithm>

#include "grammar/automata/messages.h"
#include "grammar/core/text.h"

namespace chaingen {

namespace msg = automata_messages;

namespace {

// Marks "no node yet"; 0 cannot serve, since it is the index of the first node.
inline constexpr std::uint32_t kNone = 0xFFFFFFFF;

// One parenthesis level: the union so far, the concatenation so far, and the
// last operand, which a postfix operator still applies to.
struct Level {
  std::uint32_t alternatives = kNone;
  std::uint32_t sequence = kNone;
  std::uint32_t last = kNone;
  std::size_t open = 0;  // the position of its "(", 0 for the whole text
};

// Builds the tree in one pass and is used for one text, because `parse` moves the regex out at the
// end. In "ab*|c", a waits in `last`; b moves it to `sequence` and takes its place; "*" wraps b
// alone; "|" joins a with b* and stores the result in `alternatives`; the end of the text adds c
// by a union node.
class Parser {
 public:
  explicit Parser(std::string_view emptySymbol) {
    regex_.emptySymbol = std::string(emptySymbol);
    const std::u32string decoded = decodeUtf8(emptySymbol);
    // An empty symbol that is not exactly one character leaves `empty_` at kEpsilon32, a value
    // above the Unicode range, so no character of the text is read as the empty chain.
    empty_ = decoded.size() == 1 ? decoded[0] : kEpsilon32;
  }

  RegexParseResult parse(std::string_view text) {
    const std::u32string symbols = decodeUtf8(text);
    levels_.push_back({});
    for (std::size_t i = 0; i < symbols.size(); ++i) {
      // Positions count from 1. When `step` returns false, `fault_` already holds the message and
      // no regex.
      if (!step(symbols[i], i + 1)) return fault_;
    }
    // Faults at the end of the text point one past the last character. The open levels are checked
    // first: "(a" reports the missing parenthesis at position 3, where closing at once would end
    // the inner level and take it for the whole text.
    const std::size_t end = symbols.size() + 1;
    if (levels_.size() > 1) return fail(msg::expectedAt("«)»", end), end);
    if (!close(end)) return fault_;
    regex_.root = levels_.back().alternatives;
    RegexParseResult result;
    result.regex = std::move(regex_);
    return result;
  }

 private:
  static constexpr char32_t kEpsilon32 = 0xFFFFFFFF;

  // A parent needs its children's indices as arguments, so the children are always in the array
  // before it.
  std::uint32_t add(RegexKind kind, std::size_t position, std::uint32_t left = 0,
                    std::uint32_t right = 0, char32_t symbol = 0) {
    regex_.nodes.push_back({kind, symbol, left, right, position});
    return static_cast<std::uint32_t>(regex_.nodes.size() - 1);
  }

  // Leaves the fault in `fault_` as well as returning it; the functions that return bool drop the
  // returned copy and count on the stored one.
  RegexParseResult fail(std::string message, std::size_t position) {
    fault_.message = std::move(message);
    fault_.position = position;
    return fault_;
  }

  // The previous operand is joined to the sequence before the new one takes its place, so that a
  // postfix operator that follows reaches only the new one.
  void operand(std::uint32_t node) {
    Level& level = levels_.back();
    flush(level);
    level.last = node;
  }

  void flush(Level& level) {
    if (level.last == kNone) return;
    // Concatenation nests to the left: "abc" becomes (ab)c. The joined node takes the position of
    // its leftmost part.
    level.sequence = level.sequence == kNone
                         ? level.last
                         : add(RegexKind::kConcat, regex_.nodes[level.sequence].position,
                               level.sequence, level.last);
    level.last = kNone;
  }

  // Ends the current alternative at `position`; false when it is empty.
  bool endAlternative(std::size_t position) {
    Level& level = levels_.back();
    flush(level);
    // No operand since the last "|" or "(" is a fault, so "", "a|", "|a", "a||b" and "()" are all
    // refused.
    if (level.sequence == kNone) {
      fail(msg::operandExpectedAt(position), position);
      return false;
    }
    level.alternatives = level.alternatives == kNone
                             ? level.sequence
                             : add(RegexKind::kUnion, regex_.nodes[level.alternatives].position,
                                   level.alternatives, level.sequence);
    // The next alternative starts with an empty sequence; `flush` has already cleared `last`.
    level.sequence = kNone;
    return true;
  }

  // A ")" or the end of the text finishes the last alternative just as "|" does; after success
  // `alternatives` holds a node.
  bool close(std::size_t position) { return endAlternative(position); }

  bool step(char32_t symbol, std::size_t position) {
    switch (symbol) {
      case U' ':
      case U'\t':
        return true;
      case U'(':
        levels_.push_back({kNone, kNone, kNone, position});
        return true;
      case U')': {
        // The outermost level has no "(" and must stay on the stack, as the rest of the parser
        // reads levels_.back().
        if (levels_.size() == 1) {
          fail(msg::unexpectedAt(")", position), position);
          return false;
        }
        if (!close(position)) return false;
        // The level is copied before it is popped. Its whole union then becomes one operand of the
        // level outside, so the star in "(ab)*" applies to the group.
        const Level done = levels_.back();
        levels_.pop_back();
        operand(done.alternatives);
        return true;
      }
      case U'|':
        return endAlternative(position);
      case U'*':
      case U'+':
      case U'?': {
        Level& level = levels_.back();
        // `last` is empty at the start of a level and after "|", so "*a", "(*a)" and "a|*" are
        // faults.
        if (level.last == kNone) {
          fail(msg::operandExpectedAt(position), position);
          return false;
        }
        const RegexKind kind = symbol == U'*'   ? RegexKind::kStar
                               : symbol == U'+' ? RegexKind::kPlus
                                                : RegexKind::kOptional;
        // The result stays in `last`, so postfix operators stack: "a*?" is the optional of the
        // star of a.
        level.last = add(kind, regex_.nodes[level.last].position, level.last);
        return true;
      }
      default:
        break;
    }
    // The characters of the switch never get here, so an operator cannot be a symbol. The empty
    // symbol is compared first and wins if it is also the sign of the empty language.
    if (symbol == empty_) {
      operand(add(RegexKind::kEmptyChain, position));
    } else if (symbol == kEmptyLanguageSymbol) {
      operand(add(RegexKind::kEmptyLanguage, position));
    } else {
      operand(add(RegexKind::kSymbol, position, 0, 0, symbol));
    }
    return true;
  }

  Regex regex_;
  char32_t empty_ = kEpsilon32;
  std::vector<Level> levels_;
  RegexParseResult fault_;
};

// How tightly a node binds: union, concatenation, postfix, operand.
int precedence(RegexKind kind) {
  // Only the order of the numbers matters: `nodeTexts` compares them with the least binding that
  // each place in a parent allows.
  switch (kind) {
    case RegexKind::kUnion:
      return 0;
    case RegexKind::kConcat:
      return 1;
    case RegexKind::kStar:
    case RegexKind::kPlus:
    case RegexKind::kOptional:
      return 2;
    default:
      return 3;
  }
}

}  // namespace

std::vector<char32_t> Regex::symbols() const {
  std::vector<char32_t> out;
  for (const RegexNode& node : nodes) {
    if (node.kind == RegexKind::kSymbol) out.push_back(node.symbol);
  }
  // Sorting brings equal symbols together, which `unique` needs to drop the repeats.
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

RegexParseResult parseRegex(std::string_view text, std::string_view emptySymbol) {
  return Parser(emptySymbol).parse(text);
}

namespace {

// Children come before parents and each node has one parent, so each node's
// text is made once and, unless `keep`, moved into its parent's.
std::vector<std::string> nodeTexts(const Regex& regex, bool keep) {
  std::vector<std::string> texts(regex.nodes.size());
  auto wrapped = [&](std::uint32_t child, int atLeast) {
    // Moving empties the child's slot for later use, which is harmless only because no second
    // parent will ask for it.
    std::string text = keep ? texts[child] : std::move(texts[child]);
    // A child that binds more loosely than its place allows gets parentheses: a union (0) inside a
    // concatenation (1) gives "(a|b)c", while a star (2) under "?" (2) gives "a*?". A right-nested
    // concatenation is written without them too, so a(bc) prints as "abc".
    if (precedence(regex.nodes[child].kind) < atLeast) return "(" + text + ")";
    return text;
  };
  // Going up by index finds both operands' texts ready; nodes beyond the root are not needed.
  for (std::uint32_t i = 0; i <= regex.root; ++i) {
    const RegexNode& node = regex.nodes[i];
    switch (node.kind) {
      case RegexKind::kEmptyChain:
        texts[i] = regex.emptySymbol;
        break;
      case RegexKind::kEmptyLanguage:
        texts[i] = "∅";
        break;
      case RegexKind::kSymbol:
        appendUtf8(texts[i], node.symbol);
        break;
      case RegexKind::kConcat:
        texts[i] = wrapped(node.left, 1) + wrapped(node.right, 1);
        break;
      case RegexKind::kUnion:
        texts[i] = wrapped(node.left, 0) + "|" + wrapped(node.right, 0);
        break;
      case RegexKind::kStar:
        texts[i] = wrapped(node.left, 2) + "*";
        break;
      case RegexKind::kPlus:
        texts[i] = wrapped(node.left, 2) + "+";
        break;
      case RegexKind::kOptional:
        texts[i] = wrapped(node.left, 2) + "?";
        break;
    }
  }
  return texts;
}

}  // namespace

std::string regexText(const Regex& regex) {
  // A default Regex has root 0 but no nodes, so it must be caught before the root is indexed.
  if (regex.nodes.empty()) return "∅";
  return std::move(nodeTexts(regex, false)[regex.root]);
}

std::vector<std::string> subexpressionTexts(const Regex& regex) { return nodeTexts(regex, true); }

}  // namespace chaingen
