/*
 * Computes SHA-256 over data that arrives in pieces of varying size. Update gathers odd bytes in a
 * 64-byte block and passes whole blocks to AddChunks, which picks one of three compression
 * routines to suit the CPU; End pads, compresses what is left and writes the digest. The routines
 * all take and leave the state as the words a to h in order, so they can be exchanged between
 * blocks. The flag that selects the SHA instructions is shared by all CSha256 objects.
 */
#include "data/CSha256.h"

#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <immintrin.h>
#define HF_SHA256_X86 1
#endif

namespace {

const uint32_t kRound[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

const uint32_t kInitial[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                              0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};

// n must be 1 to 31: with 0 the left shift would be by 32, which is undefined.
inline uint32_t Rotr(uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

// Builds the word from single bytes, so neither alignment nor the host's byte order matters: 61 62
// 63 80 gives 0x61626380.
inline uint32_t LoadBigEndian(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
         static_cast<uint32_t>(p[2]) << 8 | static_cast<uint32_t>(p[3]);
}

// Portable rounds: the 16-word schedule window lives in locals and every round is spelled out
// by the macros below, so the compiler keeps the working variables in registers.
inline __attribute__((always_inline)) void CompressRounds(uint32_t* state, const unsigned char* p, unsigned int blocks) {
  while (blocks-- > 0) {
    uint32_t w[16];
    for (int i = 0; i < 16; ++i) w[i] = LoadBigEndian(p + 4 * i);
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    uint32_t e = state[4], f = state[5], g = state[6], h = state[7];
    // The first round has no earlier a ^ b to inherit, so the carry is seeded here.
    uint32_t bc = b ^ c;

// The nested forms need no copies of x on CPUs whose rotates overwrite their operand.
#define HF_S0(x) Rotr(Rotr(Rotr(x, 9) ^ (x), 11) ^ (x), 2)
// Nested rotations add up: 14 + 5 + 6 = 25, 5 + 6 = 11 and 6 are the three rotations of x that get
// XORed.
#define HF_S1(x) Rotr(Rotr(Rotr(x, 14) ^ (x), 5) ^ (x), 6)
#define HF_G0(x) (Rotr(Rotr(x, 11) ^ (x), 7) ^ ((x) >> 3))
#define HF_G1(x) (Rotr(Rotr(x, 2) ^ (x), 17) ^ ((x) >> 10))
#define HF_CH(x, y, z) (((x) & ((y) ^ (z))) ^ (z))
// Majority as b ^ ((a ^ b) & (b ^ c)): this round's a ^ b is the next round's b ^ c, so it is
// carried over in bc instead of being computed twice.
#define HF_ROUND(a, b, c, d, e, f, g, h, k, wi)                   \
  do {                                                           \
    uint32_t t1 = (h) + HF_S1(e) + HF_CH(e, f, g) + (k) + (wi);  \
    uint32_t ab = (a) ^ (b);                                     \
    uint32_t t2 = HF_S0(a) + ((b) ^ (ab & bc));                  \
    bc = ab;                                                     \
    (d) += t1;                                                   \
    (h) = t1 + t2;                                               \
  } while (0)
// Extends the schedule in place: w[i & 15] still holds word i - 16 when the sum is added. For i =
// 16 that is w[0] += G1(w[14]) + w[9] + G0(w[1]). It has a side effect, so HF_ROUND must use its
// wi argument exactly once and the rounds must run in order.
#define HF_SCHEDULE(i) \
  (w[(i)&15] += HF_G1(w[((i) - 2) & 15]) + w[((i) - 7) & 15] + HF_G0(w[((i) - 15) & 15]))
// Rotates the names instead of moving the values; after eight rounds each name is back in its own
// place, so the blocks of eight can simply follow each other.
#define HF_EIGHT(i, W)                                         \
  HF_ROUND(a, b, c, d, e, f, g, h, kRound[(i) + 0], W((i) + 0)); \
  HF_ROUND(h, a, b, c, d, e, f, g, kRound[(i) + 1], W((i) + 1)); \
  HF_ROUND(g, h, a, b, c, d, e, f, kRound[(i) + 2], W((i) + 2)); \
  HF_ROUND(f, g, h, a, b, c, d, e, kRound[(i) + 3], W((i) + 3)); \
  HF_ROUND(e, f, g, h, a, b, c, d, kRound[(i) + 4], W((i) + 4)); \
  HF_ROUND(d, e, f, g, h, a, b, c, kRound[(i) + 5], W((i) + 5)); \
  HF_ROUND(c, d, e, f, g, h, a, b, kRound[(i) + 6], W((i) + 6)); \
  HF_ROUND(b, c, d, e, f, g, h, a, kRound[(i) + 7], W((i) + 7))
#define HF_WORD(i) w[i]

    HF_EIGHT(0, HF_WORD);
    HF_EIGHT(8, HF_WORD);
    HF_EIGHT(16, HF_SCHEDULE);
    HF_EIGHT(24, HF_SCHEDULE);
    HF_EIGHT(32, HF_SCHEDULE);
    HF_EIGHT(40, HF_SCHEDULE);
    HF_EIGHT(48, HF_SCHEDULE);
    HF_EIGHT(56, HF_SCHEDULE);

#undef HF_WORD
#undef HF_EIGHT
#undef HF_SCHEDULE
#undef HF_ROUND
#undef HF_CH
#undef HF_G1
#undef HF_G0
#undef HF_S1
#undef HF_S0

    // The block's result is added to the state it started from, and the next block reads that sum
    // as its start.
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    state[4] += e;
    state[5] += f;
    state[6] += g;
    state[7] += h;
    p += 64;
  }
}

// The forced inlining compiles the rounds anew inside each wrapper, here for the baseline
// instruction set.
void CompressPortable(uint32_t* state, const unsigned char* p, unsigned int blocks) {
  CompressRounds(state, p, blocks);
}

#ifdef HF_SHA256_X86
// The same rounds built for CPUs with BMI2, whose rorx rotates without overwriting its operand.
__attribute__((target("bmi2"))) void CompressPortableBmi2(uint32_t* state, const unsigned char* p,
                                                          unsigned int blocks) {
  CompressRounds(state, p, blocks);
}

bool CpuHasBmi2() {
  unsigned int a, b, c, d;
  return __get_cpuid_count(7, 0, &a, &b, &c, &d) && (b & bit_BMI2) != 0;
}

// All three features are needed, since the routine below is built for them. The SSE bits are taken
// out of c before the second query overwrites it.
bool CpuHasShaExtensions() {
  unsigned int a, b, c, d;
  if (!__get_cpuid(1, &a, &b, &c, &d)) return false;
  const bool ssse3 = (c & bit_SSSE3) != 0, sse41 = (c & bit_SSE4_1) != 0;
  if (!__get_cpuid_count(7, 0, &a, &b, &c, &d)) return false;
  return ssse3 && sse41 && (b & bit_SHA) != 0;
}

// The SHA extensions keep the state as two vectors, ABEF and CDGH, and run two rounds per
// sha256rnds2. Message words are kept four to a vector, M[g % 4] holding words 4g..4g+3.
__attribute__((target("sha,sse4.1,ssse3"))) void CompressShaExtensions(
    uint32_t* state, const unsigned char* p, unsigned int blocks) {
  // Reverses the bytes within each 32-bit word, as the message is big-endian and the vectors are
  // not.
  const __m128i byteSwap = _mm_set_epi64x(0x0c0d0e0f08090a0bULL, 0x0405060700010203ULL);
  __m128i dcba = _mm_loadu_si128(reinterpret_cast<const __m128i*>(state));
  __m128i hgfe = _mm_loadu_si128(reinterpret_cast<const __m128i*>(state + 4));
  // Vector names list the highest word first. Swapping pairs and reversing lines the halves up so
  // that the last two steps can join ab with ef and cd with gh.
  __m128i cdab = _mm_shuffle_epi32(dcba, 0xB1);
  __m128i efgh = _mm_shuffle_epi32(hgfe, 0x1B);
  __m128i abef = _mm_alignr_epi8(cdab, efgh, 8);
  __m128i cdgh = _mm_blend_epi16(efgh, cdab, 0xF0);

  while (blocks-- > 0) {
    const __m128i abefSaved = abef, cdghSaved = cdgh;
    __m128i m[4];
#pragma GCC unroll 16
    for (int g = 0; g < 16; ++g) {
      // Only the first four groups read the message; later ones find their words already finished
      // by the pass before.
      if (g < 4) {
        m[g] = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * g)),
                                byteSwap);
      }
      __m128i k = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kRound + 4 * g));
      __m128i msg = _mm_add_epi32(m[g & 3], k);
      // Two rounds turn the old ABEF into the new CDGH, so only one vector is computed and the two
      // variables trade roles. The second call below trades them back.
      cdgh = _mm_sha256rnds2_epu32(cdgh, abef, msg);
      if (g >= 3 && g <= 14) {
        // Finish words 4(g+1)..4(g+1)+3 of the schedule.
        __m128i next = _mm_add_epi32(m[(g + 1) & 3], _mm_alignr_epi8(m[g & 3], m[(g - 1) & 3], 4));
        // The slot already holds words t-16 plus the G0 terms from the msg1 step two passes
        // earlier, and next adds words t-7 (9 to 12 for words 16 to 19 at g = 3). This step adds
        // the G1 terms.
        m[(g + 1) & 3] = _mm_sha256msg2_epu32(next, m[g & 3]);
      }
      // The instruction takes its two words from the low half, so the upper two are moved down.
      abef = _mm_sha256rnds2_epu32(abef, cdgh, _mm_shuffle_epi32(msg, 0x0E));
      // Must come after the schedule step above, which still needs the unchanged words of this
      // slot. The result is used two passes later, hence 1 to 12 here against 3 to 14 there.
      if (g >= 1 && g <= 12) m[(g - 1) & 3] = _mm_sha256msg1_epu32(m[(g - 1) & 3], m[g & 3]);
    }
    abef = _mm_add_epi32(abef, abefSaved);
    cdgh = _mm_add_epi32(cdgh, cdghSaved);
    p += 64;
  }

  // Undoes the regrouping done before the loop, giving back a to d and e to h in memory order.
  __m128i feba = _mm_shuffle_epi32(abef, 0x1B);
  __m128i dchg = _mm_shuffle_epi32(cdgh, 0xB1);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(state), _mm_blend_epi16(feba, dchg, 0xF0));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(state + 4), _mm_alignr_epi8(dchg, feba, 8));
}

const bool g_bCpuHasSha = CpuHasShaExtensions();
const bool g_bCpuHasBmi2 = CpuHasBmi2();
// Must stay below g_bCpuHasSha, because the initialisers run in order of definition.
bool g_bUseSha = g_bCpuHasSha;
#else
const bool g_bCpuHasSha = false;
bool g_bUseSha = false;
#endif

}  // namespace

bool CSha256::IsAccelerated() { return g_bUseSha; }

bool CSha256::SetAccelerated(bool bEnabled) {
  g_bUseSha = bEnabled && g_bCpuHasSha;
  return g_bUseSha;
}

void CSha256::Begin() {
  std::memcpy(m_aState, kInitial, sizeof m_aState);
  m_ullLength = 0;
  m_uBlockUsed = 0;
}

// Does not touch m_ullLength or the partial block: Update does that counting, and End writes only
// the length Update has seen.
void CSha256::AddChunks(const unsigned char* pBlocks, unsigned int uBlocks) {
  if (uBlocks == 0) return;
#ifdef HF_SHA256_X86
  if (g_bUseSha) {
    CompressShaExtensions(m_aState, pBlocks, uBlocks);
    return;
  }
  // Reached with the SHA instructions switched off too, so on a CPU with BMI2 that setting
  // exercises this build and not the baseline one.
  if (g_bCpuHasBmi2) {
    CompressPortableBmi2(m_aState, pBlocks, uBlocks);
    return;
  }
#endif
  CompressPortable(m_aState, pBlocks, uBlocks);
}

void CSha256::Update(const unsigned char* pData, unsigned int uLength) {
  m_ullLength += uLength;
  // A started block is filled first to keep the bytes in order. With 10 bytes held and 100
  // arriving, 54 complete the block and the other 46 start the next.
  if (m_uBlockUsed > 0) {
    unsigned int take = BLOCK_SIZE - m_uBlockUsed;
    if (take > uLength) take = uLength;
    std::memcpy(m_aBlock + m_uBlockUsed, pData, take);
    m_uBlockUsed += take;
    pData += take;
    uLength -= take;
    if (m_uBlockUsed < BLOCK_SIZE) return;
    AddChunks(m_aBlock, 1);
    m_uBlockUsed = 0;
  }
  unsigned int whole = uLength / BLOCK_SIZE;
  AddChunks(pData, whole);
  pData += whole * BLOCK_SIZE;
  uLength -= whole * BLOCK_SIZE;
  if (uLength > 0) {
    std::memcpy(m_aBlock, pData, uLength);
    m_uBlockUsed = uLength;
  }
}

void CSha256::End(unsigned char* pDigest32) {
  const uint64_t bits = m_ullLength * 8;
  // There is always room for this byte, since Update never leaves a full block behind.
  m_aBlock[m_uBlockUsed++] = 0x80;
  // The last 8 bytes are kept for the length. After 55 bytes the marker makes 56 and everything
  // fits; after 56 it makes 57, so this block is zero-filled and the length goes into another.
  if (m_uBlockUsed > BLOCK_SIZE - 8) {
    std::memset(m_aBlock + m_uBlockUsed, 0, BLOCK_SIZE - m_uBlockUsed);
    AddChunks(m_aBlock, 1);
    m_uBlockUsed = 0;
  }
  std::memset(m_aBlock + m_uBlockUsed, 0, BLOCK_SIZE - 8 - m_uBlockUsed);
  // Stores the bit count big-endian: 3 bytes of input are 24 bits, so the last byte is 0x18.
  for (int i = 0; i < 8; ++i) m_aBlock[BLOCK_SIZE - 1 - i] = static_cast<unsigned char>(bits >> (8 * i));
  AddChunks(m_aBlock, 1);
  for (int i = 0; i < 8; ++i) {
    pDigest32[4 * i] = static_cast<unsigned char>(m_aState[i] >> 24);
    pDigest32[4 * i + 1] = static_cast<unsigned char>(m_aState[i] >> 16);
    pDigest32[4 * i + 2] = static_cast<unsigned char>(m_aState[i] >> 8);
    pDigest32[4 * i + 3] = static_cast<unsigned char>(m_aState[i]);
  }
  Begin();
}
