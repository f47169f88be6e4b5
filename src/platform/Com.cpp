// Per-thread initialisation counter.
#include "platform/Com.h"

namespace velmo {

namespace {
thread_local int count = 0;
}

void CoInitialize() { ++count; }
void CoUninitialize() {
    if (count > 0) --count;
}
int ComInitCount() { return count; }

}  // namespace velmo
