#include "talmora/desktop/voz/voice_consent.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <vector>

#include <sys/stat.h>
#include "../settings/temp_app.hpp"
#include "talmora/base/clock.hpp"
#include "talmora/desktop/settings/settings.hpp"
#include "talmora/tools/service_standin.hpp"

namespace talmora::desktop {
namespace {

using test_support::TempAppTest;

// The service as the consent code sees it: every request recorded, scripted answers.
class FakeService {
 public:
  // The returned function keeps a pointer to this object, so the service must outlive the
  // VoiceConsent using it. It can run on the worker's thread, hence the lock. A request is
  // recorded even when offline, as its path plus any compact JSON body; the empty optional then
  // stands for no answer.
  VoiceConsent::ApiCall call() {
    return [this](std::string_view path, const std::optional<base::JsonValue>& body,
                  std::stop_token) {
      std::lock_guard lock(mutex_);
      requests.push_back(std::string(path) + (body ? " " + base::write_json_compact(*body) : ""));
      if (!online) return std::optional<ApiReply>{};
      if (path == "voz") return std::optional<ApiReply>(ApiReply{200, voz_reply});
      return std::optional<ApiReply>(ApiReply{200, withdraw_reply});
    };
  }
  // Empties the record as it reads, so each check sees only the requests made since the last one.
  std::vector<std::string> taken() {
    std::lock_guard lock(mutex_);
    return std::exchange(requests, {});
  }

  std::mutex mutex_;
  std::atomic<bool> online{true};
  std::vector<std::string> requests;
  base::JsonValue voz_reply = base::JsonObject{
      {"aceptado", true}, {"desde", "2026-01-02"}, {"dictados", 12}, {"borrado_pendiente", false}};
  base::JsonValue withdraw_reply = base::JsonObject{
      {"aceptado", false}, {"desde", nullptr}, {"dictados", 12}, {"borrado_pendiente", true}};
};

class VoiceConsentTest : public TempAppTest {
 protected:
  void SetUp() override {
    TempAppTest::SetUp();
    // The spaces and capitals exercise the normalising: accounts are listed trimmed and in lower
    // case.
    user_ = "  Dra.Ruiz@Clinica.CO ";
    app_.clock = &clock_;
  }
  std::vector<std::string> pending() { return load_settings(app_).voice_withdraw_accounts; }

  base::ManualClock clock_;
  FakeService service_;
};

TEST_F(VoiceConsentTest, AWithdrawalWithoutConnectionIsKeptAndSentAtTheNextStart) {
  set_voice_donation_setting(app_, true);
  service_.online = false;
  {
    VoiceConsent consent(app_, service_.call());
    // The answer is made locally when the service is silent, so dictados is 0 and not the 12 of
    // the scripted reply.
    EXPECT_EQ(base::write_json_compact(consent.withdraw()),
              R"({"aceptado":false,"desde":null,"dictados":0,"borrado_pendiente":true})");
    EXPECT_FALSE(load_settings(app_).voice_donation);
    EXPECT_EQ(pending(), std::vector<std::string>{"dra.ruiz@clinica.co"});
    // The worker started and sleeps ten minutes between attempts.
    ASSERT_TRUE(clock_.wait_for_waiters(1));
  }
  service_.taken();
  service_.online = true;
  VoiceConsent next_start(app_, service_.call());
  next_start.sync();
  // The sending can finish after sync returns, so the saved list is polled, for about 500 * 10 ms
  // = 5 s at most.
  for (int i = 0; i < 500 && !pending().empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(pending().empty());
  EXPECT_EQ(service_.taken(), std::vector<std::string>{"vozretiro {}"});
}

TEST_F(VoiceConsentTest, StatusWhilePendingSendsTheWithdrawalInstead) {
  add_voice_withdraw_account(app_, "dra.ruiz@clinica.co", true);
  VoiceConsent consent(app_, service_.call());
  // With the user's withdrawal pending, status must not ask "voz", whose scripted reply still says
  // accepted and could turn the donation back on.
  auto status = consent.status();
  ASSERT_TRUE(status);
  EXPECT_EQ(*status, service_.withdraw_reply);
  EXPECT_EQ(service_.taken(), std::vector<std::string>{"vozretiro {}"});
  EXPECT_TRUE(pending().empty());

  add_voice_withdraw_account(app_, "dra.ruiz@clinica.co", true);
  service_.online = false;
  EXPECT_EQ(*consent.status(), withdrawal_pending_status());
  EXPECT_EQ(service_.taken(), std::vector<std::string>{"vozretiro {}"});
}

TEST_F(VoiceConsentTest, StatusFollowsTheServicesAceptado) {
  struct Case {
    base::JsonValue aceptado;
    bool donation;
  };
  // Only the JSON boolean true counts as accepted; the text "true", 1 and null give false. The
  // first case turns the setting on so the second has something to turn off, and the last shows
  // that it can come back.
  const Case cases[] = {{true, true}, {"true", false}, {1, false}, {nullptr, false}, {true, true}};
  VoiceConsent consent(app_, service_.call());
  for (const auto& c : cases) {
    service_.voz_reply = base::JsonObject{{"aceptado", c.aceptado}, {"extra", "sigue igual"}};
    auto status = consent.status();
    ASSERT_TRUE(status);
    EXPECT_EQ(*status, service_.voz_reply);
    EXPECT_EQ(load_settings(app_).voice_donation, c.donation)
        << base::write_json_compact(c.aceptado);
  }
  service_.online = false;
  auto offline = consent.status();
  ASSERT_FALSE(offline);
  EXPECT_EQ(offline.error().message,
            "No hay conexión con el servidor de Norquill. Intente de nuevo en unos minutos.");
  auto accept = consent.accept();
  ASSERT_FALSE(accept);
  EXPECT_EQ(accept.error().message, "La donación de voz no está disponible.");
}

TEST_F(VoiceConsentTest, OlderFieldsAreFoldedIntoTheListAtStart) {
  put(data_ / "settings.json",
      R"({"voiceWithdrawPending": true, "voiceWithdrawAccount": "  Otro.Usuario@X.COM  ",
          "voiceWithdrawAccounts": ["zeta@x.co"]})");
  // Offline, so the folded accounts stay in the list instead of being sent and removed before it
  // is read.
  service_.online = false;
  VoiceConsent consent(app_, service_.call());
  consent.sync();
  EXPECT_EQ(pending(),
            (std::vector<std::string>{"dra.ruiz@clinica.co", "otro.usuario@x.com", "zeta@x.co"}));
  auto text = *get(data_ / "settings.json");
  EXPECT_EQ(text.find("voiceWithdrawPending"), std::string::npos);
  // The closing quote matters: without it the search would also find voiceWithdrawAccounts, the
  // list that stays.
  EXPECT_EQ(text.find("\"voiceWithdrawAccount\""), std::string::npos);
}

TEST_F(VoiceConsentTest, OneWorkerAtMostAndOtherUsersWait) {
  // Another user's pending entry keeps the worker asleep; ours is never sent for them.
  add_voice_withdraw_account(app_, "otra@x.co", true);
  VoiceConsent consent(app_, service_.call());
  for (int i = 0; i < 5; ++i) consent.sync();
  ASSERT_TRUE(clock_.wait_for_waiters(1));
  // The wait above is met by the first worker; this pause gives a second one time to appear before
  // the exact count.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(clock_.waiters(), 1);
  EXPECT_TRUE(service_.taken().empty());
  // Ends one ten-minute sleep; the worker must go back to waiting without having sent anything for
  // the other user.
  clock_.advance(std::chrono::seconds(600));
  ASSERT_TRUE(clock_.wait_for_waiters(1));
  EXPECT_TRUE(service_.taken().empty());
  EXPECT_EQ(pending(), std::vector<std::string>{"otra@x.co"});
}

}  // namespace
}  // namespace talmora::desktop

namespace talmora::desktop {
namespace {

class VoiceConsentServiceTest : public test_support::TempAppTest {
 protected:
  void SetUp() override {
    TempAppTest::SetUp();
    user_ = "ana";
    app_.paths.config_dir = root_ / "config";
    app_.service_api_base = service_.api_base();
    put(*app_.paths.config_dir / "cuenta.json", R"({"usuario": "ana", "token": "secreto"})");
    ::chmod((*app_.paths.config_dir / "cuenta.json").c_str(), 0600);
    service_.set_expected_token("secreto");
  }
  tools::ServiceStandin service_;
};

TEST_F(VoiceConsentServiceTest, TalksToTheServiceWithTheUsersToken) {
  service_.set_voice_reply("voz", 200,
                           R"({"aceptado": true, "desde": "2026-03-01", "dictados": 4})");
  service_.set_voice_reply("vozretiro", 200, R"({"aceptado": false, "borrado_pendiente": true})");
  VoiceConsent consent(app_);
  auto status = consent.status();
  ASSERT_TRUE(status);
  EXPECT_EQ(base::write_json_compact(*status),
            R"({"aceptado":true,"desde":"2026-03-01","dictados":4})");
  EXPECT_TRUE(load_settings(app_).voice_donation);
  EXPECT_EQ(base::write_json_compact(consent.withdraw()),
            R"({"aceptado":false,"borrado_pendiente":true})");
  EXPECT_FALSE(load_settings(app_).voice_donation);
  EXPECT_TRUE(load_settings(app_).voice_withdraw_accounts.empty());
  EXPECT_EQ(service_.voice_requests(), (std::vector<std::string>{"GET voz", "POST vozretiro {}"}));

  // A reply that is not 200 JSON counts as no answer.
  service_.set_voice_reply("voz", 503, "");
  EXPECT_FALSE(consent.status());
  service_.set_voice_reply("voz", 200, "no es json");
  EXPECT_FALSE(consent.status());
}

}  // namespace
}  // namespace talmora::desktop
