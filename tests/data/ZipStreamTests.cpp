// The zip streams against zlib itself: what we deflate, zlib inflates, and the other way round.
#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "StreamTestHelpers.h"
#include "tests/support/ScopedTempDir.h"
#include "data/BinaryFraming.h"
#include "data/CMemoryStreams.h"
#include "data/IInputZipStream.h"
#include "data/IOutputZipStream.h"

using hftest::LogCapture;

using hftest::VectorOutputStream;

namespace {
std::vector<unsigned char> Repetitive(size_t n) {
  std::vector<unsigned char> v(n);
  // The text is 18 characters long, so the index wraps before it reaches the terminator.
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<unsigned char>("kucing makan ikan "[i % 18]);
  return v;
}

// Payloads around the 256-byte buffers the game uses, plus big compressible and random ones.
std::vector<std::vector<unsigned char>> Payloads() {
  // The empty payload still makes a complete zlib stream with header and checksum. Random bytes
  // hardly compress, so their stream fills the output buffer many times, while the repeated
  // megabyte shrinks to very little and inflates from few input bytes.
  return {{},
          {'x'},
          Repetitive(255),
          Repetitive(256),
          Repetitive(257),
          hftest::RandomBytes(256, 4),
          hftest::RandomBytes(70000, 5),
          Repetitive(1 << 20)};
}

std::vector<unsigned char> ZlibInflate(const std::vector<unsigned char>& compressed, size_t expected) {
  // The spare byte keeps the buffer non-empty for an expected size of 0, and lets a stream that is
  // one byte too long show up as a different result instead of a buffer error.
  std::vector<unsigned char> out(expected + 1);
  uLongf outLen = static_cast<uLongf>(out.size());
  int ret = uncompress(out.data(), &outLen, compressed.data(), static_cast<uLong>(compressed.size()));
  EXPECT_EQ(ret, Z_OK);
  // A failed inflate gives an empty vector, which then differs from any payload that is not empty.
  out.resize(ret == Z_OK ? outLen : 0);
  return out;
}

std::vector<unsigned char> ZlibDeflate(const std::vector<unsigned char>& data, int level) {
  // compressBound gives the worst case, so compress2 cannot run out of room. len goes in as the
  // capacity and comes back as the length used.
  uLongf len = compressBound(static_cast<uLong>(data.size()));
  std::vector<unsigned char> out(len);
  EXPECT_EQ(compress2(out.data(), &len, data.data(), static_cast<uLong>(data.size()), level), Z_OK);
  out.resize(len);
  return out;
}

// Reads a zip stream to its end in pieces of the given size.
std::vector<unsigned char> ReadAll(IInputZipStream& in, unsigned int piece) {
  std::vector<unsigned char> out;
  std::vector<unsigned char> buf(piece);
  for (;;) {
    unsigned int n = in.Read(buf.data(), piece);
    out.insert(out.end(), buf.begin(), buf.begin() + n);
    // A short read marks the end. A payload of 256 bytes read in pieces of 256 takes two reads,
    // the second giving 0.
    if (n < piece) break;
  }
  return out;
}

class ZipOverVector : public IOutputZipStream {
 public:
  // The base is constructed before m_sink, so at this point its constructor can only be handed the
  // address, not a usable sink.
  explicit ZipOverVector(size_t limit = SIZE_MAX) : IOutputZipStream(&m_sink), m_sink(limit) {}
  // Finish while the sink still exists; the base destructor would write into a destroyed one.
  ~ZipOverVector() override { Terminate(); }
  VectorOutputStream m_sink;
};
}  // namespace

TEST(OutputZipStream, ZlibInflatesWhatWeDeflateAtEveryLevel) {
  for (ZIP_COMPRESS_LEVEL level : {ZIP_COMPRESS_LEVEL_NONE, ZIP_COMPRESS_LEVEL_FAST,
                                   ZIP_COMPRESS_LEVEL_BEST, ZIP_COMPRESS_LEVEL_DEFAULT}) {
    for (const auto& payload : Payloads()) {
      ZipOverVector zip;
      ASSERT_TRUE(zip.Initialize(256, level));
      // Mix one-byte writes (as the framing does) with big ones.
      size_t i = 0;
      for (; i < payload.size() && i < 1000; ++i) ASSERT_EQ(zip.Write(&payload[i], 1), 1u);
      if (i < payload.size()) {
        // Of the 70000-byte payload 1000 bytes went in one at a time and 69000 follow in one call;
        // payloads of up to 1000 bytes are already done.
        unsigned int rest = static_cast<unsigned int>(payload.size() - i);
        ASSERT_EQ(zip.Write(payload.data() + i, rest), rest);
      }
      // Deflate holds data back until it is finished, so the sink is complete only after this. The
      // destructor calls Terminate again, which must add nothing.
      zip.Terminate();
      ASSERT_EQ(zip.GetLastError(), 0);
      // The position counts the compressed bytes handed to the sink, not the payload bytes taken
      // in.
      EXPECT_EQ(zip.GetCurrentPosition(), zip.m_sink.m_bytes.size());
      EXPECT_EQ(ZlibInflate(zip.m_sink.m_bytes, payload.size()), payload)
          << "level " << level << " size " << payload.size();
      if (level == ZIP_COMPRESS_LEVEL_NONE) {
        // Stored blocks keep the data as it is and add the header, block headers and checksum, so
        // the output is longer even for an empty payload.
        EXPECT_GT(zip.m_sink.m_bytes.size(), payload.size()) << "level 0 stores";
      }
    }
  }
}

TEST(OutputZipStream, DefaultLevelMatchesZlibsOwnDefault) {
  std::vector<unsigned char> payload = Repetitive(5000);
  ZipOverVector zip;
  ASSERT_TRUE(zip.Initialize(256, ZIP_COMPRESS_LEVEL_DEFAULT));
  zip.Write(payload.data(), static_cast<unsigned int>(payload.size()));
  zip.Terminate();
  // The bytes match only if window size, memory level and strategy agree with compress2 as well as
  // the level.
  EXPECT_EQ(zip.m_sink.m_bytes, ZlibDeflate(payload, Z_DEFAULT_COMPRESSION));
}

TEST(OutputZipStream, ShortInnerWriteStopsWithMinus2) {
  // Random data does not shrink, so the sink's limit of 100 bytes is passed during Write and not
  // only at the finish.
  std::vector<unsigned char> payload = hftest::RandomBytes(200000, 6);  // more than deflate keeps to itself
  ZipOverVector zip(100);
  ASSERT_TRUE(zip.Initialize(256, ZIP_COMPRESS_LEVEL_DEFAULT));
  unsigned int consumed = zip.Write(payload.data(), static_cast<unsigned int>(payload.size()));
  EXPECT_LT(consumed, payload.size());
  EXPECT_EQ(zip.GetLastError(), -2);
  zip.Terminate();
  EXPECT_EQ(zip.GetLastError(), -2) << "the first error is kept";
}

TEST(OutputZipStream, ShortWriteOnlyAtTheFinishIsCaught) {
  // Everything fits while writing; the trailer does not.
  ZipOverVector zip(3);
  ASSERT_TRUE(zip.Initialize(256, ZIP_COMPRESS_LEVEL_DEFAULT));
  const unsigned char b = 'a';
  EXPECT_EQ(zip.Write(&b, 1), 1u);
  EXPECT_EQ(zip.GetLastError(), 0);
  // One byte deflates to nine: two of header, three of data and four of checksum. They stay
  // buffered after Write, and flushing them runs into the limit of three.
  EXPECT_FALSE(zip.Flush());
  EXPECT_EQ(zip.GetLastError(), -2);
}

TEST(OutputZipStream, NoInnerStream) {
  IOutputZipStream zip(nullptr);
  EXPECT_FALSE(zip.Initialize(256, ZIP_COMPRESS_LEVEL_DEFAULT));
  EXPECT_EQ(zip.GetLastError(), -1);
  const unsigned char b = 0;
  // After the failed Initialize the calls must still return quietly, taking no bytes.
  EXPECT_EQ(zip.Write(&b, 1), 0u);
  EXPECT_FALSE(zip.Flush());
}

TEST(InputZipStream, InflatesZlibOutputInAnyPieceSize) {
  for (const auto& payload : Payloads()) {
    std::vector<unsigned char> compressed = ZlibDeflate(payload, 9);
    // A 16-byte buffer makes inflate run dry and refill in the middle of blocks; 4096 bytes take
    // in the small streams at once.
    for (unsigned int bufferSize : {16u, 256u, 4096u}) {
      for (unsigned int piece : {1u, 7u, 256u, 100000u}) {
        if (piece == 1 && payload.size() > 5000) continue;  // byte by byte over a megabyte is slow
        // Reading uses the memory stream up, so each combination gets a new one.
        CInputMemoryStream raw(compressed.data(), static_cast<unsigned int>(compressed.size()));
        IInputZipStream zip(&raw);
        ASSERT_TRUE(zip.Initialize(bufferSize));
        EXPECT_EQ(ReadAll(zip, piece), payload)
            << "size " << payload.size() << " buffer " << bufferSize << " piece " << piece;
        EXPECT_EQ(zip.GetLastError(), 0);
        // On the input side the position counts inflated bytes.
        EXPECT_EQ(zip.GetCurrentPosition(), static_cast<long long>(payload.size()));
        EXPECT_TRUE(zip.IsEndOfStream());
      }
    }
  }
}

TEST(InputZipStream, ReadAfterTheEndGivesTheRestAndNoError) {
  std::vector<unsigned char> payload = Repetitive(300);
  std::vector<unsigned char> compressed = ZlibDeflate(payload, 6);
  CInputMemoryStream raw(compressed.data(), static_cast<unsigned int>(compressed.size()));
  IInputZipStream zip(&raw);
  ASSERT_TRUE(zip.Initialize(256));
  std::vector<unsigned char> buf(1000);
  EXPECT_EQ(zip.Read(buf.data(), 250), 250u);
  EXPECT_FALSE(zip.IsEndOfStream());
  // Of 300 bytes 250 are gone, so a request for 1000 gets the last 50, and the next one gets 0
  // without raising an error.
  EXPECT_EQ(zip.Read(buf.data(), 1000), 50u);
  EXPECT_EQ(zip.Read(buf.data(), 1000), 0u);
  EXPECT_EQ(zip.GetLastError(), 0);
  EXPECT_TRUE(zip.IsEndOfStream());
}

TEST(InputZipStream, SkipAndRewindStartOver) {
  std::vector<unsigned char> payload = hftest::RandomBytes(3000, 7);
  std::vector<unsigned char> compressed = ZlibDeflate(payload, 6);
  CInputMemoryStream raw(compressed.data(), static_cast<unsigned int>(compressed.size()));
  IInputZipStream zip(&raw);
  ASSERT_TRUE(zip.Initialize(256));
  EXPECT_EQ(zip.Skip(0), 0u);
  EXPECT_EQ(zip.Skip(1000), 1000u);
  unsigned char b = 0;
  ASSERT_EQ(zip.Read(&b, 1), 1u);
  // Skip passed the bytes at 0 to 999, so the next one read is at index 1000.
  EXPECT_EQ(b, payload[1000]);
  // Going back has to reset the inflate state, the buffered input and the inner stream together;
  // with one of them left behind, the second reading would not match from the first byte.
  ASSERT_TRUE(zip.Rewind());
  EXPECT_EQ(zip.GetCurrentPosition(), 0);
  EXPECT_EQ(ReadAll(zip, 512), payload);
}

TEST(InputZipStream, DamagedAndTruncatedStreamsFailWithMinus3) {
  std::vector<unsigned char> payload = Repetitive(2000);
  std::vector<unsigned char> good = ZlibDeflate(payload, 6);
  std::vector<unsigned char> badHeader = good;
  // The first byte turns from 0x78 into 0x79, which changes the method from 8 to 9 and breaks the
  // header's divisibility by 31.
  badHeader[0] ^= 0x01;
  // This cuts off the four checksum bytes and the last byte of the deflate data.
  std::vector<unsigned char> truncated(good.begin(), good.end() - 5);
  std::vector<unsigned char> badAdler = good;
  // The data itself still inflates in full; only the comparison with the checksum at the end
  // fails.
  badAdler.back() ^= 0x80;

  for (const auto* bytes : {&badHeader, &truncated, &badAdler}) {
    LogCapture log;
    CInputMemoryStream raw(bytes->data(), static_cast<unsigned int>(bytes->size()));
    IInputZipStream zip(&raw);
    ASSERT_TRUE(zip.Initialize(256));
    std::vector<unsigned char> out = ReadAll(zip, 4096);
    // Bytes inflated before the damage is noticed may still be handed out, so only an upper bound
    // holds.
    EXPECT_LE(out.size(), payload.size());
    EXPECT_EQ(zip.GetLastError(), -3);
    ASSERT_FALSE(log.Lines().empty());
    // rfind from position 0 can only match at the start, so this is a prefix test.
    EXPECT_EQ(log.Lines().back().rfind("Failed to call inflate. ret:", 0), 0u) << log.Lines().back();
  }
}

TEST(InputZipStream, UninitialisedOrWithoutInner) {
  IInputZipStream orphan(nullptr);
  EXPECT_FALSE(orphan.Initialize(256));
  EXPECT_EQ(orphan.GetLastError(), -1);
  unsigned char b;
  EXPECT_EQ(orphan.Read(&b, 1), 0u);
  EXPECT_FALSE(orphan.Rewind());
}

TEST(ZipFileStreams, FramedTextRoundTripAndOpenFailures) {
  ScopedTempDir dir;
  std::string path = dir.file("z.bin");
  std::string text(5000, 'q');
  {
    COutputZipFileStream out;
    ASSERT_TRUE(out.Open(path.c_str(), 256, ZIP_COMPRESS_LEVEL_DEFAULT));
    ASSERT_TRUE(WriteStringToBinary(out, text));
    // The tail of the deflate stream reaches the file on closing, so this has to come before the
    // file is read back.
    ASSERT_TRUE(out.Close());
  }
  std::vector<unsigned char> file = hftest::ReadWholeFile(path);
  // The framing puts four bytes before the text, so 5000 characters make 5004.
  std::vector<unsigned char> framed = ZlibInflate(file, text.size() + 4);
  ASSERT_EQ(framed.size(), text.size() + 4);
  EXPECT_EQ(std::string(framed.begin() + 4, framed.end()), text);

  CInputZipFileStream in;
  ASSERT_TRUE(in.Open(path.c_str(), 256));
  std::string back;
  ASSERT_TRUE(ReadStringFromBinary(in, back));
  EXPECT_EQ(back, text);
  in.Close();
  EXPECT_FALSE(in.IsOpened());

  LogCapture log;
  std::string missing = dir.file("missing.bin");
  EXPECT_FALSE(in.Open(missing.c_str(), 256));
  EXPECT_TRUE(log.Has("[CInputFileStream] Failed to open: " + missing));
  EXPECT_TRUE(log.Has("[CInputZipFileStream] Failed to open: " + missing));
  // The file itself opens here and the zero buffer size fails afterwards, so Open has to close the
  // file again.
  EXPECT_FALSE(in.Open(path.c_str(), 0));
  EXPECT_TRUE(log.Has("Insufficient memory [0]"));
  EXPECT_TRUE(log.Has("Failed to initialize z stream for " + path));
  EXPECT_FALSE(in.IsOpened());

  COutputZipFileStream out;
  EXPECT_FALSE(out.Open(dir.file("no/such/dir.bin").c_str(), 256, ZIP_COMPRESS_LEVEL_DEFAULT));
  EXPECT_FALSE(out.IsInitialized());
}
