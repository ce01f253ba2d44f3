/*
 * Renders the stored transcript or summary as text, and either returns it, saves it to a file or
 * sends it to the dictation controller. Saving and sending both start from render_recording_text,
 * so they share its choice of text and its errors when there is none. Paragraphs are separated by
 * an empty line, and sending relies on that separator to cut the text into pieces.
 */
#include "talmora/desktop/grabacion/transcript_text.hpp"

#include "talmora/archivo/pipeline/format_hms.hpp"
#include "talmora/base/file_io.hpp"
#include "talmora/base/unicode.hpp"
#include "talmora/desktop/dictation/controller.hpp"

namespace talmora::desktop {

std::string speaker_label(uint64_t speaker, const std::vector<std::string>& names) {
  // With the names "Ana" and a blank, speaker 0 is "Ana" and speaker 1 is "Hablante 2", as is any
  // speaker beyond the list with its own number.
  if (speaker < names.size()) {
    std::string_view name = base::trim_white_space(names[speaker]);
    if (!name.empty()) return std::string(name);
  }
  return "Hablante " + std::to_string(speaker + 1);
}

std::string render_transcript(const Transcript& paragraphs, const std::vector<std::string>& names,
                              bool times) {
  std::string text;
  for (std::size_t i = 0; i < paragraphs.size(); ++i) {
    const TranscriptParagraph& p = paragraphs[i];
    if (i > 0) text += "\n\n";
    if (times) text += "[" + archivo::format_hms(p.start) + "] ";
    if (p.speaker) text += speaker_label(*p.speaker, names) + ": ";
    text += p.text;
  }
  return text;
}

std::string text_file_bytes(std::string_view text) {
  // The UTF-8 byte order mark, which tells editors how the file is encoded.
  std::string bytes = "\xEF\xBB\xBF";
  // Leaves room for one added byte in every 16; a text with more line breaks only makes the string
  // grow again.
  bytes.reserve(bytes.size() + text.size() + text.size() / 16);
  for (char c : text) {
    // Writes CRLF line ends. The input is expected to use a bare "\n", as render_transcript does.
    if (c == '\n') bytes += '\r';
    bytes += c;
  }
  return bytes;
}

base::Result<std::string> render_recording_text(const App& app, std::string_view which,
                                                const std::vector<std::string>& names, bool times) {
  Recordings& recordings = *app.recordings;
  if (which == "resumen") {
    // A summary is returned as stored: names and times apply only to the transcript.
    auto summary = recordings.summary_text.get();
    if (!summary) return base::error(kNoSummaryText);
    return std::move(*summary);
  }
  // Rendered inside the read, so the transcript is not copied and the result does not refer to it.
  return recordings.transcript.read(
      [&](const std::optional<Transcript>& transcript) -> base::Result<std::string> {
        if (!transcript) return base::error(kNoTranscriptText);
        return render_transcript(*transcript, names, times);
      });
}

base::Status save_recording_text(const App& app, const std::filesystem::path& path,
                                 std::string_view which, const std::vector<std::string>& names,
                                 bool times) {
  auto text = render_recording_text(app, which, names, times);
  if (!text) return text.error();
  base::Status written = base::write_file_atomic(path, text_file_bytes(*text));
  if (!written) return base::error("No se pudo guardar: " + written.error().message);
  return {};
}

base::Status write_recording_to_document(const App& app, std::string_view which,
                                         const std::vector<std::string>& names, bool times) {
  auto text = render_recording_text(app, which, names, times);
  if (!text) return text.error();
  std::vector<std::string> pieces;
  std::string_view rest = *text;
  for (;;) {
    std::size_t at = rest.find("\n\n");
    // Without a further separator, at is npos and substr takes all that remains. "A\n\nB" gives
    // "A" and "B", and an empty text gives one empty piece.
    pieces.emplace_back(rest.substr(0, at));
    if (at == std::string_view::npos) break;
    rest.remove_prefix(at + 2);
  }
  if (app.controller) send_controller_command(*app.controller, cmd::LongText{std::move(pieces)});
  return {};
}

}  // namespace talmora::desktop
