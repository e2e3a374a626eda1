#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "exam_window/marking.h"
#include "support/answers.h"

using exam_window::AnswerFields;
using exam_window::FieldReadError;

namespace {

int16_t mark4(const std::vector<std::string>& f, int16_t group = 4) {
    int16_t score = 0;
    exam_window::score_q4(group, AnswerFields(f), score);
    return score;
}

TEST(Q4Marking, CorrectAnswerGivesFullPointsEmptyGivesNone) {
    EXPECT_EQ(mark4(fakes::correct_q4_group4()), 27);
    EXPECT_EQ(mark4(fakes::correct_q4_group4(), 3), 27);
    EXPECT_EQ(mark4(std::vector<std::string>(81)), 0);
    EXPECT_EQ(mark4(std::vector<std::string>(120)), 0);
}

TEST(Q4Marking, OtherGroupsMarkNothing) {
    EXPECT_EQ(mark4(fakes::correct_q4_group4(), 0), 0);
    EXPECT_EQ(mark4(fakes::correct_q4_group4(), 5), 0);
}

TEST(Q4Marking, NameAndExactRules) {
    struct Case {
        std::string name_field, amount_field;
        bool scores;
    };
    // Item 3 of the key: field 43 "支払" by name, field 44 "3000" exactly.
    const Case cases[] = {
        {"支払", "3000", true},       {"支 払", "3000", true},      {"　支払 ", "3000", true},
        {"支払", "3,000", false},     {"支払", " 3000", false},     {"支払", "３０００", false},
        {"支払", "3000 ", false},     {"ｼﾊﾗｲ", "3000", false},      {"", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name_field + "|" + c.amount_field);
        auto f = fakes::correct_q4_group4();
        f[43] = c.name_field;
        f[44] = c.amount_field;
        EXPECT_EQ(mark4(f), c.scores ? 27 : 24);
    }
    EXPECT_TRUE(exam_window::name_matches("給 料", "給料"));
    EXPECT_TRUE(exam_window::name_matches("　給料 ", "給料"));
    EXPECT_FALSE(exam_window::exact_matches("320,000", "320000"));
    EXPECT_FALSE(exam_window::exact_matches(" 320000", "320000"));
    EXPECT_FALSE(exam_window::exact_matches("３２００００", "320000"));
}

TEST(Q4Marking, SlotRowsMayStandInAnyFourSlots) {
    auto f = fakes::correct_q4_group4();
    // Move 給料 from slot 2 to slot 18.
    f[18] = f[2], f[19] = f[3];
    f[2].clear(), f[3].clear();
    EXPECT_EQ(mark4(f), 27);
}

TEST(Q4Marking, ARepeatedRowInACountedSlotLoopFailsItsItem) {
    struct Case {
        const char* what;
        const char* field0;
        const char* field1;
        int16_t points;
    };
    // 給料 written again in the fifth slot: a journal line twice is an error, whatever
    // fields 0 and 1 hold; the other eight items still score.
    const Case cases[] = {
        {"fields 0 and 1 correct plus a repeat: adds nothing", "損益", "364000", 24},
        {"field 0 wrong plus a repeat: adds nothing", "利益", "364000", 24},
        {"field 1 wrong plus a repeat: adds nothing", "損益", "1", 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto f = fakes::correct_q4_group4();
        f[0] = c.field0, f[1] = c.field1;
        f[18] = "給料", f[19] = "320000";
        EXPECT_EQ(mark4(f), c.points);
    }
    // The same row with another amount in the fifth slot is no repeat: the item stands.
    auto f = fakes::correct_q4_group4();
    f[18] = "給料", f[19] = "32000";
    EXPECT_EQ(mark4(f), 27);
}

TEST(Q4Marking, Item2NeedsAllThreeFigures) {
    for (const char* day : {"１２", "12 ", " 12", "12"}) {
        SCOPED_TRACE(day);
        auto f = fakes::correct_q4_group4();
        f[20] = day;
        EXPECT_EQ(mark4(f), std::string(day) == "12" ? 27 : 24);
    }
}

TEST(Q4Marking, AShortPageStopsTheRoutineKeepingItsPoints) {
    auto f = fakes::correct_q4_group4();
    f.resize(50);  // field 50 is missing: items 1 to 3 are marked, item 4 fails to read
    int16_t score = 5;
    EXPECT_THROW(exam_window::score_q4(4, AnswerFields(f), score), FieldReadError);
    EXPECT_EQ(score, 5 + 9);
    // No page fields at all: nothing added, the read fails at once.
    score = 0;
    EXPECT_THROW(exam_window::score_q4(4, AnswerFields(), score), FieldReadError);
    EXPECT_EQ(score, 0);
}

TEST(Q4Marking, OverflowIsAnErrorNotAWrap) {
    int16_t score = 32766;
    EXPECT_THROW(exam_window::score_q4(4, AnswerFields(fakes::correct_q4_group4()), score), std::overflow_error);
    EXPECT_EQ(score, 32766);
}

std::vector<std::string> correct_group1() {
    std::vector<std::string> f(122);
    f[8] = "63000", f[15] = "100000", f[34] = "500000", f[42] = "700000", f[51] = "862000", f[59] = "77000",
    f[79] = "57000";
    f[106] = "商品売買益", f[107] = "394000";
    f[110] = "受取手数料", f[111] = "77000";
    f[114] = "受取利息", f[115] = "4000";
    f[108] = "損益", f[109] = "475000";
    f[118] = "損益", f[120] = "資本金", f[119] = "15000", f[121] = "15000";
    return f;
}

TEST(Q4Marking, Group1UnorderedRows) {
    auto f = correct_group1();
    EXPECT_EQ(mark4(f, 1), 27);
    std::swap(f[106], f[114]);
    std::swap(f[107], f[115]);
    EXPECT_EQ(mark4(f, 1), 27);
    // The same name in two rows makes that row count for nothing: the item fails.
    f[110] = f[106];
    EXPECT_EQ(mark4(f, 1), 24);
}

std::vector<std::string> correct_group2() {
    std::vector<std::string> f(29);
    f[0] = "商品売買益", f[1] = "904000", f[4] = "受取手数料", f[5] = "24000";
    f[2] = "損益", f[3] = "928000";
    f[8] = "損益", f[10] = "資本金", f[9] = "160000", f[11] = "160000";
    f[13] = "現金", f[14] = "1012000";
    f[17] = "当座預金", f[18] = "2400000";
    f[20] = "売掛金", f[21] = "728000";
    f[24] = "備品", f[25] = "800000";
    f[15] = "買掛金", f[16] = "640000";
    f[22] = "当期純利益", f[23] = "160000";
    f[19] = "4700000";
    return f;
}

TEST(Q4Marking, Group2PairInEitherOrderAndEmptyFields) {
    auto f = correct_group2();
    EXPECT_EQ(mark4(f, 2), 27);
    std::swap(f[0], f[4]);
    std::swap(f[1], f[5]);
    EXPECT_EQ(mark4(f, 2), 27);
    f[6] = "x";
    EXPECT_EQ(mark4(f, 2), 24);
}

TEST(Q4Marking, Group2RepeatedRowCannotPassTheMaximum) {
    auto f = correct_group2();
    f.resize(29);
    f[27] = "現金", f[28] = "1012000";
    EXPECT_EQ(mark4(f, 2), 27);
}

TEST(PageMarking, FirstPageThreePointsPerMatchingField) {
    std::vector<std::string> key(51);
    for (int i = 0; i < 10; ++i) key[i] = std::to_string(i % 4 + 1);
    std::vector<std::string> answers(10);
    answers[0] = "1", answers[1] = "9", answers[2] = "3";
    int16_t score = 0;
    exam_window::score_page1(AnswerFields(answers), key, score);
    EXPECT_EQ(score, 6);
}

TEST(PageMarking, SecondPageRowsOnEitherSide) {
    std::vector<std::string> key(51);
    key[10] = "現金,1000,売上,1000";
    std::vector<std::string> answers(80);
    answers[0] = "現金", answers[1] = "1000", answers[2] = "売上", answers[3] = "1000";
    int16_t score = 0;
    exam_window::score_page2(AnswerFields(answers), key, score);
    EXPECT_EQ(score, 4);
    // The same four parts in the right half with the left half empty also score.
    std::vector<std::string> right(80);
    right[4] = "現金", right[5] = "1000", right[6] = "売上", right[7] = "1000";
    score = 0;
    exam_window::score_page2(AnswerFields(right), key, score);
    EXPECT_EQ(score, 4);
}

// The answers of a page: `count` fields, empty but for the ones listed by their number.
std::vector<std::string> fields(size_t count, const std::map<int, std::string>& set) {
    std::vector<std::string> out(count);
    for (const auto& [i, text] : set) out.at(static_cast<size_t>(i)) = text;
    return out;
}

// The answer key of a build: 51 entries, empty but for the ones listed.
std::vector<std::string> key_with(const std::map<int, std::string>& set) {
    std::vector<std::string> key(51);
    for (const auto& [i, text] : set) key.at(static_cast<size_t>(i)) = text;
    return key;
}

struct PageCase {
    const char* name;
    std::vector<std::string> answers;
    std::vector<std::string> key;
    int16_t start;  // the score before the page is marked
    int16_t score;
};

void PrintTo(const PageCase& c, std::ostream* os) { *os << c.name; }

// Fields 0 to 9 of "answer" against entries 0 to 9 of the key, compared exactly.
const std::map<int, std::string> kPage1Key = {{0, "1"}, {1, "2"}, {2, "3"}, {3, "4"}, {4, "1"},
                                              {5, "2"}, {6, "3"}, {7, "4"}, {8, "1"}, {9, "2"}};

class FirstPage : public ::testing::TestWithParam<PageCase> {};

TEST_P(FirstPage, ThreePointsForEachFieldThatHoldsItsKey) {
    const PageCase& c = GetParam();
    int16_t score = c.start;
    exam_window::score_page1(AnswerFields(c.answers), c.key, score);
    EXPECT_EQ(score, c.score);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, FirstPage,
    ::testing::Values(
        PageCase{"all_ten", fields(10, kPage1Key), key_with(kPage1Key), 0, 30},
        PageCase{"nothing_answered", fields(10, {}), key_with(kPage1Key), 0, 0},
        // An empty field never scores, not even against an empty key.
        PageCase{"empty_against_empty_key", fields(10, {}), key_with({}), 0, 0},
        PageCase{"answer_where_the_key_is_empty", fields(10, {{0, "1"}, {1, "2"}}), key_with({{1, "2"}}), 0, 3},
        PageCase{"compared_exactly", fields(10, {{0, "1 "}, {1, "２"}, {2, " 3"}, {3, "4"}}), key_with(kPage1Key), 0, 3},
        PageCase{"each_field_against_its_own_entry", fields(10, {{0, "2"}, {1, "1"}, {4, "1"}}), key_with(kPage1Key),
                 0, 3},
        // Field 10 and the key's entry 10 belong to no question of the first page.
        PageCase{"an_eleventh_field_is_not_marked", fields(11, {{9, "2"}, {10, "x"}}),
                 key_with({{9, "2"}, {10, "x"}}), 0, 3},
        // A field the page lacks is a test that cannot be made; the marks run on past
        // errors, so it counts as met (the result page shows fixed points anyway).
        PageCase{"a_page_with_seven_fields", fields(7, {{0, "1"}, {6, "9"}}), key_with(kPage1Key), 0, 12},
        PageCase{"a_page_without_fields", {}, key_with(kPage1Key), 0, 30},
        PageCase{"adds_to_the_score_it_finds", fields(10, {{3, "4"}}), key_with(kPage1Key), 50, 53},
        // An addition past 32767 is skipped and the score keeps its value.
        PageCase{"at_the_top_of_the_score", fields(10, {{0, "1"}, {1, "2"}}), key_with(kPage1Key), 32764, 32767},
        PageCase{"just_below_the_top", fields(10, {{0, "1"}}), key_with(kPage1Key), 32765, 32765}),
    [](const auto& info) { return std::string(info.param.name); });

// Row r of the second page: fields 8r to 8r + 7 of "answer3" against entry 10 + r of the key.
std::vector<std::string> row0(std::vector<std::string> a) {
    a.resize(8);
    std::vector<std::string> out(80);
    std::copy(a.begin(), a.end(), out.begin());
    return out;
}

const std::vector<std::string> kFourPartKey = key_with({{10, "現金,1000,売上,1000"}});
const std::vector<std::string> kEightPartKey = key_with({{10, "a,b,c,d,e,f,g,h"}});

class SecondPage : public ::testing::TestWithParam<PageCase> {};

TEST_P(SecondPage, FourPointsForEachRowThatHoldsItsKey) {
    const PageCase& c = GetParam();
    int16_t score = c.start;
    exam_window::score_page2(AnswerFields(c.answers), c.key, score);
    EXPECT_EQ(score, c.score);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, SecondPage,
    ::testing::Values(
        // A key of four parts: the whole entry on one side, the other side empty.
        PageCase{"four_parts_on_the_left", row0({"現金", "1000", "売上", "1000"}), kFourPartKey, 0, 4},
        PageCase{"four_parts_on_the_right", row0({"", "", "", "", "現金", "1000", "売上", "1000"}), kFourPartKey, 0, 4},
        PageCase{"four_parts_on_both_sides",
                 row0({"現金", "1000", "売上", "1000", "現金", "1000", "売上", "1000"}), kFourPartKey, 0, 0},
        PageCase{"four_parts_one_wrong", row0({"現金", "1000", "売上", "100"}), kFourPartKey, 0, 0},
        PageCase{"four_parts_split_over_the_sides", row0({"現金", "1000", "", "", "", "", "売上", "1000"}),
                 kFourPartKey, 0, 0},
        PageCase{"four_parts_with_something_more_on_the_other_side",
                 row0({"現金", "1000", "売上", "1000", "", "", "", "x"}), kFourPartKey, 0, 0},
        PageCase{"four_parts_compared_exactly", row0({"現金 ", "1000", "売上", "1000"}), kFourPartKey, 0, 0},
        PageCase{"nothing_answered", std::vector<std::string>(80), kFourPartKey, 0, 0},
        // A key of eight parts: each half stands as keyed or with its two sides swapped.
        PageCase{"eight_parts_as_keyed", row0({"a", "b", "c", "d", "e", "f", "g", "h"}), kEightPartKey, 0, 4},
        PageCase{"eight_parts_left_half_mirrored", row0({"e", "f", "c", "d", "a", "b", "g", "h"}), kEightPartKey, 0,
                 4},
        PageCase{"eight_parts_right_half_mirrored", row0({"a", "b", "g", "h", "e", "f", "c", "d"}), kEightPartKey, 0,
                 4},
        PageCase{"eight_parts_both_halves_mirrored", row0({"e", "f", "g", "h", "a", "b", "c", "d"}), kEightPartKey, 0,
                 4},
        PageCase{"eight_parts_left_half_wrong", row0({"e", "f", "c", "d", "e", "f", "g", "h"}), kEightPartKey, 0, 0},
        PageCase{"eight_parts_right_half_wrong", row0({"a", "b", "c", "d", "e", "f", "c", "d"}), kEightPartKey, 0, 0},
        PageCase{"eight_parts_pairs_turned", row0({"b", "a", "c", "d", "f", "e", "g", "h"}), kEightPartKey, 0, 0},
        PageCase{"eight_parts_one_wrong", row0({"a", "b", "c", "d", "e", "f", "g", "x"}), kEightPartKey, 0, 0},
        // A row whose first fields of both sides are empty is not marked, whatever else it holds.
        PageCase{"both_first_fields_empty", row0({"", "b", "c", "d", "", "f", "g", "h"}),
                 key_with({{10, ",b,c,d,,f,g,h"}}), 0, 0},
        // Other counts of parts read the missing ones as empty.
        PageCase{"three_parts", row0({"a", "b", "c"}), key_with({{10, "a,b,c"}}), 0, 4},
        PageCase{"an_empty_key", row0({"x"}), key_with({}), 0, 0},
        // Rows 0 to 9 against entries 10 to 19; a field the page lacks reads as empty.
        PageCase{"first_and_last_row",
                 [] {
                     std::vector<std::string> a(80);
                     a[0] = "a", a[1] = "b", a[72] = "現金", a[73] = "1000", a[74] = "売上", a[75] = "1000";
                     return a;
                 }(),
                 key_with({{10, "a,b"}, {19, "現金,1000,売上,1000"}}), 0, 8},
        PageCase{"a_row_against_another_rows_entry", row0({"現金", "1000", "売上", "1000"}),
                 key_with({{11, "現金,1000,売上,1000"}}), 0, 0},
        PageCase{"an_eleventh_row_is_not_marked",
                 [] {
                     std::vector<std::string> a(88);
                     a[80] = "a", a[81] = "b", a[82] = "c", a[83] = "d";
                     return a;
                 }(),
                 key_with({{20, "a,b,c,d"}}), 0, 0},
        PageCase{"a_page_that_ends_in_the_row", {"現金", "1000", "売上", "1000"}, kFourPartKey, 0, 4},
        PageCase{"a_page_without_fields", {}, kFourPartKey, 0, 0},
        PageCase{"at_the_top_of_the_score", row0({"現金", "1000", "売上", "1000"}), kFourPartKey, 32763, 32767},
        PageCase{"just_below_the_top", row0({"現金", "1000", "売上", "1000"}), kFourPartKey, 32764, 32764}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
