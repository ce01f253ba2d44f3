#pragma once
// The transcript and the summary as text: shown on the recordings page, saved as a text
// file, or typed into a document through the dictation controller.
//
// Thread safety: any thread; each render holds only the lock of the text it reads.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "talmora/base/result.hpp"
#include "talmora/desktop/app.hpp"
#include "talmora/desktop/grabacion/recordings.hpp"

namespace talmora::desktop {

inline constexpr char kNoTranscriptText[] = "Todavía no hay una transcripción.";
inline constexpr char kNoSummaryText[] = "Todavía no hay un resumen.";

// The name given for the speaker (trimmed), or "Hablante <speaker + 1>" when none is.
std::string speaker_label(uint64_t speaker, const std::vector<std::string>& names);

// Paragraphs separated by a blank line, each "[HH:MM:SS] " (with times), then
// "<speaker>: " (when it has one), then its text; nothing after the last.
std::string render_transcript(const Transcript& paragraphs, const std::vector<std::string>& names,
                              bool times);

// The saved file: the UTF-8 byte-order mark, then the text with every LF as CR LF.
std::string text_file_bytes(std::string_view text);

// "resumen": the summary as stored; anything else: the transcript rendered.
base::Result<std::string> render_recording_text(const App& app, std::string_view which,
                                                const std::vector<std::string>& names, bool times);

// Writes the rendered text to `path` in one piece (through a temporary file and a
// rename): a failed save leaves the earlier file whole. "No se pudo guardar: <system>".
base::Status save_recording_text(const App& app, const std::filesystem::path& path,
                                 std::string_view which, const std::vector<std::string>& names,
                                 bool times);

// Hands the rendered text, split at every blank line, to the dictation controller as a
// long text, which types it on the next press of the shortcut.
base::Status write_recording_to_document(const App& app, std::string_view which,
                                         const std::vector<std::string>& names, bool times);

}  // namespace talmora::desktop
