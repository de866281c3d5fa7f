// Host names and ports checked as text.
#include "platform/hostport.h"

#include <cctype>

// Checks host and port character by character, and the combined parser stores its results only
// once both parts have passed.
bool pc_host_valid(const std::string& host, std::size_t most) {
  if (host.empty() || host.size() > most) return false;
  for (char c : host)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-') return false;
  return host.front() != '-';
}

bool pc_parse_port(const std::string& text, int* port) {
  if (text.empty() || text.size() > 5) return false;
  int v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  // Five digits at most keep `v` within 99999, so it cannot overflow.
  if (v < 1 || v > 65535) return false;
  *port = v;
  return true;
}

bool pc_parse_host_port(const std::string& text, std::size_t most, std::string* host, int* port) {
  // Splits at the first colon, so "a:1:2" fails on the port text "1:2", and "a:" on an empty one.
  const std::size_t colon = text.find(':');
  const std::string h = text.substr(0, colon);
  int p = *port;
  if (colon != std::string::npos && !pc_parse_port(text.substr(colon + 1), &p)) return false;
  if (!pc_host_valid(h, most)) return false;
  *host = h;
  *port = p;
  return true;
}
