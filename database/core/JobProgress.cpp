/*
 * Supplies one shared do-nothing progress object, built on first use.
 */
#include "JobProgress.h"

IJobProgress &IJobProgress::Inert()
{
    static IJobProgress inert;
    return inert;
}
