// Operating-system information read once at start-up: the version code and name, memory figures,
// the processor count, the main thread's processor and the desktop-composition and theme probes.
// Called from the UI thread at start-up (and by the version dialog); no allocation beyond the
// fixed text buffers below. On this platform the Windows version table, the update keys, the
// theme and the composition queries have no counterpart: the version code stays "not identified".
#pragma once

#include <cstdint>

// Stored code = base code + 200; 200 means "not identified". Readers compare the base code
// (the stored code less its hundreds).
constexpr int32_t OS_VERSION_NOT_IDENTIFIED = 200;
constexpr int32_t OS_NAME_BYTES = 68;

extern int32_t os_version_code;
extern int32_t os_build_number;              // 0: no Windows build
extern char os_name[OS_NAME_BYTES];          // e.g. "Debian GNU/Linux 12 (bookworm)"
extern char os_service_pack_text[6];         // five blanks: no service pack here
extern int32_t update_key_kind;              // 0: no update key
extern int32_t os_is_vista_or_later;
extern int32_t desktop_composition;
extern int32_t processor_count;
extern int32_t processor_type;
extern int32_t processor_level;
extern int32_t processor_revision;
extern int32_t main_thread_processor;        // -1 unless the command line names one
extern int32_t theme_available;              // -1 until probed
extern int32_t ideal_processor_probe;        // -1 until probed

// Fills the four values above from the running system; returns the stored version code.
int32_t app_get_os_version(int32_t& code, int32_t& build, char* name, int32_t name_size,
                           char* service_pack, int32_t service_pack_size);
// Processor count (at least 1), type, level and revision; the count also goes to processor_count.
void app_get_processor_info(int32_t& count, int32_t& type, int32_t& level, int32_t& revision);
// Binds the calling (main) thread to main_thread_processor when it names an existing processor and
// there is more than one. Returns 1 when bound, 0 when nothing was asked or possible, negative when
// the system refused.
int32_t app_set_main_thread_processor();
// Both flags 0 unless the base code is 40-99 (never here).
void app_check_desktop_composition(int32_t& vista, int32_t& composition);
// Total and available physical memory, swap ("page file") and address space, in kilobytes.
// Returns 1, or -1 when the figures could not be read (all six are then 0).
int32_t app_get_memory_status(double& total_physical, double& available_physical, double& total_page,
                              double& available_page, double& total_virtual, double& available_virtual);
// Themes: no counterpart; the probe records 0 and dialogs keep their plain background.
int32_t app_load_theme_functions();
void app_free_theme_library();

// Restores every value above to its state before start-up.
void plat_reset_os_info();
