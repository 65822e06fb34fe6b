#pragma once

#include <platform/WinTypes.h>
#include <string>

// The library-wide last error: one code and the text loaded for it from the string table in the
// user's language. Clearing sets the code to 0 and keeps the text, as the entry points expect.

namespace packwell {

enum ErrorCode : DWORD {
    kErrorNone = 0,
    kErrorBadFflHandle = 6,
    kErrorFileExists = 80,
    kErrorNotInstalled = 100,
    kErrorBufferTooSmall = 106,
    kErrorNotImplemented = 109,
    kErrorBadArgument = 1000,
    kErrorFileMissing = 1001,
    kErrorFileEmpty = 1002,
    kErrorOpenFailed = 1003,
    kErrorNotRim = 1004,
    kErrorIncompatible = 1005,
    kErrorNoForm = 1006,
    kErrorMissingChunk = 1007,
    kErrorCorruptImage = 1008,
    kErrorCorruptIlbm = 1009,
    kErrorInvalidRimItem = 1010,
    kErrorInvalidRimClass = 1011,
    kErrorNotRif = 2000,
    kErrorNotFfl = 3000,
};

// The text of a code in English or German; empty for a code without a text.
const char* errorText(DWORD code, bool german);
// True when the user's messages are German: the first of LC_ALL, LC_MESSAGES and LANG that is
// set and not empty starts with "de".
bool userLanguageIsGerman();

void setLastError(DWORD code);
void clearLastError();
DWORD lastErrorCode();
std::string lastErrorText();

} // namespace packwell
