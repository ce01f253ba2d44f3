/*
 * Checks that a model file is accepted only when its size and SHA-256 match the expected ones, and
 * that the message tells a missing file from a damaged one. Each test writes its files in a
 * temporary folder of its own, made before it and removed after it.
 */
#include "talmora/nube/sherpa/model_file.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>

#include "talmora/base/sha256.hpp"

namespace talmora::nube {
namespace {

namespace fs = std::filesystem;

class ModelFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "nube-model-XXXXXX").string();
    // mkdtemp writes the real name over the X's, so it needs a buffer it can change.
    ASSERT_TRUE(mkdtemp(tmpl.data()));
    dir_ = tmpl;
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path write(const std::string& name, const std::string& bytes) {
    // The temporary stream closes at the end of the statement, so the bytes are written before the
    // path is returned.
    std::ofstream(dir_ / name, std::ios::binary) << bytes;
    return dir_ / name;
  }

  // Size and hash come from `bytes`, not from the disk, so a test can put something else there.
  ModelFile expecting(const fs::path& path, const std::string& bytes) {
    return ModelFile{"prueba", path, bytes.size(), base::to_hex(base::sha256(bytes))};
  }

  fs::path dir_;
};

TEST_F(ModelFileTest, AcceptsOnlyTheExactFile) {
  const std::string good = "modelo de prueba";
  fs::path path = write("m.onnx", good);
  EXPECT_TRUE(verify_model_file(expecting(path, good)));

  struct Case {
    const char* name;
    std::string on_disk;  // empty: no file
    const char* message;
  } cases[] = {
      {"missing", "", "Falta el modelo de prueba «m.onnx»"},
      {"shorter", "modelo de prueb", "está dañado"},
      {"longer", "modelo de prueba!", "está dañado"},
      {"same size, other bytes", "modelo de pruebA", "está dañado"},
  };
  for (const Case& c : cases) {
    // Removed in every round, or "missing" would find the good file written above.
    fs::remove(path);
    if (!c.on_disk.empty()) write("m.onnx", c.on_disk);
    base::Status status = verify_model_file(expecting(path, good));
    ASSERT_FALSE(status) << c.name;
    EXPECT_NE(status.error().message.find(c.message), std::string::npos)
        << c.name << ": " << status.error().message;
  }
}

TEST_F(ModelFileTest, AFolderInPlaceOfTheFileIsRefused) {
  fs::create_directory(dir_ / "m.onnx");
  EXPECT_FALSE(verify_model_file(expecting(dir_ / "m.onnx", "x")));
}

}  // namespace
}  // namespace talmora::nube
