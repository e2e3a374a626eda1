// The session seen from the environment and from the X server on DISPLAY, through our own
// Xlib connection, closed again before Qt opens its own.
#include "session.h"

#include <X11/extensions/Xrandr.h>

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "x11_connection.h"

namespace platform {

namespace {

const char* const kWayland = "wayland";

bool xwayland_outputs(Display* d) {
    int event_base = 0, error_base = 0;
    if (!XRRQueryExtension(d, &event_base, &error_base)) return false;
    XRRScreenResources* resources = XRRGetScreenResourcesCurrent(d, DefaultRootWindow(d));
    if (!resources) return false;
    bool found = false;
    for (int i = 0; i < resources->noutput && !found; ++i) {
        XRROutputInfo* output = XRRGetOutputInfo(d, resources, resources->outputs[i]);
        if (!output) continue;
        found = is_xwayland_output_name(std::string(output->name, static_cast<size_t>(output->nameLen)));
        XRRFreeOutputInfo(output);
    }
    XRRFreeScreenResources(resources);
    return found;
}

std::string window_manager_name(Display* d) {
    const Window wm = x11::window_manager_window(d);
    if (!wm) return {};
    const Atom name = XInternAtom(d, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string out;
    if (XGetWindowProperty(d, wm, name, 0, 256, False, utf8, &type, &format, &count, &after, &data) == Success &&
        type == utf8 && format == 8 && data)
        out.assign(reinterpret_cast<const char*>(data), count);
    if (data) XFree(data);
    return out;
}

}  // namespace

bool environment_names_wayland(const char* wayland_display, const char* session_type) {
    return (wayland_display && *wayland_display) || (session_type && std::strcmp(session_type, kWayland) == 0);
}

bool is_xwayland_output_name(const std::string& name) {
    const std::string prefix = "XWAYLAND";
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return false;
    for (size_t i = prefix.size(); i < name.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(name[i]))) return false;
    }
    return true;
}

bool is_xwayland_window_manager_name(const std::string& name) {
    // Weston's and the wlroots compositors' (sway's); GNOME's and KDE's Xwayland window
    // managers share their names with their X11 sessions and are told by the outputs.
    return name == "Weston WM" || name == "wlroots wm";
}

Session probe_session() {
    Session session;
    session.wayland = environment_names_wayland(std::getenv("WAYLAND_DISPLAY"), std::getenv("XDG_SESSION_TYPE"));
    x11::Connection connection;
    Display* d = connection.get();
    session.x_display = d != nullptr;
    if (d && !session.wayland) {
        // A window manager that went away leaves a check window that no longer exists.
        x11::ErrorTrap trap(d);
        session.wayland = xwayland_outputs(d) || is_xwayland_window_manager_name(window_manager_name(d));
    }
    return session;
}

std::string qt_platform_for(const char* chosen) {
    if (chosen && *chosen && !std::strstr(chosen, kWayland)) return chosen;
    return "xcb";
}

std::string choose_qt_platform(const Session& session) {
    const std::string platform = qt_platform_for(std::getenv("QT_QPA_PLATFORM"));
    ::setenv("QT_QPA_PLATFORM", platform.c_str(), 1);
    // The web engine makes Qt's shared OpenGL context as Qt starts; the graphics driver it
    // loads leaves its cache in the home folder, and a refused start makes nothing.
    if (session.wayland) ::setenv("QT_XCB_GL_INTEGRATION", "none", 1);
    return platform;
}

}  // namespace platform
