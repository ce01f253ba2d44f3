#include "talmora/desktop/componentes/component_install.hpp"

#include <gtest/gtest.h>

#include "component_fixture.hpp"
#include "talmora/base/sha256.hpp"

namespace talmora::desktop {
namespace {

using namespace std::chrono_literals;
using test_support::ComponentTest;
using test_support::kSupport;
using test_support::ListedComponent;
using test_support::ListedFile;
namespace fs = std::filesystem;

const std::string kConn = "Sin conexión con el servidor de Norquill. Se reintenta solo.";
const std::string kDamaged = "Un archivo descargado llegó dañado; se descarga de nuevo.";

std::string bytes(std::size_t n, char seed) {
  std::string s(n, '\0');
  // i * 7 alone repeats every 256 bytes, so i / 251 shifts the pattern as it goes. With seed 'a',
  // offset 0 holds 'a' and offset 256 holds 'b', so a block written at the wrong offset changes
  // the content.
  for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>(seed + i * 7 + i / 251);
  return s;
}

std::string digest(std::string_view s) {
  return base::to_hex(base::sha256(s));
}

// Size and digest come from the same content, so the entry is true to it; tests get a mismatch by
// serving other bytes under that digest.
FileEntry entry_for(std::string ruta, const std::string& content) {
  return {std::move(ruta), content.size(), digest(content), false};
}

class DownloadTest : public ComponentTest {
 protected:
  // One file of 300 KB served by the stand-in, to be put at "dir/model.bin".
  void SetUp() override {
    // The base has to run first: version_dir builds on root_, which it sets.
    ComponentTest::SetUp();
    content_ = bytes(300'000, 'a');
    standin_.add_file(content_);
    files_ = {entry_for("dir/model.bin", content_)};
    folder_ = version_dir("hablantes", "1");
    final_ = folder_ / "dir" / "model.bin";
  }

  base::Status download() { return download_component_files(app_, "hablantes", files_, folder_); }

  // One entry per file request, in order; "" stands for a request without a Range header, that is,
  // for the whole file.
  std::vector<std::string> ranges() const {
    std::vector<std::string> out;
    for (const auto& r : standin_.requests()) {
      if (r.path.starts_with("/descargas/c/")) out.push_back(r.range);
    }
    return out;
  }

  std::string content_;
  std::vector<FileEntry> files_;
  fs::path folder_;
  fs::path final_;
};

TEST_F(DownloadTest, FetchesByDigestIntoThePartFileThenMovesItInPlace) {
  ASSERT_TRUE(download().ok());
  EXPECT_EQ(get(final_), content_);
  EXPECT_FALSE(fs::exists(part_file_path(final_)));
  ASSERT_EQ(standin_.requests().size(), 1u);
  EXPECT_EQ(standin_.requests()[0].path, "/descargas/c/" + digest(content_));
  EXPECT_EQ(standin_.requests()[0].range, "");
  // Without the clock moving, only the first and the last report.
  EXPECT_EQ(sink_.component_events("hablantes"),
            (std::vector<std::string>{R"({"kind":"downloading","done":0,"total":300000})",
                                      R"({"kind":"downloading","done":300000,"total":300000})"}));
  // The marker of a complete version is not written by the download itself, only once the whole
  // install is done.
  EXPECT_FALSE(fs::exists(folder_ / ".listo"));
}

TEST_F(DownloadTest, PartFilesResumeOrRestartAsTheirSizeAndTheServerSay) {
  struct Case {
    std::string label;
    std::string part;  // what lies in the .part file before
    bool honour_range;
    std::vector<std::string> expected_ranges;
    uint64_t first_done;  // the first report's done
  };
  const std::vector<Case> cases = {
      {"resume", content_.substr(0, 123'456), true, {"bytes=123456-"}, 123'456},
      {"server ignores Range", content_.substr(0, 123'456), false, {"bytes=123456-"}, 123'456},
      {"exact size, right bytes: no request", content_, true, {}, 300'000},
      {"larger than the file: from 0", content_ + "extra", true, {""}, 300'000},
      {"exact size, wrong bytes: deleted, fetched again", bytes(300'000, 'z'), true, {""}, 300'000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // Without this, the finished file of the case before would be accepted and nothing would be
    // fetched.
    fs::remove_all(folder_);
    put(part_file_path(final_), c.part);
    // When the server ignores the range it sends all 300,000 bytes, and the result is right only
    // if they replace the 123,456 already there instead of following them.
    standin_.set_honour_range(c.honour_range);
    std::size_t before = standin_.requests().size();
    auto events_before = sink_.component_events("hablantes").size();

    ASSERT_TRUE(download().ok());
    EXPECT_EQ(get(final_), content_);
    EXPECT_FALSE(fs::exists(part_file_path(final_)));
    std::vector<std::string> seen = ranges();
    // The count of all requests can serve as an index into ranges() because each request in this
    // test is a file download.
    seen.erase(seen.begin(), seen.begin() + static_cast<long>(before));
    EXPECT_EQ(seen, c.expected_ranges);
    auto events = sink_.component_events("hablantes");
    ASSERT_GT(events.size(), events_before);
    EXPECT_EQ(events[events_before], R"({"kind":"downloading","done":)" +
                                         std::to_string(c.first_done) + R"(,"total":300000})");
    EXPECT_EQ(events.back(), R"({"kind":"downloading","done":300000,"total":300000})");
  }
}

TEST_F(DownloadTest, AFileAlreadyInPlaceIsKeptOnlyWhenItsSizeAndDigestMatch) {
  struct Case {
    std::string label;
    std::string present;
    std::size_t requests;
    std::string first_event;
  };
  std::string same_size_other_bytes = content_;
  // One flipped bit keeps the size equal, so only the digest can tell the two apart.
  same_size_other_bytes[1234] ^= 1;
  const std::vector<Case> cases = {
      {"the listed file", content_, 0, R"({"kind":"downloading","done":300000,"total":300000})"},
      {"cut short", content_.substr(0, 1000), 1,
       R"({"kind":"downloading","done":0,"total":300000})"},
      {"other bytes", same_size_other_bytes, 1,
       R"({"kind":"downloading","done":0,"total":300000})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // put truncates, so each case replaces the good file that the case before left.
    put(final_, c.present);
    std::size_t before = standin_.requests().size();
    std::size_t events_before = sink_.component_events("hablantes").size();
    ASSERT_TRUE(download().ok());
    EXPECT_EQ(get(final_), content_);
    EXPECT_EQ(standin_.requests().size() - before, c.requests);
    auto events = sink_.component_events("hablantes");
    ASSERT_GT(events.size(), events_before);
    // Unlike a part file, a finished file counts towards "done" only when size and digest both
    // match; the two bad ones start at 0.
    EXPECT_EQ(events[events_before], c.first_event);
  }
}

TEST_F(DownloadTest, FailedAttemptsAreRetriedTwiceAfterTwoAndFourSeconds) {
  struct Case {
    std::string label;
    std::vector<tools::ServiceStandin::FileFault> faults;
    std::function<void()> setup;
    std::string text;  // empty: the download succeeds
    std::size_t requests;
  };
  const std::vector<Case> cases = {
      {"404 three times",
       {{404, {}}, {404, {}}, {404, {}}},
       {},
       "El servidor respondió 404 al descargar. Se reintenta solo.",
       3},
      {"416 three times",
       {{416, {}}, {416, {}}, {416, {}}},
       {},
       "El servidor respondió 416 al descargar. Se reintenta solo.",
       3},
      {"404 once, then fine", {{404, {}}}, {}, "", 2},
      {"cut body, then resumed", {{0, 100'000}}, {}, "", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    fs::remove_all(folder_);
    // Faults queue up and each request uses one, so one fault followed by nothing means that the
    // second attempt is served normally.
    for (const auto& f : c.faults) standin_.push_file_fault(f);
    std::size_t before = standin_.requests().size();
    // The sleeps of earlier cases would otherwise be counted in this one.
    clock_.clear();
    auto result = download();
    using Pauses = std::vector<base::Clock::Duration>;
    if (c.text.empty()) {
      ASSERT_TRUE(result.ok()) << result.error().message;
      EXPECT_EQ(get(final_), content_);
      EXPECT_EQ(clock_.sleeps(), (Pauses{2s}));
    } else {
      ASSERT_FALSE(result.ok());
      EXPECT_EQ(result.error().message, c.text);
      // Three attempts have two pauses between them, 2 s and 4 s; after the last failure there is
      // no further wait.
      EXPECT_EQ(clock_.sleeps(), (Pauses{2s, 4s}));
    }
    EXPECT_EQ(standin_.requests().size() - before, c.requests);
  }
  // The cut body left its bytes, and the retry asked only for the rest.
  auto all = ranges();
  EXPECT_EQ(all.back(), "bytes=100000-");
}

TEST_F(DownloadTest, BodiesOfTheWrongLengthOrContentFailTheAttempt) {
  struct Case {
    std::string label;
    std::string served;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"short", content_.substr(0, 1000), kConn + " (llegaron 1000 de 300000 bytes)"},
      // Never more than the list's size is written.
      {"long", content_ + "more", kDamaged},
      {"same size, other bytes", bytes(300'000, 'q'), kDamaged},
  };
  // Each attempt gets the whole (wrong) file again.
  standin_.set_honour_range(false);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    fs::remove_all(folder_);
    // Files the wrong body under the digest that the list names, so the request succeeds and only
    // the length or the content gives it away.
    standin_.add_file_as(digest(content_), c.served);
    auto result = download();
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().message, c.text);
    EXPECT_FALSE(fs::exists(final_));
    // A short body may still be a good beginning, so its 1,000 bytes stay for a later resume. A
    // body with wrong content leaves nothing to build on, and its part file is deleted.
    uint64_t part = part_file_size(final_);
    if (c.text == kDamaged) {
      EXPECT_FALSE(fs::exists(part_file_path(final_)));
    } else {
      EXPECT_EQ(part, 1000u);
    }
  }
}

TEST_F(DownloadTest, ABodyLongerThanTheListedSizeIsNotReadPastIt) {
  // The list says 1,000 bytes; the server sends a megabyte under that digest. Progress
  // reports count what was taken from the body, so none may go past the listed size.
  std::string listed = content_.substr(0, 1000);
  files_ = {entry_for("dir/model.bin", listed)};
  standin_.add_file_as(digest(listed), bytes(1'000'000, 'l'));
  // 300 ms is longer than the quarter second between reports, so each piece of body is due a
  // report and reading too far would show.
  standin_.set_between_pieces([this] { clock_.advance(300ms); });
  auto result = download();
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error().message, kDamaged);
  for (const auto& event : sink_.component_events("hablantes")) {
    auto parsed = base::parse_json(event);
    ASSERT_TRUE(parsed.has_value());
    EXPECT_LE(*base::json_lookup(*parsed->as_object(), "done").value->as_uint64(), 1000u) << event;
  }
  EXPECT_FALSE(fs::exists(part_file_path(final_)));
  EXPECT_FALSE(fs::exists(final_));
}

TEST_F(DownloadTest, AnEmptyListedFileIsInstalled) {
  standin_.add_file("");
  // The empty file comes first, so the test also shows that the download goes on to the next file
  // after it.
  files_ = {entry_for("vacio.txt", ""), entry_for("dir/model.bin", content_)};
  auto result = download();
  ASSERT_TRUE(result.ok()) << result.error().message;
  // get returns nullopt for a missing file, so "" proves that the empty file was really created.
  EXPECT_EQ(get(folder_ / "vacio.txt"), "");
  EXPECT_FALSE(fs::exists(part_file_path(folder_ / "vacio.txt")));
  EXPECT_EQ(get(final_), content_);

  // An empty file that is not what the list says (some bytes) fails like any other.
  fs::remove_all(folder_);
  // The entry still lists 0 bytes and the digest of nothing, while the server now sends 9 bytes
  // under that digest.
  standin_.add_file_as(digest(""), "not empty");
  files_ = {entry_for("vacio.txt", "")};
  result = download();
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error().message, kDamaged);
  EXPECT_FALSE(fs::exists(folder_ / "vacio.txt"));
}

TEST_F(DownloadTest, ConnectionFailuresCarryTheClientsDescription) {
  // Nothing is expected to listen on port 1, so each attempt fails to connect before any HTTP
  // answer.
  components_ = std::make_unique<Components>(
      ComponentService{"http://127.0.0.1:1/v1/", standin_.public_key_base64(), kSupport});
  app_.components = components_.get();
  auto result = download();
  ASSERT_FALSE(result.ok());
  // The part in brackets comes from the HTTP client, so only the frame around it is checked.
  EXPECT_TRUE(result.error().message.starts_with(kConn + " (")) << result.error().message;
  EXPECT_TRUE(result.error().message.ends_with(")"));
}

TEST_F(DownloadTest, RefusesToStartWithoutRoomForTheRestAndTheMargin) {
  // 100,000,000 bytes still to fetch and 250,000,000 free: 100,000,000 + 209,715,200
  // does not fit.
  files_ = {{"grande.bin", 100'000'000, std::string(64, 'a'), false}};
  fs::path seen_folder;
  components_->free_space = [&](const fs::path& p) -> std::optional<uint64_t> {
    seen_folder = p;
    return 250'000'000;
  };
  auto result = download();
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error().message,
            "No hay espacio suficiente en el disco: se necesitan 0.3 GB libres y hay 0.2 GB.");
  // The free space is asked for the version's own folder, so it is measured on the disk that will
  // take the files.
  EXPECT_EQ(seen_folder, folder_);
  EXPECT_TRUE(standin_.requests().empty());

  // The margin applies even when nothing is missing.
  files_ = {entry_for("chico.bin", "x")};
  // With the file already in place the need is 0 + 209,715,200 bytes, shown as 0.2 GB, and the
  // 1,000 free bytes round to 0.0.
  put(folder_ / "chico.bin", "x");
  components_->free_space = [](const fs::path&) -> std::optional<uint64_t> { return 1000; };
  EXPECT_EQ(download().error().message,
            "No hay espacio suficiente en el disco: se necesitan 0.2 GB libres y hay 0.0 GB.");
  // No answer about free space: no check.
  components_->free_space = [](const fs::path&) -> std::optional<uint64_t> { return std::nullopt; };
  EXPECT_TRUE(download().ok());
}

TEST(FreeSpaceText, WritesGigabytesWithOneDecimalAndAPoint) {
  // Divided by 2^30, 309,715,200 is 0.288 and 250,000,000 is 0.233, which round to 0.3 and 0.2.
  EXPECT_EQ(free_space_text(309'715'200, 250'000'000),
            "No hay espacio suficiente en el disco: se necesitan 0.3 GB libres y hay 0.2 GB.");
  // Shows that a GB is 2^30 bytes here: divided by 10^9, the same number would read 3.2.
  EXPECT_EQ(free_space_text(3ull << 30, 0),
            "No hay espacio suficiente en el disco: se necesitan 3.0 GB libres y hay 0.0 GB.");
}

TEST_F(DownloadTest, ReportsProgressAtMostEveryQuarterSecond) {
  content_ = bytes(1'000'000, 'p');
  standin_.add_file(content_);
  files_ = {entry_for("dir/model.bin", content_)};
  // Each 64 KiB piece of body takes 100 ms on the manual clock.
  standin_.set_between_pieces([this] { clock_.advance(100ms); });
  ASSERT_TRUE(download().ok());
  auto events = sink_.component_events("hablantes");
  // At least one report between the first and the last, or the loop below would check nothing.
  ASSERT_GE(events.size(), 3u);
  uint64_t last = 0;
  // Skips the first and last reports, whose exact text is compared below; those between have to
  // rise strictly and stay under the total.
  for (std::size_t i = 1; i + 1 < events.size(); ++i) {
    auto parsed = base::parse_json(events[i]);
    ASSERT_TRUE(parsed.has_value());
    uint64_t done = *base::json_lookup(*parsed->as_object(), "done").value->as_uint64();
    EXPECT_GT(done, last);
    EXPECT_LT(done, 1'000'000u);
    last = done;
  }
  EXPECT_EQ(events.front(), R"({"kind":"downloading","done":0,"total":1000000})");
  EXPECT_EQ(events.back(), R"({"kind":"downloading","done":1000000,"total":1000000})");
  // 15 pieces after the first, 1.5 s in all: at most 6 reports between.
  EXPECT_LE(events.size(), 2u + 6u);
}

TEST_F(DownloadTest, DoneCountsFilesInPlaceAndPartsOfTheOthers) {
  std::string a = bytes(1000, 'a'), b = bytes(2000, 'b'), c = bytes(4000, 'c');
  for (auto* s : {&a, &b, &c}) standin_.add_file(*s);
  files_ = {entry_for("a.bin", a), entry_for("sub/b.bin", b), entry_for("sub/c.bin", c)};
  // a.bin is complete and c.bin has 500 of its 4,000 bytes, so the first report is 1,000 + 500 =
  // 1,500 of 7,000. The totals span all files, not one file at a time.
  put(folder_ / "a.bin", a);
  put(folder_ / "sub" / "c.bin.part", c.substr(0, 500));
  ASSERT_TRUE(download().ok());
  EXPECT_EQ(sink_.component_events("hablantes"),
            (std::vector<std::string>{R"({"kind":"downloading","done":1500,"total":7000})",
                                      R"({"kind":"downloading","done":7000,"total":7000})"}));
  EXPECT_EQ(get(folder_ / "sub" / "c.bin"), c);
  // Two requests: none for a.bin, the whole of b.bin, and c.bin from byte 500 on.
  EXPECT_EQ(ranges(), (std::vector<std::string>{"", "bytes=500-"}));
}

TEST(PartFiles, AppendToTheWholeNameAndCountZeroWhenMissing) {
  // The suffix is added, not swapped for the extension; otherwise "modelo.gguf" and "modelo.txt"
  // would share one part file.
  EXPECT_EQ(part_file_path("/x/modelo.gguf"), fs::path("/x/modelo.gguf.part"));
  // Takes the path of the finished file, not that of the part file.
  EXPECT_EQ(part_file_size("/no/such/file"), 0u);
}

}  // namespace
}  // namespace talmora::desktop
