#pragma once

// libzvshellext.so: the file-manager extension. Its four C entry points have the
// signatures of platform/ShellMenuHost.h; registration also installs the file
// managers' entries that call the host program zvshellext.

#include "platform/ShellMenuHost.h"

#define ZV_SHELLEXT_EXPORT extern "C" __attribute__((visibility("default")))

ZV_SHELLEXT_EXPORT HRESULT DllGetClassObject(const QUuid *clsid, const QUuid *iid, void **object);
ZV_SHELLEXT_EXPORT HRESULT DllCanUnloadNow();
ZV_SHELLEXT_EXPORT HRESULT DllRegisterServer();
ZV_SHELLEXT_EXPORT HRESULT DllUnregisterServer();
