#pragma once
// Reading fields of the game server's JSON answers. A field is taken only when it is there with
// the JSON type we expect; anything else reads as absent, so a damaged or mistyped answer can
// never put a wrong value into the record.
#include <string>

#include <json/value.h>

namespace server_answer {

// The member of an object, or null when answer is no object or has no such member.
const Json::Value* Field(const Json::Value& answer, const char* name);

// A JSON integer (not a real, however round) within the 32-bit range.
bool IsInteger(const Json::Value* value);
bool ReadInteger(const Json::Value& answer, const char* name, int& out);
// A JSON number of any kind, reals truncated toward zero; false outside the 32-bit range.
bool NumberToInt(const Json::Value& value, int& out);
bool ReadText(const Json::Value& answer, const char* name, std::string& out);
// A JSON text holding a decimal integer (optional sign, digits only) within the 32-bit range.
bool ReadDecimalText(const Json::Value& answer, const char* name, int& out);
bool ParseDecimal(const std::string& text, int& out);

// The valid range of each value the server sends into the record, applied where it enters: a
// broken or hostile server can then neither store nonsense (five stars, a level past the table)
// nor set up an overflow later (sums of scores, experience plus a gain, now minus a heart time).
constexpr int kMaxStars = 3;
constexpr int kMaxScore = 9999999;           // far above any round; 39+ packs still sum within int32
constexpr int kMaxExperience = 1000000000;   // rounds keep adding gains to it
constexpr int kMaxExpGain = 100000;
constexpr int kMinExpValueN = 1, kMaxExpValueN = 100000;  // the curve stays positive and rising
constexpr int kMaxCount = 999999999;         // coins, diamonds
constexpr int kMaxPage = 1000;               // pages of one list or one pack's words

inline int Clamp(int value, int low, int high) { return value < low ? low : value > high ? high : value; }

// True when next_page continues a listing at page `page`: a later page within kMaxPage. A server
// that answers the same page again (or an earlier one) would otherwise keep us asking for ever.
inline bool ContinuesListing(int page, int nextPage) { return nextPage > page && nextPage <= kMaxPage; }

}  // namespace server_answer
