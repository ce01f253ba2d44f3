/*
 * Accepts only a directory owned by the effective user or root that neither group nor others can
 * write to; stat follows symbolic links.
 */
#include "talmora/base/trusted_folder.hpp"

#include <sys/stat.h>
#include <unistd.h>

namespace talmora::base {

bool is_trusted_folder(const std::filesystem::path& folder) {
  struct stat st {};
  if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  if (st.st_uid != ::geteuid() && st.st_uid != 0) return false;
  return (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

}  // namespace talmora::base
