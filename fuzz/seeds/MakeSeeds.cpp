// Writes the seeds of the fuzz targets whose files are keyed or salted (the container, the texture
// archive, the player ids, the common block) with the fuzzers' test key and test configuration,
// each with the mode byte its target expects. Run by hand after a format changes:
//   build/fuzz/fuzz/hf_fuzz_seeds fuzz/corpus
#include <zlib.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../FuzzSupport.h"
#include "data/CheckedFile.h"
#include "engine/base/Plist.h"
#include "engine/scene/Image.h"
#include "engine/scene/TextureArchive.h"
#include "server/CServerAPI.h"
#include "server/FormEncoding.h"

namespace {

std::string g_root;

// A failed write is reported but does not stop the run. The target's folder must already exist,
// since ofstream creates only the file.
bool Put(const std::string& target, const std::string& name, const std::string& bytes) {
  const std::string path = g_root + "/" + target + "/" + name;
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) std::fprintf(stderr, "cannot write %s\n", path.c_str());
  return static_cast<bool>(out);
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Puts a four-byte length, lowest byte first, before the text: "abc" becomes 03 00 00 00 61 62 63,
// and an empty text gives four zero bytes.
std::string Framed(const std::string& text) {
  std::string out(4, '\0');
  const unsigned int n = static_cast<unsigned int>(text.size());
  for (int i = 0; i < 4; ++i) out[static_cast<size_t>(i)] = static_cast<char>((n >> (8 * i)) & 0xff);
  return out + text;
}

std::string Deflated(const std::string& bytes) {
  // compressBound gives room for the worst case; compress then overwrites size with the length it
  // really used, and the resize cuts the string to that.
  uLongf size = compressBound(static_cast<uLong>(bytes.size()));
  std::string out(size, '\0');
  compress(reinterpret_cast<Bytef*>(&out[0]), &size, reinterpret_cast<const Bytef*>(bytes.data()),
           static_cast<uLong>(bytes.size()));
  out.resize(size);
  return out;
}

engine::ValueMap SampleRecord() {
  engine::ValueMap nested;
  nested["level"] = 3;
  nested["ratio"] = 0.25;
  nested["name"] = "pemain";
  engine::ValueVector list{engine::Value(1), engine::Value("dua"), engine::Value(true), engine::Value(nested)};
  engine::ValueMap root;
  root["coin"] = 120;
  root["heart"] = 5;
  root["sound"] = false;
  root["best"] = 1234.5;
  root["results"] = list;
  root["profile"] = nested;
  return root;
}

// Writes a sealed file with the game's own writer, reads it back, deletes it and cuts seeds from
// its bytes. If that write fails, the binary_framing seeds are skipped too.
void ContainerSeeds() {
  const std::string path = g_root + "/container/.dat1.bin.tmp";
  if (!WriteCheckedValueMapFile(path, hffuzz::TestKey(), SampleRecord())) return;
  const std::string file = ReadAll(path);
  std::remove(path.c_str());
  // Mode bytes: chunk 256 as the game reads, either as found or to be sealed by the target.
  Put("container", "dat1-test-key.bin", std::string(1, '\xfe') + file);
  // The target appends a tag of its own when the mode byte is odd, so the 32-byte one at the end
  // comes off first; otherwise it would be sealed in as data.
  Put("container", "dat1-to-seal.bin", std::string(1, '\xff') + file.substr(0, file.size() - 32));
  // 0x07 is odd, so the target seals this, and it reads in steps of 33 + (7 >> 1) = 36 bytes, just
  // above the tag's 32.
  Put("container", "small-chunk-to-seal.bin", std::string(1, '\x07') + Deflated(Framed("<plist/>")));
  Put("binary_framing", "framed-plist.bin", Framed(engine::plistTextFromValueMap(SampleRecord())));
  Put("binary_framing", "deflated-framed.bin", Deflated(Framed("abc") + Framed("")));
}

void ArchiveSeeds() {
  using engine::TextureArchive;
  engine::Image image;
  std::vector<uint8_t> pixels(4 * 4 * 4);
  // As 37 is odd, the 64 values stay distinct modulo 256, so a swapped pixel or channel changes
  // the image.
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i * 37);
  if (!image.initWithRawData(std::move(pixels), 4, 4)) return;
  std::vector<uint8_t> raw, png, unkeyed;
  TextureArchive::encode(image, hffuzz::TestKey(), TextureArchive::Payload::RawRGBA8, raw);
  TextureArchive::encode(image, hffuzz::TestKey(), TextureArchive::Payload::PNG, png);
  TextureArchive::encode(image, {}, TextureArchive::Payload::RawRGBA8, unkeyed);
  Put("texture_archive", "raw-test-key.ccz", std::string(1, '\0') + std::string(raw.begin(), raw.end()));
  // For an odd mode byte the target rewrites the length field and appends a fresh tag, so the
  // encoder's is dropped.
  Put("texture_archive", "png-to-seal.ccz",
      std::string(1, '\1') + std::string(png.begin(), png.end() - TextureArchive::kTagSize));
  Put("texture_archive", "raw-unkeyed.ccz", std::string(1, '\0') + std::string(unkeyed.begin(), unkeyed.end()));
}

void PlayerIdSeeds() {
  const hashidsxx::Hashids coder = CServerAPI::CreatePlayerIdCoder();
  // Has to match the salt of the hashids target's second coder, or plain-list would not decode
  // there as intended.
  const hashidsxx::Hashids plain("fuzz salt");
  Put("hashids", "player-1", coder.encode(std::vector<uint64_t>{1}));
  Put("hashids", "player-123456", coder.encode(std::vector<uint64_t>{123456}));
  Put("hashids", "plain-list", plain.encode(std::vector<uint64_t>{7, 0, 99999999999ull}));

  // The common block target composes the block itself for odd mode bytes; the even seed carries
  // one composed here, for player 5.
  const int playerId = 5;
  const std::string hid = coder.encode(&playerId, &playerId + 1);
  std::string block;
  // The block is composed over the address without the id text, which joins only the path below,
  // just as the target does it.
  CServerAPI::ComposeRequiredParam(block, "http://127.0.0.1:8710/v1/user/login/", playerId, 1700000000);
  AppendFormPair(block, "fb_uid", "10001");
  Put("common_block", "login-composed", std::string(1, '\0') + "127.0.0.1:8710\n/v1/user/login/" + hid + "\n" + block);
  // 0x0b is odd and 0x0b >> 1 is 5, so the target composes the block for player 5, adds that id to
  // the path and joins this body on with "&".
  Put("common_block", "update-item-after-block",
      std::string(1, '\x0b') + "127.0.0.1:8710\n/v1/user/update-item/\nupdate_type=coin&update_value=10&category_id=3");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s CORPUS_FOLDER\n", argv[0]);
    return 2;
  }
  g_root = argv[1];
  hffuzz::QuietLogs();
  // Comes before PlayerIdSeeds, whose coder takes its salt from this configuration.
  hffuzz::LoadTestConfig();
  ContainerSeeds();
  ArchiveSeeds();
  PlayerIdSeeds();
  return 0;
}
