#pragma once
#include <string>

namespace rdserver {

// PEM files of a private certificate authority and of a server certificate it signed for 127.0.0.1 and
// localhost. Clients trust `caCert`; the server presents `serverCert` with `serverKey`.
struct CertFiles {
  std::string caCert;
  std::string serverCert;
  std::string serverKey;
};

// Makes a fresh CA and server certificate in `dir` ("ca.pem", "server.pem", "server-key.pem"; the key is
// readable by its owner only). Throws std::runtime_error on failure.
CertFiles makeCertificates(const std::string& dir);

// The files in `dir`, made first when any of them is missing.
CertFiles ensureCertificates(const std::string& dir);

}  // namespace rdserver
