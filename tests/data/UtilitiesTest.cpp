/*
 * Checks the rounding, formatting, hashing, clock, download-age and directory helpers against
 * tables of inputs and against real files. Tests that touch the disk or need a fixed time share a
 * fixture that owns a temporary folder and replaces the time source behind GetCurrentDateTime.
 * That source lives outside the fixture, so teardown puts the real clock back after each such
 * test. Expected ages and directory modes are worked out from the times and the umask the test
 * itself sets or reads.
 */
#include "data/Utilities.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "engine/platform/FileUtils.h"
#include "tests/support/ScopedTempDir.h"

namespace {

class UtilitiesWithTempDir : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(m_dir.valid()); }
  void TearDown() override { SetCurrentDateTimeSource(nullptr); }
  void SetNow(int now) {
    // The time is captured by value because the function object is called long after SetNow has
    // returned.
    SetCurrentDateTimeSource([now] { return now; });
  }
  ScopedTempDir m_dir;
};

TEST_F(UtilitiesWithTempDir, TheClockCanBeReplacedAndRestored) {
  SetNow(1234);
  EXPECT_EQ(GetCurrentDateTime(), 1234);
  SetCurrentDateTimeSource(nullptr);
  // Two seconds of tolerance cover a tick of the clock between the two readings.
  EXPECT_NEAR(GetCurrentDateTime(), static_cast<double>(std::time(nullptr)), 2.0);
}

TEST(Utilities, MyRoundGoesHalfAwayFromZero) {
  const std::pair<float, float> cases[] = {{2.5f, 3.0f}, {-2.5f, -3.0f}, {2.4f, 2.0f}, {-2.6f, -3.0f}, {0.0f, 0.0f}};
  for (const auto& [x, expected] : cases) EXPECT_EQ(MyRound(x), expected) << x;
  const float negativeZero = MyRound(-0.4f);
  EXPECT_EQ(negativeZero, 0.0f);
  // -0.0f compares equal to 0.0f, so only the sign bit shows that -0.4 rounds to negative zero.
  EXPECT_TRUE(std::signbit(negativeZero));
}

TEST(Utilities, NumberFormatGroupsThousands) {
  // Negative numbers give an empty text, and INT_MIN is included because it has no positive
  // counterpart in an int.
  const std::pair<int, const char*> cases[] = {
      {0, "0"},         {999, "999"},          {1000, "1,000"},   {100000, "100,000"},
      {1234567, "1,234,567"}, {INT_MAX, "2,147,483,647"}, {-5, ""}, {INT_MIN, ""},
  };
  for (const auto& [n, expected] : cases) EXPECT_EQ(NumberFormat(n), expected) << n;
}

TEST(Utilities, TimeToStringDropsWholeHours) {
  // 3700 seconds are 1 h 1 min 40 s; the hour is dropped and "1:40" remains. Seconds are padded to
  // two digits, minutes are not.
  const std::pair<int, const char*> cases[] = {{2100, "35:00"}, {59, "0:59"}, {3700, "1:40"}, {0, "0:00"}, {3600, "0:00"}};
  for (const auto& [seconds, expected] : cases) EXPECT_EQ(TimeToStringMMSS(seconds), expected) << seconds;
}

TEST(Utilities, HashIsStableWithinARunAndSensitiveToEveryByte) {
  unsigned char a[GET_HASH_LENGTH], b[GET_HASH_LENGTH], c[GET_HASH_LENGTH], d[GET_HASH_LENGTH];
  int32_t score[2] = {150, 7};
  GetHash(score, sizeof score, a);
  GetHash(score, sizeof score, b);
  EXPECT_EQ(std::memcmp(a, b, GET_HASH_LENGTH), 0);
  score[1] = 6;
  GetHash(score, sizeof score, c);
  EXPECT_NE(std::memcmp(a, c, GET_HASH_LENGTH), 0);
  // score[0] still holds 150, so d covers the first four of the eight bytes that c covered.
  GetHash(score, sizeof score[0], d);  // a prefix is not the same data
  EXPECT_NE(std::memcmp(c, d, GET_HASH_LENGTH), 0);
  GetHash(nullptr, 0, d);  // empty data is allowed
}

TEST_F(UtilitiesWithTempDir, NeedToDownloadFileFollowsTheAgeOfTheFile) {
  const int now = 1766448000;
  SetNow(now);
  const std::string path = m_dir.file("category_detail_7.bin");
  std::ofstream(path) << "x";
  auto dateFile = [&](long modified) {
    utimbuf times{modified, modified};
    ASSERT_EQ(::utime(path.c_str(), &times), 0);
  };

  EXPECT_TRUE(NeedToDownloadFile(m_dir.file("missing.bin"), 259200));
  EXPECT_TRUE(NeedToDownloadFile(m_dir.file("missing.bin"), -1));

  dateFile(now - 60);
  EXPECT_FALSE(NeedToDownloadFile(path, 259200));
  // A limit of -1 turns the age check off: the file is 60 seconds old and still counts as fresh,
  // while a missing file is wanted even then.
  EXPECT_FALSE(NeedToDownloadFile(path, -1));
  EXPECT_TRUE(NeedToDownloadFile(path, 59));

  dateFile(now - 259200);
  EXPECT_FALSE(NeedToDownloadFile(path, 259200));  // exactly at the limit is still fresh
  dateFile(now - 259201);
  EXPECT_TRUE(NeedToDownloadFile(path, 259200));

  dateFile(now + 2 * 86400);  // a clock moved back makes the file look as if from the future
  // The file is dated 172800 seconds ahead. That distance counts like an age: it is over 3600 but
  // within 259200.
  EXPECT_TRUE(NeedToDownloadFile(path, 3600));
  EXPECT_FALSE(NeedToDownloadFile(path, 259200));
}

TEST_F(UtilitiesWithTempDir, MakeDirectoryCreatesOneLevelWithGroupAccess) {
  const std::string existing = m_dir.path();
  EXPECT_TRUE(MakeDirectory(existing.c_str()));

  const std::string fresh = m_dir.file("fresh");
  // The umask can only be read by setting it, so it is set to 0 and put back at once.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ASSERT_TRUE(MakeDirectory(fresh.c_str()));
  struct stat st;
  ASSERT_EQ(::stat(fresh.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0700u & ~mask);

  EXPECT_FALSE(MakeDirectory(m_dir.file("no/parent").c_str()));
}

TEST_F(UtilitiesWithTempDir, MakeDirectoryRecursiveCreatesMissingParentsAndRestoresTheText) {
  std::string text = m_dir.file("a/b/c/");
  std::vector<char> buffer(text.begin(), text.end());
  // The range copied from the string leaves out its terminator, which the char* overload needs.
  buffer.push_back('\0');
  ASSERT_TRUE(MakeDirectoryRecursive(buffer.data()));
  EXPECT_STREQ(buffer.data(), text.c_str());
  EXPECT_TRUE(std::filesystem::is_directory(m_dir.file("a/b/c")));

  // Already there: true, nothing new.
  EXPECT_TRUE(MakeDirectoryRecursive(m_dir.file("a/b")));
  // The one entry is "c" from the first call.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_dir.file("a/b")), {}), 1);

  // A regular file in the way cannot become a directory.
  std::ofstream(m_dir.file("plain")) << "x";
  EXPECT_FALSE(MakeDirectoryRecursive(m_dir.file("plain/sub/dir")));
}

TEST(Utilities, UpOneDirectoryKeepsTheSeparatorBeforeTheLastComponent) {
  const std::pair<const char*, const char*> cases[] = {
      {"/data/app/files/", "/data/app/"},
      {"/x/y/files", "/x/y/"},
      {"C:\\games\\hurufall\\files\\", "C:\\games\\hurufall\\"},
      {"/files/", "/files/"},  // the first character is never looked at
      {"files", "files"},
      {"a/", "a/"},
      {"/", "/"},
      {"", ""},
  };
  for (const auto& [path, expected] : cases) {
    EXPECT_EQ(UpOneDirectory(std::string(path)), expected) << path;
    // The extra byte copies the terminator; this overload shortens the text in place. "/x/y/files"
    // is cut after the slash at index 4, giving "/x/y/".
    std::vector<char> buffer(path, path + std::strlen(path) + 1);
    UpOneDirectory(buffer.data());
    EXPECT_STREQ(buffer.data(), expected) << path;
  }
  EXPECT_EQ(UpOneDirectory(std::string("/data/app/files/")) + "cache/", "/data/app/cache/");
}

}  // namespace
