/*
 * Generates a private CA and a server certificate signed by it, writes them as PEM, and loads them
 * back for checking. ensureCertificates is the way in at start-up: it either hands over to
 * makeCertificates or loads the existing files and tests that key, certificate and CA belong
 * together. OpenSSL objects are held in owning pointers, so a throw part-way frees them.
 * Generation failures name the step that failed; load failures name the file.
 */
#include "server/Certs.h"

#include <fcntl.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <stdexcept>

namespace rdserver {
namespace {

using KeyPtr = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using CertPtr = std::unique_ptr<X509, decltype(&X509_free)>;

void check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string("certificate generation failed: ") + what);
}

KeyPtr newKey() {
  KeyPtr k(EVP_EC_gen("P-256"), &EVP_PKEY_free);
  check(k != nullptr, "key");
  return k;
}

// Adds one extension written in OpenSSL's configuration syntax. The context supplies both
// certificates because values such as "hash" and "keyid" are computed from them, so the subject's
// public key must be set before this is called.
void addExt(X509* cert, X509* issuer, int nid, const char* value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
  check(ext != nullptr, "extension");
  X509_add_ext(cert, ext, -1);
  // X509_add_ext stored a copy, so this one is still ours to free.
  X509_EXTENSION_free(ext);
}

// A null `issuer` and `issuerKey` make the certificate self-signed: it names itself as issuer and
// is signed with its own `key`. That is how the CA is made.
CertPtr newCert(EVP_PKEY* key, const char* commonName, X509* issuer, EVP_PKEY* issuerKey, bool ca) {
  CertPtr c(X509_new(), &X509_free);
  check(c != nullptr, "certificate");
  // The field counts from zero, so 2 means X.509 v3, the version that allows extensions.
  X509_set_version(c.get(), 2);
  unsigned char serial[16];
  RAND_bytes(serial, sizeof serial);
  // ASN.1 integers are signed. With the top bit cleared (0xff becomes 0x7f) the serial stays
  // positive without an extra leading byte, within 16 bytes.
  serial[0] &= 0x7f;
  BIGNUM* bn = BN_bin2bn(serial, sizeof serial, nullptr);
  BN_to_ASN1_INTEGER(bn, X509_get_serialNumber(c.get()));
  BN_free(bn);
  // Starting an hour back lets a client whose clock runs slightly behind accept a certificate made
  // just now.
  X509_gmtime_adj(X509_getm_notBefore(c.get()), -3600);
  X509_gmtime_adj(X509_getm_notAfter(c.get()), 60L * 60 * 24 * 825);
  X509_set_pubkey(c.get(), key);
  X509_NAME* name = X509_get_subject_name(c.get());
  X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("RiffDuel local"), -1, -1,
                             0);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0);
  X509* signer = issuer ? issuer : c.get();
  X509_set_issuer_name(c.get(), X509_get_subject_name(signer));
  addExt(c.get(), signer, NID_subject_key_identifier, "hash");
  if (ca) {
    addExt(c.get(), signer, NID_basic_constraints, "critical,CA:TRUE");
    addExt(c.get(), signer, NID_key_usage, "critical,keyCertSign,cRLSign");
  } else {
    // Copies the issuer's subject key identifier, which is why the CA gets its own above.
    addExt(c.get(), signer, NID_authority_key_identifier, "keyid");
    addExt(c.get(), signer, NID_basic_constraints, "critical,CA:FALSE");
    addExt(c.get(), signer, NID_key_usage, "critical,digitalSignature,keyEncipherment");
    addExt(c.get(), signer, NID_ext_key_usage, "serverAuth");
    // Clients match the host they dialled against this list, so reaching the server by another
    // name or address fails their check.
    addExt(c.get(), signer, NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
  }
  // Signing comes last because the signature covers every field and extension set above. X509_sign
  // returns the signature's length, or 0 on failure.
  check(X509_sign(c.get(), issuerKey ? issuerKey : key, EVP_sha256()) > 0, "signature");
  return c;
}

// The close is checked too: on a full disk it is where the buffered end of the file fails.
void writeCert(const std::string& path, X509* cert) {
  FILE* f = std::fopen(path.c_str(), "wb");
  check(f != nullptr, "open certificate file");
  bool ok = PEM_write_X509(f, cert) == 1;
  // fclose stands first so that it runs even when the write failed; the other order would leak the
  // handle.
  ok = std::fclose(f) == 0 && ok;
  check(ok, "write certificate");
}

void writeKey(const std::string& path, EVP_PKEY* key) {
  FILE* f = std::fopen(path.c_str(), "wb");
  check(f != nullptr, "open key file");
  ::chmod(path.c_str(), 0600);
  // The null cipher stores the key unencrypted, as loadKey needs, since it supplies no pass
  // phrase.
  bool ok = PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
  ok = std::fclose(f) == 0 && ok;
  check(ok, "write key");
}

std::runtime_error damaged(const std::string& path, const std::string& what) {
  return std::runtime_error(path + ": " + what);
}

// OpenSSL's reason for the last failure, and its queue emptied.
std::string sslReason() {
  const char* r = ERR_reason_error_string(ERR_peek_last_error());
  ERR_clear_error();
  return r ? r : "unknown error";
}

std::string readWhole(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw damaged(path, std::string("cannot be read (") + std::strerror(errno) + ")");
  std::string out;
  char buf[4096];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // close may overwrite errno, so the read's error is saved first.
      int err = errno;
      ::close(fd);
      throw damaged(path, std::string("cannot be read (") + std::strerror(err) + ")");
    }
    if (n == 0) break;
    out.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  if (out.empty()) throw damaged(path, "empty");
  return out;
}

using BioPtr = std::unique_ptr<BIO, decltype(&BIO_free)>;

BioPtr bioOf(const std::string& bytes) {
  // The BIO reads straight from `bytes` without copying, so the string must outlive it.
  BioPtr b(BIO_new_mem_buf(bytes.data(), static_cast<int>(bytes.size())), &BIO_free);
  check(b != nullptr, "memory");
  return b;
}

CertPtr loadCert(const std::string& path) {
  std::string bytes = readWhole(path);
  CertPtr c(PEM_read_bio_X509(bioOf(bytes).get(), nullptr, nullptr, nullptr), &X509_free);
  if (!c) throw damaged(path, "not a PEM certificate (" + sslReason() + ")");
  return c;
}

KeyPtr loadKey(const std::string& path) {
  std::string bytes = readWhole(path);
  // No pass phrase is ever asked for: the server starts unattended.
  auto noPhrase = [](char*, int, int, void*) { return 0; };
  KeyPtr k(PEM_read_bio_PrivateKey(bioOf(bytes).get(), nullptr, noPhrase, nullptr), &EVP_PKEY_free);
  // OpenSSL's decoders tell nothing more of garbage than "unsupported".
  if (!k) {
    ERR_clear_error();
    throw damaged(path, "not a PEM private key");
  }
  return k;
}

// Returns the certificate so that ensureCertificates can go on to test its signature; the key is
// dropped once it has matched.
CertPtr checkedPair(const std::string& certFile, const std::string& keyFile) {
  CertPtr cert = loadCert(certFile);
  KeyPtr key = loadKey(keyFile);
  if (X509_check_private_key(cert.get(), key.get()) != 1) {
    ERR_clear_error();
    throw damaged(keyFile, "not the key of " + certFile);
  }
  return cert;
}

}  // namespace

// The CA's private key is not written out and is gone on return, so no further certificate can be
// signed under this CA.
CertFiles makeCertificates(const std::string& dir) {
  std::filesystem::create_directories(dir);
  KeyPtr caKey = newKey();
  CertPtr ca = newCert(caKey.get(), "RiffDuel local CA", nullptr, nullptr, true);
  KeyPtr srvKey = newKey();
  CertPtr srv = newCert(srvKey.get(), "127.0.0.1", ca.get(), caKey.get(), false);
  CertFiles out{dir + "/ca.pem", dir + "/server.pem", dir + "/server-key.pem"};
  writeCert(out.caCert, ca.get());
  writeCert(out.serverCert, srv.get());
  writeKey(out.serverKey, srvKey.get());
  return out;
}

void checkServerPair(const std::string& certFile, const std::string& keyFile) { checkedPair(certFile, keyFile); }

CertFiles ensureCertificates(const std::string& dir) {
  CertFiles f{dir + "/ca.pem", dir + "/server.pem", dir + "/server-key.pem"};
  namespace fs = std::filesystem;
  // One missing file replaces all three, since a new server certificate needs a new CA. Clients
  // must then be given the new ca.pem.
  if (!fs::exists(f.caCert) || !fs::exists(f.serverCert) || !fs::exists(f.serverKey)) return makeCertificates(dir);
  CertPtr ca = loadCert(f.caCert);
  CertPtr server = checkedPair(f.serverCert, f.serverKey);
  // Only 1 means the signature holds: 0 is a mismatch and a negative value an error, so a plain
  // truth test would let errors pass.
  if (X509_verify(server.get(), X509_get0_pubkey(ca.get())) != 1) {
    ERR_clear_error();
    throw damaged(f.serverCert, "not signed by " + f.caCert);
  }
  return f;
}

}  // namespace rdserver
