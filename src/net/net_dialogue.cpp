// The " Network " dialogue of the Options menu: it edits the settings of net.fd, writes them
// and restarts the link with them, and shows the link's state and counts.
#include "net/net_dialogue.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "net/contact_text.h"
#include "net/net_hooks.h"
#include "net/net_settings.h"
#include "net/station_link.h"
#include "platform/hostport.h"
#include "screen/form.h"
#include "screen/help.h"
#include "screen/video.h"
#include "screen/window.h"
#include "shell/message.h"

namespace net {

namespace {

// Reads at most n characters, so the text may lack a terminator within them. Blanks go from both
// ends and inner ones stay: " K1 A " gives "K1 A", and a field of blanks alone gives an empty
// string.
std::string trimmed(const char* s, std::size_t n) {
  std::string t(s, strnlen(s, n));
  while (!t.empty() && t.back() == ' ') t.pop_back();
  while (!t.empty() && t.front() == ' ') t.erase(0, 1);
  return t;
}

// Fills a form buffer of `width` characters with `value`, blank-padded.
void fill(char* buffer, int width, const std::string& value) {
  // The width serves as both minimum and maximum: with width 3, "ON" becomes "ON " and a longer
  // text is cut to 3. The buffer must have width + 1 bytes for the terminator.
  std::snprintf(buffer, static_cast<std::size_t>(width) + 1, "%-*.*s", width, width, value.c_str());
}

// Reads a password with every character shown as '*'. False when Esc left it.
bool read_password(Window* w, int col, int row, std::string* out) {
  // Typing collects in a local string, so Esc leaves *out as it was.
  std::string typed;
  for (;;) {
    win_goto(w, col, row);
    for (int i = 0; i < kUserChars; ++i)
      win_putc(w, i < static_cast<int>(typed.size()) ? '*' : '_');
    // The cursor stands on the next free cell, but stops at the last one when typing fills or
    // passes the cells drawn.
    win_goto(w, col + std::min<int>(static_cast<int>(typed.size()), kUserChars - 1), row);
    const int key = get_key();
    if (key == KEY_ESC) return false;
    // F2 only ends the password entry here; saving takes another F2 in the form. Ending with
    // nothing typed hands back an empty password, which the dialogue shows as "(none)".
    if (key == KEY_ENTER || key == KEY_F2 || key == KEY_TAB) break;
    if (key == KEY_BACKSPACE) {
      if (!typed.empty()) typed.pop_back();
    } else if (key == KEY_ALT_X) {
      quit_program();
    } else if (key >= 0x20 && key <= 0x7E && typed.size() < kPasswordChars) {
      typed += static_cast<char>(key);
    }
  }
  *out = typed;
  typed.assign(typed.size(), '\0');
  return true;
}

}  // namespace

void network_setting(int, int) {
  help_select("network ", 11, 4);
  draw_key_legend(4);
  Window* w = win_create(18, 3, 18, 46);
  if (!w) return;
  win_set_color(w, kSlotAll, 1, 7, 8);
  win_set_color(w, kSlotHighlight, 7, 0, 0);
  win_set_title(w, " Network ");
  win_show(w);
  win_paint_attr(w, 18, 0, 9, 0x1E);

  char on[4], host[kHostChars + 1], port[6], station[kStationChars + 1], user[kUserChars + 1],
      ca[kCaFileChars + 1];
  // All editing is done on this copy, a new password included, so leaving with Esc drops it and
  // the running settings stay untouched.
  NetSettings edit = net_settings;
  fill(on, 3, edit.enabled ? "ON" : "OFF");
  fill(host, kHostChars, edit.host);
  fill(port, 5, std::to_string(edit.port));
  fill(station, kStationChars, edit.station);
  fill(user, kUserChars, edit.user);
  fill(ca, kCaFileChars, edit.ca_file);

  win_goto(w, 0, 1);
  win_printf(w, " Network:      (ON or OFF)\n Broker:\n Port:\n Station:\n User:\n Password:\n");
  win_printf(w, " CA file:\n On a broker with one user per station, the\n");
  win_printf(w, " station name must be its user name.\n\n");
  win_printf(w, " F4: type a new password (shown as *)\n");
  win_printf(w, " F5: rebuild the group view from the broker");
  form_clear_fields(w);
  // The form edits these local buffers in place. Row 6, the password, gets no field: its text
  // never enters a form buffer, and F4 is the way to change it.
  form_add_field(w, 11, 1, "___", on, 'A');
  form_add_field(w, 11, 2, "______________________________", host, 'T');
  form_add_field(w, 11, 3, "_____", port, 'N');
  form_add_field(w, 11, 4, "________", station, 'A');
  form_add_field(w, 11, 5, "________________", user, 'T');
  form_add_field(w, 11, 7, "______________________________", ca, 'T');

  auto show_state = [&] {
    win_goto(w, 11, 6);
    // Padding covers the asterisks and underscores that read_password drew on this row.
    win_printf(w, "%-16s", edit.password.empty() ? "(none)" : "(set)");
    win_goto(w, 1, 13);
    const std::string state = link_available() ? link_state_text() : "not in this build";
    win_printf(w, "State: %-35.35s", state.c_str());
    win_goto(w, 1, 14);
    win_printf(w, "Received %-6ld Dropped %-6ld Group %-6ld", net_received_count(),
               net_dropped_count(), net_group_total());
    win_goto(w, 1, 15);
    win_printf(w, "Put right %-6ld (own topics others wrote)", net_put_right_count());
  };
  for (;;) {
    // The state and counts are refreshed once per pass, when form_run has returned, not while a
    // field is being edited.
    show_state();
    form_draw_fields(w);
    const int key = form_run(w);
    if (key == KEY_ESC) break;
    if (key == KEY_F4) {
      std::string typed;
      if (read_password(w, 11, 6, &typed)) edit.password = typed;
      typed.assign(typed.size(), '\0');
      continue;
    }
    if (key == KEY_F5) {
      // fieldnet.dat emptied and filled again with what the broker holds now.
      if (net_rebuild_group())
        show_message("Group view rebuilt.", 0, 2, kMessageShow);
      else
        show_message("Not connected to broker.", kMessageError, 0, kMessageShow);
      continue;
    }
    if (key != KEY_F2) continue;
    const std::string on_text = trimmed(on, 3);
    const std::string host_text = trimmed(host, kHostChars);
    std::string station_text = trimmed(station, kStationChars);
    int port_value = kDefaultPort;
    // The first failing check supplies the message. An empty host passes while the network is OFF,
    // but port and station are checked either way. Without a refusal the port has been parsed, so
    // the default set above is never what gets stored.
    const char* refusal = nullptr;
    if (on_text != "ON" && on_text != "OFF")
      refusal = "Network: ON or OFF.";
    else if (!host_text.empty() && !host_valid(host_text))
      refusal = "Invalid broker host.";
    else if (on_text == "ON" && host_text.empty())
      refusal = "Broker host is needed.";
    else if (!pc_parse_port(trimmed(port, 5), &port_value))
      refusal = "Port: 1 to 65535.";
    else if (!station_name_valid(station_text))
      refusal = "Station: A-Z 0-9 -, 8 max.";
    else if (on_text == "ON" && !link_available())
      refusal = "Not built with network.";
    if (refusal) {
      show_message(refusal, kMessageError, 0, kMessageShow);
      continue;
    }
    edit.enabled = on_text == "ON";
    edit.host = host_text;
    edit.port = port_value;
    edit.station = station_text;
    edit.user = trimmed(user, kUserChars);
    edit.ca_file = trimmed(ca, kCaFileChars);
    // The file is written first: if that fails, the running settings and the link stay as they
    // were and the form remains open.
    if (!settings_write(kSettingsFile, edit)) {
      show_message("Cannot write NET.FD.", kMessageError, 1, kMessageShow);
      continue;
    }
    // Under a new name the station's contacts would stand twice in the group's view.
    if (edit.station != net_settings.station) net_forget_own_name();
    // Must follow the station comparison, which needs the old name, and precede
    // net_apply_settings, which is passed no settings of its own.
    net_settings = edit;
    net_apply_settings();
    show_message("Network settings saved.", 0, 2, kMessageShow);
    break;
  }
  edit.password.assign(edit.password.size(), '\0');
  // Esc and a completed save both end here. The fields refer to this function's local buffers, so
  // they must be gone before it returns.
  form_clear_fields(w);
  win_close(w);
  help_select("qso     ", 1, 1);
}

}  // namespace net
