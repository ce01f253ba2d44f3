#pragma once
// One Speller for a whole test program: the real embedded es_CO dictionary with short drug
// lists of known content, so that tests do not move when the embedded lists grow.

#include <gtest/gtest.h>

#include <memory>

#include "talmora/text/spelling/embedded_dictionary.hpp"
#include "talmora/text/spelling/speller.hpp"

namespace talmora::text {

inline constexpr char kFixtureDrugCodes[] =
    "# Principios activos de prueba.\r\n"
    "amlodipino\r\n"
    "amlodipino y diuréticos\r\n"
    "amoxicilina\r\n"
    "insulina glargina\r\n"
    "lamotrigina\r\n"
    "losartán\r\n"
    "metformina mas linagliptina\r\n"
    "paracetamol\r\n"
    "quetiapina\r\n"
    "sinfomicina\r\n"  // made up: a name that a stop word could start
    "ácido fusídico\r\n";

inline constexpr char kFixtureLocalNames[] =
    "acetaminofén\n"
    "tramadol\n"
    "vitamina D\n";

inline const std::shared_ptr<const Speller>& fixture_speller() {
  static const std::shared_ptr<const Speller> speller = [] {
    auto built = build_speller_from(
        {es_co_affix_text(), es_co_word_text(), kFixtureDrugCodes, kFixtureLocalNames, {}});
    EXPECT_TRUE(built.ok()) << (built.ok() ? "" : built.error().message);
    return built.ok() ? built.value() : nullptr;
  }();
  return speller;
}

// Each test starts with an empty correction cache.
class SpellerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(fixture_speller(), nullptr);
    clear_correction_cache(speller());
  }
  const Speller& speller() const { return *fixture_speller(); }
};

}  // namespace talmora::text
