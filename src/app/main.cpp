// Command-line front end. The simulator grows step by step; this reports what the current build
// can do with the files it is given and says plainly what it cannot do yet.
#include <cstdio>
#include <string>

#include "app/app.h"
#include "platform/platform.h"

int main(int argc, char** argv) {
  std::printf("zorvek: CNC machining simulator and NC-program verifier\n");
  for (int i = 1; i < argc; ++i) std::printf("  argument: %s\n", argv[i]);
  std::printf("This build has the work model only; it cannot run an NC program yet.\n");
  return 0;
}
