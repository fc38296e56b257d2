// Shell open of a file (see shell_open.h).
#include "platform/shell_open.h"

#include <cstdio>
#include <cstdlib>

#include "platform/watched_launch.h"

namespace {

void default_open(const std::string& path)
{
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((!display || !*display) && (!wayland || !*wayland)) {
        std::fprintf(stderr, "shell open skipped (no display): %s\n", path.c_str());
        return;
    }
    if (!plat_program_on_path("xdg-open")) {
        std::fprintf(stderr, "shell open skipped (no xdg-open): %s\n", path.c_str());
        return;
    }
    // Watched: an opener that fails (no program for the file) is said on stderr, with its reason.
    PlatLaunchFailure failure;
    if (!plat_launch_watched({"xdg-open", path}, 0, &failure))
        std::fprintf(stderr, "shell open failed (xdg-open %s): %s\n", failure.reason.c_str(), path.c_str());
}

PlatShellOpenHandler shell_open_handler = nullptr;

}  // namespace

void plat_shell_open(const std::string& path)
{
    if (shell_open_handler)
        shell_open_handler(path);
    else
        default_open(path);
}

PlatShellOpenHandler plat_set_shell_open_handler(PlatShellOpenHandler handler)
{
    PlatShellOpenHandler old = shell_open_handler;
    shell_open_handler = handler;
    return old;
}
