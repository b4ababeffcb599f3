// The frame's own texts that the table tests compare, in code page 936 as the frame holds
// them. FrameAtTableTexts.cpp alone is compiled to that code page (it includes no header
// whose literals the code page cannot hold).
#pragma once

#include <string>

namespace atable {

extern const char* const kRoomLabelPart;  // the room label's element name
extern const char* const kSaid;           // between a sender's name and the text
extern const char* const kMember;
extern const char* const kTitle1000;    // wealth 1000 to 9999
extern const char* const kTitle0;       // wealth 0 to 999
extern const char* const kTitle123456;  // wealth 100000 to 999999
extern const char* const kLevel0;       // score 0 to 99
extern const char* const kLevel2500;    // score 2000 to 3999
extern const char* const kSensitiveName;
extern const char* const kConnectionLost;
extern const char* const kCountdownStart;
std::string VersionWarning(unsigned version);
std::string CountdownLine(int seconds);
std::string RoomLabel(const char* room, int table);

}  // namespace atable
