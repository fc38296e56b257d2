// Watched starts of desktop programs (see watched_launch.h).
#include "platform/watched_launch.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <mutex>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

std::mutex handler_lock;
PlatLaunchFailureHandler failure_handler = nullptr;

void report(const PlatLaunchFailure& f)
{
    std::lock_guard<std::mutex> lock(handler_lock);
    if (failure_handler != nullptr)
        failure_handler(f);
    else
        std::fprintf(stderr, "\"%s\" failed for %s: %s\n", f.command.c_str(), f.target.c_str(), f.reason.c_str());
}

// An unlinked scratch file for a child's standard error: writes to it never fail or block, however
// long the program (or what it starts) runs after the caller has gone.
int scratch_file()
{
    const char* dir = std::getenv("TMPDIR");
    std::string folder = dir != nullptr && *dir ? dir : "/tmp";
    int fd = open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0) return fd;
    std::string name = folder + "/zorvek-launch-XXXXXX";
    fd = mkostemp(name.data(), O_CLOEXEC);
    if (fd >= 0) unlink(name.c_str());
    return fd;
}

// The last non-empty line of what the program wrote to standard error (its first 8 KB).
std::string last_error_line(int fd)
{
    if (fd < 0) return {};
    char buffer[8192];
    const ssize_t n = pread(fd, buffer, sizeof buffer, 0);
    if (n <= 0) return {};
    std::string text(buffer, static_cast<size_t>(n));
    std::string last;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.pop_back();
        if (!line.empty()) last = line;
        start = end + 1;
    }
    if (last.size() > 300) last = last.substr(0, 300) + "...";
    return last;
}

std::string start_error(int code)
{
    if (code == ENOENT) return "not found";
    if (code == EACCES) return "not executable";
    return std::strerror(code);
}

// Spawns argv with stdin from /dev/null, stdout as given (or inherited) and stderr into err_fd.
int spawn(const std::vector<std::string>& argv, int out_fd, int err_fd, bool own_session, pid_t* pid)
{
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (out_fd >= 0) posix_spawn_file_actions_adddup2(&actions, out_fd, 1);
    if (err_fd >= 0) posix_spawn_file_actions_adddup2(&actions, err_fd, 2);
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
    if (own_session) flags |= POSIX_SPAWN_SETSID;
    posix_spawnattr_setflags(&attributes, flags);
    const int rc = posix_spawnp(pid, args[0], &actions, &attributes, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    return rc;
}

// The words of a desktop entry's Exec line (quoting and escapes undone), the file put for its
// field code (or after the words when it has none); empty when the line is empty.
std::vector<std::string> exec_words(const std::string& line, const std::string& path)
{
    // The general escapes of a desktop entry's string value.
    std::string value;
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '\\' && i + 1 < line.size()) {
            const char c = line[++i];
            if (c == 's') value += ' ';
            else if (c == 'n') value += '\n';
            else if (c == 't') value += '\t';
            else if (c == 'r') value += '\r';
            else if (c == '\\') value += '\\';
            else value += std::string("\\") + c;  // a quoting escape, undone with the quotes
        } else {
            value += line[i];
        }
    }
    std::vector<std::string> words;
    std::string word;
    bool in_word = false, quoted = false, file_put = false;
    for (size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if (quoted) {
            if (c == '\\' && i + 1 < value.size()) {
                word += value[++i];
            } else if (c == '"') {
                quoted = false;
            } else {
                word += c;
            }
            continue;
        }
        if (c == '"') {
            quoted = in_word = true;
        } else if (c == ' ' || c == '\t' || c == '\n') {
            if (in_word) words.push_back(word);
            word.clear();
            in_word = false;
        } else if (c == '%' && i + 1 < value.size()) {
            const char code = value[++i];
            in_word = true;
            if (code == '%') {
                word += '%';
            } else if (code == 'f' || code == 'F' || code == 'u' || code == 'U') {
                if (!file_put) word += path;
                file_put = true;
            }
            // %i, %c, %k and the deprecated codes stand for nothing here.
        } else {
            word += c;
            in_word = true;
        }
    }
    if (in_word) words.push_back(word);
    // A word that only held a dropped field code is no argument.
    std::vector<std::string> kept;
    for (const std::string& w : words)
        if (!w.empty()) kept.push_back(w);
    if (!kept.empty() && !file_put) kept.push_back(path);
    return kept;
}

// The Exec line of the [Desktop Entry] group of a desktop file; empty when it has none.
std::string exec_line(const std::string& file)
{
    std::ifstream in(file);
    std::string line;
    bool in_entry = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line[0] == '[') {
            in_entry = line == "[Desktop Entry]";
            continue;
        }
        if (!in_entry || line.compare(0, 4, "Exec") != 0) continue;
        size_t i = 4;
        while (i < line.size() && line[i] == ' ') ++i;
        if (i < line.size() && line[i] == '=') {
            ++i;
            while (i < line.size() && line[i] == ' ') ++i;
            return line.substr(i);
        }
    }
    return {};
}

// What "xdg-mime query default text/plain" prints, first line; empty when it fails or takes over
// five seconds.
std::string text_plain_entry()
{
    if (!plat_program_on_path("xdg-mime")) return {};
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) return {};
    const int null_fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
    pid_t pid = 0;
    const int rc = spawn({"xdg-mime", "query", "default", "text/plain"}, out[1], null_fd, false, &pid);
    close(out[1]);
    if (null_fd >= 0) close(null_fd);
    if (rc != 0) {
        close(out[0]);
        return {};
    }
    std::string text;
    bool timed_out = false;
    for (;;) {
        pollfd p{out[0], POLLIN, 0};
        const int ready = poll(&p, 1, 5000);
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) {
            timed_out = true;
            break;
        }
        char buffer[512];
        const ssize_t n = read(out[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        if (text.size() < 4096) text.append(buffer, static_cast<size_t>(n));
    }
    close(out[0]);
    if (timed_out) kill(pid, SIGKILL);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (timed_out || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
    const size_t end = text.find_first_of("\r\n");
    std::string id = text.substr(0, end);
    while (!id.empty() && (id.back() == ' ' || id.back() == '\t')) id.pop_back();
    // One desktop entry name, no folder: "org.gnome.TextEditor.desktop".
    if (id.size() <= 8 || id.compare(id.size() - 8, 8, ".desktop") != 0 || id.find('/') != std::string::npos) return {};
    return id;
}

std::vector<std::string> split_folders(const char* list, const char* fallback)
{
    const std::string text = list != nullptr && *list ? list : fallback;
    std::vector<std::string> folders;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(':', start);
        if (end == std::string::npos) end = text.size();
        if (end > start) folders.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return folders;
}

// Whether a folder of PATH holds a file of this name (a name with no slash).
bool named_on_path(const std::string& name)
{
    struct stat st {};
    for (const std::string& folder : split_folders(std::getenv("PATH"), "/usr/local/bin:/usr/bin:/bin"))
        if (stat((folder + "/" + name).c_str(), &st) == 0) return true;
    return false;
}

}  // namespace

void plat_set_launch_failure_handler(PlatLaunchFailureHandler handler)
{
    std::lock_guard<std::mutex> lock(handler_lock);
    failure_handler = handler;
}

bool plat_program_on_path(const std::string& name)
{
    if (name.empty()) return false;
    struct stat st {};
    if (name.find('/') != std::string::npos)
        return stat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(name.c_str(), X_OK) == 0;
    for (const std::string& folder : split_folders(std::getenv("PATH"), "/usr/local/bin:/usr/bin:/bin")) {
        const std::string file = folder + "/" + name;
        if (stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(file.c_str(), X_OK) == 0) return true;
    }
    return false;
}

bool plat_launch_watched(const std::vector<std::string>& argv, int tag, PlatLaunchFailure* failure)
{
    PlatLaunchFailure f;
    f.tag = tag;
    f.command = argv.empty() ? std::string() : argv.front();
    f.target = argv.size() > 1 ? argv.back() : std::string();
    if (argv.empty() || argv.front().empty()) {
        f.reason = "no command named";
        if (failure != nullptr) *failure = f;
        return false;
    }
    const int err_fd = scratch_file();
    pid_t pid = 0;
    int rc = spawn(argv, -1, err_fd, true, &pid);
    if (rc != 0) {
        if (err_fd >= 0) close(err_fd);
        // A folder of PATH that may not be searched makes the search end in "permission denied"
        // although no folder holds the program: that program is not found.
        if (rc == EACCES && f.command.find('/') == std::string::npos && !named_on_path(f.command)) rc = ENOENT;
        f.reason = start_error(rc);
        if (failure != nullptr) *failure = f;
        return false;
    }
    // The watcher waits for this child only (never for any other of the process's children).
    std::thread([pid, err_fd, f]() mutable {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0) {
            if (errno != EINTR) {
                if (err_fd >= 0) close(err_fd);
                return;
            }
        }
        const bool clean = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        if (!clean) {
            const std::string said = last_error_line(err_fd);
            f.reason = WIFEXITED(status) ? "ended with code " + std::to_string(WEXITSTATUS(status))
                                         : "ended by signal " + std::to_string(WIFSIGNALED(status) ? WTERMSIG(status) : 0);
            if (!said.empty()) f.reason += ": " + said;
        }
        if (err_fd >= 0) close(err_fd);
        if (!clean) report(f);
    }).detach();
    return true;
}

std::vector<std::string> plat_desktop_entry_command(const std::string& entry_file, const std::string& path)
{
    return exec_words(exec_line(entry_file), path);
}

std::vector<std::string> plat_text_editor_command(const std::string& path)
{
    const std::string id = text_plain_entry();
    if (id.empty()) return {};
    const char* home = std::getenv("HOME");
    const std::string home_data = std::string(home != nullptr ? home : "") + "/.local/share";
    std::vector<std::string> folders = split_folders(std::getenv("XDG_DATA_HOME"), home_data.c_str());
    for (const std::string& f : split_folders(std::getenv("XDG_DATA_DIRS"), "/usr/local/share:/usr/share"))
        folders.push_back(f);
    for (const std::string& folder : folders) {
        const std::string file = folder + "/applications/" + id;
        if (access(file.c_str(), R_OK) != 0) continue;
        std::vector<std::string> words = plat_desktop_entry_command(file, path);
        if (words.empty() || !plat_program_on_path(words.front())) return {};
        return words;
    }
    return {};
}
