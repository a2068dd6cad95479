/*
 * Creates short-lived certificates and serves HTTPS with them on the loopback address. TestPki
 * makes two self-signed authorities but writes only the first to ca.pem, so a client trusting that
 * file rejects what the second one signs. A server takes its certificate and port when constructed
 * and begins to answer, on its own thread, at the first base() call. Its destructor stops that
 * thread.
 */
#include "support/LocalHttpsServer.h"

#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>

namespace brim {

namespace {

EVP_PKEY* NewKey() { return EVP_EC_gen("P-256"); }

// With a null issuer the certificate is self-signed: it names itself as issuer and is signed with
// its own key, as both authorities are.
X509* NewCert(EVP_PKEY* key, const std::string& cn, X509* issuer, EVP_PKEY* issuerKey, bool ca,
              const std::string& san) {
  X509* x = X509_new();
  static long serial = 1;
  ASN1_INTEGER_set(X509_get_serialNumber(x), serial++);
  // X.509 versions count from zero, so 2 means version 3, the one that allows extensions.
  X509_set_version(x, 2);
  // Valid from an hour ago until a day from now, so a small clock difference does no harm.
  X509_gmtime_adj(X509_getm_notBefore(x), -3600);
  X509_gmtime_adj(X509_getm_notAfter(x), 3600 * 24);
  X509_set_pubkey(x, key);
  X509_NAME* name = X509_get_subject_name(x);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(cn.c_str()), -1, -1, 0);
  X509_set_issuer_name(x, issuer ? X509_get_subject_name(issuer) : name);
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, issuer ? issuer : x, x, nullptr, nullptr, 0);
  auto add = [&](int nid, const char* value) {
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    if (ext) {
      X509_add_ext(x, ext, -1);
      X509_EXTENSION_free(ext);
    }
  };
  if (ca) {
    add(NID_basic_constraints, "critical,CA:TRUE");
    add(NID_key_usage, "critical,keyCertSign,cRLSign");
  } else {
    add(NID_basic_constraints, "CA:FALSE");
    add(NID_ext_key_usage, "serverAuth");
    add(NID_subject_alt_name, san.c_str());
  }
  // Comes last, because the signature covers every field and extension set above.
  X509_sign(x, issuerKey ? issuerKey : key, EVP_sha256());
  return x;
}

}  // namespace

struct TestPki::Issued {
  X509* cert = nullptr;
  EVP_PKEY* key = nullptr;
  ~Issued() {
    X509_free(cert);
    EVP_PKEY_free(key);
  }
};

struct TestPki::Impl {
  EVP_PKEY* caKey = nullptr;
  X509* ca = nullptr;
  EVP_PKEY* strangerKey = nullptr;
  X509* stranger = nullptr;
  ~Impl() {
    X509_free(ca);
    EVP_PKEY_free(caKey);
    X509_free(stranger);
    EVP_PKEY_free(strangerKey);
  }
};

TestPki::TestPki() : impl_(std::make_unique<Impl>()) {
  char tmpl[] = "/tmp/brim-pki-XXXXXX";
  if (!mkdtemp(tmpl)) throw std::runtime_error("mkdtemp failed");
  dir_ = tmpl;
  impl_->caKey = NewKey();
  impl_->ca = NewCert(impl_->caKey, "Brimvolt Test CA", nullptr, nullptr, true, "");
  impl_->strangerKey = NewKey();
  impl_->stranger = NewCert(impl_->strangerKey, "Stranger CA", nullptr, nullptr, true, "");
  caFile_ = dir_ + "/ca.pem";
  FILE* f = std::fopen(caFile_.c_str(), "w");
  PEM_write_X509(f, impl_->ca);
  std::fclose(f);
}

TestPki::~TestPki() {
  // The error_code form does not throw on a file system error, which a destructor must not let
  // out.
  std::error_code ec;
  std::filesystem::remove_all(dir_, ec);
}

std::shared_ptr<TestPki::Issued> TestPki::Issue(const std::string& host, bool byTestCa) {
  auto out = std::make_shared<Issued>();
  out->key = NewKey();
  X509* issuer = byTestCa ? impl_->ca : impl_->stranger;
  EVP_PKEY* issuerKey = byTestCa ? impl_->caKey : impl_->strangerKey;
  out->cert = NewCert(out->key, host, issuer, issuerKey, false, "DNS:" + host);
  return out;
}

LocalHttpsServer::LocalHttpsServer(TestPki& pki, Cert cert) {
  switch (cert) {
    case Cert::Good: cert_ = pki.Issue("localhost"); break;
    // Signed by the known authority, so only the host name check can reject it. The next case is
    // the reverse: the right name from an unknown authority.
    case Cert::WrongHost: cert_ = pki.Issue("wronghost.example"); break;
    case Cert::UnknownAuthority: cert_ = pki.Issue("localhost", false); break;
  }
  server_ = std::make_unique<httplib::SSLServer>(cert_->cert, cert_->key);
  if (!server_->is_valid()) throw std::runtime_error("test HTTPS server could not start");
  port_ = server_->bind_to_any_port("127.0.0.1");
}

void LocalHttpsServer::Start() {
  // base() calls this each time, and a joinable thread means serving has begun. The wait at the
  // end keeps base() from returning an address before the server runs.
  if (thread_.joinable()) return;
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

LocalHttpsServer::~LocalHttpsServer() {
  // No thread exists if base() was never called. Otherwise it must be joined, since destroying a
  // joinable std::thread ends the process.
  if (thread_.joinable()) {
    server_->stop();
    thread_.join();
  }
}

void LocalHttpsServer::On(const std::string& path, Handler h) { server_->Get(path, std::move(h)); }

std::string LocalHttpsServer::base() {
  Start();
  return "https://localhost:" + std::to_string(port_); }

void Reply(httplib::Response& res, int status, const std::string& body, const std::string& type) {
  res.status = status;
  res.set_content(body, type.c_str());
}

}  // namespace brim
