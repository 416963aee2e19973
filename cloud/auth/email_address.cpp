/*
 * Turns a typed e-mail address into the one form accounts are keyed by, and brings stored
 * addresses to that form. normalize_email works on code points while it folds, lower-cases and
 * trims, then checks the encoded result byte by byte. renormalize_stored_emails puts stored rows
 * through the same function, so a stored key and a typed address meet in one form. Input that
 * breaks a rule ends in an auth_error with status 400.
 */
#include "cloud/auth/email_address.hpp"

#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "cloud/errors.hpp"

namespace glimmet::cloud::auth {
namespace {

bool is_blank(UChar32 c) { return u_isUWhiteSpace(c); }

// Nothing a reader would see, or nothing at all.
bool is_invisible(UChar32 c) {
  if (u_hasBinaryProperty(c, UCHAR_DEFAULT_IGNORABLE_CODE_POINT)) return true;
  switch (u_charType(c)) {
    case U_CONTROL_CHAR:
    case U_FORMAT_CHAR:
    case U_PRIVATE_USE_CHAR:
    case U_SURROGATE:
    case U_UNASSIGNED:
      return true;
    default:
      return false;
  }
}

std::optional<icu::UnicodeString> nfkc(const icu::UnicodeString& text) {
  UErrorCode status = U_ZERO_ERROR;
  const auto* normalizer = icu::Normalizer2::getNFKCInstance(status);
  if (U_FAILURE(status)) return std::nullopt;
  auto out = normalizer->normalize(text, status);
  if (U_FAILURE(status)) return std::nullopt;
  return out;
}

// Ill-formed bytes decode to U+FFFD, so encoding the text again gives other bytes and the
// comparison fails. Without this, different broken inputs could end up as the same key.
bool well_formed_utf8(std::string_view text) {
  icu::UnicodeString decoded = icu::UnicodeString::fromUTF8(
      icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  std::string again;
  decoded.toUTF8String(again);
  return again == text;
}

}  // namespace

std::string normalize_email(std::string_view email) {
  if (email.size() > 1024 || !well_formed_utf8(email)) throw auth_error(400, "invalid-email");
  auto text = nfkc(icu::UnicodeString::fromUTF8(
      icu::StringPiece(email.data(), static_cast<int32_t>(email.size()))));
  if (!text) throw auth_error(400, "invalid-email");
  text->toLower(icu::Locale::getRoot());
  text = nfkc(*text);
  if (!text) throw auth_error(400, "invalid-email");

  // Blanks trimmed at either end; inside, blanks and invisible characters are refused.
  std::vector<UChar32> points;
  for (int32_t i = 0; i < text->length(); i = text->moveIndex32(i, 1))
    points.push_back(text->char32At(i));
  auto first = std::find_if_not(points.begin(), points.end(), is_blank);
  // The backward search stops at first, so text made only of blanks gives an empty range, and the
  // check for an empty result refuses it.
  auto last = std::find_if_not(points.rbegin(), std::make_reverse_iterator(first), is_blank).base();
  if (std::any_of(first, last, [](UChar32 c) { return is_blank(c) || is_invisible(c); }))
    throw auth_error(400, "invalid-email");
  icu::UnicodeString kept;
  for (auto it = first; it != last; ++it) kept.append(*it);
  std::string out;
  kept.toUTF8String(out);

  const auto at = out.find('@');
  const bool valid = !out.empty() && out.size() <= 254 && at != std::string::npos && at > 0 &&
                     at == out.rfind('@') && out.find('.', at) != std::string::npos &&
                     out.back() != '.' && out[at + 1] != '.' &&
                     std::none_of(out.begin(), out.end(), [](unsigned char c) {
                       return c <= 0x20 || c == 0x7f || c == '(' || c == ')' || c == ',' ||
                              c == ';' || c == '<' || c == '>' || c == '"';
                     });
  if (!valid) throw auth_error(400, "invalid-email");
  return out;
}

net::awaitable<int> renormalize_stored_emails(storage::Session& db) {
  auto reading = db.run("SELECT uid, email FROM accounts WHERE email IS NOT NULL", {});
  const auto rows = co_await std::move(reading);
  int changed = 0;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const auto& email = rows.text(r, 1);
    // Addresses of plain ASCII were already kept in today's form.
    if (std::all_of(email.begin(), email.end(),
                    [](unsigned char c) { return c >= 0x20 && c < 0x7f; }))
      continue;
    std::string key;
    try {
      key = normalize_email(email);
    } catch (const CloudError&) {
      continue;
    }
    if (key == email) continue;
    // An earlier row of this run may have just taken the same key: the first row gets it, later
    // ones stay as they are.
    auto taken = db.run("SELECT 1 FROM accounts WHERE email = ?1", {key});
    if (!(co_await std::move(taken)).empty()) continue;
    auto renaming = db.run("UPDATE accounts SET email = ?2 WHERE uid = ?1", {rows.text(r, 0), key});
    co_await std::move(renaming);
    ++changed;
  }
  co_return changed;
}

}  // namespace glimmet::cloud::auth
