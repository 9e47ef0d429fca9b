// I/O error codes of the file layer and their texts.
//
// Every file step reports a signed 16-bit code, 0 for success. The codes are
// those of the DOS edition, so that the retry question reads the same on both
// editions; errno values of the host are mapped onto them here.
#pragma once

#include <cstdint>
#include <string>

using IoCode = std::int16_t;

constexpr IoCode kIoOk = 0;
constexpr IoCode kIoFileNotFound = 2;
constexpr IoCode kIoPathNotFound = 3;
constexpr IoCode kIoTooManyFiles = 4;
constexpr IoCode kIoAccessDenied = 5;
constexpr IoCode kIoBadHandle = 6;
constexpr IoCode kIoNotSameDevice = 17;
constexpr IoCode kIoReadFault = 100;   // any failed or incomplete read
constexpr IoCode kIoWriteFault = 101;  // any failed or incomplete write
constexpr IoCode kIoWriteProtected = 150;
constexpr IoCode kIoHardware = 162;
// The file system offers no copy-on-write clone (never shown: a copy follows).
constexpr IoCode kIoCloneUnsupported = 9001;

// Maps an errno value onto the code table. `writing` tells an ENOSPC (and
// any unmapped error) of a write apart, which the table shows as a write
// fault.
IoCode ioCodeFromErrno(int errnum, bool writing = false);

// The text the retry question shows for a code, in Windows-1252:
// "Datei nicht gefunden", ..., "Unbekannter Fehler (n)".
std::string ioErrorText(IoCode code);
