// Counts the allocations (operator new, and malloc and its kin where no
// sanitizer owns them) that the calling thread makes between Start and Stop.
// The counting operators replace the program's own, so a plug-in loaded into
// this test program is counted too.
#pragma once

namespace allocation_counter {

void Start();
// The allocations since Start on this thread.
long Stop();

}  // namespace allocation_counter
