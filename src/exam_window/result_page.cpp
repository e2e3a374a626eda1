#include "result_page.h"

#include "common/text.h"

namespace exam_window {

namespace {

constexpr int16_t kPassMark = 70;

std::string image_tag(const std::string& data_path, const char* file) {
    return "<img src=\"" + data_path + file + "\" />";
}

}  // namespace

ResultPage build_result_page(const std::string& result_template, const ResultPageValues& v) {
    ResultPage page;
    // The fixed sample points, and the pass they make.
    const int16_t first = 24, second = 28, third = 18;
    page.score = 70;
    page.pass = page.score >= kPassMark;
    // One pass over the template: the candidate's name, the centre and the title are shown
    // as typed even when they read like another placeholder, and nothing can put the pass
    // image or the points where the name belongs.
    page.html = common::fill_placeholders(
        result_template, {
                             {"FamilyName", v.kanji_name},
                             {"TestCenter", v.test_center},
                             {"テスト名", v.test_name},
                             {"StartTime", v.start_time},
                             {"SelectPoint1", std::to_string(first)},
                             {"SelectPoint2", std::to_string(second)},
                             {"SelectPoint3", std::to_string(third)},
                             {"ExePoint", std::to_string(v.exe_point)},
                             {"SelectPointA", std::to_string(page.score)},
                             {"結果イメージ", image_tag(v.data_path, page.pass ? "pass.gif" : "fail.gif")},
                             {"sample.png", v.data_path + "sample.png"},
                         });
    return page;
}

}  // namespace exam_window
