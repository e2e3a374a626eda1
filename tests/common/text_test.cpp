// Filling a page's placeholders: one pass, so what a value brings in is never replaced.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "common/text.h"

namespace {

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
