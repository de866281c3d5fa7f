// Upward hooks of the toolkit; the shell installs them.
#include "screen/hooks.h"

void (*quit_hook)() = nullptr;
const char* (*menu_item_letters_hook)() = nullptr;
bool (*contest_running_hook)() = nullptr;
bool (*verify_hook)() = nullptr;
void (*message_hook)(const char*, int, int, int) = nullptr;
int (*confirm_hook)(const char*, int) = nullptr;
int (*key_legend_hook)(int) = nullptr;
int (*printer_ready_hook)() = nullptr;
void (*printer_done_hook)() = nullptr;
