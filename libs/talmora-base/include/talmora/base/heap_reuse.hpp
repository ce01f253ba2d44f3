#pragma once
// How the program's heap gives memory back to the system: rebuilding a user's text
// processor frees a few hundred KiB and takes as much again at once, which by default
// costs a trim of the heap and freshly zeroed pages every time.

namespace talmora::base {

// Keeps at least 2 MiB freed at the top of the heap for the next allocations, and serves
// blocks below 1 MiB from the heap (both rise, as by default, once larger blocks are
// freed). Called once at the start of the program.
void keep_freed_heap_for_reuse();

}  // namespace talmora::base
