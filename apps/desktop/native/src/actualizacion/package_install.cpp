/*
 * Installs an unpacked release beside the running one and switches to it. The package is unpacked
 * into a staging folder under the prefix, its VERSION file is compared with the announced version,
 * the folder is renamed into "versions", and the "current" link is then replaced by a rename.
 * Until that last rename the running version stays the current one, and a failure before it
 * removes what was made. Other functions find the prefix from the program's own path, read its
 * version and clear what an interrupted update left.
 */
#include "talmora/desktop/actualizacion/package_install.hpp"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <system_error>

#include "talmora/base/file_io.hpp"
#include "talmora/base/remove_tree.hpp"
#include "talmora/base/unique_fd.hpp"
#include "talmora/desktop/actualizacion/package_download.hpp"
#include "talmora/desktop/actualizacion/version_order.hpp"

namespace talmora::desktop {
namespace {

namespace fs = std::filesystem;

// 1 GiB for one unpacked file, not for the whole package.
constexpr la_int64_t kMaxEntryBytes = la_int64_t{1} << 30;
constexpr std::string_view kStagingPrefix = ".actualizacion-";
constexpr std::string_view kNewLinkName = ".current.nuevo";

struct ArchiveCloser {
  void operator()(archive* a) const { archive_read_free(a); }
};

base::Error refused(std::string_view why) {
  return base::error("paquete de actualización inválido: " + std::string(why));
}

// libarchive's own text is English: the log keeps it, the user reads what it means.
base::Error damaged(archive* a) {
  const char* said = archive_error_string(a);
  return base::library_error("paquete de actualización inválido: el archivo está dañado",
                             said ? said : "");
}

// The entry's path as relative components, or nothing when it is absolute or climbs out.
std::optional<fs::path> safe_relative(std::string_view name) {
  if (name.empty() || name.front() == '/') return std::nullopt;
  fs::path result;
  fs::path given{std::string(name)};
  for (const auto& part : given) {
    std::string p = part.string();
    // Dropping empty parts and "." turns "./bin/" into "bin", so filename() later gives a real
    // name. A ".." is refused even where it would stay inside: "a/../b" is not reduced to "b".
    if (p.empty() || p == ".") continue;
    if (p == "..") return std::nullopt;
    result /= part;
  }
  if (result.empty()) return fs::path{};
  return result;
}

// A link's target: a name beside it or below it in the tree. A CPack tree needs no
// more, and a target that climbs ("..") could leave the tree through a chain of links.
bool sibling_link_target(std::string_view target) {
  if (target.empty() || target.front() == '/') return false;
  for (const auto& part : fs::path{std::string(target)}) {
    if (part == "..") return false;
  }
  return true;
}

// O_EXCL makes a second entry with the same name fail instead of overwriting the first. The fchmod
// is needed because the umask cuts down the mode given to openat.
base::Status write_entry_file(archive* a, int folder, const std::string& name, mode_t mode,
                              const fs::path& relative) {
  base::UniqueFd fd(
      ::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode));
  if (!fd || ::fchmod(fd.get(), mode) != 0) {
    return refused("no se pudo escribir " + relative.string());
  }
  const void* buffer;
  size_t size;
  la_int64_t offset;
  la_int64_t written = 0;
  while (true) {
    int r = archive_read_data_block(a, &buffer, &size, &offset);
    if (r == ARCHIVE_EOF) break;
    if (r != ARCHIVE_OK) return damaged(a);
    // libarchive skips the holes of a sparse file and gives the offset of the next data. With 4096
    // bytes at 0 and 100 at 8192, the seek goes to 8192 and `written` ends at 8292, so holes count
    // towards the size limit.
    if (offset != written) {
      if (::lseek(fd.get(), offset, SEEK_SET) < 0) return refused("escritura");
      written = offset;
    }
    const char* p = static_cast<const char*>(buffer);
    size_t left = size;
    while (left > 0) {
      ssize_t n = ::write(fd.get(), p, left);
      if (n < 0) return refused("escritura");
      p += n;
      left -= static_cast<size_t>(n);
    }
    written += static_cast<la_int64_t>(size);
    if (written > kMaxEntryBytes) return refused("archivo demasiado grande");
  }
  // A hole at the end has no data to write, so the length is set here. The fsync has the content
  // on disk before "current" can point at it.
  if (::ftruncate(fd.get(), written) != 0 || ::fsync(fd.get()) != 0) return refused("escritura");
  return {};
}

// The folder that holds the entry, opened below `root` one component at a time:
// missing folders are made, and a component that is a link or a file refuses the
// entry, so nothing is ever created through a link.
base::Result<base::UniqueFd> open_parent(int root, const fs::path& relative) {
  // Works on a duplicate, so that moving down the tree closes the copies and leaves the caller's
  // `root` open. For a top-level entry such as "VERSION" the loop does not run and the duplicate
  // is returned as it is.
  base::UniqueFd folder(::fcntl(root, F_DUPFD_CLOEXEC, 0));
  if (!folder) return refused("carpeta temporal");
  for (const auto& part : relative.parent_path()) {
    const std::string name = part.string();
    // An existing name is accepted here; the openat below then decides whether it is a real
    // folder.
    if (::mkdirat(folder.get(), name.c_str(), 0755) != 0 && errno != EEXIST) {
      return refused("carpeta " + relative.string());
    }
    base::UniqueFd next(
        ::openat(folder.get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!next) return refused("ruta a través de un enlace: " + relative.string());
    folder = std::move(next);
  }
  return folder;
}

// The folder may exist already, since open_parent makes parents before their own entry is read.
// The check without following links refuses a file or link of that name, and the mode becomes 0755
// whatever the umask or the archive says.
base::Status make_folder(int parent, const std::string& name, const fs::path& relative) {
  if (::mkdirat(parent, name.c_str(), 0755) != 0 && errno != EEXIST) {
    return refused("carpeta " + relative.string());
  }
  struct stat st {};
  if (::fstatat(parent, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(st.st_mode) ||
      ::fchmodat(parent, name.c_str(), 0755, 0) != 0) {
    return refused("carpeta " + relative.string());
  }
  return {};
}

// Handles entries in archive order and stops at the first one refused; the caller must then remove
// the half-filled staging folder. Only gzip and tar support is switched on.
base::Status unpack(std::string_view package, const fs::path& staging) {
  base::UniqueFd root(::open(staging.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!root) return base::error("no se pudo crear la carpeta temporal");
  std::unique_ptr<archive, ArchiveCloser> a(archive_read_new());
  archive_read_support_filter_gzip(a.get());
  archive_read_support_format_tar(a.get());
  if (archive_read_open_memory(a.get(), package.data(), package.size()) != ARCHIVE_OK) {
    return refused("no es un archivo tar comprimido");
  }
  archive_entry* entry;
  while (true) {
    int r = archive_read_next_header(a.get(), &entry);
    if (r == ARCHIVE_EOF) break;
    if (r != ARCHIVE_OK) return refused("archivo dañado");
    const char* raw_name = archive_entry_pathname(entry);
    auto relative = safe_relative(raw_name ? raw_name : "");
    if (!relative)
      return refused(std::string("ruta fuera del paquete: ") + (raw_name ? raw_name : ""));
    if (relative->empty()) continue;  // "./"
    // Tested before the type, because a hard link can be reported as a regular file.
    if (archive_entry_hardlink(entry)) return refused("enlace duro: " + relative->string());
    auto parent = open_parent(root.get(), *relative);
    if (!parent) return parent.error();
    const std::string name = relative->filename().string();
    mode_t mode = archive_entry_perm(entry);
    switch (archive_entry_filetype(entry)) {
      case AE_IFDIR:
        if (auto s = make_folder(parent->get(), name, *relative); !s) return s;
        break;
      case AE_IFREG:
        // Only the execute bits of the archive's mode matter: 0775 and 04755 become 0755, 0600
        // becomes 0644.
        if (auto s = write_entry_file(a.get(), parent->get(), name, (mode & 0111) ? 0755 : 0644,
                                      *relative);
            !s) {
          return s;
        }
        break;
      case AE_IFLNK: {
        const char* link = archive_entry_symlink(entry);
        if (!link || !sibling_link_target(link)) {
          return refused("enlace hacia fuera del paquete: " + relative->string());
        }
        // Fails when the name exists already, so a link cannot replace an earlier entry.
        if (::symlinkat(link, parent->get(), name.c_str()) != 0) {
          return refused("enlace " + relative->string());
        }
        break;
      }
      default:
        return refused("tipo de entrada no admitido: " + relative->string());
    }
  }
  return {};
}

std::string trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) {
    text.pop_back();
  }
  return text;
}

// Keeps the new version and the running one, whose files the live process may still need. Names
// are compared as text, so both versions must be spelled like their folders. A failed removal is
// ignored, and the folder is tried again after the next installation.
void remove_older_versions(const fs::path& versions, std::string_view keep_a,
                           std::string_view keep_b) {
  std::error_code ec;
  for (const auto& item : fs::directory_iterator(versions, ec)) {
    std::string name = item.path().filename().string();
    if (name == keep_a || name == keep_b) continue;
    (void)base::remove_tree(item.path());
  }
}

}  // namespace

// Must not run while a download or installation is under way in this prefix, because their files
// carry the same names. A restart through execv runs no destructors, which is one way a downloaded
// file stays behind.
void remove_installation_leftovers(const fs::path& prefix) {
  std::error_code ec;
  for (const auto& item : fs::directory_iterator(prefix, ec)) {
    const std::string name = item.path().filename().string();
    if (name.starts_with(kStagingPrefix) || name.starts_with(kDownloadFilePrefix) ||
        name == kNewLinkName) {
      (void)base::remove_tree(item.path());
    }
  }
}

// Looks at the path alone: "/x/versions/1.4.0/bin/norquill" gives "/x". Other layouts give
// nothing, which marks a copy that cannot update itself.
std::optional<fs::path> installation_prefix(const fs::path& executable) {
  fs::path bin = executable.parent_path();
  fs::path version = bin.parent_path();
  fs::path versions = version.parent_path();
  if (bin.filename() != "bin" || versions.filename() != "versions") return std::nullopt;
  return versions.parent_path();
}

std::optional<fs::path> running_installation_prefix() {
  std::error_code ec;
  // The kernel gives the path with links resolved, so a start through "current" still shows the
  // folder under "versions".
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return std::nullopt;
  return installation_prefix(exe);
}

std::string running_program_version(std::string_view built_in) {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec || !installation_prefix(exe)) return std::string(built_in);
  auto text = base::read_file(exe.parent_path().parent_path() / "VERSION");
  if (!text) return std::string(built_in);
  std::string version = trimmed(*text);
  // Comparing the text with itself only tests whether it reads as a version; if not, the built-in
  // one is used.
  if (!compare_versions(version, version)) return std::string(built_in);
  return version;
}

// Goes through the "current" link, so after an installation the same path starts the new version.
fs::path current_program(const fs::path& prefix) {
  return prefix / "current" / "bin" / "norquill";
}

base::Status install_package(std::string_view package, std::string_view announced_version,
                             std::string_view running_version, const fs::path& prefix) {
  // Refuses the same or an older version before anything on disk is touched.
  if (!is_newer_version(announced_version, running_version)) {
    return refused("la versión " + std::string(announced_version) + " no es más nueva");
  }
  fs::path versions = prefix / "versions";
  std::error_code ec;
  fs::create_directories(versions, ec);
  // Staging lies under the prefix so that the later rename can move the whole tree in one step
  // instead of copying it between file systems.
  std::string pattern = (prefix / (std::string(kStagingPrefix) + "XXXXXX")).string();
  if (!::mkdtemp(pattern.data())) return base::error("no se pudo crear la carpeta temporal");
  fs::path staging = pattern;
  auto cleanup = [&] { (void)base::remove_tree(staging); };

  if (auto s = unpack(package, staging); !s) {
    cleanup();
    return s;
  }
  // The announced version comes from the release description, while this file comes from inside
  // the package. Requiring equal text keeps an older package from being installed under a newer
  // number.
  auto version_text = base::read_file(staging / "VERSION");
  if (!version_text || trimmed(*version_text) != announced_version) {
    cleanup();
    return refused("la versión del paquete no es la anunciada");
  }
  // mkdtemp makes the folder 0700, which would shut other users out of the installed version.
  if (::chmod(staging.c_str(), 0755) != 0) {
    cleanup();
    return base::error("no se pudo preparar la versión nueva");
  }
  fs::path destination = versions / std::string(announced_version);
  // A folder left by an earlier attempt would make the rename fail. symlink_status also sees a
  // link whose target is gone.
  if (fs::exists(fs::symlink_status(destination, ec))) (void)base::remove_tree(destination);
  fs::rename(staging, destination, ec);
  if (ec) {
    cleanup();
    return base::library_error(
        "no se pudo instalar la versión nueva (" + base::system_error_text(ec.value()) + ")",
        ec.message());
  }
  // A link cannot be pointed elsewhere in place, so a new one is made beside it and renamed over
  // "current"; whoever opens "current" finds the old or the new version, never a gap. The target
  // is relative, "versions/1.4.0", and so still holds if the prefix is moved.
  fs::path link_tmp = prefix / kNewLinkName;
  fs::remove(link_tmp, ec);
  fs::create_symlink(fs::path("versions") / std::string(announced_version), link_tmp, ec);
  if (!ec) fs::rename(link_tmp, prefix / "current", ec);
  if (ec) {
    fs::remove(link_tmp, ec);
    (void)base::remove_tree(destination);
    return base::library_error(
        "no se pudo activar la versión nueva (" + base::system_error_text(ec.value()) + ")",
        ec.message());
  }
  // Comes after the switch, so that a failed installation leaves the older versions in place.
  remove_older_versions(versions, announced_version, running_version);
  return {};
}

}  // namespace talmora::desktop
