/* A stand-in in-process server: its exports note each call in the file named by
   ZV_TEST_COMSERVER_LOG and return the result it was built with. */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#define ZV_EXPORT __attribute__((visibility("default")))

static void noteCall(const char *name)
{
    const char *log = getenv("ZV_TEST_COMSERVER_LOG");
    FILE *file = log ? fopen(log, "a") : NULL;
    if (!file)
        return;
    fprintf(file, "%s\n", name);
    fclose(file);
}

ZV_EXPORT int32_t zvTestComServerLoaded(void)
{
    return 1;
}

#ifndef ZV_COMSERVER_NONE
ZV_EXPORT int32_t DllRegisterServer(void)
{
    noteCall("DllRegisterServer");
    return ZV_COMSERVER_RESULT;
}

ZV_EXPORT int32_t DllUnregisterServer(void)
{
    noteCall("DllUnregisterServer");
    return ZV_COMSERVER_RESULT;
}
#endif
