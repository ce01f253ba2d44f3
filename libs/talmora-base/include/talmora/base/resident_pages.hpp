#pragma once
// Memory of data compiled into the program: its pages stay resident once read, although a
// large text read once (a dictionary loaded into an engine) is not needed again soon.

#include <string_view>

namespace talmora::base {

// Lets the system drop the resident pages that lie wholly inside `text` (best meant for
// read-only data of the program file); the contents stay as they are, and reading them
// again brings the pages back.
void release_resident_pages(std::string_view text);

}  // namespace talmora::base
