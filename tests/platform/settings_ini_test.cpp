// The INI settings reader: private-profile lookup rules on CP932 files.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/backends.h"
#include "platform/settings_ini.h"
#include "support/bytes_read.h"
#include "support/temp_dir.h"

namespace {

// An empty expected value covers both a missing key and a present empty one; the table does not
// tell them apart.
struct LookupCase {
    const char* name;
    std::string file;  // CP932 bytes
    std::string section, key;
    std::string expected;  // CP932 bytes
};

// "ゾ" is 83 5D and "ー" 81 5B: trail bytes that look like ']' and '['.
// "ア" is 83 41 and "ヂ" 83 61: trail bytes that look like 'A' and 'a'.
const std::string kZo = "\x83\x5D";
const std::string kA = "\x83\x41";
const std::string kDi = "\x83\x61";

class LookupTable : public ::testing::TestWithParam<LookupCase> {};

TEST_P(LookupTable, FindsTheValue) {
    const LookupCase& c = GetParam();
    EXPECT_EQ(platform::ini::lookup(c.file, c.section, c.key), c.expected);
}

// The cases cover these rules: any of CR, LF or CR LF ends a line; names match in any case; blanks
// are trimmed and one matching pair of quotes is dropped; comment lines and lines before the first
// section are skipped; the first match wins, yet a repeated section is still searched; a name
// without an equals sign is that key, empty; a NUL ends the value; CP932 trail bytes are neither
// taken for brackets nor folded in case. Each test is named after its case.
INSTANTIATE_TEST_SUITE_P(
    Rules, LookupTable,
    ::testing::Values(
        LookupCase{"plain", "[server]\nregister=https://a/r\nresult=https://a/x\n", "server", "result", "https://a/x"},
        LookupCase{"crlf_lines", "[server]\r\nresult=https://a/x\r\n", "server", "result", "https://a/x"},
        LookupCase{"cr_only_lines", "[server]\rregister=https://a/r\rresult=https://a/x\r", "server", "result",
                   "https://a/x"},
        LookupCase{"mixed_line_ends", "[other]\r\nresult=no\r[server]\nresult=yes\r\n", "server", "result", "yes"},
        LookupCase{"cr_ends_an_empty_value", "[server]\rresult=\rregister=x", "server", "result", ""},
        LookupCase{"cr_ends_a_comment", "[server]\r;old\rresult=x", "server", "result", "x"},
        LookupCase{"missing_section", "[other]\nresult=x\n", "server", "result", ""},
        LookupCase{"missing_key", "[server]\nregister=x\n", "server", "result", ""},
        LookupCase{"key_only_in_other_section", "[server]\na=1\n[other]\nresult=x\n", "server", "result", ""},
        LookupCase{"section_other_case", "[SeRvEr]\nresult=x\n", "server", "result", "x"},
        LookupCase{"key_other_case", "[server]\nRESULT=x\n", "Server", "Result", "x"},
        LookupCase{"blanks_trimmed", "  [ server ]  \n \t result \t=  x y \t\n", "server", "result", "x y"},
        LookupCase{"double_quotes_dropped", "[server]\nresult=\" x \"\n", "server", "result", " x "},
        LookupCase{"single_quotes_dropped", "[server]\nresult='x'\n", "server", "result", "x"},
        LookupCase{"unmatched_quotes_kept", "[server]\nresult=\"x'\n", "server", "result", "\"x'"},
        LookupCase{"lone_quote_kept", "[server]\nresult=\"\n", "server", "result", "\""},
        LookupCase{"comment_line_skipped", "[server]\n;result=old\n  ; result=older\nresult=new\n", "server",
                   "result", "new"},
        LookupCase{"first_key_wins", "[server]\nresult=one\nresult=two\n", "server", "result", "one"},
        LookupCase{"first_section_wins", "[server]\nresult=one\n[server]\nresult=two\n", "server", "result", "one"},
        LookupCase{"repeated_section_still_searched", "[server]\na=1\n[server]\nresult=two\n", "server", "result",
                   "two"},
        LookupCase{"empty_value", "[server]\nresult=\nresult=later\n", "server", "result", ""},
        // A line of the key's name alone is the key with an empty value: a later line with
        // a value does not count; another name alone is another key.
        LookupCase{"key_without_equals_is_empty", "[server]\nresult\nresult=later\n", "server", "result", ""},
        LookupCase{"key_without_equals_blanks_trimmed", "[server]\n \t result \t\r\nresult=later\n", "server",
                   "result", ""},
        LookupCase{"other_name_without_equals", "[server]\nresults\nresult=x\n", "server", "result", "x"},
        LookupCase{"equals_in_value", "[server]\nresult=https://a/x?b=c\n", "server", "result", "https://a/x?b=c"},
        LookupCase{"value_cut_at_nul", std::string("[server]\nresult=ab\0cd\n", 22), "server", "result", "ab"},
        LookupCase{"line_before_any_section", "result=x\n[server]\n", "server", "result", ""},
        LookupCase{"cp932_value", "[server]\nname=\x8E\x8E\x8C\xB1\n", "server", "name", "\x8E\x8E\x8C\xB1"},
        LookupCase{"bracket_trail_byte_in_section", "[" + kZo + "]\nk=v\n", "ゾ", "k", "v"},
        LookupCase{"letter_trail_bytes_do_not_fold", "[server]\n" + kA + "=v\n", "server", "ヂ", ""},
        LookupCase{"cp932_key_found", "[server]\n" + kDi + "=v\n", "server", "ヂ", "v"}),
    [](const auto& info) { return std::string(info.param.name); });

// 1500 bytes come back as 1023, and a value of 1023 bytes comes back whole, so the limit is 1023
// bytes.
TEST(Lookup, ValueIsCutTo1023Bytes) {
    std::string value(1500, 'a');
    EXPECT_EQ(platform::ini::lookup("[server]\nresult=" + value + "\n", "server", "result"), std::string(1023, 'a'));
    EXPECT_EQ(platform::ini::lookup("[server]\nresult=" + std::string(1023, 'b') + "\n", "server", "result"),
              std::string(1023, 'b'));
}

TEST(Lookup, CutNeverSplitsADoubleByteCharacter) {
    // Two ASCII bytes, then double-byte characters: byte 1023 would be the lead byte of
    // a character whose trail byte lies past the limit.
    std::string even = "ab";
    // After "ab" the pairs sit at offsets 2-3, 4-5 and so on; the pair at 1022-1023 would need
    // offset 1023, past the limit, so the value ends at 1022 bytes.
    for (int i = 0; i < 600; ++i) even += "\x8E\x8E";
    std::string got = platform::ini::lookup("[server]\nresult=" + even + "\n", "server", "result");
    EXPECT_EQ(got.size(), 1022u);
    EXPECT_TRUE(got == even.substr(0, 1022));

    // One ASCII byte: the last character ends exactly at byte 1023 and stays.
    std::string odd = "a";
    // After one byte the pairs sit at 1-2 up to 1021-1022, so the 1023 bytes end on a whole
    // character.
    for (int i = 0; i < 600; ++i) odd += "\x8E\x8E";
    got = platform::ini::lookup("[server]\nresult=" + odd + "\n", "server", "result");
    EXPECT_EQ(got.size(), 1023u);
    EXPECT_TRUE(got == odd.substr(0, 1023));
}

TEST(Lookup, QuotesAreDroppedBeforeTheCut) {
    // The quoted value is 1502 bytes. Dropping the quotes first leaves 1500 q bytes, which are
    // then cut to 1023. Cutting first would keep only the opening quote, and an unmatched quote
    // stays in the value.
    std::string value = "\"" + std::string(1500, 'q') + "\"";
    EXPECT_EQ(platform::ini::lookup("[server]\nresult=" + value + "\n", "server", "result"), std::string(1023, 'q'));
}

class IniReaderTest : public ::testing::Test {
protected:
    // Asks for one key and expects exactly one value back, one per key asked; an empty result
    // gives an empty string rather than reading past the end.
    std::string read(const std::string& section, const std::string& key, const std::string& name = "setting.ini") {
        const std::vector<std::string> values = reader->read(section, {key}, *folder, name);
        EXPECT_EQ(values.size(), 1u);
        return values.empty() ? std::string() : values[0];
    }

    fakes::TempDir dir;
    std::unique_ptr<platform::Files> files = platform::make_posix_files();
    std::shared_ptr<platform::HeldFolder> folder = files->hold_trusted_folder(dir.path());
    std::unique_ptr<platform::SettingsReader> reader = platform::make_ini_settings_reader();
};

TEST_F(IniReaderTest, MissingFileGivesEmpty) {
    ASSERT_TRUE(folder);
    EXPECT_EQ(read("server", "result"), "");
    // A folder where the file should be is read as a missing file: the value is empty.
    dir.folder("setting.ini");  // a folder in the way
    EXPECT_EQ(read("server", "result"), "");
}

TEST_F(IniReaderTest, ReturnsUtf8OfTheCp932File) {
    dir.write("setting.ini", "[Server]\r\nname = \"\x8E\x8E\x8C\xB1 \x83\x5C\"\r\n");
    // The section and the key match in any case, the quotes around a value that holds a blank are
    // dropped, and the CP932 bytes come back as UTF-8.
    EXPECT_EQ(read("server", "NAME"), "試験 ソ");
}

TEST_F(IniReaderTest, FileWithCarriageReturnsOnlyIsRead) {
    // Lines ended by CR alone, with a comment line before the section, still split into separate
    // keys.
    dir.write("setting.ini", "; centre\r[server]\rregister=https://centre/r\rresult=https://centre/x\r");
    EXPECT_EQ(read("server", "register"), "https://centre/r");
    EXPECT_EQ(read("server", "result"), "https://centre/x");
}

TEST_F(IniReaderTest, LongCp932ValueIsCutOnACharacterAndDecodes) {
    std::string value = "xy";
    for (int i = 0; i < 700; ++i) value += "\x8E\x8E";  // 試
    dir.write("setting.ini", "[server]\nresult=" + value + "\n");
    std::string expected = "xy";
    // After "xy", 510 pairs fill offsets 2 to 1021; the 511th would need offset 1023, so 1022
    // bytes remain and decode to xy and 510 characters.
    for (int i = 0; i < 510; ++i) expected += "試";
    EXPECT_EQ(read("server", "result"), expected);
}

// The held folder of a test, counting how often a file is read through it.
class CountingFolder : public platform::HeldFolder {
public:
    // Forwards every call to the wrapped folder and counts only read_own_file, so a test can see
    // how many times the file was fetched.
    explicit CountingFolder(platform::HeldFolder& inner) : inner_(inner) {}
    const std::string& path() const override { return inner_.path(); }
    bool read_own_file(const std::string& name, std::string& bytes, std::size_t max_bytes) override {
        ++reads;
        return inner_.read_own_file(name, bytes, max_bytes);
    }
    int delete_files(const std::string& pattern) override { return inner_.delete_files(pattern); }
    void append_cp932(const std::string& name, const std::string& utf8) override { inner_.append_cp932(name, utf8); }
    std::shared_ptr<platform::HeldFile> write_file(const std::string& name, const std::string& bytes,
                                                   bool executable) override {
        return inner_.write_file(name, bytes, executable);
    }
    int reads = 0;

private:
    platform::HeldFolder& inner_;
};

TEST_F(IniReaderTest, EveryKeyFromOneReadOfTheFile) {
    dir.write("setting.ini", "[server]\nregister=https://centre/r\nresult=https://centre/x\nlogin=\n");
    CountingFolder counting(*folder);
    // An empty key name and a missing key both get an empty string in their place, in the order
    // they were asked; login= gives an empty value as well.
    const std::vector<std::string> values =
        reader->read("server", {"result", "missing", "register", "login", ""}, counting, "setting.ini");
    EXPECT_EQ(values, (std::vector<std::string>{"https://centre/x", "", "https://centre/r", "", ""}));
    // The file is fetched once for all five keys, not once per key.
    EXPECT_EQ(counting.reads, 1);
    // Without a file every key still gets its (empty) place.
    EXPECT_EQ(reader->read("server", {"result", "register"}, counting, "absent.ini"),
              (std::vector<std::string>{"", ""}));
}

// A settings file is a few hundred bytes; one larger than 64 KiB is none, and counts as
// missing (the built-in addresses) without being read whole.
TEST_F(IniReaderTest, AFileLargerThan64KiBIsTakenForAMissingOne) {
    // The head ends in an open comment, so the rest of the file, whatever its size, stays inside
    // that comment line and adds no key.
    const std::string head = "[server]\nresult=https://centre/x\n;";
    struct Case {
        const char* name;
        long long size;
        const char* expected;
    } cases[] = {
        {"a few bytes", static_cast<long long>(head.size()), "https://centre/x"},
        {"64 KiB exactly", 64 * 1024, "https://centre/x"},
        {"one byte more", 64 * 1024 + 1, ""},
        {"1 GiB", 1024LL * 1024 * 1024, ""},
    };
    // Exactly 64 KiB is still read; one byte more makes the file count as missing.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The rest is a hole, which reads as NUL bytes inside the trailing comment.
        fakes::make_sparse_file(dir.file("setting.ini"), head, c.size);
        // Bytes read are counted before and after each lookup, so the bound below catches a reader
        // that reads a 1 GiB file and only then rejects it.
        const long long before = fakes::bytes_read_so_far();
        EXPECT_EQ(read("server", "result"), c.expected);
        // The 4096 bytes over 64 KiB let a reader go a little past the bound, enough to find that
        // a file is too large, but not to read the rest of it.
        EXPECT_LE(fakes::bytes_read_so_far() - before, 64 * 1024 + 4096) << "read past the bound";
    }
}

}  // namespace
