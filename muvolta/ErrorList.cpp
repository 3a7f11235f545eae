/*
 * Keeps the errors of the library in one singly linked list, newest first, with g_head as the only
 * shared state. Failed checks and catch handlers add records through pushError, and the exported
 * functions read the head or free the whole list. Records and their strings are separate malloc
 * blocks owned by the list. No lock is taken, so calls that touch the list must not overlap.
 */
#include "ErrorList.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace muvolta {

namespace {

ErrorRecord *g_head = nullptr;

char *duplicate(std::string_view text)
{
    char *copy = static_cast<char *>(std::malloc(text.size() + 1));
    if (!copy)
        throw std::bad_alloc();
    std::memcpy(copy, text.data(), text.size());
    copy[text.size()] = '\0';
    return copy;
}

void freeRecord(ErrorRecord *record)
{
    std::free(record->message);
    std::free(record->text);
    std::free(record->expression);
    std::free(record->file);
    std::free(record->date);
    std::free(record->time);
    std::free(record);
}

} // namespace

void pushError(std::string_view message, std::string_view text, int code, std::string_view expression,
               std::string_view file, int line, std::string_view date, std::string_view time)
{
    // Zeroed memory lets freeRecord run on a half-filled record when a later copy throws, because
    // free ignores null.
    auto *record = static_cast<ErrorRecord *>(std::calloc(1, sizeof(ErrorRecord)));
    if (!record)
        throw std::bad_alloc();
    try {
        record->message = duplicate(message);
        record->text = duplicate(text);
        record->code = code;
        record->expression = duplicate(expression);
        record->line = line;
        record->file = duplicate(file);
        record->date = duplicate(date);
        record->time = duplicate(time);
    } catch (...) {
        freeRecord(record);
        throw;
    }
    // Linked only once complete, so the list never shows a partial record.
    record->next = g_head;
    g_head = record;
}

void pushHandlerError(std::string_view message, std::string_view text, const char *file, int line)
{
    pushError(message, text, 0, "no code", file, line, __DATE__, __TIME__);
}

void checkOrThrow(bool ok, const char *expression, std::string_view text, const char *file, int line)
{
    if (ok)
        return;
    std::string message = "Error: Expression: ";
    message += expression;
    message += ", ErrorText: ";
    message += text;
    pushError(message, text, 0, expression, file, line, __DATE__, __TIME__);
    throw CheckFailed{std::string(text)};
}

ErrorRecord *newestError()
{
    return g_head;
}

void freeErrorList()
{
    ErrorRecord *record = g_head;
    while (record) {
        // Read next before the record that holds it is freed.
        ErrorRecord *older = record->next;
        freeRecord(record);
        record = older;
    }
    g_head = nullptr;
}

std::string formatText(const char *format, const char *argument)
{
    if (!argument)
        argument = "";
    // The first call only measures. "Failed to open file '%s'" with "a.mp3" needs 27 characters,
    // so 28 are reserved for the NUL and then cut back to 27.
    const int needed = std::snprintf(nullptr, 0, format, argument);
    if (needed <= 0)
        return format;
    std::string out(static_cast<size_t>(needed) + 1, '\0');
    std::snprintf(out.data(), out.size(), format, argument);
    out.resize(static_cast<size_t>(needed));
    return out;
}

} // namespace muvolta
