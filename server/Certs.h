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

// The files in `dir`, made first when any of them is missing. Files that are all there are checked, never
// made again (clients trust ca.pem): one that holds no certificate or key (garbage, cut short, empty), a
// server certificate that the CA did not sign or a key that is not the certificate's throws
// std::runtime_error "<file>: <what is wrong>".
CertFiles ensureCertificates(const std::string& dir);

// The same check of a server certificate and its private key alone (PEM), as the HTTPS server loads them.
void checkServerPair(const std::string& certFile, const std::string& keyFile);

}  // namespace rdserver
