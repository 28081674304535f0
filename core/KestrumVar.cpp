/*
 * Defines the program-wide state with its starting values: the tables value-initialised,
 * GP4InfoPos 0 (no block read).
 */
#include "core/KestrumVar.h"

namespace kestrum {

bool BatchMode = false;
std::string ProgramDir;
std::string LastDir;
std::string Gp4ExePath;
bool TrackFileValid = false;
bool MagicFileValid = false;
TrackTableArray TrackTable{};
DescriptionArray DescriptionTable{};
NameValueList GP4InfoList;
std::int32_t GP4InfoPos = 0;

} // namespace kestrum
