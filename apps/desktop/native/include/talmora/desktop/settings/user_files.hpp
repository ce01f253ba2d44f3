#pragma once
// The current user's folder, cuentas/<16 hex digits> in the application data folder,
// and the personal dictionary and templates stored in it. Loads never fail (any
// problem gives an empty list); saves return the list as stored or the error text.
// Nothing is cached or locked: of two saves at once the last one wins.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "talmora/base/file_io.hpp"
#include "talmora/base/result.hpp"
#include "talmora/desktop/app.hpp"
#include "talmora/text/pipeline/user_data.hpp"

namespace talmora::desktop {

inline constexpr char kNoUserToSaveMessage[] = "Entre con su cuenta para guardar.";

// The folder name of a user: the first 8 bytes of SHA-256 of "cuenta:" and the
// identifier trimmed of white space and lower-cased, as 16 lower-case hex digits.
std::string account_key(std::string_view identifier);

// The current user's folder; nothing without a current user or application data
// folder. Creates nothing.
std::optional<std::filesystem::path> account_folder(const App& app);

// Creates and seeds the current user's folder the first time that user is current:
// preferencias.json from the global settings and, for the first user folder only, the
// top-level diccionario.json and plantillas.json moved in. Reports nothing.
void create_user_folder(const App& app);

std::vector<text::UserEntry> load_user_dictionary(const App& app);
std::vector<text::Template> load_templates(const App& app);

// Clean the list, store it and return it as stored.
base::Result<std::vector<text::UserEntry>> save_user_dictionary(
    const App& app, const std::vector<text::UserEntry>& entries);
base::Result<std::vector<text::Template>> save_templates_file(
    const App& app, const std::vector<text::Template>& templates);

// Replaces a file in the current user's folder, creating the folder when needed.
// `hooks` lets tests interrupt the write.
base::Status write_account_file(const App& app, std::string_view file_name, std::string_view bytes,
                                const base::AtomicWriteHooks& hooks = {});

}  // namespace talmora::desktop
