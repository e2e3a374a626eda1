/*
 * Builds the three question pages from the older question database kOldQuestionDatabase. Page 1
 * gets the seven set-1 questions of kSet1Plan, each with two choices, and page 2 gets one question
 * from each of the eight set-3 groups, each with six choices. finish_with_page_3 then writes page
 * 3. Each page's slot order is drawn once, and the random source is reseeded before every question
 * draw and every choice-order draw. Expected answers go into state().answer_key in page-slot
 * order. run_page_build wraps the whole build, so any throw becomes false and removes the pages
 * already written.
 */
#include "page_builder_mdb.h"

#include <memory>
#include <utility>

#include "common/state.h"
#include "common/text.h"
#include "page_builder.h"
#include "platform/error.h"
#include "platform/platform.h"
#include "platform/random.h"

namespace main_window {

// One row per page-1 question, in use order: the set-1 group and a q_id range running from first
// to first + count - 1.
const std::array<Set1PlanRow, 7> kSet1Plan = {{
    {1, 1, 3},
    {2, 1, 3},
    {3, 1, 6},
    {4, 1, 3},
    {4, 4, 3},
    {5, 1, 3},
    {5, 4, 3},
}};

// Entry g - 1 is how many q_ids group g of set 3 offers; group 6 draws from 1 to 6.
const std::array<int, 8> kSet3QuestionCounts = {3, 3, 4, 3, 3, 6, 3, 3};

// Row 0 keeps the two choices in place, row 1 swaps them.
const std::array<std::array<int, 2>, 2> kTwoChoiceOrders = {{{1, 2}, {2, 1}}};

std::string old_set1_query(int q_group, int q_id) {
    return question_query(1, q_group) + " and q_id=" + std::to_string(q_id) + " order by q_id";
}

std::string old_set3_query(int q_group, int q_id) {
    // Rejects groups outside 1 to 8, the range kSet3QuestionCounts covers.
    if (q_group < 1 || q_group > static_cast<int>(kSet3QuestionCounts.size()))
        throw platform::Error("set 3 has no group " + std::to_string(q_group));
    return question_query(3, q_group) + " and q_id=" + std::to_string(q_id);
}

// Unlike shuffle_slots, every position can move: passes j = 1 to n - 1, so n = 7 takes six draws
// and n = 1 takes none.
std::vector<int> shuffle_all_slots(int n, platform::Random& random) {
    std::vector<int> order;
    for (int s = 1; s <= n; ++s) order.push_back(s);
    for (int j = 1; j < n; ++j) {
        const int k = take_down(random.next(), j + 1);
        std::swap(order[j], order[k]);
    }
    return order;
}

int draw_set1_question(const Set1PlanRow& row, platform::Random& random) {
    // With first 4 and count 3, a draw of 0.5 gives 4 + 1 = 5.
    return row.first + take_down(random.next(), row.count);
}

int draw_set3_question(int q_group, platform::Random& random) {
    // at() throws for a group outside 1 to 8.
    return 1 + take_down(random.next(), kSet3QuestionCounts.at(q_group - 1));
}

int draw_two_choice_row(platform::Random& random) {
    return take_down(random.next(), static_cast<int>(kTwoChoiceOrders.size()));
}

namespace {

std::vector<int> digits_of(const auto& order) { return std::vector<int>(order.begin(), order.end()); }

void build(std::vector<std::string>& written) {
    common::Module1& st = common::state();
    platform::Random& random = *platform::current().random;

    std::unique_ptr<platform::Database> db = open_question_database(kOldQuestionDatabase);
    std::array<std::string, 3> pages = read_skeletons(*db);

    // Index 0 stays empty here; page 1 fills 1 to 7 and page 2 fills 8 to 15.
    st.answer_key.assign(51, std::string());

    // Page 1: seven slots, 1 to 7. The question number and the choice order each get a
    // fresh seed of their own.
    const std::vector<int> slots1 = shuffle_all_slots(7, random);
    // Every slot is filled in one pass at the end, so a question that quotes a slot's
    // placeholder keeps its text.
    common::Placeholders questions;
    for (size_t i = 0; i < kSet1Plan.size(); ++i) {
        const Set1PlanRow& plan = kSet1Plan[i];
        random.reseed();
        const int q_id = draw_set1_question(plan, random);
        random.reseed();
        const auto& order = kTwoChoiceOrders[draw_two_choice_row(random)];
        const std::string sql = old_set1_query(plan.q_g, q_id);
        const platform::Row row = first_row(*db, sql);
        const std::string fragment = fill_choices(text_field(row, "q_doc", sql), digits_of(order), choice_texts(row, 2, sql));
        const int slot = slots1[i];
        questions.push_back({slot_placeholder(1, slot), fragment});
        // The answer goes under the slot the question landed on, not its plan position.
        st.answer_key[slot] = text_field(row, "ans", sql);
    }
    write_page(0, common::fill_placeholders(pages[0], questions), written);

    // Page 2: eight slots, 1 to 8, one question of each group of set 3.
    const std::vector<int> slots3 = shuffle_all_slots(8, random);
    questions.clear();
    for (int g = 1; g <= 8; ++g) {
        random.reseed();
        const int q_id = draw_set3_question(g, random);
        random.reseed();
        const auto& order = kSixChoiceOrders[draw_six_choice_row(random)];
        const std::string sql = old_set3_query(g, q_id);
        const platform::Row row = first_row(*db, sql);
        const std::string fragment = fill_choices(text_field(row, "q_doc", sql), digits_of(order), choice_texts(row, 6, sql));
        const int slot = slots3[g - 1];
        questions.push_back({slot_placeholder(3, slot), fragment});
        // Slots 1 to 8 of page 2 map to key entries 8 to 15, after page 1's seven.
        st.answer_key[7 + slot] = text_field(row, "ans", sql);
    }
    write_page(1, common::fill_placeholders(pages[1], questions), written);

    // The database is handed over here and closed there.
    finish_with_page_3(std::move(db), pages[2], written);
}

}  // namespace

bool build_question_pages_mdb() noexcept { return run_page_build("build_question_pages_mdb", build); }

}  // namespace main_window
