// The lenient integer reading of the length and depth fields.
#include "grammar/core/int_conversion.h"

#include <gtest/gtest.h>

#include "tests/param_rows.h"

namespace chaingen {
namespace {

using param_rows::PrintTo;  // rows print as their names

// Runs a table of texts through parseFieldInt and fieldIntOr and expects the two to agree. A row
// with a number must give that number from both; a row with std::nullopt must be refused by the
// first and give the fallback 0 from the second. The rows go from decimal forms and their limits
// to the hex prefixes, where eight significant digits fill all 32 bits, so "$FFFFFFFF" reads as
// -1.
struct Case {
  const char* name;
  const char* text;
  // std::nullopt marks a text that must be refused, which is different from a text that reads as
  // 0.
  std::optional<std::int32_t> value;
};

class FieldIntTest : public testing::TestWithParam<Case> {};

TEST_P(FieldIntTest, ReadsExactlyTheAcceptedForms) {
  const Case& c = GetParam();
  EXPECT_EQ(parseFieldInt(c.text), c.value) << "text: [" << c.text << "]";
  // With 0 as the fallback, "0" and "" give the same result here, so the check above is the one
  // that tells them apart.
  EXPECT_EQ(fieldIntOr(c.text, 0), c.value.value_or(0)) << "text: [" << c.text << "]";
}

// The row names become part of the test names, so a new row needs a name that is unique in this
// table and has no spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(
    Forms, FieldIntTest,
    testing::Values(
        Case{"plain", "10", 10}, Case{"leading_spaces", "   7", 7}, Case{"plus", "+5", 5},
        Case{"minus", "-3", -3}, Case{"zero", "0", 0}, Case{"leading_zeros", "0005", 5},
        Case{"int_max", "2147483647", 2147483647}, Case{"int_min", "-2147483648", INT32_MIN},
        Case{"above_int_max", "2147483648", std::nullopt},
        Case{"below_int_min", "-2147483649", std::nullopt},
        Case{"huge", "99999999999999999999", std::nullopt}, Case{"empty", "", std::nullopt},
        Case{"spaces_only", "   ", std::nullopt}, Case{"letter", "x", std::nullopt},
        Case{"trailing_space", "5 ", std::nullopt}, Case{"leading_tab", "\t5", std::nullopt},
        Case{"sign_then_space", "- 5", std::nullopt}, Case{"sign_alone", "-", std::nullopt},
        Case{"double_sign", "+-5", std::nullopt}, Case{"digits_then_letter", "12a", std::nullopt},
        Case{"dollar_hex", "$1F", 31}, Case{"x_hex", "x10", 16}, Case{"upper_x_hex", "X10", 16},
        Case{"0x_hex", "0xff", 255}, Case{"0X_hex", "0XFF", 255},
        Case{"eight_f_is_minus_one", "$FFFFFFFF", -1},
        Case{"leading_zeros_do_not_count", "$000000000001", 1},
        Case{"nine_significant_digits", "$100000000", std::nullopt},
        Case{"prefix_alone", "$", std::nullopt}, Case{"0x_alone", "0x", std::nullopt},
        Case{"sign_before_hex", "-$10", std::nullopt}, Case{"bad_hex_digit", "$1G", std::nullopt},
        Case{"spaces_before_hex", "  $a", 10}),
    [](const testing::TestParamInfo<Case>& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace chaingen
