// Shell open of a file (see shell_open.h).
#include "platform/shell_open.h"

#include <cstdio>
#include <cstdlib>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

void default_open(const std::string& path)
{
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((!display || !*display) && (!wayland || !*wayland)) {
        std::fprintf(stderr, "shell open skipped (no display): %s\n", path.c_str());
        return;
    }
    if (access("/usr/bin/xdg-open", X_OK) != 0) {
        std::fprintf(stderr, "shell open skipped (no xdg-open): %s\n", path.c_str());
        return;
    }
    pid_t pid = 0;
    char* argv[] = {const_cast<char*>("xdg-open"), const_cast<char*>(path.c_str()), nullptr};
    if (posix_spawn(&pid, "/usr/bin/xdg-open", nullptr, nullptr, argv, environ) == 0) {
        // xdg-open returns at once after handing the file over; reap it so no zombie stays.
        int status = 0;
        waitpid(pid, &status, 0);
    }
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
