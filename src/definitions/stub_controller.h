// Stand-ins for values owned elsewhere that the controller reader needs before their owners'
// definitions are merged. Removed when the real declarations arrive.
#pragma once

#include <string>

// Path of the controller definition file (settings file, Table section; command line; file dialog).
extern std::string controller_file_path;
