// Whole checked files: round trips, and the old file surviving every failed write.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <string>
#include <vector>

#include "StreamTestHelpers.h"
#include "tests/support/ScopedTempDir.h"
#include "data/CheckedFile.h"


using Bytes = std::vector<unsigned char>;

namespace {
const Bytes kKey = hftest::RandomBytes(32, 200);
const Bytes kOtherKey = hftest::RandomBytes(32, 201);

// Mixes an integer, a boolean, a string, a float and nested maps, so a round trip covers them
// together. The name holds characters that XML text has to escape. entries sets the size of the
// nested map, keyed "0", "1" and so on.
engine::ValueMap SampleMap(int entries) {
  engine::ValueMap map;
  map["PlayerCoin"] = 120;
  map["SettingBGM"] = true;
  map["PlayerFacebookName"] = "Budi <&> \"Santoso\"";
  map["Timer"] = 1.5f;
  engine::ValueMap nested;
  for (int i = 0; i < entries; ++i) nested[std::to_string(i)] = engine::ValueMap{{"Score", i}};
  map["PaketSoal"] = nested;
  return map;
}
}  // namespace

TEST(CheckedFile, TextAndMapRoundTrip) {
  ScopedTempDir dir;
  std::string path = dir.file("a.bin");
  ASSERT_TRUE(WriteCheckedTextFile(path, kKey, "halo dunia"));
  std::string text;
  ASSERT_TRUE(ReadCheckedTextFile(path, kKey, text));
  EXPECT_EQ(text, "halo dunia");

  engine::ValueMap map = SampleMap(39);
  // Goes to the same path as the text above, so replacing an existing file is exercised as well.
  ASSERT_TRUE(WriteCheckedValueMapFile(path, kKey, map));
  engine::ValueMap back;
  ASSERT_TRUE(ReadCheckedValueMapFile(path, kKey, back));
  EXPECT_EQ(back["PlayerCoin"], engine::Value(120));
  EXPECT_EQ(back["PlayerFacebookName"].asString(), "Budi <&> \"Santoso\"");
  EXPECT_EQ(back["PaketSoal"].asValueMap().size(), 39u);
  EXPECT_FLOAT_EQ(back["Timer"].asFloat(), 1.5f);
  // A single entry also means that the two writes left no helper file behind.
  EXPECT_EQ(hftest::FolderEntries(dir.path()), std::vector<std::string>{"a.bin"});
}

TEST(CheckedFile, FailedReadsLeaveTheOutputAlone) {
  ScopedTempDir dir;
  engine::setLogQuiet(true);
  std::string path = dir.file("a.bin");
  std::string text = "keep";
  EXPECT_FALSE(ReadCheckedTextFile(path, kKey, text)) << "missing";
  // A container with a good tag whose text is no property list: reading it as a map gets past the
  // check and has to fail at parsing, with the caller's map still intact.
  ASSERT_TRUE(WriteCheckedTextFile(path, kKey, "not a plist"));
  EXPECT_FALSE(ReadCheckedTextFile(path, kOtherKey, text)) << "wrong key";
  EXPECT_EQ(text, "keep");
  engine::ValueMap map{{"x", 1}};
  EXPECT_FALSE(ReadCheckedValueMapFile(path, kKey, map)) << "not a property list";
  EXPECT_EQ(map.size(), 1u);
  engine::setLogQuiet(false);
}

TEST(CheckedFile, WriteFailingHalfwayKeepsTheOldFile) {
  // A file-size limit makes the write fail part of the way through, as a full disk would.
  ScopedTempDir dir;
  std::string path = dir.file("dat.bin");
  ASSERT_TRUE(WriteCheckedValueMapFile(path, kKey, SampleMap(3)));
  const Bytes before = hftest::ReadWholeFile(path);
  // The size limit and the signal setting belong to the whole process, so they are applied in a
  // child. It returns 1 if the write claimed success.
  int status = hftest::RunInChild([&] {
    engine::setLogQuiet(true);
    // The default action of SIGXFSZ ends the process; ignored, the write past the limit fails with
    // an error that the code under test can report.
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit{2000, 2000};
    setrlimit(RLIMIT_FSIZE, &limit);
    // Random letters hardly compress, so this is far beyond the limit.
    Bytes noise = hftest::RandomBytes(50000, 7);
    std::string letters;
    // 26 letters carry about 4.7 bits each, so 50000 of them need some 29000 bytes however well
    // they are packed.
    for (unsigned char b : noise) letters += static_cast<char>('a' + b % 26);
    engine::ValueMap big = SampleMap(3);
    big["Noise"] = letters;
    return WriteCheckedValueMapFile(path, kKey, big) ? 1 : 0;
  });
  EXPECT_EQ(status, 0) << "the write must report its failure";
  EXPECT_EQ(hftest::ReadWholeFile(path), before);
  // The failed write must not leave a partial file beside the old one either.
  EXPECT_EQ(hftest::FolderEntries(dir.path()), std::vector<std::string>{"dat.bin"});
}
