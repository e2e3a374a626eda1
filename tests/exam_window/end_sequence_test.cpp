// The end sequence: the result page, the upload loop with its boxes, the result file and the
// hand-back to the main window, on a platform of fakes with real files.
#include "exam_window/end_sequence.h"

#include <gtest/gtest.h>

#include "exam_window/result_page.h"

#include <QCoreApplication>
#include <QLabel>
#include <QMetaObject>
#include <QPointer>
#include <QPushButton>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "common/forms.h"
#include "common/state.h"
#include "common/text.h"
#include "common/windows.h"
#include "exam_window/frm_kaikei.h"
#include "platform/codec.h"
#include "support/answers.h"
#include "support/fake_platform.h"

namespace {

using exam_window::frmKaikei;
using platform::MbButtons;
using platform::MbIcon;
using platform::MbResult;

// Base address of the upload; each request URL in these tests is this followed by a query of the
// romanised names, the three ids, SP (score), TC (sending time) and GOUHI (pass flag).
const std::string kUrl = "https://exam.test/api/grade/result";
// Holds each placeholder the result page replaces, once each, plus the bare marker 結果イメージ and an
// img pointing at sample.png, so expected_page shows every substitution at once.
const std::string kTemplate =
    "<html><body><p>FamilyName</p><p>TestCenter テスト名 StartTime</p>"
    "<p>SelectPoint1/SelectPoint2/SelectPoint3/ExePoint/SelectPointA</p>結果イメージ"
    "<img src=\"sample.png\"></body></html>";
// The closing line every 送信失敗 box ends with, after a CRLF; UploadLoop splits each failure text on
// it to get the first line.
const std::string kCallInvigilator = "試験監督をお呼びください。";

// What kTemplate becomes with the values new_program_run sets: the name, centre, title and start
// time as typed, the points 24/28/18/0 with their total 70 (24 + 28 + 18 + 0), the pass image put
// where the marker stood, and sample.png prefixed with the data path.
std::string expected_page(const std::string& data_path) {
    return "<html><body><p>山田 太郎</p><p>東京会場 体験試験 2024/04/01 09:30</p>"
           "<p>24/28/18/0/70</p><img src=\"" +
           data_path + "pass.gif\" /><img src=\"" + data_path + "sample.png\"></body></html>";
}

// ------------------------------------------------------------------------------------------
// The result page alone.

struct PageCase {
    // Shown by PrintTo and used by the naming lambda as the test's name, so it must be a valid
    // identifier.
    const char* name;
    std::string templ;
    exam_window::ResultPageValues values;
    // The whole HTML expected back; the score and pass flag are checked once for all cases in
    // ReplacesInOrder.
    std::string expected;
};

// Lets gtest print a failing case by its name instead of dumping the struct's bytes.
void PrintTo(const PageCase& c, std::ostream* os) { *os << c.name; }

// The defaults in the aggregate's order; the 0 is the run points, as the_run_points_as_given shows
// by setting exe_point and reading it back through ExePoint.
exam_window::ResultPageValues values() {
    return {"山田 太郎", "東京会場", "体験試験", "2024/04/01 09:30", 0, "/opt/ledgrin/data/"};
}

// Starts from the defaults and applies one change, so each case differs from values() in the one
// field it is about.
exam_window::ResultPageValues with(std::function<void(exam_window::ResultPageValues&)> change) {
    auto v = values();
    change(v);
    return v;
}

class ResultPageTable : public ::testing::TestWithParam<PageCase> {};

// Every case expects a score of 70 and a pass, the one with seven run points included, so neither
// the score nor the pass flag follows from the template or from exe_point.
TEST_P(ResultPageTable, ReplacesInOrder) {
    const PageCase& c = GetParam();
    const exam_window::ResultPage page = exam_window::build_result_page(c.templ, c.values);
    EXPECT_EQ(page.html, c.expected);
    EXPECT_EQ(page.score, 70);
    EXPECT_TRUE(page.pass);
}

// Each case is named after the replacement rule it pins: repeated placeholders all replaced,
// inserted text never scanned again, matching by exact case and width, and text without
// placeholders left alone.
INSTANTIATE_TEST_SUITE_P(
    Placeholders, ResultPageTable,
    ::testing::Values(
        PageCase{"every_placeholder",
                 "FamilyName|TestCenter|テスト名|StartTime|SelectPoint1|SelectPoint2|SelectPoint3|ExePoint|"
                 "SelectPointA|結果イメージ|sample.png",
                 values(),
                 "山田 太郎|東京会場|体験試験|2024/04/01 09:30|24|28|18|0|70|"
                 "<img src=\"/opt/ledgrin/data/pass.gif\" />|/opt/ledgrin/data/sample.png"},
        PageCase{"a_placeholder_twice", "<b>FamilyName</b> 様 (FamilyName)", values(),
                 "<b>山田 太郎</b> 様 (山田 太郎)"},
        PageCase{"test_name_holding_StartTime", "テスト名",
                 with([](auto& v) { v.test_name = "StartTime模試"; }), "StartTime模試"},
        PageCase{"values_holding_each_other", "FamilyName/TestCenter",
                 with([](auto& v) {
                     // The name is set to the centre's placeholder and the centre to the name's;
                     // if a later step searched text an earlier step inserted, one of the two
                     // would be rewritten, and the expected TestCenter/FamilyName shows neither
                     // is.
                     v.kanji_name = "TestCenter";
                     v.test_center = "FamilyName";
                 }),
                 "TestCenter/FamilyName"},
        PageCase{"a_replacement_is_not_searched_again_by_its_own_step", "TestCenter",
                 with([](auto& v) { v.test_center = "TestCenter第2"; }), "TestCenter第2"},
        PageCase{"the_run_points_as_given", "ExePoint", with([](auto& v) { v.exe_point = 7; }), "7"},
        PageCase{"without_placeholders_unchanged", "<p>結果</p>", values(), "<p>結果</p>"},
        PageCase{"case_and_width_as_written", "familyname ＦａｍｉｌｙＮａｍｅ selectpoint1", values(),
                 "familyname ＦａｍｉｌｙＮａｍｅ selectpoint1"}),
    [](const auto& info) { return std::string(info.param.name); });

// A candidate (or a centre, or a title) named exactly like one of the template's placeholders
// is shown as typed, and every other cell still holds its own value.
struct NamedLikePlaceholder {
    // One of kAllPlaceholders, typed into the cell chosen below.
    std::string placeholder;
    size_t cell;  // 0: the name, 1: the centre, 2: the title, 3: the start time
};

// Names a failing case by its placeholder and cell, since the parameter has no name field.
void PrintTo(const NamedLikePlaceholder& c, std::ostream* os) { *os << c.placeholder << " in cell " << c.cell; }

class ResultPageNamedLikePlaceholder : public ::testing::TestWithParam<NamedLikePlaceholder> {};

const std::vector<std::string> kAllPlaceholders = {"FamilyName",   "TestCenter",   "テスト名",     "StartTime",
                                                   "SelectPoint1", "SelectPoint2", "SelectPoint3", "ExePoint",
                                                   "SelectPointA", "結果イメージ", "sample.png"};

TEST_P(ResultPageNamedLikePlaceholder, ShowsTheValueAsTyped) {
    const NamedLikePlaceholder& c = GetParam();
    // The output each placeholder gives with the default values, in kAllPlaceholders order.
    std::vector<std::string> cells = {"山田 太郎", "東京会場", "体験試験", "2024/04/01 09:30", "24", "28", "18", "0",
                                      "70", "<img src=\"/opt/ledgrin/data/pass.gif\" />",
                                      "/opt/ledgrin/data/sample.png"};
    exam_window::ResultPageValues v = values();
    // Indexed by cell, so this array must list the four typed fields in the same order as the
    // first four cells above.
    std::string* fields[] = {&v.kanji_name, &v.test_center, &v.test_name, &v.start_time};
    *fields[c.cell] = c.placeholder;
    cells[c.cell] = c.placeholder;
    // Builds the template from the same list, so only the one typed cell may differ from the
    // default output.
    const exam_window::ResultPage page = exam_window::build_result_page(common::join(kAllPlaceholders, "|"), v);
    EXPECT_EQ(page.html, common::join(cells, "|"));
    EXPECT_TRUE(page.pass);
}

// Pairs every placeholder with every typed cell: 4 cells × 11 placeholders = 44 cases.
std::vector<NamedLikePlaceholder> named_like_placeholders() {
    std::vector<NamedLikePlaceholder> cases;
    for (size_t cell = 0; cell < 4; ++cell)
        for (const std::string& placeholder : kAllPlaceholders) cases.push_back({placeholder, cell});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(EveryPlaceholderInEveryTypedCell, ResultPageNamedLikePlaceholder,
                         ::testing::ValuesIn(named_like_placeholders()));

// ------------------------------------------------------------------------------------------
// The whole sequence.

// A pane of the main window that logs its calls, each followed by a marker queued behind it,
// so that the log shows where pending events were let run.
class LoggedPane : public fakes::FakeBrowserPane {
public:
    // Holds a reference, so the log must outlive the pane; FakeMainWindow declares its log first
    // for this.
    explicit LoggedPane(std::vector<std::string>& log) : log_(log) {}
    // The hook runs before the fake's own navigate, so a test sees the state as it stands when the
    // hand-back begins.
    void navigate(const std::string& a) override {
        if (on_navigate) on_navigate();
        FakeBrowserPane::navigate(a);
        note("navigate " + a);
    }
    void refresh() override {
        FakeBrowserPane::refresh();
        note("refresh");
    }
    void write_document(const std::string& html) override {
        FakeBrowserPane::write_document(html);
        note("write");
    }
    std::function<void()> on_navigate;

private:
    // Logs the call, then queues a marker on the application object; the marker lands in the log
    // only when the code under test lets pending events run, so the log shows each point where
    // events were processed.
    void note(const std::string& what) {
        log_.push_back(what);
        // The lambda runs later, so it captures a pointer to the log rather than this pane.
        auto* log = &log_;
        QMetaObject::invokeMethod(
            qApp, [log, what] { log->push_back("events after " + what); }, Qt::QueuedConnection);
    }
    std::vector<std::string>& log_;
};

// Stands in for the main window through the window directory and records each call, in order, in
// the same log as its pane.
class FakeMainWindow : public common::MainWindowApi {
public:
    platform::BrowserPane& main_browser() override { return pane; }
    void set_stage_caption(const std::string& c) override {
        caption = c;
        log.push_back("caption " + c);
    }
    void set_print_button_visible(bool v) override { log.push_back(v ? "print button shown" : "print button hidden"); }
    // Records whether the examination window is still loaded at that moment, which shows that the
    // unload comes after this call.
    void show_topmost_at_origin() override {
        log.push_back(std::string("show topmost at origin, examination window ") +
                      (exam_window::kaikei().loaded() ? "loaded" : "gone"));
    }

    std::vector<std::string> log;
    // Declared after log so that log is built before the pane takes its reference.
    LoggedPane pane{log};
    std::string caption;
};

// 51 entries: 0 to 9 hold "1" to "10" for the first page, 10 to 19 hold one four-part row each for
// the second, and the rest stay empty.
std::vector<std::string> answer_key() {
    std::vector<std::string> key(51);
    for (int j = 0; j < 10; ++j) key[static_cast<size_t>(j)] = std::to_string(j + 1);
    for (int r = 0; r < 10; ++r) key[static_cast<size_t>(10 + r)] = "現金,1000,売上,1000";
    return key;
}

// Runs a check as each request goes out, in front of the platform's HTTP for as long as it lives.
class RequestWatch : public platform::Http {
public:
    // Takes ownership of the platform's HTTP object and puts itself in that slot, so every request
    // passes through check_ first.
    RequestWatch(fakes::FakePlatform& fp, std::function<void()> check)
        : fp_(fp), inner_(std::move(fp.platform.http)), check_(std::move(check)) {
        fp_.platform.http.reset(this);
    }
    // Releases itself from the slot without deleting, since the watch lives on the stack, then
    // gives the original object back; the watch must end before the platform does.
    ~RequestWatch() override {
        (void)fp_.platform.http.release();
        fp_.platform.http = std::move(inner_);
    }
    platform::HttpAnswer get(const std::string& url, const std::string& agent, const std::string& header) override {
        // Runs the check before forwarding, so it sees the state just before the request goes out.
        check_();
        return inner_->get(url, agent, header);
    }
    platform::HttpAnswer get_keeping_https(const std::string& url, const std::string& agent,
                                           const std::string& header) override {
        check_();
        return inner_->get_keeping_https(url, agent, header);
    }

private:
    fakes::FakePlatform& fp_;
    std::unique_ptr<platform::Http> inner_;
    std::function<void()> check_;
};

class EndSequenceTest : public ::testing::Test {
protected:
    // Saves the window directory so TearDown can restore it, and routes main-window lookups to the
    // fake window.
    void SetUp() override {
        saved_windows_ = common::windows();
        common::windows().main_window = [this]() -> common::MainWindowApi& { return main; };
        result_folder = fp.root.folder("tmp/bramwick_result");
        new_program_run();
    }

    void TearDown() override {
        // A test that fails early may leave the window loaded; unloading here keeps it from
        // leaking into the next test.
        if (exam_window::kaikei().loaded()) exam_window::kaikei().unload();
        common::flush_unloads();
        // Runs the markers LoggedPane queued while the fixture and its log still exist, since each
        // marker holds a pointer into main.log.
        QCoreApplication::processEvents();
        common::windows() = saved_windows_;
        common::reset_state();
        common::reset_main_values();
    }

    // Program-wide values as they stand when the examination window opens.
    void new_program_run() {
        // Clears the program-wide state first, so this can be called again inside a test to start
        // a fresh run.
        common::reset_state();
        common::reset_main_values();
        auto& s = common::state();
        s.data_path = fp.system->program + "data/";
        s.result_path = result_folder;
        s.result_folder = fp.files->hold_trusted_folder(result_folder);
        // Slot 6 of the screen HTML is the template the result page is built from.
        s.screen_html[6] = kTemplate;
        s.test_name = "体験試験";
        s.test_center = "東京会場";
        // Off by default, so the upload runs unless a test turns rehearsal on.
        s.rehearsal_mode = false;
        s.result_url = kUrl;
        s.user_agent = "orvanepc";
        s.roma_family_name = "YAMADA";
        s.roma_given_name = "TARO";
        s.result_id = 2;
        s.jid = 1;
        s.exe_id = 35;
        s.answer_key = answer_key();
        // Group 4 matches the page 3 answers that answer() takes from correct_q4_group4.
        s.q4_group = 4;
        common::main_values().strKanjiName = "山田 太郎";
        common::main_values().test_start_time = "2024/04/01 09:30";
    }

    // The first pane's outer HTML is what later lands in result.txt, as the result-file checks
    // show.
    frmKaikei& load(const std::string& body = "<body><p>第１問</p></body>") {
        frmKaikei& f = exam_window::kaikei().get();
        pane(f, 1).outer_html = body;
        return f;
    }

    // Fills the three panes: every field empty, or every field answered correctly.
    void answer(frmKaikei& f, bool correct) {
        const auto key = answer_key();
        for (int j = 0; j < 10; ++j) pane(f, 1).add_text_field("answer", correct ? key[static_cast<size_t>(j)] : "");
        const char* const row[] = {"現金", "1000", "売上", "1000", "", "", "", ""};
        for (int r = 0; r < 10; ++r)
            for (const char* v : row) pane(f, 2).add_text_field("answer3", correct ? v : "");
        const auto q4 = fakes::correct_q4_group4();
        for (const auto& v : q4) pane(f, 3).add_text_field("answer4", correct ? v : "");
        f.page_opened[1] = true;
        f.page_opened[2] = true;
    }

    // What the end button and the countdown do before the sequence.
    void end(frmKaikei& f) {
        f.Timer1->set_Enabled(false);
        f.block_unload = false;
        f.end_sequence_entered = true;
        exam_window::end_syori(f);
    }

    // The cast relies on the fake platform having supplied fake panes.
    static fakes::FakeBrowserPane& pane(frmKaikei& f, int n) {
        return static_cast<fakes::FakeBrowserPane&>(f.question_pane(n));
    }

    // The bytes of result.txt, and the same read back from code page 932.
    std::string result_file_bytes() const {
        // Read as raw bytes so the CP932 encoding can be checked byte for byte; a missing file
        // gives an empty string.
        std::ifstream in(result_folder + "result.txt", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::string result_file() const { return platform::cp932::decode(result_file_bytes()); }

    std::vector<std::string> request_urls() const {
        std::vector<std::string> out;
        for (const auto& r : fp.http->requests) out.push_back(r.url);
        return out;
    }

    // Cuts TC out of each request URL, between "&TC=" and "&GOUHI=", e.g. the time part of the URL
    // checked in EmptyAndFullAnswersGiveTheSamePageAndRequest.
    std::vector<std::string> sending_times() const {
        std::vector<std::string> out;
        for (const auto& r : fp.http->requests) {
            const size_t from = r.url.find("&TC=") + 4;
            out.push_back(r.url.substr(from, r.url.find("&GOUHI=") - from));
        }
        return out;
    }

    // Titles of the boxes shown, in order; the closing notice box has an empty title.
    std::vector<std::string> box_titles() const {
        std::vector<std::string> out;
        for (const auto& b : fp.message_box->shown) out.push_back(b.title);
        return out;
    }

    fakes::FakePlatform fp;
    FakeMainWindow main;
    std::string result_folder;

private:
    common::WindowDirectory saved_windows_;
};

// Rehearsal mode, so nothing is sent and no box comes up to process events in between.
TEST_F(EndSequenceTest, StepsRunInOrderAndHandTheResultPageToTheMainWindow) {
    auto& s = common::state();
    s.rehearsal_mode = true;
    s.exe_point = 9;
    frmKaikei& f = load("<body>解答</body>");
    QPointer<frmKaikei> form(&f);

    // Runs at the first chance pending events get: the wait message must be up by then,
    // and nothing read yet.
    std::string at_first_events;
    // Queued before end() runs, so it fires at the first point the sequence lets events run. The
    // expected snapshot shows the wait message is up and the controls are hidden before any pane
    // is read.
    QMetaObject::invokeMethod(
        qApp,
        [&] {
            at_first_events = std::string("wait ") + (f.lblWaitMsg->isHidden() ? "hidden" : "shown") +
                              ", remaining " + (f.lblRemaining->isHidden() ? "hidden" : "shown") + ", end button " +
                              (f.Command1->isHidden() ? "hidden" : "shown") +
                              ", reads " + std::to_string(pane(f, 1).reads);
        },
        Qt::QueuedConnection);
    // A sentinel, so only the first navigate records the file.
    std::string file_at_hand_back = "(not asked)";
    main.pane.on_navigate = [&] {
        if (file_at_hand_back == "(not asked)") file_at_hand_back = result_file();
    };

    end(f);

    EXPECT_EQ(at_first_events, "wait shown, remaining hidden, end button hidden, reads 0");
    // The result file is already written when the hand-back to the main window begins.
    EXPECT_EQ(file_at_hand_back, "<body>解答</body>");
    // Blanks and refreshes the main pane, letting events run after each, then sets the caption and
    // print button and writes the page. The window is shown while the examination window is still
    // loaded.
    const std::vector<std::string> expected = {
        "navigate about:blank",
        "events after navigate about:blank",
        "refresh",
        "events after refresh",
        "caption 試験終了",
        "print button shown",
        "write",
        "events after write",
        "show topmost at origin, examination window loaded",
    };
    EXPECT_EQ(main.log, expected);
    EXPECT_EQ(main.pane.document, expected_page(s.data_path));
    EXPECT_EQ(main.caption, "試験終了");
    // Unloaded after the hand-back, yet the QPointer shows the form object still exists, so its
    // fields can be read below.
    EXPECT_FALSE(exam_window::kaikei().loaded());
    ASSERT_TRUE(form);
    EXPECT_EQ(f.result_html, expected_page(s.data_path));
    EXPECT_EQ(s.exam_score, 70);
    // The 9 run points set above are cleared to 0 by the sequence, while the score stays 70.
    EXPECT_EQ(s.exe_point, 0);
    EXPECT_TRUE(s.exam_ended);
    // Pages the candidate never opened are not read.
    EXPECT_EQ(pane(f, 1).reads, 1);
    EXPECT_EQ(pane(f, 2).reads, 0);
    EXPECT_EQ(pane(f, 3).reads, 0);
}

// Both runs must give the same page and the same request, so nothing a candidate types changes
// what is sent or shown here.
TEST_F(EndSequenceTest, EmptyAndFullAnswersGiveTheSamePageAndRequest) {
    std::vector<std::string> pages, urls;
    for (bool correct : {false, true}) {
        SCOPED_TRACE(correct ? "full" : "empty");
        new_program_run();
        main.pane.document.clear();
        fp.http->requests.clear();
        // One accepted attempt queued for this run's single upload.
        fp.http->answer("OK");
        frmKaikei& f = load();
        QPointer<frmKaikei> form(&f);
        answer(f, correct);

        end(f);

        ASSERT_TRUE(form);
        // Each pane's fields come in one round trip, and the second page is brought up.
        EXPECT_EQ(pane(f, 1).reads, 1);
        EXPECT_EQ(pane(f, 2).reads, 1);
        EXPECT_EQ(pane(f, 3).reads, 1);
        // The second pane's last visibility change must be to shown.
        ASSERT_FALSE(pane(f, 2).visibility.empty());
        EXPECT_TRUE(pane(f, 2).visibility.back());
        EXPECT_EQ(common::state().exam_score, 70);
        EXPECT_TRUE(fp.message_box->shown.empty());
        pages.push_back(main.pane.document);
        ASSERT_EQ(fp.http->requests.size(), 1u);
        urls.push_back(fp.http->requests[0].url);
        // Unloading and flushing lets the next iteration's load() get a fresh window.
        exam_window::kaikei().unload();
        common::flush_unloads();
    }
    EXPECT_EQ(pages[0], expected_page(common::state().data_path));
    EXPECT_EQ(pages[1], pages[0]);
    // SP=70 is the score and GOUHI=True the pass. TC comes from the fake clock, not from the start
    // time the page shows.
    EXPECT_EQ(urls[0],
              kUrl + "?RFN=YAMADA&RGN=TARO&result_id=2&jid=1&exe_id=35&SP=70&TC=2024/04/01 10:00:00&GOUHI=True");
    EXPECT_EQ(urls[1], urls[0]);
}

// How the server answers one attempt.
enum class Answer { Ok, Ng, Nothing };

// server is queued one entry per attempt; candidate holds the button pressed in each box, in
// order.
struct UploadCase {
    const char* name;
    std::vector<Answer> server;
    std::vector<MbResult> candidate;
    std::vector<std::string> titles;        // the boxes shown, by title
    std::vector<std::string> failure_lines;  // first line of each failure box
    std::vector<std::string> times;          // TC of each attempt; each box takes a second
};

void PrintTo(const UploadCase& c, std::ostream* os) { *os << c.name; }

// The end-sequence fixture with an UploadCase parameter.
class UploadLoop : public EndSequenceTest, public ::testing::WithParamInterface<UploadCase> {};

// The first line of a failure box after the server answered NG.
const std::string kRefused = "サーバで登録できませんでした。";

TEST_P(UploadLoop, RetriesUntilAcceptedOrGivenUp) {
    const UploadCase& c = GetParam();
    for (Answer a : c.server) {
        switch (a) {
            case Answer::Ok: fp.http->answer("OK"); break;
            case Answer::Ng: fp.http->answer("NG"); break;
            case Answer::Nothing: fp.http->unreachable(); break;
        }
    }
    fp.message_box->answers.assign(c.candidate.begin(), c.candidate.end());
    // Each box moves the clock one second, so the gap between TCs counts the boxes in between. NG,
    // then retry OK, stop Cancel: fail + retry + stop = 3 boxes, so the second attempt is 3 s
    // later.
    fp.message_box->during_box = [this](const platform::MessageBoxSpec&) { fp.clock->advance(1000); };
    frmKaikei& f = load("<body>第１問の解答</body>");

    end(f);

    EXPECT_EQ(box_titles(), c.titles);
    std::vector<std::string> failure_lines;
    for (const auto& b : fp.message_box->shown)
        if (b.title == "送信失敗") {
            // A failure box is its first line, a CRLF, then kCallInvigilator; a silence with no
            // refusal before it leaves the first line empty.
            EXPECT_EQ(b.text.substr(b.text.size() - kCallInvigilator.size() - 2), "\r\n" + kCallInvigilator);
            failure_lines.push_back(b.text.substr(0, b.text.size() - kCallInvigilator.size() - 2));
        }
    EXPECT_EQ(failure_lines, c.failure_lines);
    EXPECT_EQ(sending_times(), c.times);
    for (const auto& url : request_urls()) EXPECT_NE(url.find("&SP=70&"), std::string::npos) << url;
    // Every scripted button must be used, so a box the sequence skipped shows up as a leftover
    // answer.
    EXPECT_TRUE(fp.message_box->answers.empty()) << "a scripted answer was not asked for";
    // Whatever the end of the loop, the file is written and the page handed on.
    EXPECT_EQ(result_file(), "<body>第１問の解答</body>");
    EXPECT_EQ(main.pane.document, expected_page(common::state().data_path));
    EXPECT_FALSE(exam_window::kaikei().loaded());
}

// given_up traced: NG, fail OK, retry OK, then silence, fail OK, retry Cancel, stop OK gives up,
// and the closing notice OK; six answers, and 2 s between the attempts.
INSTANTIATE_TEST_SUITE_P(
    Answers, UploadLoop,
    ::testing::Values(
        UploadCase{"ok_at_once", {Answer::Ok}, {}, {}, {}, {"2024/04/01 10:00:00"}},
        UploadCase{"nothing_received_then_ok",
                   {Answer::Nothing, Answer::Ok},
                   {MbResult::Ok, MbResult::Ok},
                   {"送信失敗", "送信リトライ"},
                   {""},
                   {"2024/04/01 10:00:00", "2024/04/01 10:00:02"}},
        UploadCase{"ng_retry_cancelled_stop_cancelled_then_ok",
                   {Answer::Ng, Answer::Ok},
                   {MbResult::Ok, MbResult::Cancel, MbResult::Cancel},
                   {"送信失敗", "送信リトライ", "送信中止"},
                   {kRefused},
                   {"2024/04/01 10:00:00", "2024/04/01 10:00:03"}},
        UploadCase{"given_up_after_a_refusal_and_a_silence",
                   {Answer::Ng, Answer::Nothing},
                   {MbResult::Ok, MbResult::Ok, MbResult::Ok, MbResult::Cancel, MbResult::Ok, MbResult::Ok},
                   {"送信失敗", "送信リトライ", "送信失敗", "送信リトライ", "送信中止", ""},
                   // A silence keeps the reason of the refusal before it.
                   {kRefused, kRefused},
                   {"2024/04/01 10:00:00", "2024/04/01 10:00:02"}}),
    [](const auto& info) { return std::string(info.param.name); });

// No attempt gets through. Fail OK, retry Cancel, stop OK, then the closing notice: one of each of
// the four boxes, all system-modal, the stop box defaulting to Cancel.
TEST_F(EndSequenceTest, TheFourUploadBoxesAsShown) {
    fp.http->unreachable();
    fp.message_box->answers = {MbResult::Ok, MbResult::Cancel, MbResult::Ok, MbResult::Ok};
    end(load());

    struct Box {
        std::string title, text;
        MbButtons buttons;
        MbIcon icon;
        MbResult default_button;
    };
    const std::vector<Box> expected = {
        {"送信失敗", "\r\n試験監督をお呼びください。", MbButtons::Ok, MbIcon::Warning, MbResult::Ok},
        {"送信リトライ",
         "ネットワークを確認し、OKボタンを押してください。\r\nもう一度送信します。\r\n"
         "何度リトライしてもだめな場合はVarnelセンターにお問い合わせください。\r\n"
         "キャンセルをクリックすると送信を中止します。",
         MbButtons::OkCancel, MbIcon::Warning, MbResult::Ok},
        {"送信中止", "本当に送信を中止してよろしいですか？", MbButtons::OkCancel, MbIcon::Warning, MbResult::Cancel},
        {"", "Varnelセンターに試験結果を通知してください。\r\n結果を2枚印刷して記録してください。", MbButtons::Ok,
         MbIcon::None, MbResult::Ok},
    };
    const auto& shown = fp.message_box->shown;
    ASSERT_EQ(shown.size(), expected.size());
    for (size_t i = 0; i < shown.size(); ++i) {
        SCOPED_TRACE(expected[i].title);
        EXPECT_EQ(shown[i].title, expected[i].title);
        EXPECT_EQ(shown[i].text, expected[i].text);
        EXPECT_EQ(shown[i].buttons, expected[i].buttons);
        EXPECT_EQ(shown[i].icon, expected[i].icon);
        EXPECT_EQ(shown[i].default_button, expected[i].default_button);
        EXPECT_TRUE(shown[i].system_modal);
    }
}

// Run twice: once with a normal file, once with a folder in place of result.txt so the save fails.
TEST_F(EndSequenceTest, TheRecordIsOnDiskBeforeTheUploadBeginsAndAFailedRecordIsToldFirst) {
    for (bool writable : {true, false}) {
        SCOPED_TRACE(writable ? "writable" : "result file is a folder");
        new_program_run();
        fp.message_box->shown.clear();
        fp.http->requests.clear();
        std::filesystem::remove(result_folder + "result.txt");
        // A folder at the file's path makes the write fail.
        if (!writable) std::filesystem::create_directory(result_folder + "result.txt");
        std::vector<std::string> file_at_request;
        // Records the file as it stands when the request goes out; in the folder run it records a
        // marker, since the path cannot be read as a file.
        RequestWatch watch(fp, [&] { file_at_request.push_back(writable ? result_file() : "(folder)"); });
        fp.http->answer("OK");
        fp.message_box->answers = {MbResult::Ok};
        // Only the failure run has a box to answer.
        if (writable) fp.message_box->answers.clear();

        end(load("<body>先に記録</body>"));

        // One request in both runs, so a failed save does not stop the upload, and only the
        // save-failure box appears.
        EXPECT_EQ(file_at_request, std::vector<std::string>{writable ? "<body>先に記録</body>" : "(folder)"});
        EXPECT_EQ(box_titles(), writable ? std::vector<std::string>{} : std::vector<std::string>{"保存失敗"});
        exam_window::kaikei().unload();
        common::flush_unloads();
    }
}

// Rehearsal skips the upload and its boxes but still writes the file and shows the page.
TEST_F(EndSequenceTest, RehearsalSendsNothingAndShowsNoBox) {
    common::state().rehearsal_mode = true;
    end(load("<body>体験</body>"));

    EXPECT_TRUE(fp.http->requests.empty());
    EXPECT_TRUE(fp.message_box->shown.empty());
    EXPECT_EQ(result_file(), "<body>体験</body>");
    EXPECT_EQ(main.pane.document, expected_page(common::state().data_path));
}

TEST_F(EndSequenceTest, OnlyTheFirstCallDoesAnything) {
    fp.http->unreachable();
    fp.message_box->answers = {MbResult::Ok, MbResult::Cancel, MbResult::Ok, MbResult::Ok};
    frmKaikei& f = load("<body>一度だけ</body>");
    // A second call while the first waits in its boxes.
    int nested_calls = 0;
    // Calls end_syori again from inside each box while the first call waits; the calls must change
    // nothing.
    fp.message_box->during_box = [&](const platform::MessageBoxSpec&) {
        ++nested_calls;
        exam_window::end_syori(f);
    };
    end(f);
    // All four boxes came up, so a nested call is made in each.
    ASSERT_EQ(nested_calls, 4);
    const auto log_after_first = main.log;
    EXPECT_EQ(fp.http->requests.size(), 1u);
    EXPECT_EQ(result_file(), "<body>一度だけ</body>");
    common::flush_unloads();

    // And a call after the end, on the window loaded once more.
    frmKaikei& again = load("<body>二度目</body>");
    end(again);

    EXPECT_EQ(fp.http->requests.size(), 1u);
    EXPECT_EQ(fp.message_box->shown.size(), 4u);
    EXPECT_EQ(result_file(), "<body>一度だけ</body>");
    EXPECT_EQ(main.log, log_after_first);
    EXPECT_EQ(pane(again, 1).reads, 0);
    EXPECT_TRUE(exam_window::kaikei().loaded());
}

// Starts with content in the file, so the check shows each run appends after what is there.
TEST_F(EndSequenceTest, TwoRunsLeaveBothBodiesBackToBackInCp932) {
    std::ofstream(result_folder + "result.txt", std::ios::binary) << "earlier";
    // The second character of the first body is one the code page lacks: it alone is lost.
    const std::string bodies[] = {"<body><input name=\"answer\" value=\"現金\">한</body>",
                                  "<body><input name=\"answer\" value=\"売掛金\"></body>"};
    for (const auto& body : bodies) {
        // The state is reset before each run, which lets the second run go ahead where
        // OnlyTheFirstCallDoesAnything sees nothing happen.
        new_program_run();
        common::state().rehearsal_mode = true;
        end(load(body));
        common::flush_unloads();
    }
    // "earlier" stays in front, and the two bodies follow with nothing between them; the character
    // the code page lacks comes out as "?".
    EXPECT_EQ(result_file_bytes(),
              "earlier"
              "<body><input name=\"answer\" value=\"\x8c\xbb\x8b\xe0\">?</body>"
              "<body><input name=\"answer\" value=\"\x94\x84\x8a\x7c\x8b\xe0\"></body>");
}

// Damages one thing before end() runs, given the result folder and the loaded window.
struct UnwritableCase {
    const char* name;
    std::function<void(const std::string& result_folder, frmKaikei&)> spoil;
};

void PrintTo(const UnwritableCase& c, std::ostream* os) { *os << c.name; }

class UnwritableResult : public EndSequenceTest, public ::testing::WithParamInterface<UnwritableCase> {};

TEST_P(UnwritableResult, CandidateIsToldAndThePageIsStillShown) {
    // Rehearsal, so the save-failure box is the only box, answered by the one scripted OK.
    common::state().rehearsal_mode = true;
    fp.message_box->answers = {MbResult::Ok};
    frmKaikei& f = load();
    GetParam().spoil(result_folder, f);

    end(f);

    ASSERT_EQ(fp.message_box->shown.size(), 1u);
    const auto& b = fp.message_box->shown[0];
    EXPECT_EQ(b.text, "試験結果をファイルに保存できませんでした。\r\n試験監督をお呼びください。");
    EXPECT_EQ(b.title, "保存失敗");
    EXPECT_EQ(b.buttons, MbButtons::Ok);
    EXPECT_EQ(b.icon, MbIcon::Warning);
    EXPECT_TRUE(b.system_modal);
    EXPECT_EQ(main.pane.document, expected_page(common::state().data_path));
    // The hand-back still ends with the window shown while the examination window is loaded, and
    // the window is unloaded after.
    EXPECT_EQ(main.log.back(), "show topmost at origin, examination window loaded");
    EXPECT_FALSE(exam_window::kaikei().loaded());
}

// Two faults that give the same save-failure box: a folder at the file's path, and a first pane
// whose read fails.
INSTANTIATE_TEST_SUITE_P(
    Faults, UnwritableResult,
    ::testing::Values(
        UnwritableCase{"result_file_is_a_folder",
                       [](const std::string& folder, frmKaikei&) {
                           std::filesystem::create_directory(folder + "result.txt");
                       }},
        UnwritableCase{"first_page_cannot_be_read",
                       [](const std::string&, frmKaikei& f) {
                           static_cast<fakes::FakeBrowserPane&>(f.question_pane(1)).fail_bridge = true;
                       }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
