// Program-wide state. One instance of each variable lives for the whole run.
#pragma once

#include "core/base/NameValueList.h"
#include "core/exe/ExeTable.h"
#include "core/magic/Descriptions.h"

#include <cstdint>
#include <string>

namespace kestrum {

extern bool BatchMode;
extern std::string ProgramDir;
extern std::string LastDir;
extern std::string Gp4ExePath;
extern bool TrackFileValid;
extern bool MagicFileValid;
extern TrackTableArray TrackTable;
extern DescriptionArray DescriptionTable;
extern NameValueList GP4InfoList;
extern std::int32_t GP4InfoPos;

} // namespace kestrum
