/*
 * Makes, once per test program, a temporary certificate authority and three certificate-and-key
 * pairs by running openssl, and removes their folder when the static instance is destroyed. The
 * authority is issued self-signed first; local and otherHost are then signed with it, and stranger
 * is self-signed. Any failure leaves the paths empty and sets failure, so callers check failure
 * before use.
 */
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

#include "LocalHttpServer.h"

namespace vantorel::testing {

// A throwaway certificate authority and the server certificates the
// transport tests need, made once per test program with the openssl
// command in a folder of its own. Only the tests trust the authority,
// through the transport's CA-file option.
class TestCertificates {
public:
    std::filesystem::path caFile;
    LocalHttpServer::Tls local;     // 127.0.0.1 and localhost, from the authority
    LocalHttpServer::Tls otherHost; // another host's name, from the authority
    LocalHttpServer::Tls stranger;  // 127.0.0.1, signed by nobody the client trusts
    std::string failure;            // why there are none; empty when made

    static const TestCertificates& get() {
        // A function-local static is initialised once, on the first call, even with several
        // threads, and every later call shares it.
        static const TestCertificates made;
        return made;
    }

    ~TestCertificates() {
        std::error_code ec;
        // The error_code overload keeps the destructor from throwing. dir_ stays empty when
        // openssl is missing or mkdtemp failed.
        if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
    }

private:
    TestCertificates() {
        const std::string openssl = "/usr/bin/openssl";
        if (::access(openssl.c_str(), X_OK) != 0) {
            failure = "the openssl command is not installed (scripts/install-deps.sh installs it)";
            return;
        }
        // mkdtemp rewrites the trailing XXXXXX in place, so the template must be a writable array
        // rather than a string literal.
        char tmpl[] = "/tmp/vantorel-tls-XXXXXX";
        if (!::mkdtemp(tmpl)) {
            failure = "no temporary folder";
            return;
        }
        dir_ = tmpl;
        const auto config = dir_ / "openssl.cnf";
        // prompt = no and the minimal [dn] keep openssl from asking questions. The authority,
        // local and other sections hold the extensions that request picks with -extensions.
        std::ofstream(config) << "[req]\ndistinguished_name = dn\nprompt = no\n[dn]\nCN = unused\n"
                                 "[authority]\nbasicConstraints = critical,CA:TRUE\n"
                                 "keyUsage = critical,keyCertSign,cRLSign\nsubjectKeyIdentifier = hash\n"
                                 "[local]\nbasicConstraints = critical,CA:FALSE\nkeyUsage = critical,digitalSignature\n"
                                 "extendedKeyUsage = serverAuth\nsubjectAltName = IP:127.0.0.1,DNS:localhost\n"
                                 "[other]\nbasicConstraints = critical,CA:FALSE\nkeyUsage = critical,digitalSignature\n"
                                 "extendedKeyUsage = serverAuth\nsubjectAltName = DNS:other.invalid\n";
        const auto file = [&](const std::string& name) { return (dir_ / name).string(); };
        // Elliptic-curve keys: made in milliseconds.
        const auto request = [&](const std::string& name, const std::string& section, const std::string& subject,
                                 bool signedByAuthority) {
            // -x509 makes a certificate directly rather than a signing request, -nodes leaves the
            // key unencrypted, and -days 2 keeps the validity short.
            std::vector<std::string> args{openssl, "req", "-x509", "-config", config.string(), "-extensions", section,
                                          "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                                          "-keyout", file(name + ".key"), "-out", file(name + ".pem"), "-days", "2",
                                          "-subj", subject};
            // Adding -CA and -CAkey makes openssl sign the new certificate with the authority's
            // key instead of self-signing it.
            if (signedByAuthority)
                for (const auto& a : {std::string("-CA"), file("authority.pem"), std::string("-CAkey"),
                                      file("authority.key")})
                    args.push_back(a);
            return run(args);
        };
        // Order matters: the authority files must exist before local and other are signed with
        // them, and || stops at the first failure. stranger reuses the local section, so it
        // differs from local only in its issuer.
        if (!request("authority", "authority", "/CN=Vantorel test authority", false) ||
            !request("local", "local", "/CN=127.0.0.1", true) ||
            !request("other", "other", "/CN=other.invalid", true) ||
            !request("stranger", "local", "/CN=127.0.0.1", false)) {
            failure = "openssl could not make the test certificates";
            return;
        }
        caFile = file("authority.pem");
        local = {file("local.pem"), file("local.key")};
        otherHost = {file("other.pem"), file("other.key")};
        stranger = {file("stranger.pem"), file("stranger.key")};
    }

    // Runs a fixed argument list, quietly; true when it exits with 0.
    static bool run(std::vector<std::string> args) {
        // args is taken by value so data() yields the mutable char pointers argv needs. The list
        // ends with nullptr, as exec-style calls require.
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // All three standard streams go to /dev/null, so openssl neither waits for input nor
        // writes into the test output.
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        pid_t pid = 0;
        // posix_spawn does not search PATH, which is why argv[0] is the full openssl path. The
        // current environment is passed on.
        const int spawned = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0) return false;
        int status = 0;
        if (::waitpid(pid, &status, 0) != pid) return false;
        // Only a normal exit with status 0 counts; a child killed by a signal is a failure.
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

    std::filesystem::path dir_;
};

} // namespace vantorel::testing
