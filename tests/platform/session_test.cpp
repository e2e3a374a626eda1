// What tells a Wayland session from an X11 one, and the Qt platform chosen for each. The real
// compositor and X servers are in tests/common/wayland_session_x11_test.cpp.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/session.h"

namespace {

TEST(Session, TheEnvironmentNamesWaylandByItsDisplayOrTheSessionType) {
    struct Case {
        const char* wayland_display;  // nullptr: not set
        const char* session_type;
        bool wayland;
    } cases[] = {
        {nullptr, nullptr, false}, {"", "", false},           {nullptr, "x11", false},
        {nullptr, "tty", false},   {"wayland-0", nullptr, true}, {"wayland-1", "x11", true},
        {"", "wayland", true},     {nullptr, "wayland", true},
    };
    // A non-empty WAYLAND_DISPLAY is enough on its own, even with the session type x11; otherwise
    // only the session type wayland counts, so an empty display with type wayland is still true.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "WAYLAND_DISPLAY " << (c.wayland_display ? c.wayland_display : "(unset)")
                                        << ", XDG_SESSION_TYPE " << (c.session_type ? c.session_type : "(unset)"));
        EXPECT_EQ(platform::environment_names_wayland(c.wayland_display, c.session_type), c.wayland);
    }
}

TEST(Session, XwaylandIsToldByItsOutputsAndItsWindowManager) {
    // The upper-case prefix followed by one or more digits counts, whatever the number of digits.
    for (const char* name : {"XWAYLAND0", "XWAYLAND1", "XWAYLAND12"}) {
        EXPECT_TRUE(platform::is_xwayland_output_name(name)) << name;
    }
    // Xvfb's, a graphics card's, a nested server's: an X11 session.
    for (const char* name : {"screen", "HDMI-1", "eDP-1", "XWAYLAND", "xwayland0", "XWAYLAND-1", "XWAYLAND0a", ""}) {
        EXPECT_FALSE(platform::is_xwayland_output_name(name)) << name;
    }
    // Only whole names match: plain Weston, without WM, is not taken for the manager Xwayland
    // runs.
    for (const char* name : {"Weston WM", "wlroots wm"}) EXPECT_TRUE(platform::is_xwayland_window_manager_name(name));
    for (const char* name : {"Openbox", "Mutter (Muffin)", "GNOME Shell", "KWin", "Xfwm4", "Metacity", "Weston", ""}) {
        EXPECT_FALSE(platform::is_xwayland_window_manager_name(name)) << name;
    }
}

TEST(Session, QtRunsOnX11WhateverPluginsAreInstalledUnlessAnotherPlatformWasChosen) {
    struct Case {
        const char* chosen;  // QT_QPA_PLATFORM; nullptr: not set
        const char* used;
    } cases[] = {
        {nullptr, "xcb"},          {"", "xcb"},        {"wayland", "xcb"},       {"wayland-egl", "xcb"},
        {"wayland;xcb", "xcb"},    {"xcb", "xcb"},     {"offscreen", "offscreen"}, {"minimal", "minimal"},
    };
    // Every choice that starts with wayland, including a list that puts wayland first, is replaced
    // by xcb; as do unset and empty, while other platforms such as offscreen and minimal are kept.
    for (const auto& c : cases) {
        EXPECT_EQ(platform::qt_platform_for(c.chosen), c.used) << (c.chosen ? c.chosen : "(unset)");
    }
}

// Without any X display the environment alone tells, and says that no box can be shown.
TEST(Session, WithoutAnXDisplayTheEnvironmentAloneTells) {
    // Each variable's value, or nothing when it is unset, is kept so that the environment can be
    // put back exactly as it was.
    struct Saved {
        const char* name;
        std::optional<std::string> value;
    } saved[] = {{"DISPLAY", {}}, {"WAYLAND_DISPLAY", {}}, {"XDG_SESSION_TYPE", {}}};
    for (auto& s : saved) {
        if (const char* v = std::getenv(s.name)) s.value = v;
    }
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
    ::setenv("XDG_SESSION_TYPE", "x11", 1);
    // With DISPLAY unset no X display is found, so x_display is false here and only the
    // environment decides wayland.
    const platform::Session x11 = platform::probe_session();
    ::setenv("WAYLAND_DISPLAY", "wayland-0", 1);
    const platform::Session wayland = platform::probe_session();
    // Restored before the checks, and a variable that was unset is unset again rather than set to
    // an empty string.
    for (const auto& s : saved) {
        if (s.value) ::setenv(s.name, s.value->c_str(), 1);
        else ::unsetenv(s.name);
    }
    EXPECT_FALSE(x11.wayland);
    EXPECT_FALSE(x11.x_display);
    EXPECT_TRUE(wayland.wayland);
    EXPECT_FALSE(wayland.x_display);
}

}  // namespace
