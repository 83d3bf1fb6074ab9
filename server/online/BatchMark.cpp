/*
 * Marks a counted batch by its length, record count and SHA-256, and recognises a resend by
 * hashing only as many leading bytes.
 */
#include "server/online/BatchMark.h"

#include <openssl/evp.h>

#include <stdexcept>

namespace rdserver {

namespace {
std::array<unsigned char, 32> sha256(std::string_view text) {
  std::array<unsigned char, 32> md{};
  unsigned int n = 0;
  if (EVP_Digest(text.data(), text.size(), md.data(), &n, EVP_sha256(), nullptr) != 1 || n != md.size())
    throw std::runtime_error("no digest");
  return md;
}
}  // namespace

BatchMark BatchMark::of(std::string_view text, size_t records) {
  BatchMark m;
  m.bytes = text.size();
  m.records = records;
  m.digest = sha256(text);
  return m;
}

bool BatchMark::startsOf(std::string_view text) const {
  // The length is tested first, as substr would quietly return less than the marked length.
  return text.size() >= bytes && sha256(text.substr(0, bytes)) == digest;
}

}  // namespace rdserver
