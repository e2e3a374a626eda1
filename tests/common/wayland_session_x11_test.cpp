// Both real programs started in a Wayland session, a weston of the test's own (headless, with
// its pixman renderer and Xwayland): each shows the box it shows for a system it cannot hold
// the examination on, through Xwayland, and ends with nothing made in its folders, also when
// started with the Wayland variables removed; with no X display at all it says so on stderr.
// On the X11 display the test runs on, both start as they always did, with Qt's Wayland
// plugin installed (scripts/setup-deps).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/build_paths.h"
#include "support/child_process.h"
#include "support/own_display.h"
#include "support/temp_dir.h"
#include "support/x11_windows.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const char* const kTitle = "OSバージョンエラー";
const char* const kText = "このバージョンのOSでは試験を実施することはできません。";

struct Program {
    const char* name;
    std::string file;
};

std::vector<Program> programs() { return {{"ledgrin", fakes::built_ledgrin()}, {"launcher", fakes::built_launcher()}}; }

// This process's environment without the named variables and with others set.
std::vector<std::string> environment(const std::vector<std::string>& removed,
                                     const std::vector<std::pair<std::string, std::string>>& set) {
    std::vector<std::string> env;
    for (const std::string& entry : fakes::environment_with(set)) {
        const bool drop = std::any_of(removed.begin(), removed.end(),
                                      [&](const std::string& name) { return entry.rfind(name + "=", 0) == 0; });
        if (!drop) env.push_back(entry);
    }
    return env;
}

// Every path under the folder with its kind, the folder's own entries included.
std::set<std::string> listing(const std::string& folder) {
    std::set<std::string> out;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        out.insert(it->path().string() + (it->is_directory(ec) ? "/" : ""));
    }
    return out;
}

class Started : public fakes::Spawned {
public:
    Started(const std::vector<std::string>& argv, const std::vector<std::string>& env, const std::string& output) {
        pid_ = fakes::spawn_logged(argv, env, output, false);
    }
};

// A Wayland session of the test's own: weston on a socket in `runtime`, which starts its
// Xwayland for the first X client. Both end with the object.
class OwnWeston {
public:
    OwnWeston(const std::string& runtime, const std::string& log_file) : log_(log_file) {
        if (!fakes::on_path("weston")) {
            why_ = "weston is not installed";
            return;
        }
        const auto env = environment({"WAYLAND_DISPLAY", "DISPLAY", "XDG_SESSION_TYPE"}, {{"XDG_RUNTIME_DIR", runtime}});
        server_ = std::make_unique<Started>(
            std::vector<std::string>{"weston", "--backend=headless-backend.so", "--use-pixman", "--xwayland",
                                     "--socket=" + std::string(kSocket), "--no-config", "--width=1920",
                                     "--height=1080"},
            env, log_file);
        // Weston names the X display once its Xwayland listens there.
        const std::string mark = "xserver listening on display ";
        const auto deadline = Clock::now() + std::chrono::seconds(30);
        while (Clock::now() < deadline && server_->running()) {
            const std::string log = fakes::read_text_file(log_file);
            const size_t at = log.find(mark);
            if (at != std::string::npos && fs::exists(runtime + kSocket)) {
                const size_t end = log.find_first_not_of("0123456789", at + mark.size() + 1);
                if (end != std::string::npos) {
                    display_ = log.substr(at + mark.size(), end - at - mark.size());
                    return;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        // Its last line says why, on one line as a skip's reason is listed.
        std::string log = fakes::read_text_file(log_file);
        while (!log.empty() && log.back() == '\n') log.pop_back();
        why_ = "weston did not start: " + log.substr(log.rfind('\n') + 1);
    }

    bool ready() const { return why_.empty(); }
    const std::string& why() const { return why_; }
    const std::string& x_display() const { return display_; }
    static constexpr const char* kSocket = "wl";

private:
    std::string log_;
    std::unique_ptr<Started> server_;
    std::string display_;
    std::string why_;
};

long window_pid(Display* d, Window w) {
    Atom type = 0;
    int format = 0;
    unsigned long n = 0, after = 0;
    unsigned char* data = nullptr;
    long out = 0;
    if (XGetWindowProperty(d, w, XInternAtom(d, "_NET_WM_PID", False), 0, 1, False, XA_CARDINAL, &type, &format, &n,
                           &after, &data) == Success &&
        data && n == 1 && format == 32)
        out = *reinterpret_cast<long*>(data);
    if (data) XFree(data);
    return out;
}

// The titles of the shown windows of that process, found through the whole tree.
void shown_windows_of(Display* d, pid_t pid, Window from, std::vector<std::string>& titles) {
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int n = 0;
    if (!XQueryTree(d, from, &root, &parent, &children, &n)) return;
    for (unsigned int i = 0; i < n; ++i) {
        XWindowAttributes a{};
        if (XGetWindowAttributes(d, children[i], &a) && a.map_state == IsViewable && window_pid(d, children[i]) == pid)
            titles.push_back(fakes::window_title(d, children[i]));
        else
            shown_windows_of(d, pid, children[i], titles);
    }
    if (children) XFree(children);
}

// Waits until the process shows a window on the display or ends; the titles of what it shows.
std::vector<std::string> wait_for_windows(Display* d, fakes::Spawned& program) {
    std::vector<std::string> titles;
    const auto deadline = Clock::now() + std::chrono::seconds(90);
    while (titles.empty() && Clock::now() < deadline && program.running()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        shown_windows_of(d, program.pid(), DefaultRootWindow(d), titles);
    }
    return titles;
}

// Weston keeps the keyboard to itself, and no X client can steer it: the box is answered
// with its close button, which its window manager passes on as WM_DELETE_WINDOW.
void close_from_title_bar(Display* d, Window w) {
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = w;
    ev.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
    ev.xclient.data.l[1] = CurrentTime;
    XSendEvent(d, w, False, NoEventMask, &ev);
    XSync(d, False);
}

// Folders of one start: its temporary folder, its home with the XDG folders in it.
struct Folders {
    explicit Folders(const fakes::TempDir& dir) : tmp(dir.folder("tmp")), home(dir.folder("home")) {}
    std::vector<std::pair<std::string, std::string>> variables() const {
        return {{"TMPDIR", tmp},
                {"HOME", home},
                {"XDG_CONFIG_HOME", home + ".config"},
                {"XDG_CACHE_HOME", home + ".cache"},
                {"XDG_DATA_HOME", home + ".local/share"},
                {"XDG_STATE_HOME", home + ".local/state"}};
    }
    std::string tmp, home;
};

class WaylandSession : public ::testing::Test {
protected:
    void SetUp() override {
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");  // the test's own (support/test_process.h)
        ASSERT_TRUE(runtime && *runtime);
        runtime_ = std::string(runtime) + "/";
        weston_ = std::make_unique<OwnWeston>(runtime_, log_dir_.file("weston.log"));
        if (!weston_->ready()) GTEST_SKIP() << weston_->why();
        d_ = XOpenDisplay(weston_->x_display().c_str());
        ASSERT_NE(d_, nullptr) << "Xwayland does not open on " << weston_->x_display();
    }
    void TearDown() override {
        if (d_) XCloseDisplay(d_);
    }

    fakes::TempDir log_dir_;
    std::string runtime_;
    std::unique_ptr<OwnWeston> weston_;
    Display* d_ = nullptr;
};

TEST_F(WaylandSession, BothProgramsShowTheRefusalThroughXwaylandAndMakeNothing) {
    struct Case {
        const char* name;
        bool wayland_variables;  // else started with WAYLAND_DISPLAY and XDG_SESSION_TYPE removed
        bool runtime_folder;     // else XDG_RUNTIME_DIR removed too, so the toolkit has no folder named
    } cases[] = {{"as the desktop starts it", true, true},
                 {"with the Wayland variables removed", false, true},
                 {"with the Wayland variables and the runtime folder removed", false, false}};
    const std::string wayland_socket = OwnWeston::kSocket;

    for (const Program& program : programs()) {
        ASSERT_TRUE(fs::exists(program.file)) << program.file << " is not built";
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(program.name) + ", " + c.name);
            fakes::TempDir dir;
            const Folders folders(dir);
            auto set = folders.variables();
            if (c.runtime_folder) set.push_back({"XDG_RUNTIME_DIR", runtime_});
            set.push_back({"DISPLAY", weston_->x_display()});
            std::vector<std::string> removed{"QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "XDG_SESSION_TYPE"};
            if (!c.runtime_folder) removed.push_back("XDG_RUNTIME_DIR");
            if (c.wayland_variables) {
                removed = {"QT_QPA_PLATFORM"};
                set.push_back({"WAYLAND_DISPLAY", wayland_socket});
                set.push_back({"XDG_SESSION_TYPE", "wayland"});
            }
            const auto runtime_before = listing(runtime_);

            Started started({program.file}, environment(removed, set), dir.file("output.txt"));
            ASSERT_TRUE(started.started());
            // Its one window is the box, shown as an X window although Qt's Wayland plugin is
            // installed: no window of its own came before it.
            const auto titles = wait_for_windows(d_, started);
            ASSERT_EQ(titles, std::vector<std::string>{kTitle})
                << (started.running() ? "" : "it ended: ") << fakes::read_text_file(dir.file("output.txt"));
            const Window box = fakes::find_window_titled(d_, kTitle);
            ASSERT_NE(box, 0u);

            close_from_title_bar(d_, box);
            EXPECT_EQ(started.wait_exit(std::chrono::seconds(60)), 0) << fakes::read_text_file(dir.file("output.txt"));
            EXPECT_EQ(listing(folders.tmp), std::set<std::string>{});
            EXPECT_EQ(listing(folders.home), std::set<std::string>{});
            EXPECT_EQ(listing(runtime_), runtime_before);
        }
    }
}

TEST_F(WaylandSession, WithoutAnyXDisplayBothSayWhyOnStderrAndMakeNothing) {
    for (const Program& program : programs()) {
        SCOPED_TRACE(program.name);
        fakes::TempDir dir;
        const Folders folders(dir);
        auto set = folders.variables();
        set.push_back({"XDG_RUNTIME_DIR", runtime_});
        set.push_back({"WAYLAND_DISPLAY", OwnWeston::kSocket});
        set.push_back({"XDG_SESSION_TYPE", "wayland"});
        const auto runtime_before = listing(runtime_);

        const fakes::Finished run =
            fakes::run_to_end(program.file, {}, environment({"QT_QPA_PLATFORM", "DISPLAY"}, set), dir.file("out.txt"));
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.output.find(std::string(kTitle) + ": " + kText), std::string::npos) << run.output;
        EXPECT_EQ(listing(folders.tmp), std::set<std::string>{});
        EXPECT_EQ(listing(folders.home), std::set<std::string>{});
        EXPECT_EQ(listing(runtime_), runtime_before);
    }
}

// On an X11 display both start as they always have, Qt's Wayland plugin installed: neither
// takes an X server of its own, with its window manager, for Xwayland.
TEST(X11Session, BothProgramsStartOnTheX11DisplayWithQtsWaylandPluginInstalled) {
    Display* d = XOpenDisplay(nullptr);
    ASSERT_NE(d, nullptr) << "needs an X display";
    for (const Program& program : programs()) {
        SCOPED_TRACE(program.name);
        fakes::TempDir dir;
        const Folders folders(dir);
        Started started({program.file},
                        environment({"QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "XDG_SESSION_TYPE"}, folders.variables()),
                        dir.file("output.txt"));
        ASSERT_TRUE(started.started());
        const auto titles = wait_for_windows(d, started);
        EXPECT_FALSE(titles.empty()) << (started.running() ? "no window came up" : "it ended: ")
                                     << fakes::read_text_file(dir.file("output.txt"));
        EXPECT_EQ(std::count(titles.begin(), titles.end(), kTitle), 0);
        EXPECT_TRUE(started.running());
        started.stop();
    }
    XCloseDisplay(d);
}

}  // namespace
