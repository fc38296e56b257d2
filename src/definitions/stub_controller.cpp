/*
 * Gives the controller file path its start value, a bare file name.
 */
#include "definitions/definitions.h"

std::string controller_file_path = "hanuc.ctl";
