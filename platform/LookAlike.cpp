#include "platform/LookAlike.h"

#include <utility>

namespace cp932 {
namespace {

constexpr std::pair<char32_t, char32_t> kLookAlikes[] = {
    {U'\u00A2', U'\uFFE0'},  // CENT SIGN: FULLWIDTH CENT SIGN
    {U'\u00A3', U'\uFFE1'},  // POUND SIGN: FULLWIDTH POUND SIGN
    {U'\u00A5', U'\uFFE5'},  // YEN SIGN: FULLWIDTH YEN SIGN
    {U'\u00A6', U'\uFFE4'},  // BROKEN BAR: FULLWIDTH BROKEN BAR
    {U'\u00AC', U'\uFFE2'},  // NOT SIGN: FULLWIDTH NOT SIGN
    {U'\u2014', U'\u2015'},  // EM DASH: HORIZONTAL BAR
    {U'\u2016', U'\u2225'},  // DOUBLE VERTICAL LINE: PARALLEL TO
    {U'\u203E', U'\uFFE3'},  // OVERLINE: FULLWIDTH MACRON
    {U'\u2212', U'\uFF0D'},  // MINUS SIGN: FULLWIDTH HYPHEN-MINUS
    {U'\u301C', U'\uFF5E'},  // WAVE DASH: FULLWIDTH TILDE
};

}  // namespace

char32_t CodePageLookAlike(char32_t point) {
  for (const auto& [other, own] : kLookAlikes) {
    if (point == other) return own;
  }
  return 0;
}

}  // namespace cp932
