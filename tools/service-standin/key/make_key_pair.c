/* Makes the service stand-in's Ed25519 key pair: writes the secret key (64 bytes) and
 * the public key (32 bytes), each in standard Base64 on one line, to the two files
 * given. Run once by CMake when a build folder is configured. */
#include <sodium.h>
#include <stdio.h>
#include <sys/stat.h>

static int write_base64(const char* path, const unsigned char* bytes, size_t size, mode_t mode) {
  char text[sodium_base64_ENCODED_LEN(crypto_sign_SECRETKEYBYTES, sodium_base64_VARIANT_ORIGINAL)];
  sodium_bin2base64(text, sizeof text, bytes, size, sodium_base64_VARIANT_ORIGINAL);
  mode_t old = umask(0777 & ~mode);
  FILE* out = fopen(path, "w");
  umask(old);
  if (!out) return 1;
  int failed = fprintf(out, "%s\n", text) < 0;
  return fclose(out) != 0 || failed;
}

int main(int argc, char** argv) {
  if (argc != 3 || sodium_init() < 0) return 2;
  unsigned char public_key[crypto_sign_PUBLICKEYBYTES];
  unsigned char secret_key[crypto_sign_SECRETKEYBYTES];
  crypto_sign_keypair(public_key, secret_key);
  int failed = write_base64(argv[1], secret_key, sizeof secret_key, 0600) ||
               write_base64(argv[2], public_key, sizeof public_key, 0644);
  sodium_memzero(secret_key, sizeof secret_key);
  return failed;
}
