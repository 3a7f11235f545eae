/*
 * Internal C++ functions that read, extend, resize, store and free linked lists of WmaTag nodes,
 * the type the C interface hands out.
 */
#pragma once

#include "muvolta.h"

namespace muvolta {

WmaTag *getAllWmaTags(const char *fileName, bool translate);
WmaTag *insertNewWmaAttribute(WmaTag *after, const char16_t *name, int32_t type, int32_t languageIndex,
                              int32_t streamNumber);
int32_t storeAllWmaTags(WmaTag *list);
int32_t freeAllWmaTagStructs(WmaTag *list);
int32_t reallocWmaData(WmaTag *node, int32_t size);

} // namespace muvolta
