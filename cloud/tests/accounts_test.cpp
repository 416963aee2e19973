// Accounts: sign-up and sign-in, tokens, refresh and sign-out, profile,
// deletion, Google and custom-token sign-in, signing-key rotation.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "cloud/auth/failure_backoff.hpp"
#include "cloud/tests/cloud_harness.hpp"
#include "cloud/tests/test_database.hpp"
#include "core/jwt.hpp"

namespace glimmet::cloud::testing {
namespace {

// The claims of an identity token, checked against the published key set.
json verified_claims(CloudHarness& cloud, const std::string& token) {
  // The key set is fetched anew on each call, so a token is checked against what the service
  // publishes at that moment, which matters after a rotation.
  const auto jwks = core::JwkSet::parse(cloud.get("/jwks.json").json_body());
  EXPECT_TRUE(jwks.has_value());
  core::JwtExpectations expect;
  expect.issuers = {cloud.service().config().issuer};
  expect.audience = cloud.service().config().audience;
  auto claims = core::verify_rs256(token, *jwks, expect, std::chrono::system_clock::now());
  EXPECT_TRUE(claims.ok());
  // A refused token gives null instead of claims; the check above has already recorded the
  // failure.
  return claims.ok() ? claims.value() : json();
}

TEST(SignUp, RefusesBadInputWithTheHostedCodes) {
  CloudHarness cloud;
  struct Case {
    json body;
    std::string code;
  };
  // Each row has a single fault. "12345" is too short, while the seven characters of "secret1"
  // pass. A password that is a number and a field the endpoint does not know are both invalid
  // arguments, whatever their content.
  const Case cases[] = {
      {{{"email", "not-an-address"}, {"password", "secret1"}}, "auth/invalid-email"},
      {{{"email", "a@@example.test"}, {"password", "secret1"}}, "auth/invalid-email"},
      {{{"email", ""}, {"password", "secret1"}}, "auth/invalid-email"},
      {{{"email", "short@example.test"}, {"password", "12345"}}, "auth/weak-password"},
      {{{"email", "x@example.test"}, {"password", 123456}}, "auth/invalid-argument"},
      {{{"email", "x@example.test"}, {"password", "secret1"}, {"admin", true}},
       "auth/invalid-argument"},
  };
  for (const auto& c : cases) {
    const auto reply = cloud.post("/auth/signUp", c.body);
    EXPECT_EQ(reply.status, 400) << c.body.dump();
    EXPECT_EQ(reply.error_code(), c.code) << c.body.dump();
  }
  // Nothing was created by any of them.
  const auto reply =
      cloud.post("/auth/signIn", {{"email", "x@example.test"}, {"password", "secret1"}});
  // The last case sent this very address and password with one field too many. Had the account
  // been made before the field was refused, this sign-in would succeed.
  EXPECT_EQ(reply.error_code(), "auth/invalid-credential");
}

TEST(SignUp, NormalisesTheAddressAndRefusesItTwice) {
  CloudHarness cloud;
  // The address has outer spaces and mixed case, and the name holds a control character. The \x01
  // escape ends at the space, so the name expected below keeps that space and loses only the
  // control character.
  const auto first = cloud.post("/auth/signUp", {{"email", "  Mixed.Case@Example.TEST "},
                                                 {"password", "secret1"},
                                                 {"displayName", "Ada\x01 Lovelace"}});
  ASSERT_EQ(first.status, 200) << first.body;
  const auto body = first.json_body();
  EXPECT_EQ(body["user"]["email"], "mixed.case@example.test");
  EXPECT_EQ(body["user"]["displayName"], "Ada Lovelace");
  EXPECT_EQ(body["user"]["isAnonymous"], false);
  EXPECT_EQ(body["user"]["providerData"][0]["providerId"], "password");
  EXPECT_EQ(body["isNewUser"], true);

  // The password differs from the first one, so the refusal rests on the address alone.
  const auto again =
      cloud.post("/auth/signUp", {{"email", "MIXED.case@example.test"}, {"password", "other12"}});
  EXPECT_EQ(again.error_code(), "auth/email-already-in-use");

  const auto in =
      cloud.post("/auth/signIn", {{"email", "Mixed.Case@example.test"}, {"password", "secret1"}});
  ASSERT_EQ(in.status, 200) << in.body;
  // A third spelling reaches the same uid, which shows that sign-in folds the address the same way
  // as sign-up.
  EXPECT_EQ(in.json_body()["user"]["uid"], body["user"]["uid"]);
  EXPECT_EQ(in.json_body()["isNewUser"], false);
}

// Look-alikes of an address are the same address; invisible characters in
// one are refused.
TEST(SignUp, LookAlikeAddressesAreOneAndInvisibleCharactersAreRefused) {
  CloudHarness cloud;
  ASSERT_EQ(
      cloud.post("/auth/signUp", {{"email", "ada@example.test"}, {"password", "secret1"}}).status,
      200);
  const char* same[] = {
      "\u00a0ada@example.test\u00a0",          // non-breaking spaces
      "\uff41\uff44\uff41@\uff45xample.test",  // full-width letters
      "ADA@EXAMPLE.TEST\u3000",                // ideographic space
  };
  for (const char* email : same) {
    const auto again = cloud.post("/auth/signUp", {{"email", email}, {"password", "secret2"}});
    EXPECT_EQ(again.error_code(), "auth/email-already-in-use") << email;
    // The first password still works, so the refused sign-up with "secret2" did not replace it.
    const auto in = cloud.post("/auth/signIn", {{"email", email}, {"password", "secret1"}});
    EXPECT_EQ(in.status, 200) << email << ": " << in.body;
  }
  const char* invisible[] = {"ada\u200b@example.test", "ad\u200da@example.test",
                             "\ufeffada@example.test", "ada@exa\u2060mple.test",
                             "ada@example.test\u00ad", "ada\u202e@example.test"};
  for (const char* email : invisible) {
    const auto reply = cloud.post("/auth/signUp", {{"email", email}, {"password", "secret2"}});
    EXPECT_EQ(reply.error_code(), "auth/invalid-email") << email;
  }
}

// Addresses stored before the folding reach their accounts as typed now.
TEST(StoredAddresses, AreBroughtToTheirFoldedFormUnlessAnotherAccountHoldsIt) {
  // Declared before the storage, so that the folder outlives the database opened in it.
  TempFolder dir;
  storage::StorageSettings settings;
  settings.data_dir = dir.path().string();
  settings.database_url = database_url_for(dir.path());
  const auto database = storage::open_storage(settings);
  int renamed = 0;
  storage::transact_now(*database, storage::Access::write,
                        [&](storage::Session& db) -> net::awaitable<void> {
                          // The accounts go in through insert_account and not through sign-up, so
                          // their addresses are stored unfolded, as the renaming has to find them.
                          auth::Account older;
                          older.uid = "u-older";
                          // The literal is split because a hex escape takes every hex digit that
                          // follows: "\x9cbe" would swallow the b and the e of "ber". The same
                          // goes for "\x81" before "da" below.
                          older.email =
                              "\xc3\x9c"
                              "ber@example.test";  // "Über", kept with its capital
                          auth::Account look_alike;
                          look_alike.uid = "u-alike";
                          look_alike.email =
                              "\xef\xbd\x81"
                              "da@example.test";  // full-width "a" of ada@
                          auth::Account real;
                          real.uid = "u-real";
                          real.email = "ada@example.test";
                          for (const auto& account : {older, look_alike, real}) {
                            auto inserting = auth::insert_account(db, account);
                            co_await std::move(inserting);
                          }
                          // Renaming runs in the transaction that inserted the rows, so it sees
                          // all three before they are committed.
                          auto renaming = auth::renormalize_stored_emails(db);
                          renamed = co_await std::move(renaming);
                        });
  EXPECT_EQ(renamed, 1);
  std::optional<auth::Account> folded, kept;
  storage::transact_now(
      *database, storage::Access::read, [&](storage::Session& db) -> net::awaitable<void> {
        // The query is typed in capitals and folded first; it finds the account only if the stored
        // address now has the same folded form.
        auto finding = auth::find_account_by_email(db, auth::normalize_email("\xc3\x9c"
                                                                             "BER@example.test"));
        folded = co_await std::move(finding);
        auto finding_real = auth::find_account_by_email(db, "ada@example.test");
        kept = co_await std::move(finding_real);
      });
  // Stops the test here when a lookup came back empty, since both optionals are dereferenced next.
  ASSERT_TRUE(folded && kept);
  EXPECT_EQ(folded->uid, "u-older");
  EXPECT_EQ(kept->uid, "u-real");
  database->shutdown();
}

TEST(SignIn, WrongPasswordAndUnknownAddressLookTheSame) {
  CloudHarness cloud;
  cloud.sign_up("known@example.test", "right-password");
  const auto wrong =
      cloud.post("/auth/signIn", {{"email", "known@example.test"}, {"password", "wrong-pass"}});
  const auto unknown =
      cloud.post("/auth/signIn", {{"email", "nobody@example.test"}, {"password", "wrong-pass"}});
  EXPECT_EQ(wrong.status, unknown.status);
  // The whole body is compared, not just the code, so that no wording or extra field can tell a
  // caller whether the address has an account.
  EXPECT_EQ(wrong.body, unknown.body);
  EXPECT_EQ(wrong.error_code(), "auth/invalid-credential");
}

// Wrong passwords slow down the address they come from; the account's owner,
// elsewhere, signs in as usual. Behind a trusted proxy the address is the hop
// that proxy saw (the right-most entry): rotating the client-written left-most
// entries changes nothing.
TEST(SignIn, WrongPasswordsSlowTheirAddressAndNeverLockTheOwnerOut) {
  // With any_peer the test's own connection counts as a trusted proxy, so X-Forwarded-For decides
  // which address a request belongs to.
  CloudHarness cloud([](CloudConfig& c) { c.proxies.any_peer = true; });
  cloud.sign_up("target@example.test", "right-password");
  const json good = {{"email", "target@example.test"}, {"password", "right-password"}};
  auto from_attacker = [&](int i) {
    return net::Headers{{"X-Forwarded-For", "192.0.2." + std::to_string(i) + ", 203.0.113.7"}};
  };
  // All five guesses, the fifth included, are answered as wrong passwords. The wait that the fifth
  // one starts is met by the next request.
  for (int i = 0; i < 5; ++i) {
    const json guess = {{"email", "target@example.test"},
                        {"password", "guess" + std::to_string(i)}};
    EXPECT_EQ(
        cloud.request("POST", "/cloud/v1/auth/signIn", guess.dump(), from_attacker(i)).error_code(),
        "auth/invalid-credential");
  }
  // The password is right this time and the left entry is a new one, yet the request is refused:
  // during the wait a correct password does not help.
  const auto slowed = cloud.request("POST", "/cloud/v1/auth/signIn", good.dump(), from_attacker(9));
  EXPECT_EQ(slowed.status, 429);
  EXPECT_EQ(slowed.error_code(), "auth/too-many-requests");
  // Same account and password from another right-most address. It succeeds at once, so the
  // failures were not held against the account.
  const auto owner = cloud.request("POST", "/cloud/v1/auth/signIn", good.dump(),
                                   {{"X-Forwarded-For", "198.51.100.2"}});
  EXPECT_EQ(owner.status, 200) << owner.body;
}

TEST(SignIn, FailuresFromOneAddressCountAcrossAccounts) {
  CloudHarness cloud;
  cloud.sign_up("victim@example.test", "right-password");
  // No forwarding header is sent, so all requests share the test client's address.
  for (int i = 0; i < 5; ++i) {
    // A different account each time: the address is what is slowed.
    cloud.post("/auth/signIn", {{"email", "spray" + std::to_string(i) + "@example.test"},
                                {"password", "x1234567"}});
  }
  // This account has had no failed attempt and the password is right; only the address can be the
  // cause of the refusal.
  EXPECT_EQ(
      cloud.post("/auth/signIn", {{"email", "victim@example.test"}, {"password", "right-password"}})
          .error_code(),
      "auth/too-many-requests");
}

TEST(FailureBackoffs, GrowWithEachFailureAndEndWithSuccessOrOwnership) {
  using Clock = auth::FailureBackoff::Clock;
  using std::chrono::seconds;
  // As the steps below show, waiting starts at the fifth failure with 1 second, doubles up to 8
  // seconds, and failures are forgotten after 900 quiet seconds.
  auth::FailureBackoff backoff({5, seconds(1), seconds(8), seconds(900)});
  // Times are passed in and counted from this one, so the test never sleeps.
  const auto t0 = Clock::now();
  // Four failures are one short of the threshold and cost nothing.
  for (int i = 0; i < 4; ++i) backoff.record_failure("a", "owner", t0);
  EXPECT_FALSE(backoff.wait_for("a", t0).has_value());
  // From the fifth on: 1 s, 2 s, 4 s, and never more than the ceiling.
  auto at = t0;
  // Failures five to nine: the waits are 1, 2, 4 and 8 seconds, and the ninth would be 16 but is
  // held at 8. Each failure comes just as the previous wait ends, so sitting out a wait does not
  // reset the count.
  for (const int expected : {1, 2, 4, 8, 8}) {
    backoff.record_failure("a", "owner", at);
    EXPECT_EQ(backoff.wait_for("a", at), seconds(expected));
    at += seconds(expected);
    // The end of the wait is already free: at exactly `at` plus the wait, nothing is left to wait
    // for.
    EXPECT_FALSE(backoff.wait_for("a", at).has_value());
  }
  // Another address has no failures of its own and is not slowed.
  EXPECT_FALSE(backoff.wait_for("b", at).has_value());
  // Proving ownership of the account frees the addresses that failed on it.
  backoff.record_failure("a", "owner", at);
  // The failure just recorded is the tenth for "a" and would hold it for 8 more seconds. Clearing
  // goes by account, so it has to find the addresses that failed on that account.
  backoff.clear_account("owner");
  EXPECT_FALSE(backoff.wait_for("a", at).has_value());
  // Old failures stop counting: after a quiet spell the next one is free again.
  for (int i = 0; i < 8; ++i) backoff.record_failure("c", "x", t0);
  // Counted with the eight before it, this ninth failure would cost 8 seconds. No wait means that
  // the earlier ones were dropped, at exactly 900 seconds and not only after them.
  backoff.record_failure("c", "x", t0 + seconds(900));
  EXPECT_FALSE(backoff.wait_for("c", t0 + seconds(900)).has_value());
}

TEST(GuestAccounts, AreLimitedPerAddressAndForEveryone) {
  CloudHarness cloud([](CloudConfig& c) {
    // The limit per address is below the one for everyone, so each can be reached separately. The
    // forwarded address stands for the guest's own.
    c.proxies.any_peer = true;
    c.guests_per_address_per_minute = 3;
    c.guests_per_minute = 5;
  });
  auto guest_from = [&](const std::string& address) {
    return cloud.request("POST", "/cloud/v1/auth/signInAnonymously", "{}",
                         {{"X-Forwarded-For", address}});
  };
  // Uses up the three guests allowed to this address, and three of the five allowed in all.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(guest_from("203.0.113.7").status, 200);
  const auto over = guest_from("203.0.113.7");
  EXPECT_EQ(over.status, 429);
  EXPECT_EQ(over.error_code(), "auth/too-many-requests");
  // These are the fourth and fifth guests. The refused request above must not use up the common
  // limit, or the second of these would be the sixth and fail.
  EXPECT_EQ(guest_from("198.51.100.2").status, 200);
  EXPECT_EQ(guest_from("198.51.100.3").status, 200);
  // Five a minute in all, from wherever.
  EXPECT_EQ(guest_from("198.51.100.4").error_code(), "auth/too-many-requests");
}

TEST(Tokens, CarryTheClaimsTheApiServiceAndTheUiRead) {
  CloudHarness cloud;
  const auto user = cloud.sign_up("claims@example.test");
  const auto claims = verified_claims(cloud, user.id_token);
  EXPECT_EQ(claims["sub"], user.uid);
  EXPECT_EQ(claims["user_id"], user.uid);
  EXPECT_EQ(claims["email"], "claims@example.test");
  EXPECT_EQ(claims["email_verified"], false);
  EXPECT_EQ(claims["firebase"]["sign_in_provider"], "password");
  // An identity token lasts one hour from its issue.
  EXPECT_EQ(claims["exp"].get<long>() - claims["iat"].get<long>(), 3600);
  // decode_jwt is used for the header alone; the signature was checked in verified_claims. The key
  // id is generated, so just its type is compared.
  const auto header = core::decode_jwt(user.id_token);
  ASSERT_TRUE(header.ok());
  EXPECT_EQ(header->header["alg"], "RS256");
  EXPECT_TRUE(header->header["kid"].is_string());

  const auto guest = cloud.anonymous();
  const auto guest_claims = verified_claims(cloud, guest.id_token);
  EXPECT_EQ(guest_claims["firebase"]["sign_in_provider"], "anonymous");
  // A guest's token leaves the claim out altogether; it is not present as null or as empty text.
  EXPECT_FALSE(guest_claims.contains("email"));
}

TEST(Tokens, RefreshWorksUntilSignOutRevokesIt) {
  CloudHarness cloud;
  const auto user = cloud.sign_up("refresh@example.test");
  const auto refreshed = cloud.post("/auth/refresh", {{"refreshToken", user.refresh_token}});
  ASSERT_EQ(refreshed.status, 200) << refreshed.body;
  // The new identity token is verified like any other, and must belong to the account that the
  // refresh token came from.
  EXPECT_EQ(verified_claims(cloud, refreshed.json_body()["idToken"])["sub"], user.uid);

  EXPECT_EQ(cloud.post("/auth/signOut", {{"refreshToken", user.refresh_token}}).status, 200);
  const auto after = cloud.post("/auth/refresh", {{"refreshToken", user.refresh_token}});
  EXPECT_EQ(after.error_code(), "auth/invalid-refresh-token");
  // A token that never existed gets the same code as a revoked one.
  EXPECT_EQ(cloud.post("/auth/refresh", {{"refreshToken", "made-up"}}).error_code(),
            "auth/invalid-refresh-token");
}

TEST(Tokens, SecretsAreNotStoredInClear) {
  CloudHarness cloud;
  const auto user = cloud.sign_up("secrets@example.test", "clear-text-password");
  // UNION ALL puts both kinds of hash into one column, so a single search covers the two tables.
  const auto rows = cloud.stored(
      "SELECT password_hash FROM accounts UNION ALL SELECT token_hash FROM refresh_tokens");
  std::string dump;
  for (std::size_t r = 0; r < rows.size(); ++r) dump += rows.text(r, 0) + "\n";
  // This also proves that rows were read: on an empty dump the two searches below would pass
  // without showing anything.
  EXPECT_NE(dump.find("$argon2id$"), std::string::npos);
  EXPECT_EQ(dump.find("clear-text-password"), std::string::npos);
  EXPECT_EQ(dump.find(user.refresh_token), std::string::npos);
}

TEST(Profile, UpdatesNameAndPhotoAndRefusesBadValues) {
  CloudHarness cloud;
  const auto user = cloud.sign_up("profile@example.test");
  const auto updated = cloud.post(
      "/auth/updateProfile", {{"displayName", "New Name"}, {"photoURL", "https://img.test/a.png"}},
      user.id_token);
  ASSERT_EQ(updated.status, 200) << updated.body;
  // The reply carries a new identity token with the name in it, so the client does not have to
  // refresh to see the change.
  EXPECT_EQ(verified_claims(cloud, updated.json_body()["idToken"])["name"], "New Name");
  // Null clears the photo, while the absent displayName is left as it was; the lookup below checks
  // both.
  const auto cleared = cloud.post("/auth/updateProfile", {{"photoURL", nullptr}}, user.id_token);
  ASSERT_EQ(cleared.status, 200);
  const auto looked = cloud.post("/auth/lookup", json::object(), user.id_token).json_body();
  EXPECT_EQ(looked["user"]["displayName"], "New Name");
  EXPECT_TRUE(looked["user"]["photoURL"].is_null());

  struct Case {
    json body;
    std::string code;
  };
  // One fault each: a URL with a scheme that runs script, a name that is not text, and a field
  // this endpoint does not take.
  const Case bad[] = {
      {{{"photoURL", "javascript:alert(1)"}}, "auth/invalid-photo-url"},
      {{{"displayName", 5}}, "auth/invalid-argument"},
      {{{"email", "x@example.test"}}, "auth/invalid-argument"},
  };
  for (const auto& c : bad)
    EXPECT_EQ(cloud.post("/auth/updateProfile", c.body, user.id_token).error_code(), c.code);
  // Without an identity token the call gets the code for an expired one.
  EXPECT_EQ(cloud.post("/auth/updateProfile", {{"displayName", "x"}}).error_code(),
            "auth/user-token-expired");
}

TEST(Deletion, RemovesTheAccountWhenTheSignInIsRecent) {
  CloudHarness cloud;
  const auto user = cloud.sign_up("leaving@example.test");
  ASSERT_EQ(cloud.post("/auth/delete", json::object(), user.id_token).status, 200);
  // sign_up without a password uses "secret-pass", as the successful sign-in of the next test
  // shows. Here the same pair fails because the account is gone.
  EXPECT_EQ(
      cloud.post("/auth/signIn", {{"email", "leaving@example.test"}, {"password", "secret-pass"}})
          .error_code(),
      "auth/invalid-credential");
  // The refresh token must stop working with the account, or it could go on giving out identity
  // tokens for a deleted uid.
  EXPECT_EQ(cloud.post("/auth/refresh", {{"refreshToken", user.refresh_token}}).error_code(),
            "auth/invalid-refresh-token");
}

TEST(Deletion, RequiresARecentSignIn) {
  // Every sign-in counts as old: the window is below zero.
  CloudHarness cloud([](CloudConfig& c) { c.recent_login = std::chrono::seconds(-1); });
  const auto user = cloud.sign_up("stale@example.test");
  const auto reply = cloud.post("/auth/delete", json::object(), user.id_token);
  EXPECT_EQ(reply.error_code(), "auth/requires-recent-login");
  // The refused deletion left the account whole: its password still signs in.
  EXPECT_EQ(
      cloud.post("/auth/signIn", {{"email", "stale@example.test"}, {"password", "secret-pass"}})
          .status,
      200);
}

TEST(GoogleSignIn, AcceptsOnlyValidTokensForOurClients) {
  CloudHarness cloud;
  const fakes::GoogleUser person{"google-sub-1", "person@gmail.test", true, "Pat", ""};
  auto& google = cloud.google();
  // Each altered token starts from valid claims for the web client and differs in one claim, so a
  // refusal can be put down to that claim.
  auto expired = google.claims(person, std::string(kWebClient), "");
  // Expiry one hour before the time of issue, so the token is out of date whenever the test runs.
  expired["exp"] = expired["iat"].get<long>() - 3600;
  auto foreign_issuer = google.claims(person, std::string(kWebClient), "");
  foreign_issuer["iss"] = "https://evil.example";
  auto no_audience = google.claims(person, std::string(kWebClient), "");
  no_audience.erase("aud");
  auto numeric_audience = google.claims(person, std::string(kWebClient), "");
  // An audience of the wrong JSON type must be answered as a bad credential, not end in a type
  // error.
  numeric_audience["aud"] = 42;
  struct Case {
    std::string name;
    std::string token;
    bool accepted;
  };
  // Both of our client ids are accepted, and a well-formed token made for another client is not,
  // though it names the same person.
  const Case cases[] = {
      {"web client", google.id_token(person, std::string(kWebClient)), true},
      {"desktop client", google.id_token(person, std::string(kDesktopClient)), true},
      {"other client", google.id_token(person, "someone-else.apps.googleusercontent.com"), false},
      {"expired", google.sign(expired), false},
      {"wrong issuer", google.sign(foreign_issuer), false},
      {"no audience", google.sign(no_audience), false},
      {"audience not text", google.sign(numeric_audience), false},
      {"garbage", "not.a.token", false},
  };
  for (const auto& c : cases) {
    const auto reply =
        cloud.post("/auth/signInWithIdp", {{"providerId", "google.com"}, {"idToken", c.token}});
    if (c.accepted) {
      EXPECT_EQ(reply.status, 200) << c.name << reply.body;
    } else {
      EXPECT_EQ(reply.error_code(), "auth/invalid-credential") << c.name;
    }
  }
}

TEST(GoogleSignIn, SamePersonSameAccountAndTakesOverAnUnprovenPassword) {
  CloudHarness cloud;
  // Someone registered the address with a password before its owner came.
  const auto squatter = cloud.sign_up("owner@gmail.test", "squatter-pass");
  // Google vouches for this address; that is what entitles this sign-in to the account registered
  // under it.
  const fakes::GoogleUser owner{"google-sub-2", "owner@gmail.test", true, "Owner", ""};
  const auto token = cloud.google().id_token(owner, std::string(kWebClient));
  const auto first =
      cloud.post("/auth/signInWithIdp", {{"providerId", "google.com"}, {"idToken", token}});
  ASSERT_EQ(first.status, 200) << first.body;
  const auto body = first.json_body();
  // The existing account is kept and linked, not replaced: the uid stays the same and the address
  // now counts as verified.
  EXPECT_EQ(body["user"]["uid"], squatter.uid);
  EXPECT_EQ(body["user"]["emailVerified"], true);
  EXPECT_EQ(verified_claims(cloud, body["idToken"])["firebase"]["sign_in_provider"], "google.com");
  // Whoever set the password never proved that the address was theirs, so it stops working once
  // the owner has signed in. Otherwise two people would share the account.
  EXPECT_EQ(
      cloud.post("/auth/signIn", {{"email", "owner@gmail.test"}, {"password", "squatter-pass"}})
          .error_code(),
      "auth/invalid-credential");

  // A second sign-in with the same token finds the linked account and does not make another.
  const auto again =
      cloud.post("/auth/signInWithIdp", {{"providerId", "google.com"}, {"idToken", token}});
  EXPECT_EQ(again.json_body()["user"]["uid"], squatter.uid);
  EXPECT_EQ(again.json_body()["isNewUser"], false);
}

TEST(CustomTokens, SignInOnlyWithTokensThisServiceSigned) {
  CloudHarness cloud;
  // Taken straight from the service's token issuer, with no request involved. No account with this
  // uid exists yet.
  const auto token = cloud.service().context().tokens.custom_token("play-games-player-7");
  const auto reply = cloud.post("/auth/signInWithCustomToken", {{"token", token}});
  ASSERT_EQ(reply.status, 200) << reply.body;
  // The uid named in the token becomes the uid of the account.
  EXPECT_EQ(reply.json_body()["user"]["uid"], "play-games-player-7");
  EXPECT_EQ(verified_claims(cloud, reply.json_body()["idToken"])["firebase"]["sign_in_provider"],
            "custom");

  // Signed by this service but as an identity token, so it shows that a good signature is not
  // enough: the token must be of the custom kind.
  const auto identity_token = cloud.sign_up("not-custom@example.test").id_token;
  // The opposite case: claims shaped like a custom token's and an expiry far in the future, but
  // signed with a key made on the spot. The signature is what has to fail.
  const auto foreign = core::sign_rs256({{"iss", "glimmet-cloud"},
                                         {"aud", "glimmet-cloud/custom-token"},
                                         {"uid", "x"},
                                         {"sub", "x"},
                                         {"iat", 0},
                                         {"exp", 4102444800}},
                                        core::RsaPrivateKey::generate(2048), "other");
  for (const auto& bad : {identity_token, foreign, std::string("x.y.z")})
    EXPECT_EQ(cloud.post("/auth/signInWithCustomToken", {{"token", bad}}).error_code(),
              "auth/invalid-custom-token");
}

TEST(SigningKeys, RotationKeepsEarlierTokensValidAndKeysPersist) {
  // Declared outside the block, so the data outlives the first service and the second one can open
  // it.
  TempFolder shared;
  std::string old_token, kid_before;
  {
    CloudHarness cloud([&](CloudConfig& c) {
      c.data_dir = shared.path();
      // With no lead time between publishing a key and signing with it, the rotated key signs the
      // very next token, as the check of the key ids below expects.
      c.keys.publish_ahead = std::chrono::seconds(0);
    });
    const auto user = cloud.sign_up("rotate@example.test");
    old_token = user.id_token;
    // Kept to show later that the refreshed token names another key.
    kid_before = *core::jwt_kid(old_token);
    cloud.service().context().keys.rotate();
    const auto fresh = cloud.post("/auth/refresh", {{"refreshToken", user.refresh_token}});
    const std::string new_token = fresh.json_body()["idToken"];
    EXPECT_NE(*core::jwt_kid(new_token), kid_before);
    // The old key stays published next to the new one, since tokens signed with it have not
    // expired yet.
    EXPECT_EQ(cloud.get("/jwks.json").json_body()["keys"].size(), 2u);
    // The token from before the rotation still opens the account's documents.
    EXPECT_EQ(cloud.set(old_token, "users/" + user.uid, {{"a", 1}}).status, 200);
    EXPECT_EQ(verified_claims(cloud, old_token)["sub"], user.uid);
  }
  // Private keys are for the service alone: files only it may read, or rows of
  // the database the instances share.
  if (!on_postgres()) {
    for (const auto& file : std::filesystem::directory_iterator(shared.path() / "keys")) {
      // The word struct is needed because stat is also the name of the function called below.
      struct stat info {};
      ASSERT_EQ(::stat(file.path().c_str(), &info), 0);
      // The mask drops the file type bits from the mode and leaves the permissions: read and write
      // for the owner, nothing for anyone else.
      EXPECT_EQ(info.st_mode & 0777, 0600u) << file.path();
    }
  }
  // The first service was destroyed at the end of the block, so the two never run on the same data
  // at once.
  CloudHarness restarted([&](CloudConfig& c) { c.data_dir = shared.path(); });
  // The old token is checked against the key set of the restarted service, so the key from before
  // the rotation must have been stored and loaded again.
  EXPECT_EQ(verified_claims(restarted, old_token)["email"], "rotate@example.test");
}

}  // namespace
}  // namespace glimmet::cloud::testing
