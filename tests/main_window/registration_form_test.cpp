// The registration form on plain values: the checks in their order, the details derived
// from the form, the confirmation texts, the request's query and the reading of the answer.
#include "main_window/registration_form.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "common/text.h"
#include "support/numeric_locale.h"

namespace {

using namespace main_window;
using Kind = RegistrationAnswer::Kind;

// Concatenates s n times, so n of zero or less gives an empty string. It builds runs of a
// multi-byte character, which std::string(n, c) cannot repeat: repeat("や", 31) is 31 characters
// but 93 bytes of UTF-8.
std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// A form that passes every check, with e-mail, postal code and telephone.
FormValues good_form() {
    // Every field is filled and well under its limit, so a test that changes one field and sees an
    // error knows that field caused it.
    return {
        {"KanjiFamilyName", "山田"}, {"KanjiGivenName", "花子"},  {"KanaFamilyName", "やまだ"},
        {"KanaGivenName", "はなこ"}, {"RomaFamilyName", "Yamada"}, {"RomaGivenName", "Hanako"},
        {"Sex", "女"},               {"Job", "会社員"},            {"BirthYear", "1985"},
        {"BirthMonth", "04"},        {"BirthDay", "12"},           {"mailID", "hanako.yamada"},
        {"mailDomain", "example.jp"}, {"Zip1", "123"},             {"Zip2", "4567"},
        {"State", "東京都"},         {"City", "千代田区"},         {"Address1", "丸の内1-1"},
        {"Address2", "オルヴァンビル5F"}, {"Phone1", "03"},        {"Phone2", "1234"},
        {"Phone3", "5678"},
    };
}

// Takes the form by value, so good_form() itself is never altered. Each change overwrites or adds
// its key. An empty value keeps the key with a blank value, which differs from erasing it.
FormValues with(FormValues form, const FormValues& changes) {
    for (const auto& [k, v] : changes) form[k] = v;
    return form;
}

// The derived details join their parts by fixed rules: the kanji name with one narrow blank, the
// latin names in upper case, the birthday with "/", the e-mail with "@", the postal code with "-"
// and the telephone with two "-".
TEST(RegistrationChecks, GoodFormPassesWithAllItsDetails) {
    const Validation v = validate(good_form());
    // The streamed message is evaluated only when the assertion fails, and only then is error set.
    ASSERT_FALSE(v.error) << v.error->message;
    const Candidate& c = v.candidate;
    EXPECT_EQ(c.kanji_family, "山田");
    EXPECT_EQ(c.kanji_given, "花子");
    EXPECT_EQ(c.kanji_name, "山田 花子");
    EXPECT_EQ(c.kana_family, "やまだ");
    EXPECT_EQ(c.kana_given, "はなこ");
    EXPECT_EQ(c.roma_family_name, "YAMADA");
    EXPECT_EQ(c.roma_given_name, "HANAKO");
    EXPECT_EQ(c.info.strKanaName, "やまだ はなこ");
    EXPECT_EQ(c.info.strRomaName, "YAMADA HANAKO");
    EXPECT_EQ(c.info.strSex, "女");
    EXPECT_EQ(c.info.strJob, "会社員");
    EXPECT_EQ(c.info.strBirthday, "1985/04/12");
    EXPECT_EQ(c.info.strEmail, "hanako.yamada@example.jp");
    EXPECT_EQ(c.info.strZipCode, "123-4567");
    EXPECT_EQ(c.info.strState, "東京都");
    EXPECT_EQ(c.info.strCity, "千代田区");
    EXPECT_EQ(c.info.strAddress1, "丸の内1-1");
    EXPECT_EQ(c.info.strAddress2, "オルヴァンビル5F");
    EXPECT_EQ(c.info.strTel, "03-1234-5678");
}

// check is the row's expected position among validate's checks. focus is the field the error
// points at.
struct CheckRow {
    int check;
    FormValues changes;
    std::string message;
    std::optional<std::string> focus;  // none: the focus stays
};

// Each row breaks exactly one field of the good form, so the error it gets is that check's own.
// Row 25 gives 90 + 11 = 101 characters of address, and row 37 gives 10 + 1 + 7 + 1 + 4 = 23
// characters of telephone.
TEST(RegistrationChecks, EachCheckWithItsMessageAndFocus) {
    // An empty optional is used for the checks that move no focus: the date, the whole address,
    // and the characters of the postal code and telephone.
    const std::optional<std::string> stays;
    const CheckRow rows[] = {
        {1, {{"KanjiFamilyName", ""}}, "漢字の姓が空欄です。", "KanjiFamilyName"},
        {2, {{"KanjiGivenName", ""}}, "漢字の名が空欄です。", "KanjiGivenName"},
        {3, {{"KanaFamilyName", ""}}, "かなの姓が空欄です。", "KanaFamilyName"},
        {4, {{"KanaFamilyName", "やま だ"}}, "かなの姓にかな以外の字が使用されています。", "KanaFamilyName"},
        {5, {{"KanaGivenName", ""}}, "かなの名が空欄です。", "KanaGivenName"},
        {6, {{"KanaGivenName", "ハナコ"}}, "かなの名にかな以外の字が使用されています。", "KanaGivenName"},
        {7, {{"RomaFamilyName", ""}}, "ローマ字の姓が空欄です。", "RomaFamilyName"},
        {8, {{"RomaFamilyName", "Ｙａｍａｄａ"}}, "ローマ字の姓にアルファベット以外の字が使用されています。",
         "RomaFamilyName"},
        {9, {{"RomaGivenName", ""}}, "ローマ字の名が空欄です。", "RomaGivenName"},
        {10, {{"RomaGivenName", "Hana-ko"}}, "ローマ字の名にアルファベット以外の字が使用されています。",
         "RomaGivenName"},
        {11, {{"Sex", ""}}, "性別が空欄です。", "Sex"},
        {12, {{"Job", ""}}, "職業が空欄です。", "Job"},
        {13, {{"BirthYear", ""}}, "生年月日の年が空欄です。", "BirthYear"},
        {14, {{"BirthMonth", ""}}, "生年月日の月が空欄です。", "BirthMonth"},
        {15, {{"BirthDay", ""}}, "生年月日の日が空欄です。", "BirthDay"},
        {16, {{"KanjiFamilyName", "abcdefghijk"}}, "苗字は10文字までです。", "KanjiFamilyName"},
        {17, {{"KanjiGivenName", "花子花子花子花子花子花"}}, "名前は10文字までです。", "KanjiGivenName"},
        {18, {{"KanaFamilyName", repeat("や", 31)}}, "苗字ふりがなは30文字までです。", "KanaFamilyName"},
        {19, {{"KanaGivenName", repeat("は", 31)}}, "名前ふりがなは30文字までです。", "KanaGivenName"},
        {20, {{"RomaFamilyName", std::string(51, 'y')}}, "苗字ローマ字は50文字までです。", "RomaFamilyName"},
        {21, {{"RomaGivenName", std::string(51, 'h')}}, "名前ローマ字は50文字までです。", "RomaGivenName"},
        {22, {{"BirthMonth", "02"}, {"BirthDay", "30"}}, "誕生日の日付が間違っています。", stays},
        {23, {{"mailID", "hanako+1"}}, "メールのユーザー名が間違っています。", "mailID"},
        {24, {{"mailDomain", "exa mple.jp"}}, "メールのドメインが間違っています。", "mailDomain"},
        {25, {{"mailID", std::string(90, 'a')}}, "メールアドレスは100文字までです。", "mailID"},
        {26, {{"mailID", ".hanako"}}, "メールアドレスが間違っています。", stays},
        {27, {{"Zip1", "1234"}}, "郵便番号が間違っています。", "Zip1"},
        {28, {{"Zip1", "12a"}}, "郵便番号が間違っています。", stays},
        {29, {{"Zip2", "45678"}}, "郵便番号が間違っています。", "Zip2"},
        {30, {{"Zip2", "45-6"}}, "郵便番号が間違っています。", stays},
        {31, {{"City", repeat("区", 21)}}, "市区郡は20文字までです。", "City"},
        {32, {{"Address1", repeat("町", 51)}}, "町名・番地は50文字までです。", "Address1"},
        {33, {{"Address2", repeat("館", 51)}}, "マンション名などは50文字までです。", "Address2"},
        {34, {{"Phone1", "03a"}}, "電話番号が間違っています。", stays},
        {35, {{"Phone2", "12 34"}}, "電話番号が間違っています。", stays},
        {36, {{"Phone3", "５６７８x"}}, "電話番号が間違っています。", stays},
        {37, {{"Phone1", "0312345678"}, {"Phone2", "1234567"}, {"Phone3", "8901"}}, "電話番号は20文字までです。",
         "Phone1"},
    };
    // The rows must be numbered 1, 2, 3 and so on, so the table order mirrors the order in which
    // validate runs its checks. An inserted or dropped row shows up as a number mismatch.
    int expected_check = 1;
    for (const auto& r : rows) {
        SCOPED_TRACE("check " + std::to_string(r.check));
        EXPECT_EQ(r.check, expected_check++);
        // A failed ASSERT returns from the whole test body, so the rows after it are not run.
        const Validation v = validate(with(good_form(), r.changes));
        ASSERT_TRUE(v.error);
        // The parentheses keep the macro from splitting its arguments at the comma inside the
        // braces. Message and focus are compared together.
        EXPECT_EQ(*v.error, (InputError{r.message, r.focus}));
    }
}

// The first failing check is the one reported, whatever fails after it.
TEST(RegistrationChecks, OnlyTheFirstFailureIsReported) {
    // An empty map reads every field as blank, so the very first check, the kanji family name, is
    // the one reported.
    EXPECT_EQ(validate({}).error->message, "漢字の姓が空欄です。");
    // The kana check on the family name (check 4) runs before the empty latin family name (check
    // 7) is noticed.
    EXPECT_EQ(validate(with(good_form(), {{"KanaFamilyName", "ア"}, {"RomaFamilyName", ""}})).error->message,
              "かなの姓にかな以外の字が使用されています。");
    // Lengths are measured only once every field is there.
    EXPECT_EQ(validate(with(good_form(), {{"KanjiFamilyName", "abcdefghijk"}, {"BirthDay", ""}})).error->message,
              "生年月日の日が空欄です。");
    // Thirty-one April days fails the date check (22) before the one-character "x" could fail the
    // postal code character check (28).
    EXPECT_EQ(validate(with(good_form(), {{"BirthDay", "31"}, {"BirthMonth", "04"}, {"Zip1", "x"}})).error->message,
              "誕生日の日付が間違っています。");
}

// A field the page lacks reads as empty: nothing of an earlier form survives into the details.
TEST(RegistrationChecks, AFieldThePageLacksReadsAsEmpty) {
    FormValues form = good_form();
    // Erasing the user name, the second postal part and the third telephone part leaves each group
    // incomplete. As the gate tests show, an incomplete group is skipped and yields an empty
    // detail rather than an error.
    for (const char* id : {"State", "City", "Address1", "Address2", "mailID", "Zip2", "Phone3"}) form.erase(id);
    const Validation v = validate(form);
    ASSERT_FALSE(v.error);
    EXPECT_EQ(v.candidate.info.strState, "");
    EXPECT_EQ(v.candidate.info.strCity, "");
    EXPECT_EQ(v.candidate.info.strAddress1, "");
    EXPECT_EQ(v.candidate.info.strAddress2, "");
    EXPECT_EQ(v.candidate.info.strEmail, "");
    EXPECT_EQ(v.candidate.info.strZipCode, "");
    EXPECT_EQ(v.candidate.info.strTel, "");

    form = good_form();
    // An erased required field gets the same blank message as an empty one.
    form.erase("KanaGivenName");
    EXPECT_EQ(validate(form).error->message, "かなの名が空欄です。");
}

// Per the table, only hiragana and the wide long-vowel mark pass. Blanks of either width,
// katakana, the half-width mark, the apostrophe and the two listed hiragana are refused.
TEST(RegistrationChecks, KanaNames) {
    struct Case {
        const char* kana;
        bool passes;
    } cases[] = {
        {"らーめん", true}, {"やま だ", false}, {"やま　だ", false}, {"ヤマダ", false},
        {"やまゐ", false},  {"ゔぁ", false},   {"やまｰ", false},    {"やま'", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kana);
        // !error is true when the form passes. The same characters are accepted for both the
        // family and the given kana name.
        EXPECT_EQ(!validate(with(good_form(), {{"KanaFamilyName", c.kana}})).error, c.passes);
        EXPECT_EQ(!validate(with(good_form(), {{"KanaGivenName", c.kana}})).error, c.passes);
    }
}

// Blanks inside latin names are allowed and kept, while "Hana-ko" in row 10 shows that a hyphen is
// not. 25 + 1 + 24 = 50 characters sits exactly at the limit.
TEST(RegistrationChecks, LatinNamesAreHeldInUpperCase) {
    const Validation v = validate(with(good_form(), {{"RomaFamilyName", "van der Berg"}, {"RomaGivenName", "ann"}}));
    ASSERT_FALSE(v.error);
    EXPECT_EQ(v.candidate.roma_family_name, "VAN DER BERG");
    EXPECT_EQ(v.candidate.roma_given_name, "ANN");
    EXPECT_EQ(v.candidate.info.strRomaName, "VAN DER BERG ANN");
    // Exactly fifty letters, blanks included, still pass.
    EXPECT_FALSE(validate(with(good_form(), {{"RomaFamilyName", std::string(25, 'a') + " " + std::string(24, 'b')}}))
                     .error);
}

// The kanji names are counted and sent in their wide form, "<" taken out first.
TEST(RegistrationChecks, KanjiNamesAreCountedWide) {
    // held is the wide text expected in the candidate. It is ignored for rows that must fail.
    struct Case {
        const char* typed;
        bool passes;
        const char* held;
    } cases[] = {
        {"abcdefghij", true, "ａｂｃｄｅｆｇｈｉｊ"},
        {"abcdefghijk", false, ""},
        {"ＡＢＣＤＥＦＧＨＩＪ", true, "ＡＢＣＤＥＦＧＨＩＪ"},
        {"ＡＢＣＤＥＦＧＨＩＪＫ", false, ""},
        {"ｶﾞｷﾞｸﾞｹﾞｺﾞｻﾞｼﾞｽﾞｾﾞｿﾞ", true, "ガギグゲゴザジズゼゾ"},  // twenty half-width, ten wide
        {"ｶﾞｷﾞｸﾞｹﾞｺﾞｻﾞｼﾞｽﾞｾﾞｿﾞﾊﾟ", false, ""},
        {"<a<b<c<d<e<f<g<h<i<j<", true, "ａｂｃｄｅｆｇｈｉｊ"},
        {"Mc Lean", true, "Ｍｃ　Ｌｅａｎ"},
    };
    // Each typed value goes through both kanji fields. Each field reports its own length message,
    // and the family one also appears in kanji_name.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const Validation family = validate(with(good_form(), {{"KanjiFamilyName", c.typed}}));
        const Validation given = validate(with(good_form(), {{"KanjiGivenName", c.typed}}));
        EXPECT_EQ(!family.error, c.passes);
        EXPECT_EQ(!given.error, c.passes);
        if (c.passes) {
            EXPECT_EQ(family.candidate.kanji_family, c.held);
            // kanji_name is the held family name, one narrow blank, then the good form's given
            // name.
            EXPECT_EQ(family.candidate.kanji_name, std::string(c.held) + " 花子");
            EXPECT_EQ(given.candidate.kanji_given, c.held);
        } else {
            EXPECT_EQ(family.error->message, "苗字は10文字までです。");
            EXPECT_EQ(given.error->message, "名前は10文字までです。");
        }
    }
}

// 2000 is a leap year and 1900 is not, so only the first accepts 29 February. "<" is dropped from
// each part, and single digits are kept as typed, without a leading zero.
TEST(RegistrationChecks, BirthDates) {
    struct Case {
        const char *year, *month, *day;
        bool passes;
    } cases[] = {
        {"1999", "06", "06", true},  {"1999", "02", "30", false}, {"2000", "02", "29", true},
        {"1900", "02", "29", false}, {"1999<", "06", "<06", true}, {"1999", "6", "6", true},
    };
    for (const auto& c : cases) {
        const std::string date = std::string(c.year) + "/" + c.month + "/" + c.day;
        SCOPED_TRACE(date);
        const Validation v = validate(with(good_form(), {{"BirthYear", c.year}, {"BirthMonth", c.month}, {"BirthDay", c.day}}));
        if (c.passes) {
            EXPECT_FALSE(v.error);
            // The expected birthday is the three parts joined with "/" with every "<" removed,
            // e.g. "1999</06/<06" gives "1999/06/06".
            EXPECT_EQ(v.candidate.info.strBirthday, common::replace_all(date, "<", ""));
        } else {
            ASSERT_TRUE(v.error);
            // The date error carries no focus.
            EXPECT_EQ(*v.error, (InputError{"誕生日の日付が間違っています。", std::nullopt}));
        }
    }
}

// email, zip and tel are the details expected for rows that pass. Failing rows leave them empty.
struct GateCase {
    const char* name;
    FormValues changes;
    bool passes;
    std::string email, zip, tel;
};

// Per the table: e-mail, postal code and telephone are each checked only when all their parts are
// filled, or else held empty. Wide characters are held narrow. Only over-long postal parts fail
// here. "exactly 100" is 89 + 1 + 10 characters, and "exactly 20" is 10 + 1 + 4 + 1 + 4.
TEST(RegistrationChecks, EmailPostalCodeAndTelephoneGates) {
    const GateCase cases[] = {
        // E-mail: both parts or none; with one part no check runs, however wrong it is.
        {"user name only", {{"mailDomain", ""}, {"mailID", "bad address!"}}, true, "", "123-4567", "03-1234-5678"},
        {"domain only", {{"mailID", ""}, {"mailDomain", ".."}}, true, "", "123-4567", "03-1234-5678"},
        {"full-width address", {{"mailID", "ｈａｎａｋｏ"}, {"mailDomain", "ｅｘａｍｐｌｅ．ｊｐ"}}, true,
         "hanako@example.jp", "123-4567", "03-1234-5678"},
        {"no dot at all", {{"mailID", "root"}, {"mailDomain", "localhost"}}, true, "root@localhost", "123-4567",
         "03-1234-5678"},
        {"exactly 100", {{"mailID", std::string(89, 'a')}}, true, std::string(89, 'a') + "@example.jp", "123-4567",
         "03-1234-5678"},
        {"101", {{"mailID", std::string(90, 'a')}}, false, "", "", ""},
        {"two dots", {{"mailID", "hana..ko"}}, false, "", "", ""},
        {"domain ends in a dot", {{"mailDomain", "example.jp."}}, false, "", "", ""},
        {"apostrophe in the address", {{"mailID", "o'neil"}}, true, "o'neil@example.jp", "123-4567", "03-1234-5678"},
        // Postal code: only parts that are too long fail; full-width digits are held narrow.
        {"first part only", {{"Zip2", ""}, {"Zip1", "abcd"}}, true, "hanako.yamada@example.jp", "", "03-1234-5678"},
        {"second part only", {{"Zip1", ""}, {"Zip2", "x"}}, true, "hanako.yamada@example.jp", "", "03-1234-5678"},
        {"short parts", {{"Zip1", "12"}, {"Zip2", "345"}}, true, "hanako.yamada@example.jp", "12-345", "03-1234-5678"},
        {"full-width digits", {{"Zip1", "１２３"}, {"Zip2", "４５６７"}}, true, "hanako.yamada@example.jp",
         "123-4567", "03-1234-5678"},
        {"four full-width digits", {{"Zip1", "１２３４"}}, false, "", "", ""},
        {"apostrophe", {{"Zip1", "12'"}}, true, "hanako.yamada@example.jp", "12'-4567", "03-1234-5678"},
        // Telephone: all three parts or nothing.
        {"two parts", {{"Phone3", ""}, {"Phone1", "abc"}}, true, "hanako.yamada@example.jp", "123-4567", ""},
        {"one part", {{"Phone1", ""}, {"Phone2", ""}, {"Phone3", "x"}}, true, "hanako.yamada@example.jp",
         "123-4567", ""},
        {"full-width telephone", {{"Phone1", "０３"}, {"Phone2", "１２３４"}, {"Phone3", "５６７８"}}, true,
         "hanako.yamada@example.jp", "123-4567", "03-1234-5678"},
        {"exactly 20", {{"Phone1", "0312345678"}, {"Phone2", "1234"}, {"Phone3", "6789"}}, true,
         "hanako.yamada@example.jp", "123-4567", "0312345678-1234-6789"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Validation v = validate(with(good_form(), c.changes));
        // On an unexpected failure, the message is streamed to show which check fired.
        EXPECT_EQ(!v.error, c.passes) << (v.error ? v.error->message : "");
        // Details are compared only for rows that should pass and did. A failing row has nothing
        // meaningful to compare.
        if (!c.passes || v.error) continue;
        EXPECT_EQ(v.candidate.info.strEmail, c.email);
        EXPECT_EQ(v.candidate.info.strZipCode, c.zip);
        EXPECT_EQ(v.candidate.info.strTel, c.tel);
    }
}

// Every length limit of the form, at the limit and one over it: the length is counted in
// characters as held (a kana or kanji is one), the message and the focus are the limit's own.
TEST(RegistrationChecks, EveryLengthLimitPassesAtItsLengthAndFailsOneOver) {
    // form builds the field changes for a given length, so one lambda serves both the limit and
    // the limit plus one.
    struct Case {
        const char* name;
        int limit;
        std::function<FormValues(int length)> form;  // the changes that make the field this long
        const char* message;
        const char* focus;
    } cases[] = {
        {"kanji family name", 10, [](int n) { return FormValues{{"KanjiFamilyName", repeat("山", n)}}; },
         "苗字は10文字までです。", "KanjiFamilyName"},
        {"kanji given name", 10, [](int n) { return FormValues{{"KanjiGivenName", repeat("花", n)}}; },
         "名前は10文字までです。", "KanjiGivenName"},
        {"kana family name", 30, [](int n) { return FormValues{{"KanaFamilyName", repeat("や", n)}}; },
         "苗字ふりがなは30文字までです。", "KanaFamilyName"},
        {"kana given name", 30, [](int n) { return FormValues{{"KanaGivenName", repeat("は", n)}}; },
         "名前ふりがなは30文字までです。", "KanaGivenName"},
        {"latin family name", 50, [](int n) { return FormValues{{"RomaFamilyName", std::string(n, 'y')}}; },
         "苗字ローマ字は50文字までです。", "RomaFamilyName"},
        {"latin given name", 50, [](int n) { return FormValues{{"RomaGivenName", std::string(n, 'h')}}; },
         "名前ローマ字は50文字までです。", "RomaGivenName"},
        // The whole address: the user name, "@" and the ten letters of "example.jp".
        {"e-mail address", 100, [](int n) { return FormValues{{"mailID", std::string(n - 11, 'a')}}; },
         "メールアドレスは100文字までです。", "mailID"},
        {"postal code, first part", 3, [](int n) { return FormValues{{"Zip1", std::string(n, '1')}}; },
         "郵便番号が間違っています。", "Zip1"},
        {"postal code, second part", 4, [](int n) { return FormValues{{"Zip2", std::string(n, '4')}}; },
         "郵便番号が間違っています。", "Zip2"},
        {"city", 20, [](int n) { return FormValues{{"City", repeat("区", n)}}; }, "市区郡は20文字までです。", "City"},
        {"street", 50, [](int n) { return FormValues{{"Address1", repeat("町", n)}}; }, "町名・番地は50文字までです。",
         "Address1"},
        {"building", 50, [](int n) { return FormValues{{"Address2", repeat("館", n)}}; },
         "マンション名などは50文字までです。", "Address2"},
        // The whole number with its two "-": the first part grows, the others stay "1234" and "5678".
        {"telephone number", 20,
         [](int n) { return FormValues{{"Phone1", std::string(n - 10, '0')}, {"Phone2", "1234"}, {"Phone3", "5678"}}; },
         "電話番号は20文字までです。", "Phone1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // E.g. the telephone at 20 gets Phone1 of ten zeros: 10 + 1 + 4 + 1 + 4 = 20 characters.
        // At 21 it gets eleven zeros and fails with focus on Phone1.
        const Validation at = validate(with(good_form(), c.form(c.limit)));
        EXPECT_FALSE(at.error) << at.error->message;
        // One character more must fail with exactly that limit's message and focus, not some other
        // check's.
        const Validation over = validate(with(good_form(), c.form(c.limit + 1)));
        ASSERT_TRUE(over.error);
        EXPECT_EQ(*over.error, (InputError{c.message, c.focus}));
    }
}

// "<" goes before the length checks, "!" of the address lines only after them.
TEST(RegistrationChecks, AddressLinesLoseMarkupCharacters) {
    // "<" and "!" are dropped from all three lines, while ">" stays.
    Validation v = validate(with(good_form(), {{"City", "<千代田区!>"}, {"Address1", "丸の内<1-1!"}, {"Address2", "!ビル<"}}));
    ASSERT_FALSE(v.error);
    EXPECT_EQ(v.candidate.info.strCity, "千代田区>");
    EXPECT_EQ(v.candidate.info.strAddress1, "丸の内1-1");
    EXPECT_EQ(v.candidate.info.strAddress2, "ビル");

    // In the city, the two "!" and the "<" past twenty characters do not push it over its limit of
    // 20.
    EXPECT_FALSE(validate(with(good_form(), {{"City", repeat("区", 20) + "!!<"}})).error);
    // Two "<" after fifty characters are removed before counting, so the street passes at 50.
    EXPECT_FALSE(validate(with(good_form(), {{"Address1", repeat("町", 50) + "<<"}})).error);
    // Unlike "<", the two "!" still count here: 49 + 2 = 51 fails the street limit. The same holds
    // for the building line below with 50 + 1.
    EXPECT_EQ(validate(with(good_form(), {{"Address1", repeat("町", 49) + "!!"}})).error->message,
              "町名・番地は50文字までです。");
    EXPECT_EQ(validate(with(good_form(), {{"Address2", repeat("館", 50) + "!"}})).error->message,
              "マンション名などは50文字までです。");
}

// Only a missing or empty kanji family name asks for the sample fill. A single blank counts as
// filled, since nothing is trimmed.
TEST(RegistrationChecks, SampleFillIsNeededOnlyForAnEmptyKanjiFamilyName) {
    EXPECT_TRUE(needs_sample_fill({}));
    EXPECT_TRUE(needs_sample_fill(with(good_form(), {{"KanjiFamilyName", ""}})));
    EXPECT_FALSE(needs_sample_fill(with(good_form(), {{"KanjiFamilyName", " "}})));
    // The sample itself passes every check.
    FormValues sample;
    // kSampleValues is read as pairs of field id and value and copied into a form, so the sample
    // goes through the same validate as typed input.
    for (const auto& [id, value] : kSampleValues) sample[id] = value;
    const Validation v = validate(sample);
    ASSERT_FALSE(v.error) << v.error->message;
    // The family name of the sample is held in its wide form, as any typed kanji name would be.
    EXPECT_EQ(v.candidate.kanji_name, "Ｏｒｖａｎｅ 太郎");
    EXPECT_EQ(v.candidate.info.strRomaName, "A A");
}

// The name label stacks the kanji, kana and latin names with "\r\n". The address label runs
// prefecture, city and street together with no separator, and the building stays on its own label.
TEST(Confirmation, LabelTexts) {
    const Validation v = validate(good_form());
    const ConfirmationTexts t = confirmation_texts(v.candidate.kanji_name, v.candidate.info);
    EXPECT_EQ(t.lblName, "山田 花子\r\nやまだ はなこ\r\nYAMADA HANAKO");
    EXPECT_EQ(t.lblSeibetu, "女");
    EXPECT_EQ(t.lblWork, "会社員");
    EXPECT_EQ(t.lblBirthday, "1985/04/12");
    EXPECT_EQ(t.lblEmail, "hanako.yamada@example.jp");
    EXPECT_EQ(t.lblZipcode, "123-4567");
    EXPECT_EQ(t.lblAddress, "東京都千代田区丸の内1-1");
    EXPECT_EQ(t.lblAddress2, "オルヴァンビル5F");
    EXPECT_EQ(t.lblTel, "03-1234-5678");
}

// Letters, digits and "-_.!~*'()" stay as they are. Every other byte of the UTF-8 text becomes "%"
// and two upper-case hex digits, control characters and the wide blank included.
TEST(UriComponent, OnlyTheUnreservedCharactersStay) {
    EXPECT_EQ(encode_uri_component(""), "");
    EXPECT_EQ(encode_uri_component("AZaz09-_.!~*'()"), "AZaz09-_.!~*'()");
    EXPECT_EQ(encode_uri_component(" \"#$%&+,/:;<=>?@[\\]^`{|}"),
              "%20%22%23%24%25%26%2B%2C%2F%3A%3B%3C%3D%3E%3F%40%5B%5C%5D%5E%60%7B%7C%7D");
    EXPECT_EQ(encode_uri_component("\r\n\t\x7f"), "%0D%0A%09%7F");
    EXPECT_EQ(encode_uri_component("山田"), "%E5%B1%B1%E7%94%B0");
    EXPECT_EQ(encode_uri_component("　"), "%E3%80%80");
    EXPECT_EQ(encode_uri_component("é"), "%C3%A9");
    EXPECT_EQ(encode_uri_component("😀"), "%F0%9F%98%80");
    // Text that is not UTF-8 cannot be encoded, as a lone surrogate cannot in the script.
    for (const char* bad : {"\xff", "\xc3", "\xed\xa0\x80", "\xc0\xaf", "\xf4\x90\x80\x80", "a\x80"}) {
        // Each of these is ill-formed UTF-8: a byte no sequence uses, a cut lead byte, an encoded
        // surrogate, an overlong form, a code point past U+10FFFF and a stray continuation byte.
        // Each must throw rather than be encoded.
        EXPECT_THROW(encode_uri_component(bad), std::invalid_argument);
    }
}

// The sequences at the edges of each length: the shortest form of a code point is the only
// one, so every longer spelling of it (overlong, of two, three and four bytes) is refused, as
// are surrogates, code points past U+10FFFF, cut sequences and stray continuation bytes.
TEST(UriComponent, OnlyWellFormedUtf8IsEncoded) {
    // well_formed decides whether the bytes must be percent-encoded one by one or must throw.
    struct Case {
        const char* name;
        std::string bytes;
        bool well_formed;
    } cases[] = {
        {"two bytes, the smallest", "\xc2\x80", true},
        {"two bytes, the largest", "\xdf\xbf", true},
        {"two bytes, overlong U+0000", "\xc0\x80", false},
        {"two bytes, overlong U+007F", "\xc1\xbf", false},
        {"three bytes, the smallest", "\xe0\xa0\x80", true},
        {"three bytes, the largest", "\xef\xbf\xbf", true},
        {"three bytes, overlong U+0000", "\xe0\x80\x80", false},
        {"three bytes, overlong U+07FF", "\xe0\x9f\xbf", false},
        {"three bytes, overlong '/'", "\xe0\x80\xaf", false},
        {"just below the surrogates", "\xed\x9f\xbf", true},
        {"the first surrogate", "\xed\xa0\x80", false},
        {"the last surrogate", "\xed\xbf\xbf", false},
        {"just above the surrogates", "\xee\x80\x80", true},
        {"four bytes, the smallest", "\xf0\x90\x80\x80", true},
        {"four bytes, the largest", "\xf4\x8f\xbf\xbf", true},
        {"four bytes, overlong U+0000", "\xf0\x80\x80\x80", false},
        {"four bytes, overlong U+FFFF", "\xf0\x8f\xbf\xbf", false},
        {"four bytes, past U+10FFFF", "\xf4\x90\x80\x80", false},
        {"a lead byte no code point has", "\xf5\x80\x80\x80", false},
        {"three bytes cut after two", "\xe5\xb1", false},
        {"four bytes cut after three", "\xf0\x9f\x98", false},
        {"a continuation byte alone", "\x80", false},
        {"a lead byte followed by a letter", "\xc3" "A", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Wrapping the bytes in "a" and "b" checks that the neighbours survive encoding. It also
        // checks that a cut sequence is refused rather than swallowing the "b" that follows.
        const std::string text = "a" + c.bytes + "b";
        if (c.well_formed) {
            std::string expected = "a";
            for (unsigned char b : c.bytes) {
                static const char kHex[] = "0123456789ABCDEF";
                // The high and low halves of each byte index the hex digits, e.g. 0xC2 gives 12
                // and 2, hence "%C2".
                expected += std::string("%") + kHex[b >> 4] + kHex[b & 0x0F];
            }
            EXPECT_EQ(encode_uri_component(text), expected + "b");
        } else {
            EXPECT_THROW(encode_uri_component(text), std::invalid_argument);
        }
    }
}

// One candidate's query, key by key: encoded and raw values, the zip code without "-".
TEST(RegistrationQuery, ExactTextForOneCandidate) {
    // The held values differ from the typed ones. The narrow given name is widened, the wide user
    // name and postal part are narrowed, the latin names are upper-cased, and the blank after the
    // city is kept.
    const Validation v = validate({
        {"KanjiFamilyName", "山田"}, {"KanjiGivenName", "Ann"},  {"KanaFamilyName", "やまだ"},
        {"KanaGivenName", "あん"},   {"RomaFamilyName", "van der Berg"}, {"RomaGivenName", "Ann"},
        {"Sex", "女"},               {"Job", "会社員"},           {"BirthYear", "1985"},
        {"BirthMonth", "04"},        {"BirthDay", "12"},          {"mailID", "ａｎｎ.y"},
        {"mailDomain", "example.jp"}, {"Zip1", "１２３"},         {"Zip2", "4567"},
        {"State", "東京都(!~*')"},   {"City", "千代田区 "},       {"Address1", "丸の内1-1"},
        {"Address2", "A&B=C ビル"},  {"Phone1", "03"},            {"Phone2", "1234"},
        {"Phone3", "5678"},
    });
    ASSERT_FALSE(v.error) << v.error->message;
    EXPECT_EQ(v.candidate.info.strZipCode, "123-4567");
    // The query starts with "?" and joins its keys with "&" in a fixed order. KFN, KanaFN, Sex,
    // Work, State, City and the address lines are URI-encoded. RFN, RGN, Birthday, Email, Tel,
    // Password and ExeID are sent as held, blanks and a negative sign included. The postal code
    // loses its "-".
    EXPECT_EQ(registration_query({&v.candidate, "quib", -42}),
              "?KFN=%E5%B1%B1%E7%94%B0"
              "&KGN=%EF%BC%A1%EF%BD%8E%EF%BD%8E"
              "&KanaFN=%E3%82%84%E3%81%BE%E3%81%A0"
              "&KanaGN=%E3%81%82%E3%82%93"
              "&RFN=VAN DER BERG"
              "&RGN=ANN"
              "&Sex=%E5%A5%B3"
              "&Work=%E4%BC%9A%E7%A4%BE%E5%93%A1"
              "&Birthday=1985/04/12"
              "&Email=ann.y@example.jp"
              "&Zip=1234567"
              "&State=%E6%9D%B1%E4%BA%AC%E9%83%BD(!~*')"
              "&City=%E5%8D%83%E4%BB%A3%E7%94%B0%E5%8C%BA%20"
              "&Address1=%E4%B8%B8%E3%81%AE%E5%86%851-1"
              "&Address2=A%26B%3DC%20%E3%83%93%E3%83%AB"
              "&Tel=03-1234-5678"
              "&Password=quib"
              "&ExeID=-42");
}

TEST(RegistrationQuery, EmptyDetailsStillSendEveryKey) {
    FormValues sample;
    for (const auto& [id, value] : kSampleValues) sample[id] = value;
    // The sample has no e-mail, postal code, address or telephone, so those details are empty.
    const Validation v = validate(sample);
    ASSERT_FALSE(v.error);
    // An empty detail still sends its key with nothing after "=".
    EXPECT_EQ(registration_query({&v.candidate, "quib", 0}),
              "?KFN=%EF%BC%AF%EF%BD%92%EF%BD%96%EF%BD%81%EF%BD%8E%EF%BD%85&KGN=%E5%A4%AA%E9%83%8E"
              "&KanaFN=%E3%81%82&KanaGN=%E3%81%82&RFN=A&RGN=A&Sex=%E7%94%B7"
              "&Work=%E9%AB%98%E6%A0%A1%E7%94%9F&Birthday=1999/06/06&Email=&Zip=&State=&City="
              "&Address1=&Address2=&Tel=&Password=quib&ExeID=0");
}

// jid and result_id are empty when that part of the answer is missing or cannot be read as a
// 32-bit integer.
struct AnswerRow {
    std::string text;
    Kind kind;
    std::string reason;
    std::optional<int32_t> jid, result_id;
};

// The answer's numbers have "." as their decimal mark whatever the desktop's locale.
class RegistrationAnswerReading : public fakes::UnderNumericLocale {};

// Runs once per locale of the instantiation, so the same table must read alike whatever decimal
// mark the locale uses.
TEST_P(RegistrationAnswerReading, Table) {
    // These are the only reasons the table expects read_answer to give. Every other row expects an
    // empty reason.
    const std::string bat_tim = "試験実施可能時間を過ぎています。試験時間の確認をお願いいたします。";
    const std::string add_err = "受験者登録に失敗しました。繰り返し失敗する場合は試験センターにお問い合わせください。";
    const std::optional<int32_t> none;
    // Per the table: an answer starting with "NG" is Refused, one with "NG" further in is Failed,
    // and any other is Registered. The reason comes from comparing, case aside, what follows the
    // third character with codes such as "BAT TIM", "ADD ERR" and "RESULT " by prefix. The numbers
    // are read as decimals, halves round to the even neighbour and an exponent is allowed.
    const AnswerRow rows[] = {
        {"123,456", Kind::Registered, "", 123, 456},
        {"123", Kind::Registered, "", 123, none},
        {"12.5,13.5", Kind::Registered, "", 12, 14},  // halves to the even neighbour
        {"2.5,-3.5", Kind::Registered, "", 2, -4},
        {"99999999999", Kind::Registered, "", none, none},  // a number, but too large: jid stays
        {"99999999999,7", Kind::Registered, "", none, 7},
        {"-2147483648,2147483647", Kind::Registered, "", INT32_MIN, INT32_MAX},
        {"1,2147483648", Kind::Registered, "", 1, none},
        {"1e3,0", Kind::Registered, "", 1000, 0},
        {"123,456\r\n", Kind::Registered, "", 123, 456},  // a line end after the answer
        {"ng...", Kind::Registered, "", none, none},
        {"OK", Kind::Registered, "", none, none},
        {"abc,def", Kind::Registered, "", none, none},
        {"WARNING,5", Kind::Failed, "", none, 5},
        {"xNG,y", Kind::Failed, "", none, none},
        {"NG", Kind::Refused, "", none, none},
        {"NG:bat tim", Kind::Refused, bat_tim, none, none},
        {"NG BAT TIMEOUT", Kind::Refused, bat_tim, none, none},
        {"NG ADD ERR", Kind::Refused, add_err, none, none},
        {"NG RESULT x", Kind::Refused, add_err, none, none},
        {"NG RESULT", Kind::Refused, "", none, none},  // the code needs its blank
        {"NG UNKNOWN", Kind::Refused, "", none, none},
        {"NG,123,456", Kind::Refused, "", none, none},
        {"NGBAT TIM", Kind::Refused, "", none, none},  // character 3 is skipped, not the code's first
        {" NG:BAT TIM", Kind::Failed, "", none, none},  // not at the first position
    };
    // All four parts of each answer are compared, so a row also pins down which numbers a refusal
    // or failure leaves empty.
    for (const auto& r : rows) {
        SCOPED_TRACE(r.text);
        const RegistrationAnswer a = read_answer(r.text);
        EXPECT_EQ(a.kind, r.kind);
        EXPECT_EQ(a.reason, r.reason);
        EXPECT_EQ(a.jid, r.jid);
        EXPECT_EQ(a.result_id, r.result_id);
    }
}

// The suite is instantiated over every locale in the list, and the name function gives each
// instance a readable test name.
INSTANTIATE_TEST_SUITE_P(Locales, RegistrationAnswerReading, fakes::kNumericLocales, fakes::numeric_locale_name);

}  // namespace
