// Costs of the record and its files: the save and the load of a record that has played every pack,
// the packaged pack catalogue and word files, the hashes and the checked container they sit in.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/CAppData.h"
#include "data/CAppDataAccessHelper.h"
#include "data/CBuildConfig.h"
#include "data/CCommonUserData.h"
#include "data/CHmacSha256.h"
#include "data/CSha256.h"
#include "data/CheckedFile.h"
#include "engine/platform/FileUtils.h"
#include "tests/support/ScopedTempDir.h"

namespace {

// The application data as the game sets it up at start, over the packaged packs of the build and
// a fresh writable folder.
class AppSetup {
 public:
  AppSetup() {
    CBuildConfig::Get().EnsureLoaded();
    engine::FileUtils* files = engine::FileUtils::getInstance();
    files->setDefaultResourceRootPath(std::string(HF_BUILT_ASSETS_DIR) + "/");
    files->setWritablePath(m_cDir.path() + "/files");
    m_pcApp = std::make_unique<CAppData>();
    m_pcApp->Establish();
    CAppDataAccessHelper::Establish(nullptr, m_pcApp.get());
  }
  ~AppSetup() {
    CAppDataAccessHelper::Clear();
    m_pcApp.reset();
    engine::FileUtils::destroyInstance();
  }
  CCommonUserData& record() { return m_pcApp->m_cUserData.m_cCommonUserData; }
  std::string writable() const { return m_pcApp->GetWritablePath(); }

 private:
  ScopedTempDir m_cDir;
  std::unique_ptr<CAppData> m_pcApp;
};

// Every pack of the catalogue and every default one played, with stars and a score each.
void PlayEveryPack(CCommonUserData& record) {
  record.LoadCategoryList();
  std::vector<int> packs;
  for (int n = 1; n <= PAKET_SOAL_DEFAULT_COUNT; ++n) packs.push_back(n);
  for (const auto& entry : record.m_mCategoryList) packs.push_back(std::atoi(entry.first.c_str()));
  for (int n : packs) {
    record.PaketSoalStarSet(n, 1 + n % 3);
    record.PaketSoalScoreSet(n, 1000 + 37 * n);
  }
  record.ModifyPlayerCoin(12345);
  record.SetPlayerLevel(17);
}

void BM_SaveData(benchmark::State& state) {
  AppSetup app;
  PlayEveryPack(app.record());
  for (auto _ : state) app.record().SaveData();
  std::error_code ignored;
  state.counters["file_bytes"] = static_cast<double>(std::filesystem::file_size(app.writable() + "dat1.bin", ignored));
}
BENCHMARK(BM_SaveData)->UseRealTime()->Unit(benchmark::kMicrosecond);

// The floor under any durable save on this disk: a file of a save's size (about 1 KiB) written,
// flushed and renamed into place, and its folder flushed, with no record or container work.
void BM_DurableWriteFloor(benchmark::State& state) {
  ScopedTempDir dir;
  const std::string path = dir.file("floor.bin");
  const std::string temporary = path + ".tmp";
  const std::string bytes(static_cast<size_t>(state.range(0)), 'x');
  for (auto _ : state) {
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) || ::fsync(fd) != 0) {
      if (fd >= 0) ::close(fd);
      state.SkipWithError("cannot write the scratch file");
      break;
    }
    ::close(fd);
    std::rename(temporary.c_str(), path.c_str());
    int folder = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
      ::fsync(folder);
      ::close(folder);
    }
  }
}
BENCHMARK(BM_DurableWriteFloor)->Arg(1 << 10)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_LoadData(benchmark::State& state) {
  AppSetup app;
  PlayEveryPack(app.record());
  app.record().SaveData();
  for (auto _ : state) app.record().LoadData();
}
BENCHMARK(BM_LoadData)->Unit(benchmark::kMicrosecond);

void BM_LoadCategoryList(benchmark::State& state) {
  AppSetup app;
  for (auto _ : state) {
    if (!app.record().LoadCategoryList()) {
      state.SkipWithError("no packaged category list (build the hf_packs target)");
      break;
    }
  }
  state.counters["packs"] = static_cast<double>(app.record().m_mCategoryList.size());
}
BENCHMARK(BM_LoadCategoryList)->Unit(benchmark::kMicrosecond);

// The word files of every packaged pack, read one after the other as rounds would.
void BM_LoadWordsAllPacks(benchmark::State& state) {
  AppSetup app;
  app.record().LoadCategoryList();
  std::vector<int> packs;
  for (const auto& entry : app.record().m_mCategoryList) packs.push_back(std::atoi(entry.first.c_str()));
  if (packs.empty()) {
    state.SkipWithError("no packaged category list (build the hf_packs target)");
    return;
  }
  size_t words = 0;
  for (auto _ : state) {
    words = 0;
    for (int id : packs) {
      std::vector<std::string> list;
      app.record().LoadWords(list, CCommonUserData::CategoryDetailFileName(id));
      words += list.size();
    }
    benchmark::DoNotOptimize(words);
  }
  state.counters["packs"] = static_cast<double>(packs.size());
  state.counters["words"] = static_cast<double>(words);
  state.counters["per_pack_us"] = benchmark::Counter(
      static_cast<double>(packs.size()) * state.iterations() * 1e-6,
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_LoadWordsAllPacks)->Unit(benchmark::kMicrosecond);

std::vector<unsigned char> Payload(size_t size) {
  std::vector<unsigned char> data(size);
  for (size_t i = 0; i < size; ++i) data[i] = static_cast<unsigned char>((i * 131 + (i >> 7)) & 0xff);
  return data;
}

void HashPayload(benchmark::State& state) {
  const std::vector<unsigned char> data = Payload(static_cast<size_t>(state.range(0)));
  unsigned char digest[CSha256::DIGEST_SIZE];
  for (auto _ : state) {
    CSha256 sha;
    sha.Update(data.data(), static_cast<unsigned int>(data.size()));
    sha.End(digest);
    benchmark::DoNotOptimize(digest);
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_Sha256(benchmark::State& state) {
  HashPayload(state);
  state.SetLabel(CSha256::IsAccelerated() ? "sha-ni" : "portable");
}
BENCHMARK(BM_Sha256)->Arg(64 << 10)->Arg(1 << 20);

// The portable rounds alone: what a CPU without the SHA instructions gets.
void BM_Sha256Portable(benchmark::State& state) {
  const bool was = CSha256::IsAccelerated();
  CSha256::SetAccelerated(false);
  HashPayload(state);
  CSha256::SetAccelerated(was);
}
BENCHMARK(BM_Sha256Portable)->Arg(1 << 20);

void BM_HmacSha256(benchmark::State& state) {
  const std::vector<unsigned char> data = Payload(static_cast<size_t>(state.range(0)));
  const std::vector<unsigned char> key = Payload(32);
  unsigned char tag[CHmacSha256::TAG_SIZE];
  for (auto _ : state) {
    CHmacSha256 hmac;
    hmac.Begin(key.data(), static_cast<unsigned int>(key.size()));
    hmac.Update(data.data(), static_cast<unsigned int>(data.size()));
    hmac.End(tag);
    benchmark::DoNotOptimize(tag);
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_HmacSha256)->Arg(64)->Arg(64 << 10)->Arg(1 << 20);

// A text of 64 KiB shaped like a property list, so the compressor sees what it sees in a save.
std::string ContainerText() {
  std::string text;
  int n = 0;
  while (text.size() < (64u << 10)) {
    text += "<key>" + std::to_string(n) + "</key><dict><key>score</key><integer>" +
            std::to_string(n * 7919 % 100003) + "</integer></dict>\n";
    ++n;
  }
  text.resize(64u << 10);
  return text;
}

void BM_ContainerWrite64K(benchmark::State& state) {
  ScopedTempDir dir;
  const std::string path = dir.path() + "/payload.bin";
  const std::string text = ContainerText();
  const std::vector<unsigned char> key = Payload(32);
  for (auto _ : state) {
    if (!WriteCheckedTextFile(path, key, text)) {
      state.SkipWithError("write failed");
      break;
    }
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
  state.counters["file_bytes"] = static_cast<double>(std::filesystem::file_size(path));
}
BENCHMARK(BM_ContainerWrite64K)->Unit(benchmark::kMicrosecond);

void BM_ContainerCheck64K(benchmark::State& state) {
  ScopedTempDir dir;
  const std::string path = dir.path() + "/payload.bin";
  const std::string text = ContainerText();
  const std::vector<unsigned char> key = Payload(32);
  WriteCheckedTextFile(path, key, text);
  std::string back;
  for (auto _ : state) {
    back.clear();
    if (!ReadCheckedTextFile(path, key, back) || back.size() != text.size()) {
      state.SkipWithError("check failed");
      break;
    }
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ContainerCheck64K)->Unit(benchmark::kMicrosecond);

}  // namespace
