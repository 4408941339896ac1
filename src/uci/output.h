// Standard output shared by the command and search threads: each line is written whole
// under one lock and flushed.
#pragma once

#include <string>

void sendLine(const std::string& line);
