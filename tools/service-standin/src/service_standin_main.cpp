// The service stand-in as a program, for trying the whole road by hand: it listens on
// 127.0.0.1, prints its API base on the first line of standard output, offers this
// build's components in a list signed with the build folder's key pair (the one
// norquill-standin trusts) and answers every transcription with the text given, until
// it is ended (SIGINT or SIGTERM).
//   service-standin [--texto TEXT] [--token TOKEN]

#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include "talmora/tools/service_standin.hpp"
#include "talmora/tools/standin_components.hpp"

int main(int argc, char** argv) {
  std::string texto = "Prueba de dictado.";
  std::string token = "token-de-prueba";
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if ((arg == "--texto" || arg == "--token") && i + 1 < argc) {
      (arg == "--texto" ? texto : token) = argv[++i];
    } else {
      std::fprintf(stderr, "uso: service-standin [--texto TEXTO] [--token TOKEN]\n");
      return 2;
    }
  }
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGINT);
  sigaddset(&stop_signals, SIGTERM);
  // Blocked before the server's threads start, so only sigwait below receives them.
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);

  auto made = talmora::tools::standin_with_build_key();
  if (!made) {
    std::fprintf(stderr,
                 "service-standin: no se pudo leer la clave de la carpeta de compilación\n");
    return 1;
  }
  talmora::tools::ServiceStandin& standin = *made;
  standin.set_list(talmora::tools::serve_build_components(standin));
  standin.set_expected_token(token);
  // Scripted replies are used one per request: enough for a long session.
  for (int i = 0; i < 10000; ++i) {
    standin.push_transcription_reply(
        talmora::tools::ServiceStandin::TranscriptionReply::text(texto));
  }
  std::printf("%s\n", standin.api_base().c_str());
  std::fflush(stdout);
  int received = 0;
  sigwait(&stop_signals, &received);
  return 0;
}
