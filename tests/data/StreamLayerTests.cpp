// Memory and file streams, and the integer/text framing the game's files are made of.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "StreamTestHelpers.h"
#include "tests/support/ScopedTempDir.h"
#include "data/BinaryFraming.h"
#include "data/CFileStreams.h"
#include "data/CMemoryStreams.h"

using hftest::LogCapture;


namespace {
// Exercises the in-memory and file-backed streams through their returned byte counts and
// positions, then the integer and text framing that runs on top of them. Expected bytes are
// spelled out as integer lists and compared with the raw buffers, so the tests fix the stored
// layout as well as the round trip. Framing tests write through an output stream and read the same
// bytes back through an input stream. File tests work in a temporary folder and close the output
// before opening it for reading.
std::vector<unsigned char> Bytes(std::initializer_list<int> list) {
  std::vector<unsigned char> v;
  for (int b : list) v.push_back(static_cast<unsigned char>(b));
  return v;
}
}  // namespace

TEST(InputMemoryStream, ReadsAndSkipsAreClampedToTheEnd) {
  std::vector<unsigned char> data = hftest::RandomBytes(10, 1);
  CInputMemoryStream s(data.data(), 10);
  unsigned char out[16];
  EXPECT_EQ(s.Skip(4), 4u);
  // Skipping 4 of the 10 bytes leaves 6, so a request for 16 returns 6: a short count, not an
  // error, marks the end.
  EXPECT_EQ(s.Read(out, 16), 6u);
  EXPECT_EQ(0, std::memcmp(out, data.data() + 4, 6));
  EXPECT_TRUE(s.IsEndOfStream());
  EXPECT_EQ(s.GetCurrentPosition(), 10);
  EXPECT_EQ(s.Read(out, 16), 0u);

  EXPECT_TRUE(s.Rewind());
  EXPECT_FALSE(s.IsEndOfStream());
  // The oversized skip reports the 10 bytes it really moved, counted from the start because of the
  // rewind.
  EXPECT_EQ(s.Skip(100), 10u);
  EXPECT_EQ(s.Skip(1), 0u);
}

TEST(OutputMemoryStream, RefusesNoBufferAndCutsAtCapacity) {
  unsigned char buf[4] = {0, 0, 0, 0};
  COutputMemoryStream s;
  EXPECT_FALSE(s.Open(nullptr, 4));
  EXPECT_FALSE(s.Open(buf, 0));
  const unsigned char one = 1;
  EXPECT_EQ(s.Write(&one, 1), 0u) << "a stream that failed to open accepts nothing";

  ASSERT_TRUE(s.Open(buf, 4));
  const unsigned char data[6] = {1, 2, 3, 4, 5, 6};
  EXPECT_EQ(s.Write(data, 3), 3u);
  // Three of the four places are taken, so only the byte 4 fits; 5 and 6 are dropped and the count
  // of 1 is the caller's only sign of it.
  EXPECT_EQ(s.Write(data + 3, 3), 1u);
  EXPECT_EQ(s.Write(data, 1), 0u);
  EXPECT_EQ(s.GetCurrentPosition(), 4u);
  EXPECT_EQ(Bytes({1, 2, 3, 4}), std::vector<unsigned char>(buf, buf + 4));
}

TEST(OutputSizeCheckStream, CountsOnlyWhileOpen) {
  COutputSizeCheckStream s;
  const unsigned char data[5] = {};
  EXPECT_EQ(s.Write(data, 5), 0u);
  ASSERT_TRUE(s.Open());
  EXPECT_EQ(s.Write(data, 5), 5u);
  EXPECT_TRUE(WriteStringToBinary(s, "abc"));
  // 5 raw bytes, a 4-byte length and the 3 bytes of "abc" make 12; the 5 bytes offered before Open
  // are not counted.
  EXPECT_EQ(s.GetCurrentPosition(), 12u);
  s.Close();
  EXPECT_EQ(s.Write(data, 5), 0u);
}

TEST(BinaryFraming, TextIsLengthThenBytes) {
  unsigned char buf[16];
  COutputMemoryStream out;
  ASSERT_TRUE(out.Open(buf, sizeof buf));
  ASSERT_TRUE(WriteStringToBinary(out, "abc"));
  ASSERT_EQ(out.GetCurrentPosition(), 7u);
  // The length takes four bytes, lowest first, and no terminating zero is stored, hence 4 + 3 = 7
  // bytes.
  EXPECT_EQ(Bytes({3, 0, 0, 0, 'a', 'b', 'c'}), std::vector<unsigned char>(buf, buf + 7));

  CInputMemoryStream in(buf, 7);
  std::string text;
  ASSERT_TRUE(ReadStringFromBinary(in, text));
  EXPECT_EQ(text, "abc");
  EXPECT_TRUE(in.IsEndOfStream());
}

TEST(BinaryFraming, IntegersAreLittleEndianAndRoundTrip) {
  for (int value : {0, 1, -1, 0x12345678, INT32_MIN, INT32_MAX}) {
    unsigned char buf[4];
    COutputMemoryStream out;
    ASSERT_TRUE(out.Open(buf, 4));
    ASSERT_TRUE(WriteIntToBinary(out, value));
    // The unsigned form keeps the shift below free of sign extension for negative values;
    // 0x12345678 must give 0x78 in buf[0] and 0x12 in buf[3].
    unsigned int u = static_cast<unsigned int>(value);
    EXPECT_EQ(buf[0], u & 0xFF);
    EXPECT_EQ(buf[3], u >> 24);
    CInputMemoryStream in(buf, 4);
    // 7 is not among the values written, so a read that reports success without storing anything
    // fails the comparison.
    int back = 7;
    ASSERT_TRUE(ReadIntFromBinary(in, back));
    EXPECT_EQ(back, value);
  }
  // A sink with room for three bytes cannot take an integer.
  unsigned char small[3];
  COutputMemoryStream out;
  ASSERT_TRUE(out.Open(small, 3));
  EXPECT_FALSE(WriteIntToBinary(out, 5));
}

TEST(BinaryFraming, ReadIntAtEndFailsWithoutReading) {
  std::vector<unsigned char> data = Bytes({1, 2, 3, 4, 9, 9});
  CInputMemoryStream in(data.data(), 6);
  int value = 0;
  ASSERT_TRUE(ReadIntFromBinary(in, value));
  EXPECT_FALSE(ReadIntFromBinary(in, value)) << "only two bytes left";
  // Reaches the end whatever the failed read did with the last two bytes, so the next read starts
  // with nothing left.
  in.Skip(10);
  long long at = in.GetCurrentPosition();
  value = 42;
  EXPECT_FALSE(ReadIntFromBinary(in, value));
  EXPECT_EQ(value, 42);
  EXPECT_EQ(in.GetCurrentPosition(), at);
}

TEST(BinaryFraming, BadTextsFailAndLeaveTheTextAlone) {
  struct Case {
    const char* name;
    std::vector<unsigned char> bytes;
  };
  // A zero length fails here only because nothing follows it; the same four bytes are a valid
  // empty text when more data comes after them. 0x80000000 is also the value that turns negative
  // if the length is handled as a signed 32-bit integer.
  const std::vector<Case> cases = {
      {"empty stream", {}},
      {"short length", Bytes({3, 0})},
      {"length 0 ending the stream", Bytes({0, 0, 0, 0})},
      {"length promising more than remains", Bytes({5, 0, 0, 0, 'a', 'b'})},
      {"length with nothing after it", Bytes({1, 0, 0, 0})},
      // A damaged length near 4 GiB must neither wrap the allocation nor allocate it.
      {"length 0xFFFFFFFF", Bytes({0xFF, 0xFF, 0xFF, 0xFF, 'a'})},
      {"length 0x80000000", Bytes({0, 0, 0, 0x80, 'a'})},
  };
  for (const Case& c : cases) {
    // For the empty case the size is 0 and data() may be null, so the stream has to cope with
    // both.
    CInputMemoryStream in(c.bytes.data(), static_cast<unsigned int>(c.bytes.size()));
    std::string text = "unchanged";
    EXPECT_FALSE(ReadStringFromBinary(in, text)) << c.name;
    EXPECT_EQ(text, "unchanged") << c.name;
  }
}

TEST(BinaryFraming, EmptyTextBeforeMoreDataAndTextsWithZeroBytes) {
  std::vector<unsigned char> data = Bytes({0, 0, 0, 0, 3, 0, 0, 0, 'a', 0, 'c'});
  CInputMemoryStream in(data.data(), static_cast<unsigned int>(data.size()));
  std::string text = "x";
  ASSERT_TRUE(ReadStringFromBinary(in, text));
  EXPECT_EQ(text, "");
  // All three payload bytes are consumed although only "a" is kept; otherwise the stream would not
  // stand at its end, and a following text would be read from the wrong place.
  ASSERT_TRUE(ReadStringFromBinary(in, text));
  EXPECT_EQ(text, "a") << "a text stops at its first zero byte";
  EXPECT_TRUE(in.IsEndOfStream());
}

TEST(BinaryFraming, LongTextRoundTripsThroughFiles) {
  ScopedTempDir dir;
  std::string text(200000, ' ');
  for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>('a' + i % 26);
  COutputFileStream out;
  ASSERT_TRUE(out.Open(dir.file("t.bin").c_str()));
  ASSERT_TRUE(WriteStringToBinary(out, text));
  // A second text shows that reading the long one stops exactly at its last byte.
  ASSERT_TRUE(WriteStringToBinary(out, "tail"));
  ASSERT_TRUE(out.Close());

  CInputFileStream in;
  ASSERT_TRUE(in.Open(dir.file("t.bin").c_str()));
  // The 12 extra bytes are two 4-byte lengths and the 4 bytes of "tail".
  EXPECT_EQ(in.GetFileSize(), static_cast<long long>(text.size() + 12));
  std::string back, tail;
  ASSERT_TRUE(ReadStringFromBinary(in, back));
  ASSERT_TRUE(ReadStringFromBinary(in, tail));
  EXPECT_EQ(back, text);
  EXPECT_EQ(tail, "tail");
  EXPECT_TRUE(in.IsEndOfStream());
}

TEST(FileStreams, PositionsSkipsAndRewind) {
  ScopedTempDir dir;
  std::vector<unsigned char> data = hftest::RandomBytes(100, 2);
  COutputFileStream out;
  ASSERT_TRUE(out.Open(dir.file("f.bin").c_str()));
  EXPECT_EQ(out.Write(data.data(), 100), 100u);
  EXPECT_EQ(out.GetCurrentPosition(), 100u);
  ASSERT_TRUE(out.Close());
  EXPECT_FALSE(out.Close()) << "nothing open any more";

  CInputFileStream in;
  ASSERT_TRUE(in.Open(dir.file("f.bin").c_str()));
  unsigned char buf[100];
  EXPECT_EQ(in.Skip(30), 30u);
  EXPECT_EQ(in.Read(buf, 10), 10u);
  EXPECT_EQ(0, std::memcmp(buf, data.data() + 30, 10));
  EXPECT_EQ(in.GetCurrentPosition(), 40);
  // Skipping past the end stops at the end rather than claiming bytes that are not there.
  EXPECT_EQ(in.Skip(1000), 60u);
  // 30 skipped, 10 read and the 60 that were left add up to the file's 100 bytes.
  EXPECT_EQ(in.GetCurrentPosition(), 100);
  EXPECT_TRUE(in.IsEndOfStream());
  EXPECT_EQ(in.Read(buf, 10), 0u);
  ASSERT_TRUE(in.Rewind());
  EXPECT_EQ(in.Read(buf, 100), 100u);
  EXPECT_EQ(0, std::memcmp(buf, data.data(), 100));

  in.Close();
  EXPECT_FALSE(in.IsOpened());
  EXPECT_EQ(in.Read(buf, 10), 0u);
  EXPECT_FALSE(in.Rewind());
}

TEST(FileStreams, OpenFailures) {
  ScopedTempDir dir;
  LogCapture log;
  CInputFileStream in;
  std::string missing = dir.file("missing.bin");
  EXPECT_FALSE(in.Open(missing.c_str()));
  // Has compares whole lines, so the wording and the full path must both match.
  EXPECT_TRUE(log.Has("[CInputFileStream] Failed to open: " + missing));

  COutputFileStream out;
  // The parent folders do not exist, and opening for output does not create them.
  EXPECT_FALSE(out.Open(dir.file("no/such/folder.bin").c_str()));
  const unsigned char b = 0;
  EXPECT_EQ(out.Write(&b, 1), 0u);
}

TEST(FileStreams, OutputTruncatesAnExistingFile) {
  ScopedTempDir dir;
  // The old content is longer than the two bytes written next, so any of it that survived would
  // show in the final comparison.
  hftest::WriteWholeFile(dir.file("f.bin"), hftest::RandomBytes(50, 3));
  COutputFileStream out;
  ASSERT_TRUE(out.Open(dir.file("f.bin").c_str()));
  const unsigned char b[2] = {7, 8};
  out.Write(b, 2);
  ASSERT_TRUE(out.Close());
  EXPECT_EQ(hftest::ReadWholeFile(dir.file("f.bin")), Bytes({7, 8}));
}
