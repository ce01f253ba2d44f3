#include "talmora/base/remove_tree.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <string>
#include <vector>

#include "talmora/base/file_io.hpp"
#include "talmora/base/unique_fd.hpp"

namespace talmora::base {
namespace {

struct DirCloser {
  void operator()(DIR* d) const { ::closedir(d); }
};

void note(int& first_errno, int err) {
  if (first_errno == 0) first_errno = err;
}

// Removes `name` inside the folder open as `dir_fd`. Every step works relative to
// an open folder and opens sub-folders with O_NOFOLLOW, so a link swapped in for a
// folder is never entered.
void remove_at(int dir_fd, const char* name, int& first_errno) {
  if (::unlinkat(dir_fd, name, 0) == 0) return;
  int err = errno;
  if (err == ENOENT) return;
  if (err != EISDIR && err != EPERM) {
    note(first_errno, err);
    return;
  }
  UniqueFd sub(::openat(dir_fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!sub) {
    note(first_errno, errno == ENOTDIR || errno == ELOOP ? err : errno);
    return;
  }
  // Names are collected first: deleting while reading a directory stream may skip
  // entries.
  std::vector<std::string> names;
  {
    int listing_fd = ::dup(sub.get());
    if (listing_fd < 0) {
      note(first_errno, errno);
      return;
    }
    std::unique_ptr<DIR, DirCloser> dir(::fdopendir(listing_fd));
    if (!dir) {
      note(first_errno, errno);
      ::close(listing_fd);
      return;
    }
    while (dirent* entry = ::readdir(dir.get())) {
      std::string entry_name = entry->d_name;
      if (entry_name == "." || entry_name == "..") continue;
      names.push_back(std::move(entry_name));
    }
  }
  for (const auto& entry_name : names) remove_at(sub.get(), entry_name.c_str(), first_errno);
  if (::unlinkat(dir_fd, name, AT_REMOVEDIR) != 0 && errno != ENOENT) note(first_errno, errno);
}

}  // namespace

Status remove_tree(const std::filesystem::path& path) {
  std::filesystem::path target = path.lexically_normal();
  if (!target.has_filename()) target = target.parent_path();
  std::string name = target.filename().string();
  if (name.empty() || name == "." || name == "..") return error(system_error_text(EINVAL));
  std::filesystem::path parent = target.parent_path();
  if (parent.empty()) parent = ".";
  UniqueFd parent_fd(::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!parent_fd) {
    if (errno == ENOENT) return {};
    return error(system_error_text(errno));
  }
  int first_errno = 0;
  remove_at(parent_fd.get(), name.c_str(), first_errno);
  if (first_errno != 0) return error(system_error_text(first_errno));
  return {};
}

}  // namespace talmora::base
