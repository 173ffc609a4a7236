// A local HTTPS server for the tablebase client's tests (https_test_server.py) and the
// certificates it serves, made at test time with the openssl program: a test authority, a
// certificate for 127.0.0.1 signed by it, one for another host name signed by it, and a
// self-signed one for 127.0.0.1 that nothing trusts. Only the tests trust the authority (the
// client is told its file). The server listens on 127.0.0.1 only and ends when the test program
// closes its input (or after two minutes).
#pragma once

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#ifndef VELMORA_PYTHON3
#define VELMORA_PYTHON3 "python3"
#endif
#ifndef VELMORA_OPENSSL
#define VELMORA_OPENSSL "openssl"
#endif

class TTestCertificates {
public:
    TTestCertificates()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "velmora-tls-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            return;
        m_sDir = pattern;
        const std::string openssl = std::string(VELMORA_OPENSSL);
        const std::string ec = " -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes";
        WriteFile("ip.ext", "subjectAltName=IP:127.0.0.1\n");
        WriteFile("wrong.ext", "subjectAltName=DNS:wrong.example.invalid\n");
        m_bMade =
            Run(openssl + " req -x509" + ec + " -keyout ca.key -out ca.pem -days 2 -subj /CN=VelmoraTestAuthority" +
                " -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign,cRLSign") &&
            Run(openssl + " req" + ec + " -keyout leaf.key -out leaf.csr -subj /CN=127.0.0.1") &&
            Run(openssl + " x509 -req -in leaf.csr -CA ca.pem -CAkey ca.key -CAcreateserial -out leaf.pem -days 2 -extfile ip.ext") &&
            Run(openssl + " req" + ec + " -keyout wrong.key -out wrong.csr -subj /CN=wrong.example.invalid") &&
            Run(openssl + " x509 -req -in wrong.csr -CA ca.pem -CAkey ca.key -CAcreateserial -out wrong.pem -days 2 -extfile wrong.ext") &&
            Run(openssl + " req -x509" + ec + " -keyout other.key -out other.pem -days 2 -subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1");
    }
    ~TTestCertificates()
    {
        std::error_code ignored;
        if (!m_sDir.empty())
            std::filesystem::remove_all(m_sDir, ignored);
    }
    TTestCertificates(const TTestCertificates&) = delete;
    TTestCertificates& operator=(const TTestCertificates&) = delete;

    bool IsMade() const { return m_bMade; }
    std::string File(const std::string& name) const { return m_sDir + "/" + name; }
    void WriteFile(const std::string& name, const std::string& text) const { std::ofstream(File(name), std::ios::binary) << text; }

private:
    bool Run(const std::string& command) const
    {
        return std::system(("cd '" + m_sDir + "' && " + command + " >/dev/null 2>&1").c_str()) == 0;
    }

    std::string m_sDir;
    bool m_bMade = false;
};

class THttpsTestServer {
public:
    // Starts the server with the certificate and key (and the answer of its /standard path);
    // Port() is 0 when it could not start.
    THttpsTestServer(const std::string& cert, const std::string& key, const std::string& answerFile = std::string())
    {
        int toChild[2], fromChild[2];
        if (::pipe(toChild) != 0)
            return;
        if (::pipe(fromChild) != 0) {
            ::close(toChild[0]);
            ::close(toChild[1]);
            return;
        }
        const std::string script = std::string(VELMORA_SOURCE_DIR) + "/tests/tablebase/https_test_server.py";
        m_nPid = ::fork();
        if (m_nPid == 0) {
            ::dup2(toChild[0], 0);
            ::dup2(fromChild[1], 1);
            ::close(toChild[1]);
            ::close(fromChild[0]);
            if (answerFile.empty())
                ::execlp(VELMORA_PYTHON3, VELMORA_PYTHON3, script.c_str(), cert.c_str(), key.c_str(), static_cast<char*>(nullptr));
            else
                ::execlp(VELMORA_PYTHON3, VELMORA_PYTHON3, script.c_str(), cert.c_str(), key.c_str(), answerFile.c_str(),
                         static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(toChild[0]);
        ::close(fromChild[1]);
        m_nInput = toChild[1];
        if (m_nPid < 0) {
            ::close(fromChild[0]);
            return;
        }
        std::FILE* output = ::fdopen(fromChild[0], "r");
        if (!output)
            return;
        int port = 0;
        if (std::fscanf(output, "%d", &port) == 1)
            m_nPort = port;
        std::fclose(output);
    }
    ~THttpsTestServer()
    {
        if (m_nInput >= 0)
            ::close(m_nInput); // the server ends when its input closes
        if (m_nPid > 0) {
            ::kill(m_nPid, SIGTERM);
            int status = 0;
            ::waitpid(m_nPid, &status, 0);
        }
    }
    THttpsTestServer(const THttpsTestServer&) = delete;
    THttpsTestServer& operator=(const THttpsTestServer&) = delete;

    int Port() const { return m_nPort; }
    std::string Host() const { return "127.0.0.1:" + std::to_string(m_nPort); }

private:
    pid_t m_nPid = -1;
    int m_nInput = -1;
    int m_nPort = 0;
};
