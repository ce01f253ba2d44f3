// Every failure that PulseAudio can report reaches the user in Spanish, checked over
// the whole range of its codes; its own English words travel only as the detail.

#include "talmora/platform/linux/pulse_failure_text.hpp"

#include <gtest/gtest.h>
#include <pulse/def.h>
#include <pulse/error.h>
#include <stdlib.h>

#include <cctype>
#include <sstream>
#include <string>

#include "talmora/platform/linux/linux_backend.hpp"

namespace talmora::platform::linux_backend {
namespace {

// None of the English text's words of four letters or more shows in the Spanish one.
void expect_spanish(const std::string& text, const std::string& english) {
  EXPECT_FALSE(text.empty());
  std::istringstream words(english);
  for (std::string word; words >> word;) {
    while (!word.empty() && !std::isalpha(static_cast<unsigned char>(word.back()))) word.pop_back();
    if (word.size() < 4) continue;
    EXPECT_EQ(text.find(word), std::string::npos) << text << " / " << english;
  }
}

TEST(LibraryText, EveryPulseAudioFailureIsSpanish) {
  for (int code = 1; code < PA_ERR_MAX; ++code) {
    SCOPED_TRACE(code);
    expect_spanish(pulse_failure_text(code), pa_strerror(code));
  }
  struct Row {
    int code;
    const char* text;
  };
  const Row rows[] = {
      {PA_ERR_CONNECTIONREFUSED, "el servidor de sonido rechazó la conexión"},
      {PA_ERR_ACCESS, "el servidor de sonido no dio permiso"},
      {PA_ERR_CONNECTIONTERMINATED, "se cortó la conexión con el servidor de sonido"},
      {PA_ERR_NOENTITY, "el micrófono ya no está conectado"},
      {PA_ERR_BUSY, "el micrófono está en uso por otro programa"},
      {PA_ERR_UNKNOWN, "el servidor de sonido falló sin decir por qué"},
      {PA_ERR_MAX + 3, "falló el servidor de sonido (código 30)"},
  };
  for (const Row& row : rows) EXPECT_EQ(pulse_failure_text(row.code), row.text);
}

// A sound server that is not there: the user's text is Spanish, PulseAudio's own words
// are the detail for registro.txt.
TEST(LibraryText, PulseAudioRefusalIsSpanishWithItsOwnWordsAsDetail) {
  ASSERT_EQ(::setenv("PULSE_SERVER", "unix:/nonexistent/norquill-pulse", 1), 0);
  auto host = create_pulse_audio_host();
  auto devices = host->input_devices();
  ::unsetenv("PULSE_SERVER");
  ASSERT_FALSE(devices.ok());
  EXPECT_EQ(devices.error().message,
            "No hay servidor de sonido: el servidor de sonido rechazó la conexión");
  EXPECT_EQ(devices.error().detail, pa_strerror(PA_ERR_CONNECTIONREFUSED));
}

}  // namespace
}  // namespace talmora::platform::linux_backend
