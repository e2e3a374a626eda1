// The text helpers: number reading, checked 16-bit arithmetic, and filling a page's
// placeholders in one pass, so that what a value brings in is never replaced.
#include "common/text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>

#include "support/numeric_locale.h"

namespace {

using common::checked_add_i16;
using common::leading_number;
using common::round_to_i16;
using common::round_to_i32;

// The number at the start of a text, in both locales: the decimal mark is "." whatever the
// desktop's, and an exponent is written with E or D, in either case.
class LeadingNumber : public fakes::UnderNumericLocale {};

TEST_P(LeadingNumber, ReadsTheNumberAtTheStart) {
    struct Case {
        const char* text;
        double value;
    } cases[] = {
        {"42", 42},
        {"-42", -42},
        {"+7", 7},
        {"1.5", 1.5},
        {"-.5", -0.5},
        {"3.", 3},
        {"12E3", 12000},
        {"12e3", 12000},
        {"1.5D2", 150},
        {"1.5d2", 150},
        {"25D-2", 0.25},
        {"2E+3", 2000},
        {"-4d+1", -40},
        // Blanks, tabs and line ends inside the number are skipped, before the exponent too.
        {"  1 2 3", 123},
        {"- 1 2 . 5", -12.5},
        {"3\t4\r\n5", 345},
        {"1 E 2", 100},
        {"1D 1 2", 1e12},
        // It ends at the first character that cannot continue it.
        {"1,5", 1},
        {"1.2.3", 1.2},
        {"12abc", 12},
        {"7E", 7},
        {"7D-", 7},
        {"7Ex", 7},
        {"5F3", 5},
        // No number at the start: 0.
        {"", 0},
        {"abc", 0},
        {".", 0},
        {"-", 0},
        {"--1", 0},
        {"E5", 0},
        {"D5", 0},
        {"x12", 0},
        {"１２", 0},  // full-width digits are no digits
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.text + "\"");
        EXPECT_DOUBLE_EQ(leading_number(c.text), c.value);
    }
    // Past a double's range the exponent gives an infinity, not a wrapped number.
    EXPECT_TRUE(std::isinf(leading_number("1D999")));
    EXPECT_EQ(leading_number("1E-999"), 0.0);
}

INSTANTIATE_TEST_SUITE_P(Locales, LeadingNumber, fakes::kNumericLocales, fakes::numeric_locale_name);

TEST(Rounding, HalvesGoToTheEvenNeighbourAndTheRangeIsChecked) {
    struct Case {
        double value;
        int32_t rounded;
    } cases[] = {
        {0.5, 0}, {1.5, 2}, {2.5, 2}, {-0.5, 0}, {-1.5, -2}, {-2.5, -2}, {2.4999, 2}, {2.5001, 3},
        {32767.0, 32767}, {32767.4, 32767}, {-32768.0, -32768}, {-32768.5, -32768},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_NO_THROW(EXPECT_EQ(round_to_i16(c.value), c.rounded));
        EXPECT_NO_THROW(EXPECT_EQ(round_to_i32(c.value), c.rounded));
    }
    for (double outside : std::initializer_list<double>{32767.5, 32768.0, -32768.6, -32769.0, INFINITY, -INFINITY, NAN}) {
        SCOPED_TRACE(outside);
        EXPECT_THROW(round_to_i16(outside), std::overflow_error);
    }
    EXPECT_EQ(round_to_i32(2147483647.0), INT32_MAX);
    EXPECT_EQ(round_to_i32(-2147483648.0), INT32_MIN);
    EXPECT_EQ(round_to_i32(-2147483648.5), INT32_MIN);
    for (double outside : std::initializer_list<double>{2147483647.5, 2147483648.0, -2147483648.6, INFINITY, NAN}) {
        SCOPED_TRACE(outside);
        EXPECT_THROW(round_to_i32(outside), std::overflow_error);
    }
}

// A score is a signed 16-bit number: a sum reaches 32767 and -32768 and goes no further.
TEST(CheckedSum, StaysWithinSixteenBits) {
    struct Case {
        int16_t a;
        int32_t b;
        int32_t sum;  // outside the range: the addition throws
    } cases[] = {
        {32766, 1, 32767},   {32767, 0, 32767},   {32767, 1, 32768},   {32767, -1, 32766},
        {0, 32767, 32767},   {0, 32768, 32768},   {-32767, -1, -32768}, {-32768, 0, -32768},
        {-32768, -1, -32769}, {-32768, 1, -32767}, {-1, -32767, -32768}, {1, -32770, -32769},
        {100, 70000, 70100}, {0, -70000, -70000}, {32767, -65535, -32768}, {-32768, 65535, 32767},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.a) + " + " + std::to_string(c.b));
        // Every case runs to its end: a sum that throws where it should not is named, too.
        std::optional<int32_t> sum;
        try {
            sum = checked_add_i16(c.a, c.b);
        } catch (const std::overflow_error&) {
        }
        if (c.sum >= -32768 && c.sum <= 32767) {
            EXPECT_EQ(sum, c.sum);
        } else {
            EXPECT_EQ(sum, std::nullopt);
        }
    }
}


struct FillCase {
    const char* name;
    std::string page;
    common::Placeholders placeholders;
    std::string expected;
};

void PrintTo(const FillCase& c, std::ostream* os) { *os << c.name; }

class FillPlaceholders : public ::testing::TestWithParam<FillCase> {};

TEST_P(FillPlaceholders, Fills) {
    const FillCase& c = GetParam();
    EXPECT_EQ(common::fill_placeholders(c.page, c.placeholders), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FillPlaceholders,
    ::testing::Values(
        FillCase{"every_occurrence", "<b>名前</b> 様 (名前)", {{"名前", "山田"}}, "<b>山田</b> 様 (山田)"},
        FillCase{"value_holding_a_later_placeholder", "A|B", {{"A", "B"}, {"B", "2"}}, "B|2"},
        FillCase{"value_holding_an_earlier_placeholder", "A|B", {{"A", "1"}, {"B", "A"}}, "1|A"},
        FillCase{"value_holding_its_own_placeholder", "A A", {{"A", "xAx"}}, "xAx xAx"},
        FillCase{"values_swapped", "テスト名/結果イメージ", {{"テスト名", "結果イメージ"}, {"結果イメージ", "テスト名"}},
                 "結果イメージ/テスト名"},
        FillCase{"placeholders_side_by_side", "AB", {{"A", "B"}, {"B", "A"}}, "BA"},
        FillCase{"same_start_the_one_listed_first", "SelectPointA", {{"SelectPointA", "70"}, {"Select", "x"}}, "70"},
        FillCase{"same_start_shorter_listed_first", "SelectPointA", {{"Select", "x"}, {"SelectPointA", "70"}},
                 "xPointA"},
        FillCase{"no_placeholder_in_the_page", "<p>結果</p>", {{"FamilyName", "x"}}, "<p>結果</p>"},
        FillCase{"nothing_to_fill", "FamilyName", {}, "FamilyName"},
        FillCase{"an_empty_placeholder_is_none", "ab", {{"", "x"}, {"b", "B"}}, "aB"},
        FillCase{"empty_value", "[A]", {{"A", ""}}, "[]"},
        FillCase{"empty_page", "", {{"A", "1"}}, ""}),
    [](const ::testing::TestParamInfo<FillCase>& i) { return std::string(i.param.name); });

}  // namespace
