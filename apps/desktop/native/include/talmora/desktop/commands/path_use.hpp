#pragma once
// What the user chose a file for: a file picked to be read (the open dialog, a drop)
// is never written over, and one picked as a save target is never read.

namespace talmora::desktop::commands {

enum class PathUse { kRead, kSave };

}  // namespace talmora::desktop::commands
