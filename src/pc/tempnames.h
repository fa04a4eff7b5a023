// Temporary files and folders named for the process that made them, so
// that what a killed run left behind can be told from a live run's.
#pragma once

#include <string>

// A pattern for mkstemp or mkdtemp: <folder>/<prefix><pid>-XXXXXX, or
// <prefix><pid>-XXXXXX in the current directory when `folder` is "".
std::string temppattern(const std::string &folder, const std::string &prefix);

// Removes from `folder` what temppattern(folder, prefix) named and whose
// process has ended (a folder with all it holds); a live process's stays.
void removeorphans(const std::string &folder, const std::string &prefix);
