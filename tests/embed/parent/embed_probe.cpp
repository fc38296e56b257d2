// A program of the parent project: it reaches the core's headers through zorvek_core's include
// folder and calls into the library.
#include <cstdio>

#include "platform/platform.h"
#include "definitions/controller.h"

int main() {
    if (plat_normalize_path("a\\b") != "a/b") {
        std::puts("plat_normalize_path gave the wrong path");
        return 1;
    }
    if (plat_path_extension_upper("tools.ttl") != "TTL") {
        std::puts("plat_path_extension_upper gave the wrong extension");
        return 1;
    }
    ctl_reset();
    return 0;
}
