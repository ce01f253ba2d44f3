/*
 * Checks how load_account reads the account file: a missing file is a success without a user, a
 * good file gives user and token, and loose permissions or bad content are errors. Each test
 * writes its file into a fresh folder named after the test.
 */
#include "talmora/base/account.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "talmora/base/file_io.hpp"

namespace talmora::base {
namespace {

namespace fs = std::filesystem;

class AccountFile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           (std::string("talmora-account-") +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  void write(const std::string& text, mode_t mode) {
    ASSERT_TRUE(write_file_atomic(dir_ / kAccountFileName, text));
    ::chmod((dir_ / kAccountFileName).c_str(), mode);
  }
  fs::path dir_;
};

TEST_F(AccountFile, NoFileMeansNoUser) {
  auto r = load_account(dir_);
  ASSERT_TRUE(r);
  EXPECT_FALSE(r->has_value());
}

TEST_F(AccountFile, ReadsUserAndToken) {
  write(R"({"usuario": " Ana@Ejemplo.co ", "token": "s3creto"})", 0600);
  auto r = load_account(dir_);
  ASSERT_TRUE(r);
  ASSERT_TRUE(r->has_value());
  // The spaces and capitals come back exactly as written; loading does not normalise the user.
  EXPECT_EQ((*r)->user, " Ana@Ejemplo.co ");
  EXPECT_EQ((*r)->token.reveal(), "s3creto");
}

TEST_F(AccountFile, RefusesFilesOthersCanReadAndBadContent) {
  write(R"({"usuario": "ana", "token": "s3creto"})", 0644);
  auto r = load_account(dir_);
  ASSERT_FALSE(r);
  EXPECT_NE(r.error().message.find("chmod 600"), std::string::npos);
  // The error must tell the user how to mend the permissions without quoting the token.
  EXPECT_EQ(r.error().message.find("s3creto"), std::string::npos);

  // In turn: no token, a user that is not a string, a repeated key, and text that is not JSON.
  // Mode 0600 keeps the permission check from being what refuses them.
  for (const char* bad : {R"({"usuario": "ana"})", R"({"usuario": 1, "token": "x"})",
                          R"({"usuario": "a", "usuario": "b", "token": "x"})", "no json"}) {
    write(bad, 0600);
    EXPECT_FALSE(load_account(dir_)) << bad;
  }
}

}  // namespace
}  // namespace talmora::base
