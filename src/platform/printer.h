// The printer device (PRN, LPT1). Without a setting the raw byte stream is appended to lpt1.prn
// in the current directory; when PELLOW_PRINTER names a command (for example "lp -o raw"), the
// stream is piped into it. The command's words are split at blanks by us and the program is
// run directly, never through a shell. Everything written between two pc_printer_close calls
// is one print job, kept in memory until it has been delivered: a command that cannot be
// started, stops reading or ends with an error status makes the printer "not ready", and the
// next status check delivers the whole job again, so no byte is lost unseen.
#pragma once

#include <cstddef>
#include <cstdint>

// Status bits in the form of the BIOS printer service.
inline constexpr std::uint8_t kPrinterIoError = 0x08;   // the device failed
inline constexpr std::uint8_t kPrinterSelected = 0x10;  // the device can be written
inline constexpr std::uint8_t kPrinterNotBusy = 0x80;   // ready for the next byte

// The file the stream goes to without a printer command.
inline constexpr const char* kPrinterFileName = "lpt1.prn";

// Takes raw bytes into the current print job and passes them on to the device while it works;
// returns `count` (the bytes are kept for delivery even when the device has failed), 0 only
// when there is no memory for them.
std::size_t pc_printer_write(const void* bytes, std::size_t count);
// Writes a zero-terminated string as pc_printer_write does; 0 when it was taken, else -1.
int pc_printer_puts(const char* text);
// The printer status: kPrinterSelected | kPrinterNotBusy when the device can be written, else
// kPrinterIoError. A device that failed is tried again here: the file is reopened or the
// command started anew and given the job so far (a job already ended is delivered whole).
std::uint8_t pc_printer_status();
// pc_printer_status has kPrinterSelected.
bool pc_printer_ready();
// Ends the print job: the file is closed, the command gets the end of its input and is waited
// for. 0 when the job was delivered (or held nothing); -1 when it was not: the job is kept and
// the printer is not ready until a status check delivers it, or pc_printer_keep_job or
// pc_printer_drop_job disposes of it.
int pc_printer_close();
// True when a job has been ended by pc_printer_close but not delivered.
bool pc_printer_job_pending();
// Appends the undelivered job to the file `name` and drops it; 0, or -1 when it could not be
// written (the job is kept).
int pc_printer_keep_job(const char* name);
// Forgets the undelivered job and stops its printer command.
void pc_printer_drop_job();
