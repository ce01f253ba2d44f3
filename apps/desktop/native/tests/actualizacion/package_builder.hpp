/*
 * Turns a list of entries into a gzip-compressed tar held in a string, written in list order
 * through libarchive, so a test can shape a package entry by entry without touching the disk.
 * program_package uses it for a small tree whose VERSION file and script give the same version.
 */
#pragma once
// Builds gzip'd tar packages in memory for the installation tests.

#include <archive.h>
#include <archive_entry.h>

#include <string>
#include <vector>

namespace talmora::desktop::test_support {

struct PackageEntry {
  enum class Kind { kFile, kFolder, kLink, kHardLink };
  Kind kind = Kind::kFile;
  std::string path;
  std::string content;  // file bytes, or the link's target
  int mode = 0644;
};

inline std::string build_package(const std::vector<PackageEntry>& entries) {
  std::string out;
  archive* a = archive_write_new();
  archive_write_add_filter_gzip(a);
  archive_write_set_format_pax_restricted(a);
  archive_write_open(
      a, &out, nullptr,
      [](archive*, void* user, const void* buffer, size_t length) -> la_ssize_t {
        // libarchive reads the return value as the number of bytes taken, so the full length is
        // reported after the append.
        static_cast<std::string*>(user)->append(static_cast<const char*>(buffer), length);
        return static_cast<la_ssize_t>(length);
      },
      nullptr);
  for (const auto& e : entries) {
    archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname(entry, e.path.c_str());
    switch (e.kind) {
      case PackageEntry::Kind::kFile:
        archive_entry_set_filetype(entry, AE_IFREG);
        // The size is stored in the header, so it must be set before archive_write_header and
        // equal the bytes written after it.
        archive_entry_set_size(entry, static_cast<la_int64_t>(e.content.size()));
        break;
      case PackageEntry::Kind::kFolder:
        archive_entry_set_filetype(entry, AE_IFDIR);
        break;
      case PackageEntry::Kind::kLink:
        archive_entry_set_filetype(entry, AE_IFLNK);
        archive_entry_set_symlink(entry, e.content.c_str());
        break;
      case PackageEntry::Kind::kHardLink:
        // A hard link carries no data of its own: it names its target, and the data step below
        // passes it over.
        archive_entry_set_filetype(entry, AE_IFREG);
        archive_entry_set_hardlink(entry, e.content.c_str());
        break;
    }
    archive_entry_set_perm(entry, e.mode);
    archive_write_header(a, entry);
    if (e.kind == PackageEntry::Kind::kFile)
      archive_write_data(a, e.content.data(), e.content.size());
    archive_entry_free(entry);
  }
  // Closing pushes the archive's end and the compressor's last bytes through the callback, so out
  // is complete only after this call.
  archive_write_close(a);
  archive_write_free(a);
  return out;
}

// A small installed tree of `version`.
inline std::string program_package(const std::string& version) {
  using K = PackageEntry::Kind;
  return build_package({
      {K::kFile, "VERSION", version + "\n"},
      {K::kFolder, "bin", "", 0755},
      {K::kFile, "bin/norquill", "#!/bin/sh\necho " + version + "\n", 0755},
      {K::kFolder, "lib", "", 0755},
      {K::kFile, "lib/libejemplo.so.1", "biblioteca", 0644},
      {K::kLink, "lib/libejemplo.so", "libejemplo.so.1"},
  });
}

}  // namespace talmora::desktop::test_support
