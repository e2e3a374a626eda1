#pragma once
// The desktop session the programs were started in, looked at before Qt starts: it decides
// Qt's platform, and the programs refuse a Wayland session. Under Wayland no program can keep
// its window above the others or see and close other programs' windows, so the guards of the
// examination cannot hold there.
#include <string>

namespace platform {

struct Session {
    // A Wayland compositor runs the desktop: the environment names it, or the X server on
    // DISPLAY is its Xwayland (a program started with the Wayland variables removed).
    bool wayland = false;
    // An X server answers on DISPLAY: the session's own, or the compositor's Xwayland.
    bool x_display = false;
};

// What the environment says: WAYLAND_DISPLAY set, or XDG_SESSION_TYPE "wayland".
// Either may be null (not set).
bool environment_names_wayland(const char* wayland_display, const char* session_type);
// Xwayland names its RandR outputs XWAYLAND0, XWAYLAND1, ...; an X server of its own never does.
bool is_xwayland_output_name(const std::string& name);
// The names the window managers of Xwayland give themselves where they differ from any
// window manager of an X11 session.
bool is_xwayland_window_manager_name(const std::string& name);

// The environment, then the X server on DISPLAY (its RandR outputs and its window manager).
Session probe_session();

// The Qt platform for the programs, given what QT_QPA_PLATFORM says (null: not set): X11's
// ("xcb") whatever plugins are installed, unless it already names another that is not
// Wayland's (the tests' "offscreen"), which is kept.
std::string qt_platform_for(const char* chosen);
// Sets QT_QPA_PLATFORM so, before QApplication; returns the platform now named there. In a
// Wayland session, which only gets its refusal box, Qt loads no OpenGL either.
std::string choose_qt_platform(const Session& session);

}  // namespace platform
