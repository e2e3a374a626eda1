// What a crash would show of a whole-file write of the POSIX files backend: the calls that put
// it on disk, in their order. A test cannot pull the plug, so it watches the calls themselves:
// this program defines fsync, fdatasync, write and the renames, which the backend, linked in
// statically, reaches before the C library; each notes what it was given and passes the call
// on. The real backend does the real work on a real folder; nothing stands in for it, no
// tracer is needed, and nothing else in the process is touched while no test listens.
#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdio.h>  // the renames, declared as not throwing
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/backends.h"
#include "support/temp_dir.h"

namespace {

enum class Call { flush, write, rename };

struct Seen {
    Call call;
    dev_t dev = 0;  // the file flushed or written, or the folder a rename took place in
    ino_t ino = 0;
    bool folder = false;
    std::string from, to;  // of a rename
};

std::mutex seen_lock;
bool listening = false;
std::vector<Seen> seen;

void note(Call call, int fd, const char* from = nullptr, const char* to = nullptr) {
    const std::lock_guard<std::mutex> hold(seen_lock);
    if (!listening) return;
    Seen s;
    s.call = call;
    struct stat st {};
    if (fd == AT_FDCWD) {
        if (::stat(".", &st) != 0) return;
    } else if (::fstat(fd, &st) != 0) {
        return;
    }
    s.dev = st.st_dev;
    s.ino = st.st_ino;
    s.folder = S_ISDIR(st.st_mode);
    if (from) s.from = from;
    if (to) s.to = to;
    seen.push_back(s);
}

template <typename F>
F* next(const char* name) {
    return reinterpret_cast<F*>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {

int fsync(int fd) {
    static auto* real = next<int(int)>("fsync");
    const int rc = real(fd);
    if (rc == 0) note(Call::flush, fd);
    return rc;
}

int fdatasync(int fd) {
    static auto* real = next<int(int)>("fdatasync");
    const int rc = real(fd);
    if (rc == 0) note(Call::flush, fd);
    return rc;
}

ssize_t write(int fd, const void* bytes, size_t count) {
    static auto* real = next<ssize_t(int, const void*, size_t)>("write");
    const ssize_t n = real(fd, bytes, count);
    if (n > 0) note(Call::write, fd);
    return n;
}

int renameat(int from_dir, const char* from, int to_dir, const char* to) noexcept {
    static auto* real = next<int(int, const char*, int, const char*)>("renameat");
    const int rc = real(from_dir, from, to_dir, to);
    if (rc == 0) note(Call::rename, to_dir, from, to);
    return rc;
}

int renameat2(int from_dir, const char* from, int to_dir, const char* to, unsigned flags) noexcept {
    static auto* real = next<int(int, const char*, int, const char*, unsigned)>("renameat2");
    const int rc = real(from_dir, from, to_dir, to, flags);
    if (rc == 0) note(Call::rename, to_dir, from, to);
    return rc;
}

int rename(const char* from, const char* to) noexcept {
    static auto* real = next<int(const char*, const char*)>("rename");
    const int rc = real(from, to);
    if (rc == 0) {
        // The folder of the new name, as renameat would have it.
        const std::string target = to;
        const size_t slash = target.rfind('/');
        const std::string folder = slash == std::string::npos ? "." : target.substr(0, slash + 1);
        const int dir = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        note(Call::rename, dir, from, slash == std::string::npos ? to : to + slash + 1);
        if (dir >= 0) ::close(dir);
    }
    return rc;
}

}  // extern "C"

namespace {

struct Identity {
    dev_t dev = 0;
    ino_t ino = 0;
    bool operator==(const Identity&) const = default;
};

Identity identity_of(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return {};
    return {st.st_dev, st.st_ino};
}

bool is(const Seen& s, const Identity& id) { return s.dev == id.dev && s.ino == id.ino; }

// The calls made while `act` ran.
std::vector<Seen> calls_of(const std::function<void()>& act) {
    {
        const std::lock_guard<std::mutex> hold(seen_lock);
        seen.clear();
        listening = true;
    }
    act();
    const std::lock_guard<std::mutex> hold(seen_lock);
    listening = false;
    return seen;
}

std::string describe(const std::vector<Seen>& calls, const Identity& file, const Identity& folder) {
    std::string out;
    for (const Seen& s : calls) {
        const char* what = is(s, file) ? "the file" : is(s, folder) ? "the folder" : "something else";
        switch (s.call) {
            case Call::flush: out += std::string("flush ") + what; break;
            case Call::write: out += std::string("write ") + what; break;
            case Call::rename: out += "rename " + s.from + " to " + s.to + " in " + what; break;
        }
        out += "\n";
    }
    return out;
}

class FlushOrder : public ::testing::Test {
protected:
    fakes::TempDir dir;
    std::unique_ptr<platform::Files> files = platform::make_posix_files();
};

// Every whole-file write: the file under its name at the end is the one written and flushed
// before the rename put it there, and the folder is flushed after the rename, so a crash at
// any moment finds the old content or the whole new one under the name, and once the call
// has returned, the new one.
TEST_F(FlushOrder, TheNewFileIsFlushedBeforeTheRenameAndTheFolderAfterIt) {
    struct Case {
        const char* name;
        std::string folder;  // where the file lies, below the test's folder
        std::string file;
        std::string earlier;  // "" for none
        std::function<void(platform::Files&, const std::string& folder, const std::string& file)> act;
    } cases[] = {
        {"a record appended to a new result file", "new", "result.txt", "",
         [](platform::Files& f, const std::string& folder, const std::string& file) {
             f.hold_trusted_folder(folder)->append_cp932(file, "<body>答案</body>");
         }},
        {"a record appended after an earlier one", "earlier", "result.txt", "<body>earlier</body>",
         [](platform::Files& f, const std::string& folder, const std::string& file) {
             f.hold_trusted_folder(folder)->append_cp932(file, "<body>答案</body>");
         }},
        {"a program stored through a held folder", "program", "prog.exe", "an older program",
         [](platform::Files& f, const std::string& folder, const std::string& file) {
             f.hold_trusted_folder(folder)->write_file(file, "program", true);
         }},
        {"a page written by its path", "page", "index.html", "<p>old</p>",
         [](platform::Files& f, const std::string& folder, const std::string& file) {
             f.write_utf8_bom(folder + file, "<p>試験</p>");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = dir.folder(c.folder);
        if (!c.earlier.empty()) dir.write(c.folder + "/" + c.file, c.earlier);
        const Identity folder_id = identity_of(folder);

        const std::vector<Seen> calls = calls_of([&] { c.act(*files, folder, c.file); });

        const Identity file_id = identity_of(folder + c.file);
        ASSERT_NE(file_id, Identity{});
        const std::string order = describe(calls, file_id, folder_id);
        SCOPED_TRACE("calls seen:\n" + order);
        // The rename that put the file under its name, within its folder.
        size_t renamed = calls.size();
        for (size_t i = 0; i < calls.size(); ++i)
            if (calls[i].call == Call::rename && calls[i].to == c.file && is(calls[i], folder_id)) renamed = i;
        ASSERT_LT(renamed, calls.size()) << "no rename to " << c.file << " in its folder";
        // Before it: the bytes written into the file, then the file flushed.
        size_t last_write = calls.size(), flushed = calls.size();
        for (size_t i = 0; i < renamed; ++i) {
            if (!is(calls[i], file_id)) continue;
            if (calls[i].call == Call::write) last_write = i;
            if (calls[i].call == Call::flush) flushed = i;
        }
        ASSERT_LT(last_write, renamed) << "the file under the name was not written before the rename";
        EXPECT_LT(flushed, renamed) << "the file was not flushed before the rename";
        EXPECT_GT(flushed, last_write) << "the file was not flushed after its last write";
        // After it: the folder flushed, so the new name itself survives a crash.
        bool folder_flushed = false;
        for (size_t i = renamed + 1; i < calls.size(); ++i)
            folder_flushed = folder_flushed || (calls[i].call == Call::flush && calls[i].folder && is(calls[i], folder_id));
        EXPECT_TRUE(folder_flushed) << "the folder was not flushed after the rename";
    }
}

}  // namespace
