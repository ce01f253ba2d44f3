#pragma once
// A second X client that drags files onto a window the way a file manager does: the
// XDND protocol (version 5) spoken by hand, offering "text/uri-list" and answering the
// target's request for it from its own selection.

#include <string>
#include <vector>

namespace talmora::desktop::test_support {

// Drops the files (absolute paths) at the root point (x, y) on `target`, a top-level
// client window that announces XdndAware. True when the target accepted the drop and
// reported it finished.
bool xdnd_drop(unsigned long target, int x, int y, const std::vector<std::string>& paths);

}  // namespace talmora::desktop::test_support
