// Host names and ports as the settings dialogues, their files and the launcher's switches take
// them: checked as text before anything is looked up or connected to.
#pragma once

#include <cstddef>
#include <string>

// True for a host name or address: letters, digits, '.' and '-', 1 to `most` characters, not
// beginning with '-'.
bool pc_host_valid(const std::string& host, std::size_t most);
// Reads a port: 1 to 5 digits, 1 ... 65535. False (`port` unchanged) otherwise.
bool pc_parse_port(const std::string& text, int* port);
// Splits "HOST[:PORT]": `port` keeps its value when none is given. False (both unchanged) when
// a part is not valid.
bool pc_parse_host_port(const std::string& text, std::size_t most, std::string* host, int* port);
