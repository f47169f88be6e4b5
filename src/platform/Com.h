// Stand-in for COM's per-thread initialisation count. Objects that stood on
// automation components on the original platform balance CoInitialize and
// CoUninitialize; tests read the count to prove they do.
#pragma once

namespace velmo {

void CoInitialize();
void CoUninitialize();
int ComInitCount();  // of the calling thread

}  // namespace velmo
