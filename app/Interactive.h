// The interactive program: the windows and the event loop, until the main
// window closes.
#pragma once

#include <string>
#include <vector>

// argc and argv as main got them, for Qt; args the arguments as UTF-8, of
// which a single track file or magic text file fills its field.
int RunInteractive(int argc, char** argv, const std::vector<std::string>& args);
