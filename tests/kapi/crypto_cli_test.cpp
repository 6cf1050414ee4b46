// The crypto engines agree with the openssl command line in both directions: RSA-SHA1
// signatures (PKCS #1 v1.5 and PSS), raw RSA, and AES-128 / two-key triple DES in CBC and ECB.
// A fresh 2048-bit key is generated for the suite in a temporary directory.
#include "kapi/OpensslCryptoDriver.h"
#include "kapi/Random.h"
#include "kapi/Rsa.h"
#include "kapi/Sha1.h"
#include "kapi/SymCipher.h"

#include "crypto_test_util.h"
#include "support/RunProcess.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <openssl/core_names.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <cstdlib>
#include <memory>

using namespace CryptoTest;
using Kapi::SymCipher;
using KeloTest::readFile;
using KeloTest::runProcess;
using KeloTest::writeFile;

namespace {

const char* const kOpenssl = "/usr/bin/openssl";

Bytes sha1Of(const std::string& text)
{
    std::unique_ptr<Kapi::Sha1> sha1 = Kapi::Sha1::NewSoftwareEngine();
    sha1->update(reinterpret_cast<const unsigned char*>(text.data()), text.size());
    Bytes digest(Kapi::Sha1::kDigestLength, 0);
    sha1->hashCode(digest.data());
    return digest;
}

Bytes randomBytes(unsigned int length)
{
    Bytes bytes(length, 0);
    Kapi::Random::GetSoftwareEngine()->bytes(bytes.data(), length);
    return bytes;
}

struct DriverDeleter
{
    void operator()(KELO::CryptoDriver* driver) const { DestroyOpensslCryptoDriver(driver); }
};

class CryptoCli : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        char pattern[] = "/tmp/kelo-crypto-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        s_dir = pattern;
        ASSERT_EQ(runProcess(kOpenssl, {"genpkey", "-algorithm", "RSA", "-pkeyopt",
                                        "rsa_keygen_bits:2048", "-out", path("key.pem")})
                      .exitStatus,
                  0);
        ASSERT_EQ(runProcess(kOpenssl,
                             {"pkey", "-in", path("key.pem"), "-pubout", "-out", path("pub.pem")})
                      .exitStatus,
                  0);
        s_privatePem = readFile(path("key.pem"));
        s_publicPem = readFile(path("pub.pem"));
        writeFile(path("message.txt"), s_message);
    }
    static void TearDownTestSuite() { runProcess("/bin/rm", {"-rf", s_dir}); }

    static std::string path(const std::string& name) { return s_dir + "/" + name; }

    // Every engine kind: software, and hardware over the software driver.
    std::vector<std::unique_ptr<Kapi::Rsa>> rsaEngines()
    {
        std::vector<std::unique_ptr<Kapi::Rsa>> engines;
        engines.push_back(Kapi::Rsa::NewSoftwareEngine());
        engines.push_back(Kapi::Rsa::NewHardwareEngine());
        return engines;
    }
    std::vector<std::unique_ptr<SymCipher>> cipherEngines()
    {
        std::vector<std::unique_ptr<SymCipher>> engines;
        engines.push_back(SymCipher::NewSoftwareEngine());
        engines.push_back(SymCipher::NewHardwareEngine(0));
        return engines;
    }

    std::unique_ptr<KELO::CryptoDriver, DriverDeleter> m_driver{CreateOpensslCryptoDriver()};
    DriverScope m_scope{m_driver.get()};

    static std::string s_dir;
    static std::string s_privatePem;
    static std::string s_publicPem;
    static const std::string s_message;
};

std::string CryptoCli::s_dir;
std::string CryptoCli::s_privatePem;
std::string CryptoCli::s_publicPem;
const std::string CryptoCli::s_message = "The quick brown fox jumps over the lazy dog\n";

} // namespace

TEST_F(CryptoCli, Pkcs1SignaturesMatchOpensslByteForByteAndVerifyBothWays)
{
    KeloTest::ProcessResult theirs =
        runProcess(kOpenssl, {"dgst", "-sha1", "-sign", path("key.pem"), path("message.txt")});
    ASSERT_EQ(theirs.exitStatus, 0) << theirs.err;
    ASSERT_EQ(theirs.out.size(), 256u);
    const Bytes digest = sha1Of(s_message);
    for (auto& rsa : rsaEngines()) {
        ASSERT_TRUE(rsa->loadKey(s_privatePem.c_str()));
        EXPECT_EQ(rsa->keyLen(), 256u);
        Bytes signature(256, 0);
        ASSERT_TRUE(rsa->sign(digest.data(), signature.data()));
        EXPECT_EQ(toText(signature), theirs.out);
        writeFile(path("ours.sig"), toText(signature));
        KeloTest::ProcessResult check =
            runProcess(kOpenssl, {"dgst", "-sha1", "-verify", path("pub.pem"), "-signature",
                                  path("ours.sig"), path("message.txt")});
        EXPECT_EQ(check.exitStatus, 0);
        EXPECT_EQ(check.out, "Verified OK\n");

        ASSERT_TRUE(rsa->loadPublicKey(s_publicPem.c_str()));
        EXPECT_TRUE(rsa->verify(digest.data(), fromText(theirs.out).data()));
        EXPECT_FALSE(rsa->sign(digest.data(), signature.data())); // a public key cannot sign
        Bytes wrong = fromText(theirs.out);
        wrong[100] ^= 0x01;
        EXPECT_FALSE(rsa->verify(digest.data(), wrong.data()));
        EXPECT_EQ(ERR_peek_error(), 0u); // no error left behind
        EXPECT_FALSE(rsa->verify(sha1Of("other").data(), fromText(theirs.out).data()));
        EXPECT_EQ(ERR_peek_error(), 0u);
    }
}

TEST_F(CryptoCli, FailedLoadsKeepTheKeyAndComponentsGiveTheSameKey)
{
    // The components of the generated key, read with OpenSSL directly.
    BIO* bio = BIO_new_mem_buf(s_privatePem.data(), static_cast<int>(s_privatePem.size()));
    EVP_PKEY* key = PEM_read_bio_PrivateKey(bio, nullptr, nullptr, nullptr);
    BIO_free(bio);
    ASSERT_NE(key, nullptr);
    std::vector<Bytes> parts;
    for (const char* name :
         {OSSL_PKEY_PARAM_RSA_N, OSSL_PKEY_PARAM_RSA_E, OSSL_PKEY_PARAM_RSA_D,
          OSSL_PKEY_PARAM_RSA_FACTOR1, OSSL_PKEY_PARAM_RSA_FACTOR2, OSSL_PKEY_PARAM_RSA_EXPONENT1,
          OSSL_PKEY_PARAM_RSA_EXPONENT2, OSSL_PKEY_PARAM_RSA_COEFFICIENT1}) {
        BIGNUM* number = nullptr;
        ASSERT_EQ(EVP_PKEY_get_bn_param(key, name, &number), 1) << name;
        Bytes bytes(BN_num_bytes(number), 0);
        BN_bn2bin(number, bytes.data());
        BN_free(number);
        parts.push_back(bytes);
    }
    EVP_PKEY_free(key);

    const Bytes digest = sha1Of(s_message);
    const std::string expected =
        runProcess(kOpenssl, {"dgst", "-sha1", "-sign", path("key.pem"), path("message.txt")}).out;
    for (auto& rsa : rsaEngines()) {
        EXPECT_EQ(rsa->keyLen(), 0u);
        Bytes signature(256, 0);
        EXPECT_FALSE(rsa->sign(digest.data(), signature.data())); // no key yet
        ASSERT_TRUE(rsa->loadKey(parts[0].data(), parts[0].size(), parts[1].data(), parts[1].size(),
                                 parts[2].data(), parts[2].size(), parts[3].data(), parts[3].size(),
                                 parts[4].data(), parts[4].size(), parts[5].data(), parts[5].size(),
                                 parts[6].data(), parts[6].size(), parts[7].data(),
                                 parts[7].size()));
        EXPECT_FALSE(rsa->loadKey("-----BEGIN PRIVATE KEY-----\nnot a key\n"));
        EXPECT_FALSE(rsa->loadKey(s_publicPem.c_str()));
        EXPECT_FALSE(rsa->loadPublicKey(s_privatePem.c_str()));
        EXPECT_FALSE(rsa->loadPublicKey(parts[0].data(), 0, parts[1].data(), parts[1].size()));
        EXPECT_EQ(ERR_peek_error(), 0u);
        ASSERT_TRUE(rsa->sign(digest.data(), signature.data()));
        EXPECT_EQ(toText(signature), expected);
        ASSERT_TRUE(
            rsa->loadPublicKey(parts[0].data(), parts[0].size(), parts[1].data(), parts[1].size()));
        EXPECT_TRUE(rsa->verify(digest.data(), signature.data()));
    }
}

TEST_F(CryptoCli, PssSignaturesAndRawBlocksAgreeWithOpenssl)
{
    const Bytes digest = sha1Of(s_message);
    const std::vector<std::string> pss = {"-sigopt", "rsa_padding_mode:pss", "-sigopt",
                                          "rsa_pss_saltlen:20"};
    std::vector<std::string> signArgs = {"dgst", "-sha1", "-sign", path("key.pem")};
    signArgs.insert(signArgs.end(), pss.begin(), pss.end());
    signArgs.push_back(path("message.txt"));
    const std::string theirs = runProcess(kOpenssl, signArgs).out;
    ASSERT_EQ(theirs.size(), 256u);
    Bytes block = randomBytes(256);
    block[0] = 0; // below the modulus
    for (auto& rsa : rsaEngines()) {
        ASSERT_TRUE(rsa->loadKey(s_privatePem.c_str()));
        Bytes signature(256, 0);
        ASSERT_TRUE(rsa->signPkcs1Pss(digest.data(), signature.data()));
        EXPECT_TRUE(rsa->verifyPkcs1Pss(digest.data(), fromText(theirs).data()));
        EXPECT_FALSE(rsa->verify(digest.data(), fromText(theirs).data())); // not PKCS #1 v1.5
        writeFile(path("pss.sig"), toText(signature));
        std::vector<std::string> verifyArgs = {"dgst", "-sha1", "-verify", path("pub.pem")};
        verifyArgs.insert(verifyArgs.end(), pss.begin(), pss.end());
        verifyArgs.insert(verifyArgs.end(), {"-signature", path("pss.sig"), path("message.txt")});
        EXPECT_EQ(runProcess(kOpenssl, verifyArgs).out, "Verified OK\n");

        Bytes encrypted(256, 0), decrypted(256, 0);
        ASSERT_TRUE(rsa->publicEncrypt(block.data(), encrypted.data()));
        KeloTest::ProcessResult raw =
            runProcess(kOpenssl,
                       {"pkeyutl", "-encrypt", "-pubin", "-inkey", path("pub.pem"), "-pkeyopt",
                        "rsa_padding_mode:none"},
                       toText(block));
        EXPECT_EQ(toHex(fromText(raw.out)), toHex(encrypted));
        ASSERT_TRUE(rsa->privateDecrypt(encrypted.data(), decrypted.data()));
        EXPECT_EQ(decrypted, block);
    }
}

TEST_F(CryptoCli, CipherOutputsMatchOpensslEncInBothDirections)
{
    struct Case
    {
        SymCipher::Algorithm algorithm;
        const char* name;
        unsigned int ivLength;
        bool legacy;
    };
    const Case cases[] = {{SymCipher::ALGORITHM_AES_CBC, "-aes-128-cbc", 16, false},
                          {SymCipher::ALGORITHM_AES_ECB, "-aes-128-ecb", 0, false},
                          {SymCipher::ALGORITHM_3DES_ABA_CBC, "-des-ede-cbc", 8, true},
                          {SymCipher::ALGORITHM_3DES_ABA_ECB, "-des-ede", 0, true}};
    for (const Case& c : cases) {
        const Bytes key = randomBytes(16);
        const Bytes iv = randomBytes(c.ivLength);
        const Bytes plain = randomBytes(64);
        std::vector<std::string> args = {"enc", c.name, "-nopad", "-K", toHex(key)};
        if (c.ivLength > 0)
            args.insert(args.end(), {"-iv", toHex(iv)});
        if (c.legacy)
            args.insert(args.end(), {"-provider", "legacy", "-provider", "default"});
        KeloTest::ProcessResult theirs = runProcess(kOpenssl, args, toText(plain));
        ASSERT_EQ(theirs.exitStatus, 0) << c.name << ": " << theirs.err;
        ASSERT_EQ(theirs.out.size(), plain.size());
        for (auto& cipher : cipherEngines()) {
            Bytes encrypted(plain.size(), 0);
            ASSERT_TRUE(cipher->selectAlgorithm(c.algorithm, SymCipher::DIRECTION_ENCRYPT));
            ASSERT_TRUE(cipher->loadClearKey(16, key.data(), iv.size(), iv.data()));
            ASSERT_TRUE(cipher->run(plain.size(), plain.data(), encrypted.data()));
            EXPECT_EQ(toHex(encrypted), toHex(fromText(theirs.out))) << c.name;

            Bytes decrypted(plain.size(), 0);
            ASSERT_TRUE(cipher->selectAlgorithm(c.algorithm, SymCipher::DIRECTION_DECRYPT));
            ASSERT_TRUE(cipher->run(plain.size(), fromText(theirs.out).data(), decrypted.data()));
            EXPECT_EQ(decrypted, plain) << c.name;
        }
    }
}
