/*
 * Checks how a stored transcript or summary becomes text, and the two ways that text leaves: saved
 * to a file or handed to the dictation controller. Rendering joins paragraphs with blank lines and
 * adds speaker labels and times on request. Saving adds a byte order mark and CR LF line ends,
 * while writing to a document sends a list of paragraphs through a channel. Both refuse when
 * nothing is stored yet.
 */
#include "talmora/desktop/grabacion/transcript_text.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "../settings/temp_app.hpp"
#include "talmora/base/channel.hpp"
#include "talmora/desktop/dictation/controller.hpp"

namespace talmora::desktop {
namespace {

namespace fs = std::filesystem;

// Speaker numbers count from 0 and labels from 1. A name of only white space, or a number past the
// end of the list, falls back to "Hablante" and the number, so speaker 2 with two names gives
// "Hablante 3". Trimming covers Unicode spaces too.
TEST(SpeakerLabel, GivenNameTrimmedElseHablanteAndNumber) {
  const std::vector<std::string> names = {" \t", "  Dra. Ruiz ", "Juez"};
  const struct {
    uint64_t speaker;
    std::vector<std::string> names;
    const char* label;
  } cases[] = {
      {0, names, "Hablante 1"},           {1, names, "Dra. Ruiz"},
      {2, {"Ana", "Luis"}, "Hablante 3"}, {0, {}, "Hablante 1"},
      {0, {"\u00a0José\u3000"}, "José"},
  };
  for (const auto& c : cases) EXPECT_EQ(speaker_label(c.speaker, c.names), c.label);
}

TEST(RenderTranscript, TimesSpeakersAndBlankLines) {
  const Transcript plain = {{std::nullopt, "Uno.", 0}, {std::nullopt, "Dos.", 3}};
  EXPECT_EQ(render_transcript(plain, {}, false), "Uno.\n\nDos.");
  EXPECT_EQ(render_transcript({}, {}, true), "");

  // Times are cut to whole seconds, not rounded: 75.9 gives 00:01:15 and 3661.5 gives 01:01:01. A
  // paragraph without a speaker gets its time but no label.
  const Transcript spoken = {
      {0, "Buenos días.", 75.9}, {1, "Siga.", 3661.5}, {std::nullopt, "(ruido)", 4000}};
  EXPECT_EQ(render_transcript(spoken, {"Juez"}, true),
            "[00:01:15] Juez: Buenos días.\n\n[01:01:01] Hablante 2: Siga.\n\n[01:06:40] (ruido)");
  EXPECT_EQ(render_transcript(spoken, {}, false),
            "Hablante 1: Buenos días.\n\nHablante 2: Siga.\n\n(ruido)");
}

TEST(TextFileBytes, ByteOrderMarkAndCrLf) {
  EXPECT_EQ(text_file_bytes("Primero.\n\nSegundo."), "\xEF\xBB\xBFPrimero.\r\n\r\nSegundo.");
  // Each line feed gains a carriage return even if one already precedes it, hence the doubled one
  // before "c". The mark is a separate literal because "a" after \xBF would be read as another hex
  // digit.
  EXPECT_EQ(text_file_bytes("a\nb\r\nc"),
            "\xEF\xBB\xBF"
            "a\r\nb\r\r\nc");
  EXPECT_EQ(text_file_bytes(""), "\xEF\xBB\xBF");
}

class TranscriptTextTest : public ::testing::Test {
 protected:
  TranscriptTextTest() {
    app_.recordings = &recordings_;
    // Process id and test name keep tests running at the same time out of each other's folder.
    dir_ = fs::temp_directory_path() /
           ("talmora-transcript-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  ~TranscriptTextTest() override { fs::remove_all(dir_); }

  static std::string read(const fs::path& path) {
    // Binary mode, so the mark and the line ends are compared byte for byte.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }

  Recordings recordings_;
  App app_;
  fs::path dir_;
};

TEST_F(TranscriptTextTest, NothingYetGivesTheirTexts) {
  auto transcript = render_recording_text(app_, "transcripcion", {}, false);
  ASSERT_FALSE(transcript.ok());
  EXPECT_EQ(transcript.error().message, "Todavía no hay una transcripción.");
  auto summary = render_recording_text(app_, "resumen", {}, true);
  ASSERT_FALSE(summary.ok());
  EXPECT_EQ(summary.error().message, "Todavía no hay un resumen.");

  auto saved = save_recording_text(app_, dir_ / "t.txt", "transcripcion", {}, false);
  ASSERT_FALSE(saved.ok());
  EXPECT_EQ(saved.error().message, "Todavía no hay una transcripción.");
  // The missing text is noticed before the target is touched, so not even an empty file appears.
  EXPECT_FALSE(fs::exists(dir_ / "t.txt"));
}

TEST_F(TranscriptTextTest, SummaryIsGivenAsStored) {
  recordings_.summary_text.set("Resumen\n\n- punto");
  // The names and the times flag have no effect on a summary.
  auto text = render_recording_text(app_, "resumen", {"x"}, true);
  ASSERT_TRUE(text.ok());
  EXPECT_EQ(*text, "Resumen\n\n- punto");
}

TEST_F(TranscriptTextTest, SavedFileIsExactAndReplacesTheOldOne) {
  recordings_.transcript.set(Transcript{{0, "Buenos días.", 1}, {1, "Línea\nnueva.", 75.9}});
  const fs::path path = dir_ / "transcripción.txt";
  {
    std::ofstream old(path, std::ios::binary);
    // Longer than the new text, so a write over the old bytes without truncation would leave a
    // visible tail.
    old << "un texto anterior mucho más largo que el nuevo, que no debe quedar";
  }
  ASSERT_TRUE(save_recording_text(app_, path, "transcripcion", {"Juez"}, true).ok());
  // The line break inside the second paragraph becomes CR LF as well, not only the blank line
  // between paragraphs.
  EXPECT_EQ(read(path),
            "\xEF\xBB\xBF[00:00:01] Juez: Buenos días.\r\n\r\n"
            "[00:01:15] Hablante 2: Línea\r\nnueva.");
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir_)) ++files;
  EXPECT_EQ(files, 1u) << "no temporary file is left behind";
}

TEST_F(TranscriptTextTest, AFailedSaveSaysWhyAndLeavesNoFile) {
  recordings_.transcript.set(Transcript{{std::nullopt, "Hola.", 0}});
  auto saved = save_recording_text(app_, dir_ / "no-existe" / "t.txt", "transcripcion", {}, false);
  ASSERT_FALSE(saved.ok());
  EXPECT_TRUE(saved.error().message.starts_with("No se pudo guardar: ")) << saved.error().message;
  EXPECT_GT(saved.error().message.size(), std::string("No se pudo guardar: ").size());
  // Saving does not create missing parent folders.
  EXPECT_FALSE(fs::exists(dir_ / "no-existe"));
}

TEST_F(TranscriptTextTest, ASaveThatCannotBeWrittenLeavesTheEarlierFileWhole) {
  recordings_.transcript.set(Transcript{{std::nullopt, "Nuevo.", 0}});
  const fs::path folder = dir_ / "solo-lectura";
  fs::create_directories(folder);
  { std::ofstream(folder / "t.txt", std::ios::binary) << "anterior"; }
  test_support::make_read_only(folder);
  base::Status saved;
  {
    // A process with root's file privileges ignores folder permissions, so the save has to run
    // without them to fail. The scope ends before the permissions are restored.
    test_support::WithoutFileCapabilities as_a_user;
    saved = save_recording_text(app_, folder / "t.txt", "transcripcion", {}, false);
  }
  // Without write permission the destructor could not remove the folder's contents.
  fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add);
  ASSERT_FALSE(saved.ok());
  EXPECT_TRUE(saved.error().message.starts_with("No se pudo guardar: ")) << saved.error().message;
  EXPECT_EQ(read(folder / "t.txt"), "anterior");
}

TEST_F(TranscriptTextTest, WritingHandsTheParagraphsToTheControllerAsALongText) {
  auto [tx, rx] = base::make_channel<ControllerCommand>();
  Controller controller(std::move(tx));
  app_.controller = &controller;

  ASSERT_FALSE(write_recording_to_document(app_, "transcripcion", {}, false).ok());
  // The channel must still be empty, or the refused call's command would be taken for the first
  // expected one below.
  EXPECT_FALSE(rx.try_recv()) << "nothing is sent without a transcript";

  recordings_.transcript.set(Transcript{{0, "Uno.", 0}, {1, "Dos.", 2}});
  ASSERT_TRUE(write_recording_to_document(app_, "transcripcion", {"Ana"}, false).ok());
  // The summary is split at each pair of line feeds: the single one before "- reposo" stays inside
  // its paragraph, and four in a row yield one empty paragraph.
  recordings_.summary_text.set("Motivo.\n\nPlan:\n- reposo\n\n\n\nFin.");
  ASSERT_TRUE(write_recording_to_document(app_, "resumen", {}, false).ok());

  const std::vector<std::vector<std::string>> expected = {
      {"Ana: Uno.", "Hablante 2: Dos."},
      {"Motivo.", "Plan:\n- reposo", "", "Fin."},
  };
  // Commands are received in the order they were sent, transcript first and summary second.
  for (const auto& pieces : expected) {
    auto command = rx.try_recv();
    ASSERT_TRUE(command);
    const auto* long_text = std::get_if<cmd::LongText>(&*command);
    ASSERT_TRUE(long_text);
    EXPECT_EQ(long_text->paragraphs, std::optional(pieces));
  }
}

}  // namespace
}  // namespace talmora::desktop
