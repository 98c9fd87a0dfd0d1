// The checked compressed container: zlib stream followed by an HMAC-SHA-256 tag over it.
#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "StreamTestHelpers.h"
#include "tests/support/ScopedTempDir.h"
#include "data/BinaryFraming.h"
#include "data/CHmacSha256.h"
#include "data/CInputHashCheckZipStreams.h"
#include "data/COutputHashCheckStreams.h"
#include "data/IInputHashCheckStream.h"

using hftest::LogCapture;

using Bytes = std::vector<unsigned char>;

namespace {
// Fixed test keys; the game's own keys come from the build configuration.
const Bytes kKeyA = hftest::RandomBytes(32, 100);
const Bytes kKeyB = hftest::RandomBytes(32, 101);

// The struct is handed a pointer into the key, so the key must stay alive and unchanged while the
// info is in use. When stored is given, the 32-byte tag found in the file is expected there after
// the check.
SHashCheckInfo InfoFor(const Bytes& key, unsigned char* stored = nullptr, unsigned int chunk = 256) {
  return SHashCheckInfo{chunk, key.data(), static_cast<unsigned int>(key.size()), stored};
}

// Uses the same CHmacSha256 as the writer, so a match shows where the tag lies and which bytes it
// covers, not that the algorithm is right; the published vectors in the hash tests settle that.
Bytes Tag(const Bytes& key, const unsigned char* data, size_t n) {
  CHmacSha256 mac;
  mac.Begin(key.data(), static_cast<unsigned int>(key.size()));
  mac.Update(data, static_cast<unsigned int>(n));
  Bytes tag(32);
  mac.End(tag.data());
  return tag;
}

// Data followed by its tag, whether or not the data is a zlib stream.
Bytes Sealed(const Bytes& data, const Bytes& key) {
  Bytes out = data;
  Bytes tag = Tag(key, data.data(), data.size());
  out.insert(out.end(), tag.begin(), tag.end());
  return out;
}

// The key length is passed as a fixed 32, so the key must hold at least that many bytes.
bool WriteContainer(const std::string& path, const Bytes& key, const std::string& text,
                    ZIP_COMPRESS_LEVEL level = ZIP_COMPRESS_LEVEL_DEFAULT) {
  COutputHashCheckZipFileStreamT<CHmacSha256> out;
  if (!out.Open(path.c_str(), key.data(), 32, 256, level)) return false;
  if (!WriteStringToBinary(out, text)) return false;
  return out.Close();
}

// The tag is checked inside Open, so a damaged file makes this return before text is touched. The
// flipped-bit test relies on that.
bool ReadContainerFile(const std::string& path, const Bytes& key, std::string& text) {
  SHashCheckInfo info = InfoFor(key);
  CInputHashCheckZipFileStream in;
  if (!in.Open(path.c_str(), info)) return false;
  bool ok = ReadStringFromBinary(in, text);
  in.Close();
  return ok;
}

bool ReadContainerMemory(const Bytes& file, const Bytes& key, std::string& text) {
  SHashCheckInfo info = InfoFor(key);
  CInputHashCheckZipMemoryStream in(file.data(), static_cast<unsigned int>(file.size()), info);
  // The constructor cannot return a failure, so IsValid reports it, and the short circuit keeps a
  // string from being read out of a stream that failed its check.
  return in.IsValid() && ReadStringFromBinary(in, text);
}
}  // namespace

TEST(CheckedContainer, LayoutIsZlibStreamThenTagOverIt) {
  ScopedTempDir dir;
  std::string path = dir.file("abc.bin");
  ASSERT_TRUE(WriteContainer(path, kKeyA, "abc"));
  Bytes file = hftest::ReadWholeFile(path);
  ASSERT_GT(file.size(), 32u);
  // Everything before the last 32 bytes is the compressed part. The tag covers those n bytes as
  // they lie in the file, not the text before compression.
  const size_t n = file.size() - 32;
  EXPECT_EQ(Bytes(file.begin() + n, file.end()), Tag(kKeyA, file.data(), n));

  Bytes payload(64);
  uLongf len = static_cast<uLongf>(payload.size());
  ASSERT_EQ(uncompress(payload.data(), &len, file.data(), static_cast<uLong>(n)), Z_OK)
      << "the compressed part is one complete zlib stream and nothing else";
  // The text is framed as its length in four bytes, low byte first, then the characters without a
  // terminator: 7 bytes here.
  EXPECT_EQ(Bytes(payload.begin(), payload.begin() + len), Bytes({3, 0, 0, 0, 'a', 'b', 'c'}));

  std::string text;
  ASSERT_TRUE(ReadContainerFile(path, kKeyA, text));
  EXPECT_EQ(text, "abc");
  // Cleared so that a memory read which left the text alone could not pass on the result of the
  // file read.
  text.clear();
  ASSERT_TRUE(ReadContainerMemory(file, kKeyA, text));
  EXPECT_EQ(text, "abc");
}

TEST(CheckedContainer, ReadsContainersMadeWithZlibItself) {
  // Any valid zlib stream is accepted, not only what our writer makes.
  std::string text(3000, 'z');
  // The length prefix by hand: 0x0BB8 is 3000, low byte first.
  Bytes framed = {0xB8, 0x0B, 0, 0};
  framed.insert(framed.end(), text.begin(), text.end());
  // len goes in as the capacity, compressBound being the worst case for 3004 bytes, and comes back
  // as the real size. The buffer is cut to it before sealing, or the unused tail would end up
  // under the tag as data.
  uLongf len = compressBound(static_cast<uLong>(framed.size()));
  Bytes compressed(len);
  ASSERT_EQ(compress2(compressed.data(), &len, framed.data(), static_cast<uLong>(framed.size()), 9), Z_OK);
  compressed.resize(len);
  std::string back;
  ASSERT_TRUE(ReadContainerMemory(Sealed(compressed, kKeyA), kKeyA, back));
  EXPECT_EQ(back, text);
}

TEST(CheckedContainer, CheckAtEveryReadBoundary) {
  // Data lengths around the 256-byte reads: the tag in one read, straddling two (the last read
  // shorter than 32), or starting a read; whole-chunk files end with an empty read.
  for (size_t n : {1u, 31u, 32u, 33u, 200u, 223u, 224u, 225u, 234u, 255u, 256u, 257u, 287u, 288u,
                   289u, 480u, 490u, 511u, 512u, 513u, 1000u, 4064u}) {
    // With 256-byte reads, n = 224 makes a 256-byte file: one full read, then an empty one. n =
    // 234 makes 266 bytes: the last read brings 10, so 22 bytes of the tag came with the read
    // before it. n = 256 makes 288, where the second read is exactly the tag.
    Bytes file = Sealed(hftest::RandomBytes(n, static_cast<unsigned>(n)), kKeyA);
    Bytes stored(32, 0);
    SHashCheckInfo info = InfoFor(kKeyA, stored.data());
    CInputHashCheckMemorytream checked(file.data(), static_cast<unsigned int>(file.size()), info);
    ASSERT_TRUE(checked.IsHashOk()) << "data length " << n;
    EXPECT_EQ(checked.GetEndOfData(), static_cast<long long>(n));
    // Compared before the damaged stream is made, because that one is given the same info and with
    // it the pointer to this buffer.
    EXPECT_EQ(stored, Bytes(file.end() - 32, file.end())) << n;
    EXPECT_EQ(checked.GetCurrentPosition(), 0) << "rewound after the check";

    // The wrong last byte of the data must be seen at every boundary too.
    Bytes bad = file;
    bad[n - 1] ^= 1;
    CInputHashCheckMemorytream damaged(bad.data(), static_cast<unsigned int>(bad.size()), info);
    EXPECT_FALSE(damaged.IsHashOk()) << n;
  }
}

TEST(CheckedContainer, FullPipelineWithCompressedPartsAroundOneChunk) {
  // Stored (level 0) streams make the compressed size exact: 11 bytes of zlib framing around
  // the payload. Aim at files of 256 bytes (one full read, then an empty one), 266 (last read of
  // 10, the tag straddling) and a compressed part of exactly 256 bytes.
  ScopedTempDir dir;
  for (size_t compressed : {224u, 234u, 256u}) {
    // At level 0, a 2-byte zlib header, 5 bytes for the header of the one stored block and a
    // 4-byte checksum make the 11; the length prefix is the 4. For 224 the text has 209
    // characters: 213 framed, 224 compressed, 256 with the tag.
    std::string text(compressed - 11 - 4, 'k');
    std::string path = dir.file("c" + std::to_string(compressed));
    ASSERT_TRUE(WriteContainer(path, kKeyA, text, ZIP_COMPRESS_LEVEL_NONE));
    // Pins that arithmetic: with any other size the round trip could still pass while missing the
    // boundary it is meant to hit.
    ASSERT_EQ(hftest::ReadWholeFile(path).size(), compressed + 32);
    std::string back;
    ASSERT_TRUE(ReadContainerFile(path, kKeyA, back)) << compressed;
    EXPECT_EQ(back, text);
  }
}

TEST(CheckedContainer, EveryFlippedBitFailsTheOpen) {
  ScopedTempDir dir;
  std::string path = dir.file("flip.bin");
  ASSERT_TRUE(WriteContainer(path, kKeyA, "abc"));
  const Bytes good = hftest::ReadWholeFile(path);
  engine::setLogQuiet(true);
  for (size_t bit = 0; bit < good.size() * 8; ++bit) {
    Bytes bad = good;
    // Bit 13, for instance, is bit 5 of byte 1, mask 0x20. The loop runs through the tag as well
    // as the data, and starts from a new copy of the good file so that exactly one bit differs.
    bad[bit / 8] ^= static_cast<unsigned char>(1u << (bit % 8));
    hftest::WriteWholeFile(path, bad);
    std::string text = "untouched";
    EXPECT_FALSE(ReadContainerFile(path, kKeyA, text)) << "bit " << bit;
    EXPECT_FALSE(ReadContainerMemory(bad, kKeyA, text)) << "bit " << bit;
    EXPECT_EQ(text, "untouched");
  }
  engine::setLogQuiet(false);
}

TEST(CheckedContainer, WrongKeyTruncationAndShortFilesFailWithTheirMessages) {
  ScopedTempDir dir;
  std::string path = dir.file("k.bin");
  ASSERT_TRUE(WriteContainer(path, kKeyB, "rahasia"));
  std::string text;
  {
    LogCapture log;
    EXPECT_FALSE(ReadContainerFile(path, kKeyA, text));
    ASSERT_EQ(log.Lines().size(), 2u);
    EXPECT_EQ(log.Lines()[0], "Failed to check hash value for " + path);
    EXPECT_EQ(log.Lines()[1], "[CInputHashCheckZipFileStream] Failed to open: " + path);
  }
  // The same file opens with its own key, so the failure above came from the key and not from a
  // bad container.
  EXPECT_TRUE(ReadContainerFile(path, kKeyB, text));

  Bytes file = hftest::ReadWholeFile(path);
  // With the last byte gone, the final 32 bytes start one byte earlier: the last compressed byte
  // is taken for the start of the tag, so neither part matches any more.
  hftest::WriteWholeFile(path, Bytes(file.begin(), file.end() - 1));
  EXPECT_FALSE(ReadContainerFile(path, kKeyB, text));

  // A file of exactly 32 bytes belongs here too: it has room for a tag but no data in front of it,
  // and is refused with the same message.
  for (size_t size : {0u, 1u, 32u}) {
    LogCapture log;
    hftest::WriteWholeFile(path, Bytes(size, 0x55));
    EXPECT_FALSE(ReadContainerFile(path, kKeyB, text));
    EXPECT_TRUE(log.Has("File size [" + std::to_string(size) + "] is smaller than hash size 32"));
  }

  LogCapture log;
  std::string missing = dir.file("missing.bin");
  EXPECT_FALSE(ReadContainerFile(missing, kKeyB, text));
  EXPECT_TRUE(log.Has("[CInputHashCheckFileStream] Failed to open: " + missing));
  EXPECT_TRUE(log.Has("[CInputHashCheckZipFileStream] Failed to open: " + missing));
}

TEST(CheckedContainer, CheckedStreamNeverDeliversTheTag) {
  Bytes data = hftest::RandomBytes(300, 11);
  Bytes file = Sealed(data, kKeyA);
  SHashCheckInfo info = InfoFor(kKeyA);
  CInputHashCheckMemorytream checked(file.data(), static_cast<unsigned int>(file.size()), info);
  ASSERT_TRUE(checked.IsHashOk());
  Bytes buf(1000);
  // The data is 300 bytes and the file 332. After 299 one byte is left, so the next request for
  // 1000 is cut to 1 although 32 more bytes lie in the buffer.
  EXPECT_EQ(checked.Read(buf.data(), 299), 299u);
  EXPECT_FALSE(checked.IsEndOfStream());
  EXPECT_EQ(checked.Read(buf.data(), 1000), 1u) << "stops at the first tag byte";
  EXPECT_TRUE(checked.IsEndOfStream());
  EXPECT_EQ(checked.GetCurrentPosition(), 300);
  EXPECT_EQ(checked.Read(buf.data(), 1000), 0u);
  ASSERT_TRUE(checked.Rewind());
  EXPECT_EQ(checked.Skip(5000), 300u);
  EXPECT_TRUE(checked.IsEndOfStream());

  // What failed its check is not delivered at all.
  Bytes bad = file;
  bad[0] ^= 1;
  CInputHashCheckMemorytream damaged(bad.data(), static_cast<unsigned int>(bad.size()), info);
  EXPECT_FALSE(damaged.IsHashOk());
  EXPECT_EQ(damaged.Read(buf.data(), 1000), 0u);
  EXPECT_TRUE(damaged.IsEndOfStream());
}

TEST(CheckedContainer, TagOkButNotZlibFailsInTheInflateLayer) {
  Bytes file = Sealed(Bytes(100, 0x42), kKeyA);
  SHashCheckInfo info = InfoFor(kKeyA);
  LogCapture log;
  CInputHashCheckZipMemoryStream in(file.data(), static_cast<unsigned int>(file.size()), info);
  // The tag matches, so the stream counts as valid: at this point the tag has been vouched for,
  // not the compression. The failure comes with the first read.
  ASSERT_TRUE(in.IsValid());
  std::string text;
  EXPECT_FALSE(ReadStringFromBinary(in, text));
  // -3 is zlib's Z_DATA_ERROR. A zlib header read as a 16-bit number must be a multiple of 31, and
  // 0x4242, or 16962, is not.
  EXPECT_EQ(in.GetLastError(), -3);
  ASSERT_FALSE(log.Lines().empty());
  EXPECT_EQ(log.Lines().back().rfind("Failed to call inflate. ret:", 0), 0u);
}

TEST(CheckedContainer, BigPayloadsAndChunkSizes) {
  ScopedTempDir dir;
  std::string path = dir.file("big.bin");
  Bytes random = hftest::RandomBytes(150000, 12);
  std::string text(random.begin(), random.end());
  for (char& c : text) c = c ? c : '0';  // framed texts stop at a zero byte
  ASSERT_TRUE(WriteContainer(path, kKeyA, text));
  std::string back;
  ASSERT_TRUE(ReadContainerFile(path, kKeyA, back));
  EXPECT_EQ(back, text);

  Bytes file = hftest::ReadWholeFile(path);
  // The reader's step need not equal the 256 used by the writer. 33 is the smallest that works,
  // one byte more than the tag that has to be held back.
  for (unsigned int chunk : {33u, 64u, 4096u}) {
    SHashCheckInfo info = InfoFor(kKeyA, nullptr, chunk);
    CInputHashCheckZipMemoryStream in(file.data(), static_cast<unsigned int>(file.size()), info);
    ASSERT_TRUE(in.IsValid()) << chunk;
    back.clear();
    ASSERT_TRUE(ReadStringFromBinary(in, back));
    EXPECT_EQ(back, text);
  }
  // A step no longer than the tag cannot hold it back; it is refused instead of overrunning.
  SHashCheckInfo tiny = InfoFor(kKeyA, nullptr, 32);
  engine::setLogQuiet(true);
  CInputHashCheckZipMemoryStream in(file.data(), static_cast<unsigned int>(file.size()), tiny);
  engine::setLogQuiet(false);
  EXPECT_FALSE(in.IsValid());
}

TEST(CheckedContainer, WriterReportsFilesItCouldNotWrite) {
  ScopedTempDir dir;
  COutputHashCheckZipFileStreamT<CHmacSha256> out;
  EXPECT_FALSE(out.Open(dir.file("no/such/dir/x.bin").c_str(), kKeyA.data(), 32, 256,
                        ZIP_COMPRESS_LEVEL_DEFAULT));
  EXPECT_FALSE(out.Close()) << "nothing open";
  // A full disk shows only when the buffered bytes are flushed.
  if (out.Open("/dev/full", kKeyA.data(), 32, 256, ZIP_COMPRESS_LEVEL_DEFAULT)) {
    // The seven framed bytes still sit in buffers, so this write succeeds even though the device
    // takes nothing.
    EXPECT_TRUE(WriteStringToBinary(out, "abc"));
    EXPECT_FALSE(out.Close());
  }
}
