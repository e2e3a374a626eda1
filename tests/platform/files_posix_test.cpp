// The POSIX files backend on a real folder of the test's own.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <iterator>
#include <set>
#include <sstream>
#include <vector>

#include "platform/backends.h"
#include "platform/error.h"
#include "support/another_account.h"
#include "support/as_another_uid.h"
#include "support/bytes_read.h"
#include "support/fifo_rescue.h"
#include "support/file_size_limit.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

std::set<std::string> names_in(const std::string& folder) {
    std::set<std::string> out;
    for (const auto& e : fs::directory_iterator(folder)) out.insert(e.path().filename().string());
    return out;
}

class FilesTest : public ::testing::Test {
protected:
    fakes::TempDir dir;
    std::unique_ptr<platform::Files> files = platform::make_posix_files();
};

struct DeleteCase {
    const char* name;
    std::string pattern;  // last component
    std::set<std::string> kept;
    int deleted;
};

class DeletePattern : public FilesTest, public ::testing::WithParamInterface<DeleteCase> {};

// Every case runs on the same folder: plain files with and without a dot, a dot file,
// a read-only file, a subfolder, a link, and names with brackets.
TEST_P(DeletePattern, DeletesOnlyMatchingWritablePlainFiles) {
    const DeleteCase& c = GetParam();
    for (const char* n : {"index.html", "index2.html", "index3.html", "index.htm", "notes", ".hidden", "a[1].txt",
                          "a1.txt", "page.html"})
        dir.write(n, "x");
    std::string ro = dir.write("locked.html", "x");
    ::chmod(ro.c_str(), 0444);
    dir.folder("sub.dir");
    dir.write("sub.dir/inner.html", "x");
    ::symlink("/etc/hostname", dir.file("link.html").c_str());

    EXPECT_EQ(files->delete_files(dir.path() + c.pattern), c.deleted);
    EXPECT_EQ(names_in(dir.path()), c.kept);
    EXPECT_EQ(names_in(dir.path() + "sub.dir"), std::set<std::string>{"inner.html"});
}

const std::set<std::string> kAlwaysKept = {"locked.html", "sub.dir", "link.html"};

std::set<std::string> kept_plus(std::initializer_list<std::string> more) {
    std::set<std::string> s = kAlwaysKept;
    s.insert(more.begin(), more.end());
    return s;
}

INSTANTIATE_TEST_SUITE_P(
    Patterns, DeletePattern,
    ::testing::Values(
        DeleteCase{"every_file", "*.*", kAlwaysKept, 9},
        DeleteCase{"star", "*", kAlwaysKept, 9},
        DeleteCase{"index_pages", "index*.html",
                   kept_plus({"index.htm", "notes", ".hidden", "a[1].txt", "a1.txt", "page.html"}), 3},
        DeleteCase{"question_mark", "index?.html",
                   kept_plus({"index.html", "index.htm", "notes", ".hidden", "a[1].txt", "a1.txt", "page.html"}), 2},
        DeleteCase{"brackets_are_plain", "a[1].txt",
                   kept_plus({"index.html", "index2.html", "index3.html", "index.htm", "notes", ".hidden", "a1.txt",
                              "page.html"}),
                   1},
        DeleteCase{"exact_name", "notes",
                   kept_plus({"index.html", "index2.html", "index3.html", "index.htm", ".hidden", "a[1].txt",
                              "a1.txt", "page.html"}),
                   1},
        DeleteCase{"no_match", "*.pdf",
                   kept_plus({"index.html", "index2.html", "index3.html", "index.htm", "notes", ".hidden",
                              "a[1].txt", "a1.txt", "page.html"}),
                   0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FilesTest, DeleteInMissingFolderDeletesNothing) {
    EXPECT_EQ(files->delete_files(dir.path() + "missing/*.*"), 0);
}

TEST_F(FilesTest, WriteUtf8BomWritesExactBytesAndReplacesALongerFile) {
    std::string path = dir.write("index.html", std::string(5000, 'z'));
    files->write_utf8_bom(path, "<p>試験</p>\r\n");
    EXPECT_EQ(files->read_all(path), "\xEF\xBB\xBF<p>\xE8\xA9\xA6\xE9\xA8\x93</p>\r\n");
    EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"index.html"});  // no temporary left
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_TRUE(st.st_mode & S_IRUSR);
}

TEST_F(FilesTest, WriteUtf8BomFailureThrowsAndLeavesNoTemporary) {
    dir.folder("index.html");  // a folder in the way of the rename
    EXPECT_THROW(files->write_utf8_bom(dir.file("index.html"), "x"), platform::Error);
    EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"index.html"});
    EXPECT_THROW(files->write_utf8_bom(dir.file("missing/index.html"), "x"), platform::Error);
}

TEST_F(FilesTest, WriteUtf8BomOnAFullDiskKeepsTheOldFileWhole) {
    const std::string path = dir.write("index.html", "old page");
    {
        fakes::FileSizeLimit full(4);
        EXPECT_THROW(files->write_utf8_bom(path, std::string(5000, 'n')), platform::Error);
    }
    EXPECT_EQ(files->read_all(path), "old page");
    EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"index.html"});
}

TEST_F(FilesTest, HeldFolderAppendsCp932ToTheEndAndCreatesThePlainFile) {
    auto folder = files->hold_trusted_folder(dir.path());
    ASSERT_TRUE(folder);
    EXPECT_EQ(folder->path(), dir.path());
    folder->append_cp932("result.txt", "試験,");
    folder->append_cp932("result.txt", "a€\r\n");
    EXPECT_EQ(files->read_all(dir.file("result.txt")), "\x8E\x8E\x8C\xB1,a?\r\n");
    struct stat st {};
    ASSERT_EQ(::lstat(dir.file("result.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u);
    EXPECT_EQ(files->hold_trusted_folder(dir.path() + "missing/"), nullptr);
}

// The record file is written anew under its name, yet it stays the file its owner set up:
// the mode it had before the append, whatever the umask of the examination.
TEST_F(FilesTest, AnAppendKeepsTheModeOfTheExistingFile) {
    auto folder = files->hold_trusted_folder(dir.path());
    ASSERT_TRUE(folder);
    for (const mode_t mask : {0022, 0077, 0}) {
        for (const mode_t mode : {0600, 0640, 0644, 0664, 0604, 0700}) {
            SCOPED_TRACE("mode " + std::to_string(mode) + ", umask " + std::to_string(mask));
            const std::string path = dir.write("result.txt", "earlier,");
            ASSERT_EQ(::chmod(path.c_str(), mode), 0);
            const mode_t old_mask = ::umask(mask);
            folder->append_cp932("result.txt", "next");
            ::umask(old_mask);
            EXPECT_EQ(files->read_all(path), "earlier,next");
            struct stat st {};
            ASSERT_EQ(::lstat(path.c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 07777, mode);
            ASSERT_EQ(::unlink(path.c_str()), 0);
        }
    }
}

TEST_F(FilesTest, HeldFolderWritesOnlyIntoAPlainFileOfItsOwnAndNeverWaits) {
    const std::string outside = dir.write("outside.txt", "theirs");
    const std::string folder_path = dir.folder("bramwick_result");
    auto folder = files->hold_trusted_folder(folder_path);
    ASSERT_TRUE(folder);
    struct Case {
        const char* name;
        std::function<void(const std::string&)> make;
    } cases[] = {
        {"link to another file", [&](const std::string& p) { ASSERT_EQ(::symlink(outside.c_str(), p.c_str()), 0); }},
        {"dangling link", [&](const std::string& p) { ASSERT_EQ(::symlink((dir.path() + "new").c_str(), p.c_str()), 0); }},
        {"fifo", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
        {"folder", [](const std::string& p) { ASSERT_EQ(::mkdir(p.c_str(), 0700), 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = std::string("result-") + std::to_string(&c - cases) + ".txt";
        c.make(folder_path + name);
        EXPECT_THROW(folder->append_cp932(name, "record"), platform::Error);
    }
    EXPECT_EQ(files->read_all(outside), "theirs");
    EXPECT_FALSE(fs::exists(dir.path() + "new"));
}

TEST_F(FilesTest, HeldFolderKeepsWritingIntoTheFolderItCheckedWhenItsPathIsSwapped) {
    const std::string folder_path = dir.folder("bramwick_result");
    auto folder = files->hold_trusted_folder(folder_path);
    ASSERT_TRUE(folder);
    folder->append_cp932("result.txt", "first,");
    // Someone moves the folder away and puts a link to a folder of theirs in its place.
    ASSERT_EQ(::rename(folder_path.c_str(), dir.file("moved").c_str()), 0);
    const std::string theirs = dir.folder("theirs");
    ASSERT_EQ(::symlink(theirs.c_str(), dir.file("bramwick_result").c_str()), 0);

    folder->append_cp932("result.txt", "second");

    EXPECT_EQ(files->read_all(dir.file("moved/result.txt")), "first,second");
    EXPECT_TRUE(names_in(theirs).empty());
    EXPECT_EQ(files->hold_trusted_folder(folder_path), nullptr);  // a link is not the folder
}

TEST_F(FilesTest, AnAppendThatDoesNotFitLeavesTheFileByteForByteAsItWas) {
    auto folder = files->hold_trusted_folder(dir.path());
    ASSERT_TRUE(folder);
    const std::string earlier = "<body>earlier record</body>";
    dir.write("result.txt", earlier);
    const std::string record = "<body>" + std::string(4000, 'r') + "</body>";
    struct Case {
        const char* name;
        rlim_t limit;
    } cases[] = {
        {"room for part of the record", earlier.size() + 100},
        {"no room at all", earlier.size()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            fakes::FileSizeLimit full(c.limit);
            EXPECT_THROW(folder->append_cp932("result.txt", record), platform::Error);
        }
        EXPECT_EQ(files->read_all(dir.file("result.txt")), earlier);
    }
    // A file that the failed append would have created is not left behind, not even empty.
    {
        fakes::FileSizeLimit full(100);
        EXPECT_THROW(folder->append_cp932("new.txt", record), platform::Error);
    }
    EXPECT_FALSE(fs::exists(dir.file("new.txt")));
    // Once there is room again, the record follows the earlier one directly.
    folder->append_cp932("result.txt", record);
    EXPECT_EQ(files->read_all(dir.file("result.txt")), earlier + record);
    EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"result.txt"});  // no temporary left
}

// Where nothing can be taken back: the program killed in the middle of the write (by the
// signal a file-size limit raises, as it is by default), and a record file that may only
// grow, which no take-back could cut again. The file still holds exactly what it held, and
// the next record follows the earlier one with nothing between them.
TEST_F(FilesTest, AnAppendCutShortWhereNothingCanBeTakenBackLeavesNoFragment) {
    const std::string earlier = "<body>earlier record</body>";
    const std::string record = "<body>" + std::string(4000, 'r') + "</body>";
    const std::string result = dir.write("result.txt", earlier);
    auto folder = files->hold_trusted_folder(dir.path());
    ASSERT_TRUE(folder);

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_DFL);
        const rlimit limit{earlier.size() + 100, earlier.size() + 100};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        try {
            folder->append_cp932("result.txt", record);
        } catch (...) {
        }
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << "the write was not cut short";
    EXPECT_EQ(files->read_all(result), earlier);
    folder->append_cp932("result.txt", record);
    EXPECT_EQ(files->read_all(result), earlier + record);

    // Only grows: set as root on a file system that knows the flag, removed again below.
    const int fd = ::open(result.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    int flags = 0;
    bool flagged = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (flagged) {
        flags |= FS_APPEND_FL;
        flagged = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    if (!flagged) {
        ::close(fd);
        GTEST_SKIP() << "the append-only flag cannot be set here (it needs root and a file system that knows it)";
    }
    bool threw = false;
    {
        // Room for a part of the record.
        fakes::FileSizeLimit full(earlier.size() + record.size() + 100);
        try {
            folder->append_cp932("result.txt", record);
        } catch (const platform::Error&) {
            threw = true;
        }
    }
    flags &= ~FS_APPEND_FL;
    EXPECT_EQ(::ioctl(fd, FS_IOC_SETFLAGS, &flags), 0);
    ::close(fd);
    EXPECT_TRUE(threw);
    EXPECT_EQ(files->read_all(result), earlier + record);
}

TEST_F(FilesTest, CreateFolderOneLevel) {
    std::string path = dir.path() + "quorvex/";
    EXPECT_FALSE(files->folder_exists(path));
    files->create_folder(path);
    EXPECT_TRUE(files->folder_exists(path));
    EXPECT_TRUE(files->folder_is_trusted(path));
    files->create_folder(path);  // already there: nothing to do
    EXPECT_THROW(files->create_folder(dir.path() + "a/b/"), platform::Error);
    dir.write("plain", "x");
    EXPECT_THROW(files->create_folder(dir.file("plain")), platform::Error);
    EXPECT_FALSE(files->folder_exists(dir.file("plain")));
    EXPECT_TRUE(files->file_exists(dir.file("plain")));
    EXPECT_FALSE(files->file_exists(path));
}

TEST_F(FilesTest, TrustedFolderTable) {
    struct Case {
        const char* name;
        mode_t mode;
        bool trusted;
    } cases[] = {
        {"private", 0700, true},
        {"readable", 0755, true},
        {"group_writable", 0770, false},
        {"other_writable", 0707, false},
        {"sticky_world", 01777, false},
    };
    for (const Case& c : cases) {
        std::string p = dir.folder(c.name);
        ASSERT_EQ(::chmod(p.c_str(), c.mode), 0);
        EXPECT_EQ(files->folder_is_trusted(p), c.trusted) << c.name;
    }
    EXPECT_FALSE(files->folder_is_trusted(dir.path() + "missing/"));
    std::string target = dir.folder("target");
    ::symlink(target.c_str(), dir.file("link").c_str());
    EXPECT_FALSE(files->folder_is_trusted(dir.file("link") + "/"));  // a link is not the folder itself
    EXPECT_FALSE(files->folder_is_trusted(dir.write("plain", "x")));
    if (::geteuid() == 0) {
        std::string other = dir.folder("others");
        ASSERT_EQ(::chown(other.c_str(), fakes::uid_without_account(), 0), 0);
        std::string why;
        EXPECT_EQ(files->hold_trusted_folder(other, why), nullptr);
        EXPECT_EQ(why, "別のユーザーのフォルダです。");
    }
}

// Every level above a folder decides whether another account could swap it: each is made
// with an owner and a mode, one or two levels above a folder of the user's own.
enum class Owner { me, root, another_account };

struct LevelCase {
    const char* name;
    int depth;  // 1: the folder's own parent, 2: the one above that
    mode_t mode;
    Owner owner;
    bool trusted;
};

const LevelCase kLevelCases[] = {
    {"the user's own 0700 chain", 1, 0700, Owner::me, true},
    {"own, readable by all", 2, 0755, Owner::me, true},
    {"own, shared with the sticky bit", 1, 01777, Owner::me, true},
    {"root's, shared with the sticky bit, as /tmp", 1, 01777, Owner::root, true},
    {"root's, closed to others", 2, 0755, Owner::root, true},
    {"another account's, shared with the sticky bit", 1, 01777, Owner::another_account, false},
    {"another account's, open to nobody else", 2, 0755, Owner::another_account, false},
    {"root's, writable by all without the sticky bit", 1, 0777, Owner::root, false},
    {"own, writable by all without the sticky bit", 2, 0777, Owner::me, false},
    {"own, writable by the group", 1, 0770, Owner::me, false},
};

const std::string kSwappable = "の中身をほかのユーザーが入れ替えることができます。";

// The folder of case i below `under`, and the level that the case gives its owner and mode.
std::string level_case_folder(const std::string& under, size_t i) {
    return under + "top-" + std::to_string(i) + "/middle/bramwick_result/";
}
std::string level_case_level(const std::string& under, size_t i) {
    return under + "top-" + std::to_string(i) + (kLevelCases[i].depth == 1 ? "/middle/" : "/");
}

// Makes the three levels of case i below `under`, all the user's, then gives the case's level
// its owner and mode; "" or what failed.
std::string make_level_case(const std::string& under, size_t i, uid_t me, uid_t another_account) {
    const LevelCase& c = kLevelCases[i];
    const std::string top = under + "top-" + std::to_string(i) + "/";
    for (const std::string& level : {top, top + "middle/", top + "middle/bramwick_result/"})
        if (::mkdir(level.c_str(), 0700) != 0 || ::chown(level.c_str(), me, me) != 0) return "cannot make " + level;
    const uid_t owner = c.owner == Owner::me ? me : c.owner == Owner::root ? 0 : another_account;
    const std::string level = level_case_level(under, i);
    if (::chown(level.c_str(), owner, owner) != 0 || ::chmod(level.c_str(), c.mode) != 0)
        return "cannot set up " + level;
    return "";
}

TEST_F(FilesTest, AFolderIsTrustedOnlyWhenNoLevelAboveLetsAnotherAccountSwapIt) {
    const bool root = ::geteuid() == 0;
    const uid_t me = ::geteuid();
    const uid_t other = fakes::uid_without_account();
    for (size_t i = 0; i < std::size(kLevelCases); ++i) {
        const LevelCase& c = kLevelCases[i];
        SCOPED_TRACE(c.name);
        if (c.owner != Owner::me && !root) {
            std::printf("skipped \"%s\": a folder of another owner needs root\n", c.name);
            continue;
        }
        ASSERT_EQ(make_level_case(dir.path(), i, me, other), "");
        const std::string folder = level_case_folder(dir.path(), i);
        const std::string level = level_case_level(dir.path(), i);
        std::string why;
        EXPECT_EQ(files->hold_trusted_folder(folder, why) != nullptr, c.trusted);
        EXPECT_EQ(files->folder_is_trusted(folder), c.trusted);
        EXPECT_EQ(why, c.trusted ? "" : "上位のフォルダ「" + level + "」" + kSwappable);
    }
}

// The same levels judged by a uid without an account, for whom root is someone else: a level
// of root's is trusted for what root may do, not because it is the user's own, and a folder
// of root's is not the user's. Root, who owns and may enter everything, cannot show that.
TEST_F(FilesTest, TheLevelsAreJudgedTheSameForAUidWithoutAnAccount) {
    if (::geteuid() != 0) GTEST_SKIP() << "taking on a uid without an account needs root";
    const uid_t me = fakes::uid_without_account();
    uid_t other = me + 1;
    while (::getpwuid(other) != nullptr) ++other;
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);  // the uid enters the test's folder as its /tmp
    // Beside the level cases: the folder itself, of the user's own or of root's.
    struct FolderCase {
        const char* name;
        uid_t owner;
        mode_t mode;
        std::string why;
    } const folders[] = {
        {"own", me, 0700, ""},
        {"own, writable by the group", me, 0770, "ほかのユーザーも書き込むことができます。"},
        {"root's", 0, 0755, "別のユーザーのフォルダです。"},
        {"root's, open to all", 0, 0777, "別のユーザーのフォルダです。"},
    };
    const auto run = fakes::run_as_uid_with_own_tmp(
        me, dir.path(),
        [&] {
            for (size_t i = 0; i < std::size(kLevelCases); ++i) {
                const std::string failed = make_level_case("/tmp/", i, me, other);
                if (!failed.empty()) return failed;
            }
            for (size_t i = 0; i < std::size(folders); ++i) {
                const std::string folder = "/tmp/folder-" + std::to_string(i);
                if (::mkdir(folder.c_str(), 0700) != 0 || ::chown(folder.c_str(), folders[i].owner, folders[i].owner) != 0 ||
                    ::chmod(folder.c_str(), folders[i].mode) != 0)
                    return "cannot make " + folder;
            }
            return std::string();
        },
        [&] {
            // One line a case: "1" or "0" for trusted, and why not.
            std::string said;
            auto judge = [&](const std::string& folder) {
                std::string why;
                const bool held = files->hold_trusted_folder(folder, why) != nullptr;
                said += (held && files->folder_is_trusted(folder) ? "1" : "0") + why + "\n";
            };
            for (size_t i = 0; i < std::size(kLevelCases); ++i) judge(level_case_folder("/tmp/", i));
            for (size_t i = 0; i < std::size(folders); ++i) judge("/tmp/folder-" + std::to_string(i));
            return said;
        });
    if (run.status == fakes::UidRun::kNoOwnTmp) GTEST_SKIP() << "a mount namespace for a /tmp of the test's own could not be made";
    ASSERT_EQ(run.status, 0) << run.said;
    std::string expected;
    for (size_t i = 0; i < std::size(kLevelCases); ++i)
        expected += kLevelCases[i].trusted ? "1\n" : "0上位のフォルダ「" + level_case_level("/tmp/", i) + "」" + kSwappable + "\n";
    for (const FolderCase& f : folders) expected += (f.why.empty() ? "1" : "0") + f.why + "\n";
    // Line by line, each with its case's name.
    std::vector<std::string> names;
    for (const LevelCase& c : kLevelCases) names.push_back(c.name);
    for (const FolderCase& f : folders) names.push_back(std::string("the folder itself: ") + f.name);
    std::istringstream got(run.said), want(expected);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        std::string got_line, want_line;
        std::getline(got, got_line);
        std::getline(want, want_line);
        EXPECT_EQ(got_line, want_line);
    }
}

TEST_F(FilesTest, NoLevelOfATrustedFolderIsALinkOrAnotherWayRound) {
    const std::string real = dir.folder("real");
    const std::string folder = real + "solvetta/";
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    ASSERT_EQ(::symlink(real.c_str(), dir.file("link").c_str()), 0);
    struct Case {
        const char* name;
        std::string path;
        std::string why;  // "" when trusted
    } cases[] = {
        {"the real path", folder, ""},
        {"doubled and trailing slashes, '.'", dir.path() + "/real//./solvetta", ""},
        {"a link in an upper level", dir.file("link/solvetta/"),
         "上位のフォルダ「" + dir.file("link") + "」: リンクになっています。"},
        {"the folder itself a link", dir.file("link"), "リンクになっています。"},
        {"'..' in the path", dir.file("link/../real/solvetta/"), "「..」を含むパスです。"},
        {"relative", "real/solvetta/", "絶対パスではありません。"},
        {"missing", dir.file("missing/"), "フォルダがありません。"},
        {"a plain file", dir.write("plain", "x"), "フォルダではありません。"},
        {"under a plain file", dir.file("plain/solvetta"), "上位のフォルダ「" + dir.file("plain") + "」: フォルダではありません。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string why;
        EXPECT_EQ(files->hold_trusted_folder(c.path, why) != nullptr, c.why.empty());
        EXPECT_EQ(why, c.why);
    }
    // /tmp itself is shared: everyone may write into it.
    struct stat st {};
    ASSERT_EQ(::stat("/tmp", &st), 0);
    if ((st.st_mode & 01777) == 01777) {
        std::string why;
        EXPECT_EQ(files->hold_trusted_folder("/tmp/", why), nullptr);
        EXPECT_EQ(why, st.st_uid == ::geteuid() ? "ほかのユーザーも書き込むことができます。" : "別のユーザーのフォルダです。");
    }
}

TEST_F(FilesTest, HeldFolderReadsOnlyAPlainFileOfTheUsersOwnAndNeverWaits) {
    const std::string outside = dir.write("outside.ini", "[server]\nresult=planted\n");
    const std::string folder_path = dir.folder("quorvex");
    auto folder = files->hold_trusted_folder(folder_path);
    ASSERT_TRUE(folder);
    std::string bytes;
    EXPECT_FALSE(folder->read_own_file("setting.ini", bytes, 1024));  // missing
    dir.write("quorvex/setting.ini", std::string("[server]\0x", 10));
    ASSERT_TRUE(folder->read_own_file("setting.ini", bytes, 1024));
    EXPECT_EQ(bytes, std::string("[server]\0x", 10));
    // Up to the bound it is read; one byte more and it is not, and what the caller held stays.
    ASSERT_TRUE(folder->read_own_file("setting.ini", bytes, 10));
    EXPECT_EQ(bytes, std::string("[server]\0x", 10));
    bytes = "held";
    EXPECT_FALSE(folder->read_own_file("setting.ini", bytes, 9));
    EXPECT_EQ(bytes, "held");
    struct Case {
        const char* name;
        std::function<void(const std::string&)> make;
    } cases[] = {
        {"fifo", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
        {"link to a plain file", [&](const std::string& p) { ASSERT_EQ(::symlink(outside.c_str(), p.c_str()), 0); }},
        {"folder", [](const std::string& p) { ASSERT_EQ(::mkdir(p.c_str(), 0700), 0); }},
        {"another account's file",
         [&](const std::string& p) {
             dir.write("quorvex/" + fs::path(p).filename().string(), "[server]\nresult=planted\n");
             ASSERT_EQ(::chown(p.c_str(), fakes::uid_without_account(), 0), 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (std::string(c.name) == "another account's file" && ::geteuid() != 0) {
            std::printf("skipped \"%s\": giving a file to another account needs root\n", c.name);
            continue;
        }
        const std::string name = std::string("setting-") + std::to_string(&c - cases) + ".ini";
        c.make(folder_path + name);
        fakes::FifoRescue rescue(folder_path + name);
        bytes.clear();
        EXPECT_FALSE(folder->read_own_file(name, bytes, 1024));
        EXPECT_FALSE(rescue.rescued()) << "waited on it";
        EXPECT_EQ(bytes, "");
    }
}

// The size a file claims is only where the read starts: a file that reads longer than it
// said (as it grows, or as the kernel's own files that all say 0 do) is still cut at the
// bound and refused.
TEST_F(FilesTest, HeldFolderReadsNoMoreThanTheBoundWhateverTheFileClaims) {
    auto folder = files->hold_trusted_folder("/proc/" + std::to_string(::getpid()) + "/");
    ASSERT_TRUE(folder) << "this process's own folder in /proc";
    std::string bytes;
    ASSERT_TRUE(folder->read_own_file("maps", bytes, 1 << 20));
    ASSERT_GT(bytes.size(), 1024u) << "maps says it holds 0 bytes and holds more";
    bytes = "held";
    const long long before = fakes::bytes_read_so_far();
    EXPECT_FALSE(folder->read_own_file("maps", bytes, 16));
    EXPECT_LT(fakes::bytes_read_so_far() - before, 1024) << "read past the bound";
    EXPECT_TRUE(bytes == "held") << bytes.size() << " bytes handed back";
}

// The end empties the folder it held since start-up, even when that path has since been
// made a link to somebody's documents.
TEST_F(FilesTest, HeldFolderDeletesInTheFolderItHeldWhateverItsPathLeadsToNow) {
    const std::string folder_path = dir.folder("solvetta");
    auto folder = files->hold_trusted_folder(folder_path);
    ASSERT_TRUE(folder);
    for (const char* n : {"a.txt", "noext", ".hidden", "page.html"}) dir.write(std::string("solvetta/") + n, "x");
    const std::string kept = dir.write("solvetta/locked.txt", "x");
    ASSERT_EQ(::chmod(kept.c_str(), 0444), 0);
    EXPECT_EQ(folder->delete_files("*.html"), 1);

    ASSERT_EQ(::rename(folder_path.c_str(), dir.file("moved").c_str()), 0);
    const std::string documents = dir.folder("documents");
    dir.write("documents/thesis.txt", "mine");
    ASSERT_EQ(::symlink(documents.c_str(), dir.file("solvetta").c_str()), 0);

    EXPECT_EQ(folder->delete_files("*.*"), 3);
    EXPECT_EQ(names_in(dir.file("moved")), std::set<std::string>{"locked.txt"});
    EXPECT_EQ(names_in(documents), std::set<std::string>{"thesis.txt"});
    dir.write("moved/later.txt", "x");  // the held folder reads its entries afresh each time
    EXPECT_EQ(folder->delete_files("*.*"), 1);
}

TEST_F(FilesTest, ReadAndRemove) {
    std::string path = dir.write("f", std::string("a\0b", 3));
    EXPECT_EQ(files->read_all(path), std::string("a\0b", 3));
    files->remove_file(path);
    EXPECT_FALSE(files->file_exists(path));
    files->remove_file(path);  // already gone
    EXPECT_THROW(files->read_all(path), platform::Error);
}

}  // namespace
