/*
 * Keeps each user's dictionary and templates as JSON files in a private folder under cuentas,
 * named by a hash of the user's identifier. account_folder() derives the path from App's current
 * user on each call, so reads and writes follow a change of user. create_user_folder() sets the
 * folder up and, for the first one, moves in files that the migration left in the data folder.
 * Lists are sanitized both after loading and before saving, and the save functions return the
 * cleaned list so that the caller can hold what the file holds.
 */
#include "talmora/desktop/settings/user_files.hpp"

#include <span>
#include <system_error>

#include "folder_write.hpp"
#include "talmora/base/sha256.hpp"
#include "talmora/base/unicode.hpp"
#include "talmora/desktop/settings/settings.hpp"
#include "talmora/desktop/settings/user_records.hpp"

namespace talmora::desktop {

namespace fs = std::filesystem;
using text::Template;
using text::UserEntry;

namespace {

constexpr char kAccountsFolder[] = "cuentas";
constexpr char kDictionaryFile[] = "diccionario.json";
constexpr char kTemplatesFile[] = "plantillas.json";

// Missing, unreadable or invalid files give nothing.
template <class T>
std::optional<std::vector<T>> read_list(const App& app, const char* file_name,
                                        std::optional<std::vector<T>> (*parse)(std::string_view)) {
  std::optional<fs::path> folder = account_folder(app);
  if (!folder) return std::nullopt;
  std::optional<std::string> text = base::read_file(*folder / file_name);
  if (!text) return std::nullopt;
  return parse(*text);
}

// The cuentas folder is missing, unreadable or empty: no user has had a folder yet.
bool no_user_folder_yet(const fs::path& accounts) {
  std::error_code ec;
  fs::directory_iterator it(accounts, ec);
  return ec || it == fs::directory_iterator();
}

// Moves a file that set-up carried over from the earlier installation into the
// first user's folder; every failure leaves things as they are.
void move_carried_over_file(const fs::path& data_dir, const fs::path& folder,
                            const char* file_name) {
  std::error_code ec;
  fs::path from = data_dir / file_name;
  fs::path to = folder / file_name;
  if (!fs::is_regular_file(from, ec)) return;
  // symlink_status does not follow links, so even a dangling link counts as an existing target;
  // the rename below would replace it.
  if (fs::exists(fs::symlink_status(to, ec))) return;
  // A missing target may be reported as no_such_file_or_directory, which is the case wanted here.
  // Other errors leave it unknown whether a file is there, so nothing is moved.
  if (ec && ec != std::errc::no_such_file_or_directory) return;
  if (!base::create_folders(folder, base::kPrivateFolderMode)) return;
  fs::rename(from, to, ec);
}

}  // namespace

// Trimming and lowercasing first give " ABC " and "abc" the same key. The first 8 digest bytes
// make 16 hex characters. A change to the prefix, the normalizing or the length would give
// existing users a different folder name, away from their files.
std::string account_key(std::string_view identifier) {
  std::string text = "cuenta:" + base::to_lower(base::trim_white_space(identifier));
  base::Sha256Digest digest = base::sha256(text);
  return base::to_hex(std::span<const uint8_t>(digest).first(8));
}

// Gives nullopt without a user lookup, a user or a data folder; the loaders then return an empty
// list and write_account_file an error.
std::optional<fs::path> account_folder(const App& app) {
  if (!app.current_user) return std::nullopt;
  std::optional<std::string> user = app.current_user();
  if (!user || !app.paths.data_dir) return std::nullopt;
  return *app.paths.data_dir / kAccountsFolder / account_key(*user);
}

void create_user_folder(const App& app) {
  std::optional<fs::path> folder = account_folder(app);
  if (!folder || !app.paths.data_dir) return;
  const fs::path& data_dir = *app.paths.data_dir;
  std::error_code ec;
  // A folder that is already there ends the call, so seeding and moving happen just when the
  // folder is new.
  if (fs::is_directory(*folder, ec)) return;
  // Must be asked before create_folders below, which leaves cuentas non-empty.
  bool first = no_user_folder_yet(data_dir / kAccountsFolder);
  if (!base::create_folders(*folder, base::kPrivateFolderMode)) return;
  seed_account_preferences(app, first);
  if (!first) return;
  move_carried_over_file(data_dir, *folder, kDictionaryFile);
  move_carried_over_file(data_dir, *folder, kTemplatesFile);
}

std::vector<UserEntry> load_user_dictionary(const App& app) {
  auto entries = read_list<UserEntry>(app, kDictionaryFile, parse_user_entries);
  if (!entries) return {};
  return text::sanitize_user_entries(*entries);
}

std::vector<Template> load_templates(const App& app) {
  auto templates = read_list<Template>(app, kTemplatesFile, parse_templates);
  if (!templates) return {};
  return text::sanitize_templates(*templates);
}

base::Result<std::vector<UserEntry>> save_user_dictionary(const App& app,
                                                          const std::vector<UserEntry>& entries) {
  std::vector<UserEntry> clean = text::sanitize_user_entries(entries);
  base::Status written = write_account_file(app, kDictionaryFile,
                                            base::write_json_pretty(user_entries_to_json(clean)));
  if (!written) return written.error();
  return clean;
}

base::Result<std::vector<Template>> save_templates_file(const App& app,
                                                        const std::vector<Template>& templates) {
  std::vector<Template> clean = text::sanitize_templates(templates);
  base::Status written =
      write_account_file(app, kTemplatesFile, base::write_json_pretty(templates_to_json(clean)));
  if (!written) return written.error();
  return clean;
}

base::Status write_account_file(const App& app, std::string_view file_name, std::string_view bytes,
                                const base::AtomicWriteHooks& hooks) {
  std::optional<fs::path> folder = account_folder(app);
  // No user is an error here, unlike in the loaders, so the caller learns that nothing was stored.
  if (!folder) return base::error(kNoUserToSaveMessage);
  return detail::write_file_creating_folder(*folder / file_name, bytes, hooks);
}

}  // namespace talmora::desktop
