// SHA-256 and HMAC-SHA-256 against the published test vectors (FIPS 180-4 examples, RFC 4231).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "StreamTestHelpers.h"
#include "data/CHmacSha256.h"
#include "data/CSha256.h"

namespace {
// Writes the high four bits of a byte before the low four, so 0xba becomes "ba", in lower case
// like the expected strings it is compared with.
std::string Hex(const unsigned char* p, size_t n) {
  static const char* digits = "0123456789abcdef";
  std::string s;
  for (size_t i = 0; i < n; ++i) {
    s += digits[p[i] >> 4];
    s += digits[p[i] & 15];
  }
  return s;
}

std::string Sha256Hex(const std::string& message) {
  CSha256 sha;
  sha.Update(reinterpret_cast<const unsigned char*>(message.data()),
             static_cast<unsigned int>(message.size()));
  unsigned char digest[32];
  sha.End(digest);
  return Hex(digest, 32);
}

std::string HmacHex(const std::string& key, const std::string& data) {
  CHmacSha256 mac;
  mac.Begin(reinterpret_cast<const unsigned char*>(key.data()), static_cast<unsigned int>(key.size()));
  mac.Update(reinterpret_cast<const unsigned char*>(data.data()), static_cast<unsigned int>(data.size()));
  unsigned char tag[32];
  mac.End(tag);
  return Hex(tag, 32);
}

// Runs a test body once on the portable rounds and, where the CPU has them, once on the SHA
// instructions.
template <class F>
void OnEveryImplementation(F body) {
  // The choice is static, shared by all hashing in this process, so it is put back at the end. A
  // failing ASSERT leaves just the body, and the restore still runs.
  const bool original = CSha256::IsAccelerated();
  for (bool accelerated : {false, true}) {
    // SetAccelerated returns the mode now in force. On a CPU without the instructions a request
    // for true gives false, and the round is skipped instead of running the portable code twice.
    if (CSha256::SetAccelerated(accelerated) != accelerated) continue;
    SCOPED_TRACE(accelerated ? "SHA instructions" : "portable rounds");
    body();
  }
  CSha256::SetAccelerated(original);
}
}  // namespace

TEST(Sha256, PublishedVectors) {
  struct Vector {
    std::string message;
    const char* digest;
  };
  // Padding needs a marker byte and an 8-byte length. A 56-byte message therefore needs 65 bytes
  // and spills into a second block, while the 112-byte one needs 121 and still fits its two blocks
  // of 64. The empty message is a block of padding alone.
  const std::vector<Vector> vectors = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      // 448 bits: the padding does not fit, so it takes a second block.
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnop"
       "qrsmnopqrstnopqrstu",
       "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
      {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  OnEveryImplementation([&] {
    // A failure prints the message's size, since the message itself may be a million characters
    // long.
    for (const Vector& v : vectors) EXPECT_EQ(Sha256Hex(v.message), v.digest) << v.message.size();
  });
}

TEST(Sha256, MillionAsFedInUnevenPiecesAndReuseAfterEnd) {
  OnEveryImplementation([] {
    std::string a(1000000, 'a');
    CSha256 sha;
    size_t done = 0, step = 1;
    while (done < a.size()) {
      size_t n = std::min(step, a.size() - done);
      sha.Update(reinterpret_cast<const unsigned char*>(a.data() + done), static_cast<unsigned int>(n));
      done += n;
      // The steps run 1, 4, 13, 40, 121, 364, 93 and so on, up to 1000 at most. Pieces thus end in
      // the middle of 64-byte blocks and some span several, which tests the carrying of a partial
      // block. The + 1 keeps the step from becoming 0, which would stall the loop.
      step = step * 3 % 1000 + 1;
    }
    unsigned char digest[32];
    sha.End(digest);
    EXPECT_EQ(Hex(digest, 32), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
    // End leaves the object ready for a new message.
    sha.Update(reinterpret_cast<const unsigned char*>("abc"), 3);
    sha.End(digest);
    EXPECT_EQ(Hex(digest, 32), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  });
}

TEST(Sha256, BothImplementationsAgreeOnEveryLengthAroundTheBlocks) {
  if (!CSha256::SetAccelerated(true)) GTEST_SKIP() << "no SHA instructions on this CPU";
  std::vector<unsigned char> data = hftest::RandomBytes(1100, 9);
  // Runs from the empty message to 1100 bytes, past 17 whole blocks (1088). That takes in both
  // sides of each block edge and the steps such as 55 to 56 bytes, where the padding starts to
  // need another block.
  for (unsigned int len = 0; len <= data.size(); ++len) {
    unsigned char fast[32], portable[32];
    // The mode is set before the object is made and kept until its End, so one message is not
    // hashed partly by each implementation.
    CSha256::SetAccelerated(true);
    CSha256 a;
    a.Update(data.data(), len);
    a.End(fast);
    CSha256::SetAccelerated(false);
    CSha256 b;
    b.Update(data.data(), len);
    b.End(portable);
    ASSERT_EQ(Hex(fast, 32), Hex(portable, 32)) << len;
  }
  CSha256::SetAccelerated(true);
}

TEST(HmacSha256, Rfc4231Vectors) {
  // One vector gives just the first 128 bits of its tag, 32 hex digits, so the computed tag is cut
  // to tagHexLength before the comparison.
  struct Vector {
    std::string key, data;
    const char* tag;
    size_t tagHexLength;
  };
  std::string key4;
  for (int i = 1; i <= 25; ++i) key4 += static_cast<char>(i);
  const std::vector<Vector> vectors = {
      {std::string(20, '\x0b'), "Hi There",
       "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7", 64},
      {"Jefe", "what do ya want for nothing?",
       "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843", 64},
      {std::string(20, '\xaa'), std::string(50, '\xdd'),
       "773ea91e36800e46854db8ebd09181a72959098b3ef8c122d9635514ced565fe", 64},
      {key4, std::string(50, '\xcd'),
       "82558a389a443c0ea4cc819899f2083a85f0faa3e578f8077a2e3ff46729665b", 64},
      {std::string(20, '\x0c'), "Test With Truncation", "a3b6167473100ee06e0c796c2955552b", 32},
      // Keys longer than the 64-byte block are hashed first.
      {std::string(131, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First",
       "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54", 64},
      {std::string(131, '\xaa'),
       "This is a test using a larger than block-size key and a larger than block-size data. The "
       "key needs to be hashed before being used by the HMAC algorithm.",
       "9b09ffa71b942fcb27635fbcd5b0e944bfdc63644f0713938a7f51535c3a35e2", 64},
  };
  OnEveryImplementation([&] {
    for (const Vector& v : vectors) {
      EXPECT_EQ(HmacHex(v.key, v.data).substr(0, v.tagHexLength), v.tag) << v.data;
    }
  });
}

TEST(HmacSha256, KeysAtTheBlockBoundary) {
  // A 64-byte key is used as it is; a 65-byte one is hashed first, so it acts like its digest.
  std::string key64(64, 'k'), key65(65, 'k');
  unsigned char digest[32];
  CSha256 sha;
  sha.Update(reinterpret_cast<const unsigned char*>(key65.data()), 65);
  sha.End(digest);
  // The length is given because a digest may contain zero bytes, which would end a plain C string
  // early.
  std::string hashedKey(reinterpret_cast<const char*>(digest), 32);
  EXPECT_EQ(HmacHex(key65, "msg"), HmacHex(hashedKey, "msg"));
  EXPECT_NE(HmacHex(key64, "msg"), HmacHex(key65, "msg"));
  // Zero padding: a short key and the same key with trailing zeros give the same tag.
  EXPECT_EQ(HmacHex("key", "msg"), HmacHex(std::string("key\0\0", 5), "msg"));
}
