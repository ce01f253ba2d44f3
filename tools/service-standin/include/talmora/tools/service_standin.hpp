#pragma once
// A stand-in of the maker's service for tests. It listens on 127.0.0.1 on a port
// the system picks, signs the component list with a key pair made at start, serves
// component files by their digest, and fails on demand: any status for the list,
// statuses and cut bodies for files, Range requests honoured or ignored.
//
// Thread safety: the set-up calls may come from any thread while requests run.

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace talmora::tools {

class ServiceStandin {
 public:
  ServiceStandin();
  ~ServiceStandin();
  ServiceStandin(const ServiceStandin&) = delete;
  ServiceStandin& operator=(const ServiceStandin&) = delete;

  // "http://127.0.0.1:<port>/v1/"
  std::string api_base() const;
  // The verifying key of the list, 32 bytes in standard Base64.
  std::string public_key_base64() const;
  // The signature of exactly these bytes, in standard Base64.
  std::string sign_base64(std::string_view datos) const;

  // The list reply becomes {"datos": datos, "firma": its signature}.
  void set_list(std::string datos);
  // The list reply becomes exactly this status and body.
  void set_list_reply(int status, std::string body);

  // While held, list requests wait for their reply (they are still counted).
  void hold_list_replies(bool hold);

  // Serves the bytes under their own SHA-256 digest; returns the digest (lower-case hex).
  std::string add_file(std::string content);
  // Serves the bytes under a digest chosen by the test.
  void add_file_as(std::string digest, std::string content);

  // When false, a Range header is ignored and the whole file comes with 200.
  void set_honour_range(bool honour);

  // What the next file request gets instead of its normal answer (one per request,
  // in order): a status with an empty body, or the normal answer cut after some bytes
  // of body, the connection then closed.
  struct FileFault {
    int status = 0;
    std::optional<std::size_t> cut_after;
  };
  void push_file_fault(FileFault fault);

  // Called between pieces of a file body (64 KiB each), e.g. to move a manual clock.
  void set_between_pieces(std::function<void()> hook);

  struct Request {
    std::string path;
    std::string range;  // the Range header, empty when absent
  };
  std::vector<Request> requests() const;
  std::size_t list_requests() const;
  std::size_t file_requests() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace talmora::tools
