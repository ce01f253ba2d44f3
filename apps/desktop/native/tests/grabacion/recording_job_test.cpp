// The recording job end to end: a recording made at test time with two espeak-ng
// voices, the real decoder, voice detector and text processor, and the service
// stand-in on 127.0.0.1.
#include "talmora/desktop/grabacion/recording_job.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <thread>

#include "../dictation/dictation_fixture.hpp"
#include "../settings/temp_app.hpp"
#include "recording_events.hpp"
#include "talmora/base/file_io.hpp"
#include "talmora/desktop/componentes/componentes.hpp"
#include "talmora/desktop/grabacion/transcript_text.hpp"
#include "talmora/desktop/settings/user_files.hpp"
#include "talmora/tools/service_standin.hpp"
#include "two_speaker_recording.hpp"

namespace talmora::desktop {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Reply = tools::ServiceStandin::TranscriptionReply;

// Runs real jobs against a local service whose replies each test queues in advance. The recording
// is costly to make and is shared by the suite, while the state, the events and the service are
// new for every test.
class RecordingJobTest : public test_support::TempAppTest {
 protected:
  static void SetUpTestSuite() {
    // The process number keeps test processes that run at the same time out of each other's
    // folder.
    media_ = fs::temp_directory_path() / ("talmora-recording-job-" + std::to_string(::getpid()));
    fs::create_directories(media_);
    plain_ = test_support::make_two_speaker_recording(media_, 180, false);
  }
  static void TearDownTestSuite() { fs::remove_all(media_); }

  void SetUp() override {
    TempAppTest::SetUp();
    // A recording that could not be made leaves an empty path; stopping here gives the cause
    // instead of a failed job in each test.
    ASSERT_FALSE(plain_.path.empty()) << "espeak-ng could not make the recording";
    test_support::reset_dictation_flags();
    app_.recordings = &recordings_;
    app_.components = &components_;
    app_.events = &events_;
    app_.service_api_base = service_.api_base();
    app_.paths.config_dir = root_ / "config";
    app_.paths.local_dir = root_ / "local";
    user_ = "ana";
    // The account the job works under has to exist on disk before a job starts, and it names the
    // same user as user_.
    put(root_ / "config" / "cuenta.json", R"({"usuario": "ana", "token": "token-de-prueba"})");
    // The permissions are replaced, not added to, so group and other bits that the umask let
    // through are removed.
    fs::permissions(root_ / "config" / "cuenta.json",
                    fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace);
    // The first two entries differ only in case. Requests are expected to carry just "Losartán"
    // and "EPS": the first spelling wins and the order is kept.
    ASSERT_TRUE(save_user_dictionary(app_, {{"", "Losartán"}, {"", "losartán"}, {"", "EPS"}}).ok());
  }

  void TearDown() override {
    // The job's thread uses the App, the folder and the members of this fixture, so it has to end
    // before any of them is taken down.
    recordings_.join_job_thread();
    TempAppTest::TearDown();
  }

  // Starts the job and waits for its thread to end.
  void run(const fs::path& path, bool speakers = false) {
    ASSERT_TRUE(begin_recording_job(app_, path.string(), speakers, std::nullopt).ok());
    // Once the thread is joined, tests can read the state, the transcript and the events without
    // waiting for anything.
    recordings_.join_job_thread();
    EXPECT_FALSE(recordings_.busy.load());
  }

  // The kinds of the "grabacion" events, with consecutive repeats of one kind folded.
  std::vector<std::string> kinds() const {
    // How many progress events a job sends depends on the recording, so repeats are folded to
    // leave only the order of the phases.
    std::vector<std::string> out;
    for (const auto& json : events_.of("grabacion")) {
      auto value = base::parse_json(json);
      std::string kind = *base::json_lookup(*value->as_object(), "kind").value->as_string();
      // A "preparing" event also carries its step in the text, so that two different steps in a
      // row are not folded into one.
      if (kind == "preparing") {
        kind += " " + *base::json_lookup(*value->as_object(), "step").value->as_string();
      }
      if (out.empty() || out.back() != kind) out.push_back(kind);
    }
    return out;
  }

  // Gives an empty list both for no transcript and for one without paragraphs; tests that must
  // tell them apart look at the transcript itself.
  std::vector<std::string> transcript_texts() const {
    std::vector<std::string> out;
    auto transcript = recordings_.transcript.get();
    if (transcript) {
      for (const auto& p : *transcript) out.push_back(p.text);
    }
    return out;
  }

  static inline fs::path media_;
  static inline test_support::TwoSpeakerRecording plain_;
  Recordings recordings_;
  Components components_;
  // Declared after recordings_, whose busy flag it reads at each event through a reference.
  test_support::RecordingEvents events_{recordings_};
  tools::ServiceStandin service_;
};

TEST_F(RecordingJobTest, WithoutSpeakersEveryTurnBecomesAParagraph) {
  // One reply for each spoken turn. The missing accent and capital are deliberate: the text
  // processor has to turn "frase tambien 1" into "Frase también 1".
  for (std::size_t i = 0; i < plain_.turns; ++i) {
    service_.push_transcription_reply(Reply::text("frase tambien " + std::to_string(i + 1)));
  }
  run(plain_.path);

  EXPECT_EQ(kinds(), (std::vector<std::string>{"preparing Abriendo la grabación", "transcribing",
                                               "preparing Terminando la transcripción", "ready"}));
  auto requests = service_.transcription_requests();
  ASSERT_EQ(requests.size(), plain_.turns);
  for (const auto& r : requests) {
    EXPECT_EQ(r.mode, "grabacion");
    EXPECT_EQ(r.problem, "");
    EXPECT_EQ(r.vocabulary, (std::vector<std::string>{"Losartán", "EPS"}));
  }
  auto texts = transcript_texts();
  ASSERT_EQ(texts.size(), plain_.turns);
  EXPECT_EQ(texts[0], "Frase también 1");

  auto ready = std::get<recording::Ready>(recordings_.recording_state());
  EXPECT_EQ(ready.file, "audiencia.wav");
  // The length is only roughly the 180 seconds asked for, hence the wide tolerance.
  EXPECT_NEAR(ready.seconds, 180.0, 15.0);
  EXPECT_DOUBLE_EQ(ready.done, ready.seconds);
  // Each reply has three words, the number included, so the total is three times the turns.
  EXPECT_EQ(ready.words, 3 * plain_.turns);
  EXPECT_EQ(ready.speakers, 0u);
  EXPECT_FALSE(ready.stopped);
  EXPECT_EQ(recordings_.summary_state(), SummaryState(summary::Idle{}));
}

TEST_F(RecordingJobTest, ASessionClosedAfterTwoPiecesKeepsTheFirstParagraphs) {
  service_.push_transcription_reply(Reply::text("uno"));
  service_.push_transcription_reply(Reply::text("dos"));
  // The third request is refused after two were answered, so the job ends as ready with a reason
  // for stopping, not as failed, and keeps both paragraphs.
  service_.push_transcription_reply(Reply::status_only(401));
  run(plain_.path);

  EXPECT_EQ(service_.transcription_requests().size(), 3u) << "nothing is sent after the 401";
  EXPECT_EQ(transcript_texts(), (std::vector<std::string>{"Uno", "Dos"}));
  auto ready = std::get<recording::Ready>(recordings_.recording_state());
  ASSERT_TRUE(ready.stopped);
  // The time given is the end of the last finished window, not of the last paragraph. It therefore
  // reads 00:00:00 although two paragraphs were kept.
  EXPECT_EQ(*ready.stopped,
            "La sesión de Norquill se cerró: se transcribió hasta 00:00:00. Vuelva a iniciar "
            "sesión y transcriba de nuevo la grabación.");
  EXPECT_EQ(ready.done, 0.0) << "the first window was not finished";
}

TEST_F(RecordingJobTest, FailuresBeforeAnyParagraph) {
  struct Case {
    const char* name;
    std::vector<Reply> replies;
    bool speakers;
    std::string reason;
  };
  std::vector<Case> cases;
  cases.push_back({"401 first", {Reply::status_only(401)}, false, kSessionClosedText});
  cases.push_back({"426 first", {Reply::status_only(426)}, false, kUpdateRequiredText});
  // No reply is queued here: the job ends on the missing models, which this fixture does not
  // install.
  cases.push_back({"speakers without models", {}, true, kSpeakerModelsNotReadyText});
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (auto& reply : c.replies) service_.push_transcription_reply(std::move(reply));
    run(plain_.path, c.speakers);
    // The empty second field says that there was no earlier transcript to keep.
    EXPECT_EQ(recordings_.recording_state(), RecordingState(recording::Failed{c.reason, {}}));
    EXPECT_FALSE(recordings_.transcript.get());
  }
  // Models whose download failed: the reason, and what to do, instead of "still
  // downloading".
  const std::string why =
      "El servidor de Norquill respondió con el error 500 al pedir la "
      "lista de descargas. Se reintenta solo.";
  set_component_status(app_, kSpeakersComponent, ComponentFailed{why, 1'000});
  run(plain_.path, true);
  EXPECT_EQ(std::get<recording::Failed>(recordings_.recording_state()).reason,
            kSpeakerModelsFailedText + why + kSpeakerModelsFailedNextStep);

  // Speakers are not asked for this time, so the job gets past the models' status and fails on the
  // file.
  run(root_ / "no-existe.wav");
  auto failed = std::get<recording::Failed>(recordings_.recording_state());
  EXPECT_TRUE(failed.reason.starts_with("No se pudo abrir el archivo: ")) << failed.reason;
}

TEST_F(RecordingJobTest, ALostConnectionKeepsWhatWasTranscribed) {
  service_.push_transcription_reply(Reply::text("uno"));
  Reply cut = Reply::text("dos");
  // The second reply breaks off, so its text must not become a paragraph, while the first one
  // stays.
  cut.cut_after = 1;
  service_.push_transcription_reply(cut);
  run(plain_.path);
  EXPECT_EQ(transcript_texts(), std::vector<std::string>{"Uno"});
  auto ready = std::get<recording::Ready>(recordings_.recording_state());
  ASSERT_TRUE(ready.stopped);
  EXPECT_TRUE(
      ready.stopped->starts_with("Se perdió la conexión a internet: se transcribió hasta "
                                 "00:00:00."))
      << *ready.stopped;
}

TEST_F(RecordingJobTest, CancelledMidwayKeepsNothing) {
  service_.push_transcription_reply(Reply::text("uno"));
  Reply cancelling = Reply::text("dos");
  // The cancel arrives while the second request is waiting for its answer. That answer must be
  // dropped, no third request sent, and the finished first paragraph discarded as well.
  cancelling.before_reply = [this] { cancel_recording(app_); };
  service_.push_transcription_reply(cancelling);
  run(plain_.path);

  EXPECT_EQ(recordings_.recording_state(), RecordingState(recording::Cancelled{}));
  EXPECT_EQ(kinds().back(), "cancelled");
  EXPECT_FALSE(recordings_.transcript.get());
  EXPECT_EQ(service_.transcription_requests().size(), 2u);
  auto text = render_recording_text(app_, "transcripcion", {}, false);
  EXPECT_EQ(text.error().message, "Todavía no hay una transcripción.");
}

TEST_F(RecordingJobTest, OneJobAtATimeAndTheOldTranscriptStaysWhileANewOneRuns) {
  const recording::Ready old_ready{"vieja.wav", 3.0, 1, 0, std::nullopt, 3.0, "/tmp"};
  recordings_.transcript.set(Transcript{{std::nullopt, "vieja", 0}});
  set_recording_state(app_, old_ready);
  recordings_.summary_text.set("resumen viejo");
  // A cancel flag left over from an earlier job; the new job has to clear it when it starts, or it
  // would end at once.
  recordings_.recording_cancel = true;
  ASSERT_TRUE(recordings_.take_busy());  // a summary is being written
  // Summaries and recordings share one busy flag, so a summary being written blocks a recording
  // too, with the same message.
  auto refused = begin_recording_job(app_, plain_.path.string(), false, std::nullopt);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().message, "Ya hay una grabación en proceso.");
  recordings_.release_busy();

  Reply slow = Reply::text("uno");
  // Holds the job inside its first request, so that the checks below see it running for certain.
  // The service waits on this flag, so it must be set before the job's thread is joined.
  std::atomic<bool> release{false};
  slow.before_reply = [&] {
    while (!release) std::this_thread::sleep_for(5ms);
  };
  service_.push_transcription_reply(slow);
  ASSERT_TRUE(begin_recording_job(app_, plain_.path.string(), false, 0u).ok());
  EXPECT_FALSE(recordings_.recording_cancel.load());
  auto second = begin_recording_job(app_, plain_.path.string(), false, std::nullopt);
  EXPECT_EQ(second.error().message, "Ya hay una grabación en proceso.");
  // While the new job runs, the old transcript and summary can still be read; they are replaced
  // only when a job ends ready.
  EXPECT_EQ(render_recording_text(app_, "transcripcion", {}, false).value(), "vieja");
  EXPECT_EQ(recordings_.summary_text.get(), "resumen viejo");
  // Cancelling before the reply is let go ensures that the job finds the cancel as soon as its
  // answer arrives.
  cancel_recording(app_);
  release = true;
  recordings_.join_job_thread();
  // The cancelled state carries the earlier result, so the old transcript is still offered
  // afterwards.
  EXPECT_EQ(recordings_.recording_state(), RecordingState(recording::Cancelled{old_ready}));
  EXPECT_EQ(transcript_texts(), std::vector<std::string>{"vieja"});
  EXPECT_EQ(recordings_.summary_text.get(), "resumen viejo");
  EXPECT_TRUE(events_.of("resumen").empty());
}

// An unsaved transcript is lost to nothing but a newer one: a job that fails (speakers
// asked for, no models) reports the earlier transcript as kept, and only a job that
// ends ready replaces it and its summary.
TEST_F(RecordingJobTest, AFailedJobKeepsTheEarlierTranscriptAndAReadyOneReplacesIt) {
  // Only one turn gets a text. The turns after it add no paragraph, so the transcript is the
  // single "Primera".
  service_.push_transcription_reply(Reply::text("primera"));
  run(plain_.path);
  const auto first = std::get<recording::Ready>(recordings_.recording_state());
  EXPECT_EQ(first.folder, plain_.path.parent_path().string()) << "the save dialog opens there";
  recordings_.summary_text.set("resumen de la primera");

  run(plain_.path, true);
  // The failure holds the whole earlier ready state, equal in every field to the one read after
  // the first job.
  EXPECT_EQ(recordings_.recording_state(),
            RecordingState(recording::Failed{kSpeakerModelsNotReadyText, first}));
  EXPECT_EQ(transcript_texts(), std::vector<std::string>{"Primera"});
  EXPECT_EQ(recordings_.summary_text.get(), "resumen de la primera");
  const std::string failed_json = events_.of("grabacion").back();
  EXPECT_NE(failed_json.find(R"("kept":{"kind":"ready","file":")"), std::string::npos)
      << failed_json;

  service_.push_transcription_reply(Reply::text("segunda"));
  run(plain_.path);
  EXPECT_EQ(transcript_texts(), std::vector<std::string>{"Segunda"});
  // The old summary describes a transcript that is gone, so it is dropped, and the window is told
  // by an idle event.
  EXPECT_FALSE(recordings_.summary_text.get());
  EXPECT_EQ(events_.of("resumen").back(), R"({"kind":"idle"})");
}

// Adds what telling voices apart needs: two model files generated by a script, and a recording
// made with the tones switched on. Both are made once for the suite, in the folder that the
// inherited teardown removes.
class RecordingSpeakersTest : public RecordingJobTest {
 protected:
  static void SetUpTestSuite() {
    RecordingJobTest::SetUpTestSuite();
    models_ = media_ / "modelos";
    fs::create_directories(models_);
    // The quotes keep paths with spaces in one piece for the shell.
    const std::string cmd =
        std::string(TALMORA_PYTHON) + " '" + TALMORA_MODEL_SCRIPT + "' '" + models_.string() + "'";
    // If the script fails, this returns before the recording is made, and its path stays empty,
    // which the test checks first.
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    // A folder of its own keeps this recording apart from the plain one.
    toned_ = test_support::make_two_speaker_recording(media_ / "con-tonos", 180, true);
  }

  void install_models() {
    fs::path folder = root_ / "local" / "componentes" / "hablantes" / "1";
    fs::create_directories(folder);
    fs::copy_file(models_ / "segmentacion.onnx", folder / "segmentacion.onnx");
    fs::copy_file(models_ / "huella.onnx", folder / "huella.onnx");
    // The marker is written last, when both model files are in place. Copying throws if a target
    // exists, so this can be called once per folder.
    put(folder / ".listo", "");
  }

  static inline fs::path models_;
  static inline test_support::TwoSpeakerRecording toned_;
};

TEST_F(RecordingSpeakersTest, TwoVoicesAlternateAsTwoSpeakers) {
  ASSERT_FALSE(toned_.path.empty());
  install_models();
  for (std::size_t i = 0; i < toned_.turns; ++i)
    service_.push_transcription_reply(Reply::text("sí"));
  run(toned_.path, true);

  auto ready = std::get<recording::Ready>(recordings_.recording_state());
  EXPECT_EQ(ready.speakers, 2u);
  auto transcript = recordings_.transcript.get();
  ASSERT_TRUE(transcript);
  // A turn may be lost at the segmentation model's edges, but every paragraph keeps the
  // number of its voice.
  ASSERT_GE(transcript->size(), toned_.turns - 2);
  // The speaker number first seen for the even turns and for the odd ones. The two voices take
  // turns, so parity tells which voice a turn belongs to.
  std::optional<uint64_t> number_of[2];
  for (const auto& p : *transcript) {
    // Finds the last turn that began no later than half a second after the paragraph's start,
    // which allows for speech detected slightly early. With turns at 0, 10 and 20, a paragraph at
    // 9.8 is looked up as 10.3 and belongs to turn 1, not 0.
    auto turn =
        std::upper_bound(toned_.turn_starts.begin(), toned_.turn_starts.end(), p.start + 0.5) -
        toned_.turn_starts.begin() - 1;
    // A negative turn would index outside number_of below, so the test stops here.
    ASSERT_GE(turn, 0);
    auto& number = number_of[turn % 2];
    // The first paragraph of each voice sets the number that its later ones are compared with.
    if (!number) number = p.speaker;
    EXPECT_EQ(p.speaker, number) << "paragraph at " << p.start;
  }
  EXPECT_EQ(number_of[0], std::optional<uint64_t>(0)) << "numbered in order of appearance";
  EXPECT_EQ(number_of[1], std::optional<uint64_t>(1));
}

}  // namespace
}  // namespace talmora::desktop
