// What the operating system tells the running program beyond its files: its
// arguments, whether a stream is a console, the user's own folders. Part of
// the file layer: these are the only calls outside FileIO*/FileReplace* that
// reach the system, each a thin wrapper; the rules that use them are pure
// functions elsewhere (Settings.h).
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace fileio {

// The program's arguments after its own name, as UTF-8. POSIX hands argv over
// as it is; Windows takes them from the wide command line (the ANSI argv of
// main cannot hold letters outside the code page), so argc and argv are then
// only used when the wide command line cannot be read.
std::vector<std::string> ProgramArguments(int argc, char** argv);

// Writes UTF-8 text to stream (stdout or stderr). A Windows console gets it
// through the wide-character console call, so that any letters show as they
// are; a file or a pipe gets the UTF-8 bytes. False when the write failed.
bool WriteText(std::FILE* stream, std::string_view text);

// The user's folder for program settings (Windows: %APPDATA% when it names an
// absolute folder, else the system's roaming application data folder) and the user's documents
// folder, without a final separator; empty where the system has none or does not say.
std::string UserSettingsRoot();
std::string UserDocumentsFolder();

// A file can be created in folder (a probe file is created and removed at
// once): what the system's permissions really allow, access lists included.
bool CanCreateFilesIn(const std::string& folder);
// The existing file at path can be opened for writing.
bool CanWriteFile(const std::string& path);

} // namespace fileio
