// Operating-system information from the running Linux system (see os_info.h).
#include "platform/os_info.h"

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/sysinfo.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

// plat_reset_os_info repeats these start values, so a change here has to be made there as well.
int32_t os_version_code = OS_VERSION_NOT_IDENTIFIED;
int32_t os_build_number = 0;
char os_name[OS_NAME_BYTES] = {};
char os_service_pack_text[6] = "     ";
int32_t update_key_kind = 0;
int32_t os_is_vista_or_later = 0;
int32_t desktop_composition = 0;
int32_t processor_count = 1;
int32_t processor_type = 0;
int32_t processor_level = 0;
int32_t processor_revision = 0;
int32_t main_thread_processor = -1;
int32_t theme_available = -1;
int32_t ideal_processor_probe = -1;

namespace {

// Copies text into a fixed buffer, cut on a UTF-8 character boundary, always terminated.
void copy_text(char* out, int32_t size, const std::string& text) {
  if (out == nullptr || size <= 0) return;
  // Leaves one byte for the terminator. With size 4 and the bytes 61 62 C3 A9, n starts at 3; the
  // first byte cut off, A9, is the second half of a character, so n steps back to 2 and only 61 62
  // is copied.
  size_t n = text.size() < static_cast<size_t>(size - 1) ? text.size() : static_cast<size_t>(size - 1);
  while (n > 0 && n < text.size() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
}

// PRETTY_NAME of /etc/os-release, else "<sysname> <release>" of uname.
std::string system_name() {
  if (FILE* f = std::fopen("/etc/os-release", "r")) {
    char line[512];
    std::string name;
    while (std::fgets(line, sizeof line, f) != nullptr) {
      if (std::strncmp(line, "PRETTY_NAME=", 12) != 0) continue;
      name = line + 12;
      while (!name.empty() && (name.back() == '\n' || name.back() == '\r')) name.pop_back();
      // The length test keeps a lone quote, whose front and back are the same character, from
      // being taken for a pair.
      if (name.size() >= 2 && (name.front() == '"' || name.front() == '\'') && name.back() == name.front())
        name = name.substr(1, name.size() - 2);
      break;
    }
    std::fclose(f);
    // An empty name counts as missing and falls through to uname.
    if (!name.empty()) return name;
  }
  struct utsname u {};
  if (uname(&u) == 0) return std::string(u.sysname) + " " + u.release;
  return std::string();
}

// A value in kB of /proc/meminfo, -1 when missing.
double meminfo_kb(const char* key) {
  FILE* f = std::fopen("/proc/meminfo", "r");
  if (f == nullptr) return -1.0;
  char line[256];
  double value = -1.0;
  const size_t n = std::strlen(key);
  while (std::fgets(line, sizeof line, f) != nullptr) {
    // The colon test makes the key match the whole field name and not just its beginning. Reading
    // line[n] is in bounds because n characters have matched, so at worst it is the terminator.
    if (std::strncmp(line, key, n) == 0 && line[n] == ':') {
      double v = 0.0;
      if (std::sscanf(line + n + 1, "%lf", &v) == 1) value = v;
      break;
    }
  }
  std::fclose(f);
  return value;
}

}  // namespace

// Apart from update_key_kind, results go only to the arguments; the globals change only if the
// caller passes them in.
int32_t app_get_os_version(int32_t& code, int32_t& build, char* name, int32_t name_size, char* service_pack,
                           int32_t service_pack_size) {
  // No Windows version exists to classify: base code 0, stored as 200.
  code = OS_VERSION_NOT_IDENTIFIED;
  build = 0;
  update_key_kind = 0;
  const std::string text = system_name();
  // When no name is found the caller's buffer keeps what it held, so it should hold a terminated
  // text beforehand.
  if (!text.empty()) copy_text(name, name_size, text);
  copy_text(service_pack, service_pack_size, "     ");
  return code;
}

// Call this before app_set_main_thread_processor, which reads processor_count; at its start value
// of 1 that function does nothing. A failed sysconf gives -1 and so counts as one processor, and
// the upper cap is 1048576.
void app_get_processor_info(int32_t& count, int32_t& type, int32_t& level, int32_t& revision) {
  long n = sysconf(_SC_NPROCESSORS_ONLN);
  count = n > 0 ? (n > 1 << 20 ? 1 << 20 : static_cast<int32_t>(n)) : 1;
  type = 0;
  level = 0;
  revision = 0;
  processor_count = count;
}

int32_t app_set_main_thread_processor() {
  if (main_thread_processor < 0 || processor_count <= 1 || main_thread_processor >= processor_count) return 0;
  // A cpu_set_t has room for CPU_SETSIZE processors, so a higher index cannot be expressed in it.
  if (main_thread_processor >= CPU_SETSIZE) return 0;
  cpu_set_t set;
  CPU_ZERO(&set);
  CPU_SET(main_thread_processor, &set);
  // Recorded before the system is asked, so it names the requested processor even when the binding
  // is refused.
  ideal_processor_probe = main_thread_processor;
  return pthread_setaffinity_np(pthread_self(), sizeof set, &set) == 0 ? 1 : -1;
}

void app_check_desktop_composition(int32_t& vista, int32_t& composition) {
  vista = 0;
  composition = 0;
  // The stored 200 gives base 0 and leaves vista at 0; a stored 260 would give 60 and set it.
  const int32_t base = os_version_code % 100;
  if (base >= 40 && base <= 99) vista = 1;  // no composition query exists here
}

int32_t app_get_memory_status(double& total_physical, double& available_physical, double& total_page,
                              double& available_page, double& total_virtual, double& available_virtual) {
  // Cleared first, so the early return on failure leaves six zeros.
  total_physical = available_physical = total_page = available_page = total_virtual = available_virtual = 0.0;
  struct sysinfo s {};
  if (sysinfo(&s) != 0) return -1;
  // sysinfo counts in blocks of mem_unit bytes; this factor turns them into kilobytes. With
  // mem_unit 4096, 1000 blocks become 4000 kB.
  const double unit = static_cast<double>(s.mem_unit) / 1024.0;
  total_physical = static_cast<double>(s.totalram) * unit;
  // MemAvailable includes cache the kernel can give back, which freeram leaves out, so freeram is
  // only the fallback when the line is missing.
  const double available = meminfo_kb("MemAvailable");
  available_physical = available >= 0.0 ? available : static_cast<double>(s.freeram) * unit;
  total_page = static_cast<double>(s.totalswap) * unit;
  available_page = static_cast<double>(s.freeswap) * unit;
  // Address space: the limit when one is set, else the 47-bit user space of x86-64.
  struct rlimit limit {};
  double space = 134217728.0;  // 2^47 bytes in kB
  if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
    space = static_cast<double>(limit.rlim_cur) / 1024.0;
  total_virtual = space;
  double used = 0.0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    unsigned long pages = 0;
    // The first number in statm is the process's whole virtual size in pages: 5000 pages of 4096
    // bytes are 20000 kB.
    if (std::fscanf(f, "%lu", &pages) == 1) used = static_cast<double>(pages) * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1024.0;
    std::fclose(f);
  }
  available_virtual = space > used ? space - used : 0.0;
  return 1;
}

// Moves theme_available from -1 (not probed) to 0 (probed, none).
int32_t app_load_theme_functions() {
  theme_available = 0;
  return 0;
}

void app_free_theme_library() {}

// Only the variables go back: a thread already bound by app_set_main_thread_processor stays bound.
void plat_reset_os_info() {
  os_version_code = OS_VERSION_NOT_IDENTIFIED;
  os_build_number = 0;
  os_name[0] = '\0';
  // Six bytes: the five blanks and the terminator.
  std::memcpy(os_service_pack_text, "     ", 6);
  update_key_kind = 0;
  os_is_vista_or_later = 0;
  desktop_composition = 0;
  processor_count = 1;
  processor_type = processor_level = processor_revision = 0;
  main_thread_processor = -1;
  theme_available = -1;
  ideal_processor_probe = -1;
}
