/*
 * Supplies an empty shutdown body, so repeated calls change nothing.
 */
#include "base/AsyncTaskPool.h"

namespace tessel {

void AsyncTaskPool::destroyInstance() {}

} // namespace tessel
