/*
 * Builds the context on first use and returns that same object afterwards.
 */
#include "DatabaseGuiContext.h"

TDatabaseGuiContext &DatabaseGuiContext()
{
    static TDatabaseGuiContext context;
    return context;
}
