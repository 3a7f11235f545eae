#pragma once

#include "muvolta.h"

#include <string>
#include <string_view>

namespace muvolta {

// Thrown by a failed check after it has recorded itself, so handlers can tell it apart
// from failures that still need a record.
struct CheckFailed {
    std::string text;
};

// Links a new record in front of the error list; every string is copied.
void pushError(std::string_view message, std::string_view text, int code, std::string_view expression,
               std::string_view file, int line, std::string_view date, std::string_view time);

// Records a handler's failure with expression "no code" and the build stamp.
void pushHandlerError(std::string_view message, std::string_view text, const char *file, int line);

// Records "Error: Expression: <expression>, ErrorText: <text>" and throws CheckFailed
// unless ok holds.
void checkOrThrow(bool ok, const char *expression, std::string_view text, const char *file, int line);

ErrorRecord *newestError();
void freeErrorList();

// printf-style formatting into a std::string, for error texts holding file names.
std::string formatText(const char *format, const char *argument);

} // namespace muvolta

#define MV_CHECK(condition, expression, text)                                                                \
    ::muvolta::checkOrThrow(static_cast<bool>(condition), expression, text, __FILE__, __LINE__)

#define MV_PUSH_HANDLER_ERROR(message, text) ::muvolta::pushHandlerError(message, text, __FILE__, __LINE__)
