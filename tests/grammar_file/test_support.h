// Helpers shared by the grammar file tests: printable byte strings and the
// check of what reading a grammar's lines left behind.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "grammar/core/grammar_state.h"
#include "grammar/generation/generation_run.h"
#include "grammar_file/grammar_file.h"

namespace chaingen::test {

// Bytes with line ends, control and non-ASCII bytes escaped, in quotes.
inline std::string printable(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out = "\"";
  for (char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\r') {
      out += "\\r";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20 || byte >= 0x7F) {
      out += "\\x";
      out += kHex[byte >> 4];
      out += kHex[byte & 0xF];
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// Lines (strings or views) as {"a", "b"}.
template <class Line>
std::string printable(const std::vector<Line>& lines) {
  std::string out = "{";
  for (std::size_t i = 0; i < lines.size(); ++i) out += (i ? ", " : "") + printable(lines[i]);
  return out + "}";
}

// The state a load starts from, so that a field the file does not set is
// seen to keep its old value.
inline constexpr std::string_view kOldNonterminals = "old-VN";
inline constexpr std::string_view kOldTerminals = "old-VT";
inline constexpr std::string_view kOldStart = "old-S0";

inline GrammarState oldState() {
  GrammarState state;
  state.Nonterminals = kOldNonterminals;
  state.Terminals = kOldTerminals;
  state.StartSymbol = kOldStart;
  state.EmptySymbol = "#";
  state.MaxChainLength = 5;
  state.MaxDepth = 10;
  return state;
}

// What a load should leave: the three fields, the filled rule rows from row 1
// on (every later row empty), and whether it stopped at a bad rule line.
// Built as Expected().vn("SA").rules({{"S", "a"}}).stopsAtBadLine().
struct Expected {
  std::string nonterminals{kOldNonterminals};
  std::string terminals{kOldTerminals};
  std::string start{kOldStart};
  std::vector<RuleRow> rows;
  bool badRuleLine = false;

  Expected& vn(std::string value) {
    nonterminals = std::move(value);
    return *this;
  }
  Expected& vt(std::string value) {
    terminals = std::move(value);
    return *this;
  }
  Expected& s0(std::string value) {
    start = std::move(value);
    return *this;
  }
  Expected& rules(std::vector<RuleRow> value) {
    rows = std::move(value);
    return *this;
  }
  Expected& stopsAtBadLine() {
    badRuleLine = true;
    return *this;
  }
};

inline const std::vector<std::string> kSampleLines = {"VN=SA", "VT=ab", "S0=S", "S=aA",
                                                      "S=bS",  "A=aA",  "A=a"};

inline Expected sampleGrammar() {
  return Expected().vn("SA").vt("ab").s0("S").rules(
      {{"S", "aA"}, {"S", "bS"}, {"A", "aA"}, {"A", "a"}});
}

inline void expectLoaded(const LoadedRules& loaded, const GrammarState& state,
                         const Expected& expected) {
  EXPECT_EQ(state.Nonterminals, expected.nonterminals);
  EXPECT_EQ(state.Terminals, expected.terminals);
  EXPECT_EQ(state.StartSymbol, expected.start);
  // A load never touches the fields a grammar file does not hold.
  EXPECT_EQ(state.EmptySymbol, "#");
  EXPECT_EQ(state.MaxChainLength, 5);
  EXPECT_EQ(state.MaxDepth, 10);

  ASSERT_EQ(loaded.rows.size(), static_cast<std::size_t>(kRuleRows));
  for (std::size_t i = 0; i < loaded.rows.size(); ++i) {
    const RuleRow want = i < expected.rows.size() ? expected.rows[i] : RuleRow{};
    EXPECT_EQ(printable(loaded.rows[i].left), printable(want.left)) << "row " << i + 1;
    EXPECT_EQ(printable(loaded.rows[i].right), printable(want.right)) << "row " << i + 1;
  }

  if (expected.badRuleLine) {
    EXPECT_EQ(loaded.error.value_or("(no error)"),
              "Ошибка в правиле, отсутствует символ = после нетерминального символа");
  } else {
    EXPECT_EQ(loaded.error.value_or("(no error)"), "(no error)");
  }
}

// A fresh directory for each test, removed afterwards.
class TempDir {
 public:
  TempDir() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "grammar_file_test.XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
  }

  // Writes `bytes` to a file in the directory and returns its path.
  std::string write(const std::string& name, const std::string& bytes) const {
    const std::filesystem::path file = path_ / name;
    std::ofstream(file, std::ios::binary) << bytes;
    return file.string();
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace chaingen::test
